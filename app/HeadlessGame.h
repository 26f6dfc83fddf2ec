#pragma once
// The game run without a display: the start-up (types, runtime, the service
// facade), the level map, then the autoplay driver playing level after level
// at a fixed 60 fps, printing one line per game event that matters (state
// changes, runs, chunk passes, level and world completion, rewards, new parts)
// and a summary at the end.

#include <iosfwd>
#include <memory>
#include <set>
#include <string>

#include "app/Options.h"

namespace Flarnow {

class AutoPlayer;

class HeadlessGame {
public:
    HeadlessGame(Options options, std::ostream& out, std::ostream& err);
    ~HeadlessGame();
    /// Runs the game; returns the process exit code.
    int Run();

private:
    bool CheckOptions();
    void RegisterTypes();
    void Subscribe();
    /// After the first scene: the service facade starts (automatically when configured, else here).
    void StartCore();
    void NoteNewParts();
    bool Done() const;
    void Line(const std::string& text);
    void Fail(const std::string& message);

    Options options_;
    std::ostream& out_;
    std::ostream& err_;
    std::unique_ptr<AutoPlayer> player_;
    std::set<std::string> unlockedParts_;
    bool failed_ = false;
    bool worldCompleted_ = false;
    int levelsCompleted_ = 0;
    int runs_ = 0;
    int chunkPasses_ = 0;
};

}  // namespace Flarnow
