#pragma once
// A fresh engine runtime for one test: a manual clock, frame stepping, a
// capturing log sink and a temporary folder for data (and, on request, for
// designer assets). The runtime and every library's static state are reset
// when the world goes out of scope.

#include <filesystem>
#include <string>

#include "engine/core/Debug.h"
#include "engine/runtime/Runtime.h"

namespace Engine {

class TestWorld {
public:
    enum class Assets { Project, Temporary };
    /// Project: the repository's assets/ folder; Temporary: an empty folder that
    /// WriteAsset fills.
    explicit TestWorld(Assets assets = Assets::Temporary);
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    Runtime& runtime() const { return Runtime::Instance(); }
    ManualClock& clock() const { return *Runtime::Instance().GetManualClock(); }
    LogCapture& log() { return log_; }

    /// Runs `frames` frames of `seconds` each (default 1/60 s).
    void Step(int frames = 1, double seconds = 1.0 / 60.0);
    /// Runs frames of 1/60 s until at least `seconds` of clock time passed.
    void StepSeconds(double seconds);

    const std::filesystem::path& tempDir() const { return temp_; }
    std::filesystem::path assetsDir() const;
    /// Writes a designer file under the temporary assets folder ("Scenes/Level.json").
    void WriteAsset(const std::string& relativePath, const std::string& text) const;

    /// Resets the runtime but keeps the data folder: a restart of the app.
    void Restart();

private:
    void StartRuntime();
    std::filesystem::path temp_;
    Assets assets_;
    LogCapture log_;
};

/// Path of the repository's assets folder (FLARNOW_ASSETS, else ./assets).
std::filesystem::path ProjectAssetsDir();

}  // namespace Engine
