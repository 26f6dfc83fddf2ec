/*
 * Gives code without a scene object access to frame events, delayed calls and routines through one
 * persistent host component. Starting the service creates the host; from then on the event
 * accessors return the host's events, and routines run on it. A delayed call is a WaitFor routine
 * plus an entry in delayed_, which holds the handle needed to replace or cancel it. Stopping the
 * service ends the routines, empties the list and drops the host.
 */
#include "core_services/Threading/ComponentHostService.h"

#include <algorithm>

#include "core_services/Threading/ThreadUtility.h"
#include "core_services/logging/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/Time.h"

namespace Pelmark::Platform {
namespace {

/// Sums the frame times from the calling frame on and, on the first frame at
/// which they reach `seconds` (never in the calling frame), calls `finished`.
Engine::Routine WaitFor(float seconds, bool realtime, std::function<void()> finished) {
    auto frameTime = [realtime] { return realtime ? Engine::Time::unscaledDeltaTime() : Engine::Time::deltaTime(); };
    // A duration of 0 or less starts at full progress, which avoids dividing by zero and skips the
    // loop, leaving only the wait for the next frame.
    float progress = seconds > 0 ? frameTime() / seconds : 1.0f;
    co_await Engine::Wait::NextFrame();
    while (progress < 1.0f) {
        progress += frameTime() / seconds;
        co_await Engine::Wait::NextFrame();
    }
    finished();
}

// Both parameters are taken by value so that they live in the coroutine's frame; references could
// dangle once the caller returned.
Engine::Routine Hosting(Engine::Routine routine, std::function<void()> finished) {
    co_await std::move(routine);
    finished();
}

}  // namespace

void HostComponent::Update() {
    FrameUpdateEvent.Invoke();
    // Without this call, actions posted from other threads would stay queued. Actions that arrive
    // after the queue was taken wait for the next Update.
    Utility::ThreadUtility::InvokeAwaitingCallbacks();
}

void HostComponent::LateUpdate() { LateFrameUpdateEvent.Invoke(); }

ComponentHostService::~ComponentHostService() {
    // Null after a regular stop, so this acts only when the service is destroyed with its host
    // still alive.
    if (auto* host = host_.Get()) {
        host->StopAllCoroutines();  // their handlers point at this service
        Engine::Object::Destroy(host->gameObject());
    }
}

void ComponentHostService::InitializeService() {
    auto* object = Engine::GameObject::Create("ComponentHost");
    host_ = object->AddComponent<HostComponent>();
    Engine::Object::DontDestroyOnLoad(object);
}

void ComponentHostService::DeinitializeService() {
    if (auto* host = host_.Get()) {
        host->StopAllCoroutines();
        delayed_.clear();
        Engine::Object::Destroy(host->gameObject());
    }
    // Also covers a host that was destroyed earlier, when the block above is skipped and entries
    // may remain.
    delayed_.clear();
    host_.Reset();
}

// Listeners added before the start land in noHost_ and are not moved to the host, so subscribe
// after the service has started.
Engine::Event<>& ComponentHostService::FrameUpdate() { return host_ ? host_->FrameUpdateEvent : noHost_.frameUpdate; }
Engine::Event<>& ComponentHostService::LateFrameUpdate() {
    return host_ ? host_->LateFrameUpdateEvent : noHost_.lateFrameUpdate;
}
Engine::Event<bool>& ComponentHostService::ApplicationPause() {
    return host_ ? host_->ApplicationPauseEvent : noHost_.applicationPause;
}
Engine::Event<bool>& ComponentHostService::ApplicationFocus() {
    return host_ ? host_->ApplicationFocusEvent : noHost_.applicationFocus;
}
Engine::Event<>& ComponentHostService::ApplicationQuit() {
    return host_ ? host_->ApplicationQuitEvent : noHost_.applicationQuit;
}
Engine::Event<>& ComponentHostService::Disable() { return host_ ? host_->DisableEvent : noHost_.disable; }

void ComponentHostService::InvokeAfter(Callback callback, float seconds) { ScheduleAfter(std::move(callback), seconds, false); }

void ComponentHostService::InvokeAfterRealtime(Callback callback, float seconds) {
    ScheduleAfter(std::move(callback), seconds, true);
}

void ComponentHostService::ScheduleAfter(Callback callback, float seconds, bool realtime) {
    if (!callback || !host_) return;
    // The same delegate scheduled again replaces its pending call.
    if (callback.Key().hasIdentity) {
        auto same = std::find_if(delayed_.begin(), delayed_.end(),
                                 [&](const Delayed& d) { return d.callback.Key() == callback.Key(); });
        // A delegate pending for 5 s and scheduled again after 1 s with 2 s runs once, about 3 s
        // after the first call.
        if (same != delayed_.end()) {
            same->waiting.Stop();
            delayed_.erase(same);
        }
    }
    const int id = nextId_++;
    delayed_.push_back({id, callback, {}});
    auto waiting = StartRoutine(WaitFor(seconds, realtime, [this, id, callback] {
        // The entry goes first so that the callback can schedule itself again; otherwise
        // ScheduleAfter would find the old entry and stop the routine that is still running this
        // code.
        Forget(id);
        callback();
    }));
    // Found again by id, since a reference into the vector would not survive a change to the list;
    // if the entry is gone, the handle is dropped.
    auto entry = std::find_if(delayed_.begin(), delayed_.end(), [id](const Delayed& d) { return d.id == id; });
    if (entry != delayed_.end()) entry->waiting = waiting;
}

void ComponentHostService::Forget(int id) {
    std::erase_if(delayed_, [id](const Delayed& d) { return d.id == id; });
}

void ComponentHostService::CancelInvokeAfter(const Callback& callback) {
    auto found = std::find_if(delayed_.begin(), delayed_.end(),
                              [&](const Delayed& d) { return d.callback.Key() == callback.Key(); });
    if (found == delayed_.end()) {
        Log::Warning("Could not find delegate. Impossible to cancel invokation.");
        return;
    }
    found->waiting.Stop();
    delayed_.erase(found);
}

Engine::Coroutine ComponentHostService::StartRoutine(Engine::Routine routine) {
    auto* host = host_.Get();
    // Without a host the routine is discarded and the handle is empty; for the overload below,
    // this means `finished` does not run either.
    return host ? host->StartCoroutine(std::move(routine)) : Engine::Coroutine{};
}

Engine::Coroutine ComponentHostService::StartRoutine(Engine::Routine routine, std::function<void()> finished) {
    return StartRoutine(Hosting(std::move(routine), std::move(finished)));
}

void ComponentHostService::StopRoutine(Engine::Coroutine& routine) { routine.Stop(); }

}  // namespace Pelmark::Platform
