/*
 * Backs the engine's contract checks with two process-wide atomics, the replaceable failure
 * handler and the recorded main thread, so threads read both without a lock.
 */
#include "engine/core/Assert.h"

#include <atomic>
#include <cstdlib>
#include <string>

#include "engine/core/Debug.h"

namespace Engine {
namespace {
std::atomic<Contract::FailureHandler> failureHandler{nullptr};
std::atomic<std::thread::id> mainThread{};
}  // namespace

void Contract::Fail(const char* check, const char* message, const char* file, int line) {
    if (FailureHandler handler = failureHandler.load()) {
        handler(check, message, file, line);
        return;
    }
    // Logged before the abort, so listeners get the line while the process still runs.
    Debug::Write(LogType::Assert, std::string("Contract failed: ") + message + " (" + check + ") at " + file + ":" +
                                      std::to_string(line));
    std::abort();
}

Contract::FailureHandler Contract::SetFailureHandler(FailureHandler handler) { return failureHandler.exchange(handler); }

bool Contract::IsMainThread() {
    // Loaded once, so both comparisons use the same value; a default-constructed id means none was
    // recorded.
    std::thread::id id = mainThread.load();
    return id == std::thread::id() || id == std::this_thread::get_id();
}

void Contract::SetMainThread(std::thread::id id) { mainThread.store(id); }

}  // namespace Engine
