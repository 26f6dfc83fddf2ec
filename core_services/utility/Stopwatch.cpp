/*
 * Logs how long a keyed stretch of work took, in builds where NDEBUG is not defined. Starting a
 * key stores the current time, and ending it reports the difference and frees the key for another
 * run.
 */
#include "core_services/utility/Stopwatch.h"

#ifndef NDEBUG

#include <map>

#include "core_services/logging/Log.h"
#include "engine/runtime/Time.h"

namespace Pelmark::Diagnostics {
namespace {

std::map<std::string, double>& Started() {
    static std::map<std::string, double> started;
    return started;
}

}  // namespace

void ExecutionStopwatch::StartExecution(const std::string& key) {
    // A key already running keeps its first start time.
    auto [it, added] = Started().try_emplace(key, Engine::Time::realtimeSinceStartup());
    if (!added) Log::InfoFormat("The key {0} already is measured. ignoring", key);
}

void ExecutionStopwatch::EndExecution(const std::string& key) {
    auto it = Started().find(key);
    if (it == Started().end()) {
        Log::InfoFormat("The key {0} already not being currently measured. ignoring", key);
        return;
    }
    const double seconds = Engine::Time::realtimeSinceStartup() - it->second;
    Started().erase(it);
    // The length of one frame in seconds: a measured 0.05 is logged as about 3 frames.
    const float frame = 1.0f / 60.0f;
    Log::InfoFormat("Execution of {0} ended. Measured time: {1}. Approx: {2} 60FPS frames", key, seconds,
                    seconds / frame);
}

void ExecutionStopwatch::Reset() { Started().clear(); }

}  // namespace Pelmark::Diagnostics

#endif
