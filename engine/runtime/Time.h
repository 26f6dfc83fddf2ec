#pragma once
// Frame time as game code reads it. Everything derives from the runtime's one
// clock (see Clock.h). Main thread only, except realtimeSinceStartup.

#include <cstdint>

#include "engine/math/DateTime.h"

namespace Engine {

class Time {
public:
    /// Scaled seconds of the current frame; inside FixedUpdate, the fixed step.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float smoothDeltaTime();
    /// Scaled seconds since start-up at the start of this frame (fixed time inside FixedUpdate).
    static float time();
    static float unscaledTime();
    static double timeAsDouble();
    static float fixedTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float maximumDeltaTime();
    static float timeScale();
    /// 1 in the game; tests set other values. Negative values count as 0.
    static void SetTimeScale(float scale);
    /// Real seconds since start-up, read from the clock now.
    static float realtimeSinceStartup();
    static double realtimeSinceStartupAsDouble();
    /// Frames started so far (the first frame's Update sees 1).
    static int64_t frameCount();
    static bool inFixedTimeStep();

    /// The wall clock: local time and UTC.
    static DateTime Now();
    static DateTime UtcNow();
};

}  // namespace Engine
