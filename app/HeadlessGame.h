#pragma once
// The game run without a display: the start-up (types, runtime, the splash
// scene with the service facade, the SDK, the device tests and the consents),
// the current level, then the autoplay driver playing level after level
// at a fixed 60 fps, printing one line per game event that matters (state
// changes, runs, chunk passes, level and world completion, rewards, new parts)
// and a summary at the end.

#include <exception>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Options.h"
#include "platform/device/DeviceProfile.h"

namespace Flarnow {

class AutoPlayer;
class DebugPanelDriver;
}  // namespace Flarnow

namespace Engine {
class Runtime;
}

namespace Flarnow {

class HeadlessGame {
public:
    HeadlessGame(Options options, std::ostream& out, std::ostream& err);
    ~HeadlessGame();
    /// Runs the game; returns the process exit code.
    int Run();

private:
    bool CheckOptions();
    /// From the first scene to the end of the autoplay (or the frame limit).
    void Play(Engine::Runtime& runtime);
    void RegisterTypes();
    void Subscribe();
    /// After the first scene: the service facade's automatic start (the splash starts it
    /// otherwise), and the lines of its start order and of every consent change.
    void StartCore();
    /// The advert policy's outcomes as event lines.
    void SubscribeAdverts();
    /// " (mediation)" or " (cross-promotion)": the source of the latest rewarded video or
    /// interstitial ("" before one).
    static std::string SourceNote(bool rewarded);
    void NoteNewParts();
    /// A run launched: remembers its parts and where the vehicle starts.
    void BeginFlight();
    /// Every frame of a run: the vehicle's highest point and where it is.
    void TrackFlight();
    std::string RunLine() const;
    /// ", objectives N/M reached" for the objectives of the chunk, or nothing without any.
    static std::string ObjectivesText();
    bool Done() const;
    void Line(const std::string& text);
    /// A screen capture into the capture folder, named by frame and `what`.
    void Capture(const std::string& what);
    /// Ends the run with exit code 1; the message is printed once (not again when
    /// the engine console already echoed it as an error).
    void Fail(const std::string& message);
    /// The runtime's orderly end: the player, the quit callbacks, every object and the services.
    void Shutdown();

    Options options_;
    Platform::DeviceProfile profile_;  // the device the fakes play (the sample device without --profile)
    std::ostream& out_;
    std::ostream& err_;
    std::unique_ptr<AutoPlayer> player_;
    std::unique_ptr<DebugPanelDriver> debugPanels_;
    std::set<std::string> unlockedParts_;
    /// Error lines the engine console echoed to standard error.
    std::set<std::string> echoedErrors_;
    int logListener_ = 0;
    bool running_ = false;
    bool coreReported_ = false;
    bool failed_ = false;
    bool worldCompleted_ = false;
    int levelsCompleted_ = 0;
    int runs_ = 0;
    int chunkPasses_ = 0;
    int trackSystem_ = 0;
    // The main currency's balance as last printed, and after each completed level.
    int balance_ = 0;
    std::string quality_;  // the quality level last printed (empty: none yet)
    std::vector<int> levelBalances_;
    // The run in the air: its parts, start, highest rise and last position.
    std::string runParts_;
    bool flying_ = false;
    float startX_ = 0, startY_ = 0, startZ_ = 0;
    float peak_ = 0, lastX_ = 0, lastZ_ = 0;
};

}  // namespace Flarnow
