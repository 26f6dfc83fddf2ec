/*
 * Answers frame-time queries from the runtime's TimeState, fetched anew on each call, and real
 * time and dates from its clock. While inFixedStep is set, both delta getters and both scaled-time
 * getters switch to the fixed-step values, so shared code works in either phase.
 */
#include "engine/runtime/Time.h"

#include <algorithm>

#include "engine/runtime/Runtime.h"

namespace Engine {
namespace {
Runtime::TimeState& T() { return Runtime::Instance().TimeData(); }
}  // namespace

float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().unscaledDeltaTime; }
float Time::smoothDeltaTime() { return T().smoothDeltaTime; }
// Float steps grow with the value: at 131072 seconds they are 1/64 second. Use timeAsDouble for
// long runs.
float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
double Time::timeAsDouble() { return T().inFixedStep ? T().fixedTime : T().time; }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
// Zero or negative input becomes 0.0001, so the stored step stays positive.
void Time::SetFixedDeltaTime(float seconds) { T().fixedDeltaTime = std::max(0.0001f, seconds); }
float Time::maximumDeltaTime() { return T().maximumDeltaTime; }
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) { T().timeScale = std::max(0.0f, scale); }
float Time::realtimeSinceStartup() { return static_cast<float>(realtimeSinceStartupAsDouble()); }
double Time::realtimeSinceStartupAsDouble() {
    auto& r = Runtime::Instance();
    // Subtracts in double, before the float version narrows the result.
    return r.GetClock().Seconds() - r.TimeData().startReal;
}
int64_t Time::frameCount() { return T().frameCount; }
bool Time::inFixedTimeStep() { return T().inFixedStep; }
DateTime Time::Now() { return Runtime::Instance().GetClock().LocalNow(); }
DateTime Time::UtcNow() { return Runtime::Instance().GetClock().UtcNow(); }

}  // namespace Engine
