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
// RunMethodInThread runs one piece of work on a thread of its own and calls back
// on that same thread when it is done; the outcome is logged either way:
//
//   ThreadUtility::RunMethodInThread("BuildIndex", [] { BuildIndex(); },
//                                    [] { ThreadUtility::ExecuteOnMainThread(ShowIndex); });
//
// Threading: ExecuteOnMainThread, IsMainThread and the RunMethodInThread pair are
// safe from any thread; SetMainThreadId, InvokeAwaitingCallbacks and Reset are
// main-thread only.

#include <functional>
#include <future>
#include <stdexcept>
#include <string>

namespace Pelmark::Utility {

/// Thrown by the work of a thread started with RunMethodInThread to stop itself
/// early; the thread's result then reads "Aborted" (or "Aborted with nested
/// exception" when the abort is the inner failure of another exception).
class ThreadAbortedException : public std::runtime_error {
public:
    ThreadAbortedException() : std::runtime_error("Thread was being aborted.") {}
};

/// The failure of an awaited task that was cancelled before it finished.
class TaskCanceledException : public std::runtime_error {
public:
    TaskCanceledException() : std::runtime_error("A task was canceled.") {}
};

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

    /// Starts a thread named after `methodName` that logs "[Thread / <name>] Started",
    /// runs `target`, logs "[Thread / <name>] Result: <Success | Aborted | Aborted with
    /// nested exception | Unexpected error>" and then calls `callback` (when given)
    /// on that same thread. A failure of the target is logged, never rethrown. An
    /// empty target logs an error and starts nothing. The thread is detached: the
    /// callback is the only sign of its end.
    static void RunMethodInThread(std::string methodName, std::function<void()> target,
                                  std::function<void()> callback = {});
    /// The same for work that hands back a future: the thread waits for it. A future
    /// that fails with TaskCanceledException logs "Async task cancelled." and reads
    /// as aborted.
    static void RunMethodInThreadAsync(std::string methodName, std::function<std::future<void>()> target,
                                       std::function<void()> callback = {});

    /// Drops queued actions without running them and forgets the main thread (runtime reset).
    static void Reset();
};

}  // namespace Pelmark::Utility
