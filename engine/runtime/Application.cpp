/*
 * Answers game code's questions about folders, platform, identity, frame-rate target and network.
 * Paths are worked out on each call from the options of Runtime::Instance(), while the settable
 * values sit in one process-wide AppState that the setters change and ResetState restores.
 * Quitting is passed on to the runtime, and OpenURL only adds to a list in that state.
 */
#include "engine/runtime/Application.h"

#include <filesystem>
#include <unistd.h>

#include "engine/runtime/Runtime.h"

namespace Engine {
namespace {
struct AppState {
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    int targetFrameRate = -1;
    std::vector<std::string> opened;
    std::string identifier = "com.pelmark.flarnow";
    std::string version = "1.0.0";
    std::string productName = "Flarnow";
    bool internet = true;
};
// Built on first use, so it is ready even when a static initialiser elsewhere asks for it.
AppState& State() {
    static AppState state;
    return state;
}
std::filesystem::path DataFolder(const char* sub) {
    std::filesystem::path data = Runtime::Instance().Options().dataDir;
    // The process id keeps programs running side by side apart: process 4242 gets flarnow-4242
    // under the system's temporary folder.
    if (data.empty()) data = std::filesystem::temp_directory_path() / ("flarnow-" + std::to_string(getpid()));
    auto folder = data / sub;
    std::error_code ignored;
    // A failure is swallowed and the path returned anyway, so callers notice a missing folder only
    // when they use it.
    std::filesystem::create_directories(folder, ignored);
    return folder;
}
}  // namespace

std::string Application::dataPath() {
    std::filesystem::path root = Runtime::Instance().Options().assetsDir;
    return (root.empty() ? std::filesystem::path("assets") : root).string();
}
std::string Application::streamingAssetsPath() { return (std::filesystem::path(dataPath()) / "StreamingAssets").string(); }
std::string Application::persistentDataPath() { return DataFolder("persistent").string(); }
std::string Application::temporaryCachePath() { return DataFolder("cache").string(); }
RuntimePlatform Application::platform() { return State().platform; }
void Application::SetPlatform(RuntimePlatform platform) { State().platform = platform; }
bool Application::isMobilePlatform() {
    return State().platform == RuntimePlatform::Android || State().platform == RuntimePlatform::IPhonePlayer;
}
bool Application::isDebugBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}
std::string Application::version() { return State().version; }
std::string Application::identifier() { return State().identifier; }
std::string Application::productName() { return State().productName; }
void Application::SetIdentity(std::string identifier, std::string version, std::string productName) {
    State().identifier = std::move(identifier);
    State().version = std::move(version);
    State().productName = std::move(productName);
}
int Application::targetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }
void Application::OpenURL(const std::string& url) { State().opened.push_back(url); }
// The reference is to the live list: later OpenURL calls extend it and ResetState empties it.
const std::vector<std::string>& Application::OpenedUrls() { return State().opened; }
void Application::Quit() { Runtime::Instance().Quit(); }
bool Application::internetReachable() { return State().internet; }
void Application::SetInternetReachable(bool reachable) { State().internet = reachable; }
// Replacing the whole struct also resets fields added later, as long as they carry a default
// initialiser.
void Application::ResetState() { State() = AppState{}; }

}  // namespace Engine
