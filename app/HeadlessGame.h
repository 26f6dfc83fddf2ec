#pragma once
// The game run without a display: the start-up, then frames at a fixed 60 fps
// until the frame budget is spent or the run is over, printing one line per
// game event that matters and a summary at the end.

#include <iosfwd>
#include <string>

#include "app/Options.h"

namespace Flarnow {

class HeadlessGame {
public:
    HeadlessGame(Options options, std::ostream& out, std::ostream& err);
    /// Runs the game; returns the process exit code.
    int Run();

private:
    void Line(const std::string& text);
    /// After the first scene: the service facade starts (automatically when configured, else here).
    void StartCore();
    bool Fail(const std::string& message);

    Options options_;
    std::ostream& out_;
    std::ostream& err_;
    bool failed_ = false;
};

}  // namespace Flarnow
