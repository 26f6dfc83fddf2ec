#pragma once
// The application as game code sees it: folders, platform, frame-rate target,
// opening addresses and quitting. Folders come from the runtime's options:
//   dataPath             the assets folder
//   streamingAssetsPath  <assets>/StreamingAssets (read-only)
//   persistentDataPath   <data>/persistent
//   temporaryCachePath   <data>/cache
// With no data folder (tests), persistent and cache folders sit under a
// per-process temporary folder.

#include <string>
#include <vector>

namespace Engine {

enum class RuntimePlatform { LinuxPlayer, Android, IPhonePlayer, WindowsEditor };

class Application {
public:
    static std::string dataPath();
    static std::string streamingAssetsPath();
    static std::string persistentDataPath();
    static std::string temporaryCachePath();

    static RuntimePlatform platform();
    /// Tests and the device profile may pretend to run on another platform.
    static void SetPlatform(RuntimePlatform platform);
    static bool isEditor() { return false; }
    static bool isMobilePlatform();
    static bool isDebugBuild();
    static bool isPlaying() { return true; }
    static std::string version();
    static std::string identifier();
    static std::string productName();
    static void SetIdentity(std::string identifier, std::string version, std::string productName);

    static int targetFrameRate();
    static void SetTargetFrameRate(int fps);

    /// Records the address (nothing is opened headless); see OpenedUrls().
    static void OpenURL(const std::string& url);
    static const std::vector<std::string>& OpenedUrls();

    static void Quit();
    static bool internetReachable();
    static void SetInternetReachable(bool reachable);

    /// Back to the defaults (the runtime calls it when it resets).
    static void ResetState();
};

}  // namespace Engine
