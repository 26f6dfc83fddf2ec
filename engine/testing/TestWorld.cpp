/*
 * Gives a test its own engine runtime around a unique temporary folder. Construction makes the
 * folder and its asset skeleton and then starts the runtime on it; destruction resets the runtime
 * and then deletes the folder. Restart repeats only the runtime half, so files written before it
 * are still there afterwards.
 */
#include "engine/testing/TestWorld.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

namespace Engine {

std::filesystem::path ProjectAssetsDir() {
    if (const char* env = std::getenv("FLARNOW_ASSETS")) return env;
    return std::filesystem::current_path() / "assets";
}

TestWorld::TestWorld(Assets assets) : assets_(assets) {
    // mkdtemp replaces the six X in place, so the pattern must be a writable string; it then holds
    // the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / "flarnow-test-XXXXXX").string();
    // Never fall back to a shared folder: the world removes its folder when it goes,
    // and would take every other test's files with it.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
    temp_ = pattern;
    std::filesystem::create_directories(temp_ / "assets" / "Resources");
    std::filesystem::create_directories(temp_ / "assets" / "Scenes");
    StartRuntime();
}

TestWorld::~TestWorld() {
    // The runtime goes first, because its data folder lies inside the folder deleted below.
    Runtime::Reset();
    std::error_code ignored;
    std::filesystem::remove_all(temp_, ignored);
}

void TestWorld::StartRuntime() {
    RuntimeOptions options;
    options.assetsDir = assetsDir();
    options.dataDir = temp_ / "data";
    Runtime::Start(options);
}

void TestWorld::Restart() {
    Runtime::Reset();
    StartRuntime();
}

std::filesystem::path TestWorld::assetsDir() const {
    return assets_ == Assets::Project ? ProjectAssetsDir() : temp_ / "assets";
}

void TestWorld::Step(int frames, double seconds) {
    for (int i = 0; i < frames; ++i) Runtime::Instance().Step(seconds);
}

void TestWorld::StepSeconds(double seconds) {
    // The 1e-9 absorbs rounding in the summed frame times; without it, one second could take 61
    // frames instead of 60.
    double end = clock().Seconds() + seconds - 1e-9;
    while (clock().Seconds() < end) Runtime::Instance().Step(1.0 / 60.0);
}

void TestWorld::WriteAsset(const std::string& relativePath, const std::string& text) const {
    auto path = temp_ / "assets" / relativePath;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace Engine
