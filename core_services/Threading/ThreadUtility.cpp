#include "core_services/Threading/ThreadUtility.h"

#include <atomic>
#include <exception>
#include <thread>

#include "core_services/logging/Log.h"
#include "engine/Runtime.h"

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
    Node* newestFirst = pending.exchange(nullptr, std::memory_order_acquire);
    Node* oldestFirst = nullptr;
    while (newestFirst) {
        Node* next = newestFirst->next;
        newestFirst->next = oldestFirst;
        oldestFirst = newestFirst;
        newestFirst = next;
    }
    return oldestFirst;
}

}  // namespace

void ThreadUtility::SetMainThreadId() {
    mainThreadId.store(std::this_thread::get_id(), std::memory_order_relaxed);
    hasMainThread.store(true, std::memory_order_release);
}

bool ThreadUtility::IsMainThread() {
    if (hasMainThread.load(std::memory_order_acquire)) return std::this_thread::get_id() == mainThreadId.load(std::memory_order_relaxed);
    return Engine::Runtime::Exists() && Engine::Runtime::Instance().IsMainThread();
}

void ThreadUtility::ExecuteOnMainThread(std::function<void()> action) {
    if (!action) return;
    if (IsMainThread()) {
        if (!wasDispatched.load(std::memory_order_relaxed))
            Log::Warning(
                "The main-thread dispatcher has never run: call ThreadUtility::InvokeAwaitingCallbacks every frame "
                "or install the component host service.");
        Run(action);
        return;
    }
    auto* node = new Node{std::move(action), pending.load(std::memory_order_relaxed)};
    while (!pending.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {
    }
}

void ThreadUtility::InvokeAwaitingCallbacks() {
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
    for (Node* node = TakeAll(); node;) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    wasDispatched.store(false, std::memory_order_relaxed);
    hasMainThread.store(false, std::memory_order_release);
}

}  // namespace Pelmark::Utility
