/*
 * Runs work on detached, named threads and hands actions from other threads to the main thread.
 * Posted actions go onto an atomic linked stack, which InvokeAwaitingCallbacks takes in one step
 * and runs in posting order on the calling thread, so it has to be called regularly from the main
 * thread. Exceptions are caught and logged on both sides. The main thread is the one recorded by
 * SetMainThreadId or, until that is called, the one the engine runtime reports.
 */
#include "core_services/Threading/ThreadUtility.h"

#include <pthread.h>

#include <atomic>
#include <exception>
#include <thread>

#include "core_services/logging/Log.h"
#include "engine/runtime/Runtime.h"

namespace Pelmark::Utility {
namespace {

/// One queued action; the queue is a stack of these, newest first.
struct Node {
    std::function<void()> action;
    Node* next = nullptr;
};

std::atomic<Node*> pending{nullptr};
std::atomic<bool> wasDispatched{false};
std::atomic<bool> hasMainThread{false};
std::atomic<std::thread::id> mainThreadId{};

// Nothing may escape from here: an exception would end the dispatch loop and leave the remaining
// actions of the batch neither run nor freed.
void Run(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        Log::ErrorFormat("Exception in an action posted to the main thread: {0}", e.what());
    } catch (...) {
        Log::Error("Unknown exception in an action posted to the main thread");
    }
}

/// Takes the whole queue; returns it oldest first.
Node* TakeAll() {
    // Taking the whole stack in one exchange lets other threads keep pushing meanwhile. Acquire
    // pairs with the release in ExecuteOnMainThread, so the nodes' contents are visible here.
    Node* newestFirst = pending.exchange(nullptr, std::memory_order_acquire);
    Node* oldestFirst = nullptr;
    // Posting A, B, C leaves the stack as C, B, A; moving each node to the front of the new list
    // gives A, B, C.
    while (newestFirst) {
        Node* next = newestFirst->next;
        newestFirst->next = oldestFirst;
        oldestFirst = newestFirst;
        newestFirst = next;
    }
    return oldestFirst;
}

/// Whether `failure` carries a ThreadAbortedException as its inner failure.
bool HasNestedAbort(const std::exception& failure) {
    const auto* nested = dynamic_cast<const std::nested_exception*>(&failure);
    // The pointer check is required because rethrow_nested terminates the program when no
    // exception is stored.
    if (!nested || !nested->nested_ptr()) return false;
    try {
        nested->rethrow_nested();
    } catch (const ThreadAbortedException&) {
        return true;
    } catch (const std::exception& inner) {
        // Follows the chain down, so an abort wrapped twice is found as well; an inner exception
        // of an unrelated type ends the search with false.
        return HasNestedAbort(inner);
    } catch (...) {
    }
    return false;
}

/// Runs `work` and names its outcome, logging a failure as the dispatcher does.
const char* RunAndClassify(const std::string& name, const std::function<void()>& work) {
    try {
        // The first matching handler wins, so the specific types are listed before std::exception.
        // Cancellation shares the result "Aborted" but is logged only as a warning.
        work();
        return "Success";
    } catch (const ThreadAbortedException&) {
        Log::Error("Thread aborted while executing " + name);
        return "Aborted";
    } catch (const TaskCanceledException&) {
        Log::Warning("Async task cancelled.");
        return "Aborted";
    } catch (const std::exception& e) {
        if (HasNestedAbort(e)) {
            Log::Error("Thread aborted with nested exception while executing " + name);
            return "Aborted with nested exception";
        }
        Log::ErrorFormat("Exception while executing thread:\n{0}", e.what());
        return "Unexpected error";
    } catch (...) {
        Log::ErrorFormat("Exception while executing thread:\n{0}", "unknown exception");
        return "Unexpected error";
    }
}

void StartNamedThread(std::string name, std::function<void()> work, std::function<void()> callback) {
    // The thread is detached and outlives this call, so it owns its name, work and callback;
    // nobody can join it or wait for it.
    std::thread([name = std::move(name), work = std::move(work), callback = std::move(callback)] {
        // The system limits thread names to 15 characters.
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        Log::InfoFormat("[Thread / {0}] Started", name);
        const char* result = RunAndClassify(name, work);
        Log::InfoFormat("[Thread / {0}] Result: {1}", name, result);
        // The callback runs on this worker thread, not the main one, and after failed or aborted
        // work too. Its exceptions are caught because one leaving a thread function terminates the
        // program.
        if (!callback) return;
        try {
            callback();
        } catch (const std::exception& e) {
            Log::ErrorFormat("Exception in the callback of thread {0}: {1}", name, e.what());
        } catch (...) {
            Log::ErrorFormat("Exception in the callback of thread {0}", name);
        }
    }).detach();
}

}  // namespace

void ThreadUtility::RunMethodInThread(std::string methodName, std::function<void()> target,
                                      std::function<void()> callback) {
    if (!target) {
        Log::Error("Target method passed to the thread is null");
        return;
    }
    StartNamedThread(std::move(methodName), std::move(target), std::move(callback));
}

void ThreadUtility::RunMethodInThreadAsync(std::string methodName, std::function<std::future<void>()> target,
                                           std::function<void()> callback) {
    if (!target) {
        Log::Error("Target method passed to the thread is null");
        return;
    }
    // Waiting on the future keeps the worker blocked until the task is done, and get rethrows the
    // task's exception, so it is classified like that of direct work.
    StartNamedThread(std::move(methodName), [target = std::move(target)] { target().get(); }, std::move(callback));
}

void ThreadUtility::SetMainThreadId() {
    // Call this on the main thread. The id is stored before the flag is released, so a reader that
    // sees the flag also sees the id.
    mainThreadId.store(std::this_thread::get_id(), std::memory_order_relaxed);
    hasMainThread.store(true, std::memory_order_release);
}

bool ThreadUtility::IsMainThread() {
    if (hasMainThread.load(std::memory_order_acquire)) return std::this_thread::get_id() == mainThreadId.load(std::memory_order_relaxed);
    return Engine::Runtime::Exists() && Engine::Runtime::Instance().IsMainThread();
}

void ThreadUtility::ExecuteOnMainThread(std::function<void()> action) {
    if (!action) return;
    // On the main thread the action runs at once, ahead of actions still queued by other threads.
    if (IsMainThread()) {
        if (!wasDispatched.load(std::memory_order_relaxed))
            Log::Warning(
                "The main-thread dispatcher has never run: call ThreadUtility::InvokeAwaitingCallbacks every frame "
                "or install the component host service.");
        Run(action);
        return;
    }
    auto* node = new Node{std::move(action), pending.load(std::memory_order_relaxed)};
    // The first read of the head is only a guess. A failed exchange writes the current head into
    // node->next, so the loop body has nothing to do.
    while (!pending.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {
    }
}

void ThreadUtility::InvokeAwaitingCallbacks() {
    // Set before the actions run, so one that calls ExecuteOnMainThread does not trigger the
    // warning there.
    wasDispatched.store(true, std::memory_order_relaxed);
    for (Node* node = TakeAll(); node;) {
        Node* next = node->next;
        Run(node->action);
        delete node;
        node = next;
    }
}

bool ThreadUtility::WasDispatched() { return wasDispatched.load(std::memory_order_relaxed); }

void ThreadUtility::Reset() {
    // Pending actions are freed without being run. Afterwards IsMainThread relies on the engine
    // runtime until an id is set again.
    for (Node* node = TakeAll(); node;) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    wasDispatched.store(false, std::memory_order_relaxed);
    hasMainThread.store(false, std::memory_order_release);
}

}  // namespace Pelmark::Utility
