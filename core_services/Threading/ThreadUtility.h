#pragma once
// ThreadUtility: hands work from worker threads back to the main thread.
//
//   ThreadUtility::ExecuteOnMainThread([result] { Apply(result); });
//
// On the main thread the action runs at once, before the call returns. From any
// other thread it is appended to a lock-free queue (a compare-exchange per
// append, nothing is ever copied), which the component host drains once per
// frame: the drain takes the whole queue in one atomic exchange and runs it in
// posting order, so an action posted during a drain waits for the next one and
// no action is lost or run twice. An action that throws is logged; the rest of
// its batch still runs.
//
// Threading: ExecuteOnMainThread and IsMainThread are safe from any thread;
// SetMainThreadId, InvokeAwaitingCallbacks and Reset are main-thread only.

#include <functional>

namespace Pelmark::Utility {

class ThreadUtility {
public:
    /// Records the calling thread as the main thread (once the first scene has
    /// loaded). Until then the engine's main thread counts.
    static void SetMainThreadId();
    static bool IsMainThread();

    /// Runs `action` now on the main thread, else queues it for the next drain.
    /// An empty action does nothing.
    static void ExecuteOnMainThread(std::function<void()> action);
    /// Runs every queued action (main thread; once per frame).
    static void InvokeAwaitingCallbacks();
    /// Whether a drain has run since start (or the last reset).
    static bool WasDispatched();

    /// Drops queued actions without running them and forgets the main thread (runtime reset).
    static void Reset();
};

}  // namespace Pelmark::Utility
