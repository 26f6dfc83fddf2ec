#pragma once
// The component host service: engine callbacks, delayed calls and routines for
// framework code that has no scene object of its own.
//
// At start it creates the object "ComponentHost" (kept across scene loads) with
// a HostComponent. Every frame the host raises FrameUpdate and then drains the
// main-thread queue (ThreadUtility); after all updates it raises
// LateFrameUpdate. Pause, focus, quit and the host's own disabling are relayed.
//
// Delayed calls: InvokeAfter(callback, 2) runs the callback on the first frame
// at which the frame times summed since the call (the calling frame included)
// reach 2 s, and never in the calling frame; a duration of 0 or less runs it on
// the next frame. InvokeAfter counts scaled time (nothing passes while the time
// scale is 0), InvokeAfterRealtime unscaled time. Scheduling the same delegate
// again replaces its earlier call; delegates without identity (plain lambdas)
// cannot be cancelled.
//
// Threading: main thread only. Lifetime: routines and delayed calls die with
// the host object, which lives from the service's start to its stop.

#include <functional>
#include <utility>
#include <vector>

#include "core_services/Initialization/CoreService.h"
#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/runtime/Routine.h"

namespace Pelmark::Platform {

using Callback = Engine::Delegate<void()>;

class IComponentHostService : public virtual ICoreService {
public:
    virtual Engine::Event<>& FrameUpdate() = 0;
    virtual Engine::Event<>& LateFrameUpdate() = 0;
    virtual Engine::Event<bool>& ApplicationPause() = 0;
    virtual Engine::Event<bool>& ApplicationFocus() = 0;
    virtual Engine::Event<>& ApplicationQuit() = 0;
    virtual Engine::Event<>& Disable() = 0;

    virtual void InvokeAfterRealtime(Callback callback, float seconds) = 0;
    virtual void InvokeAfter(Callback callback, float seconds) = 0;
    /// Cancels a pending call of `callback`; warns when there is none.
    virtual void CancelInvokeAfter(const Callback& callback) = 0;

    /// Runs `routine` on the host (nothing when the host is gone). The handle stops it.
    virtual Engine::Coroutine StartRoutine(Engine::Routine routine) = 0;
    /// As StartRoutine; `finished` runs after the routine ran to its end (not when stopped).
    virtual Engine::Coroutine StartRoutine(Engine::Routine routine, std::function<void()> finished) = 0;
    virtual void StopRoutine(Engine::Coroutine& routine) = 0;
};

/// The component on the persistent host object.
class HostComponent : public Engine::MonoBehaviour {
public:
    Engine::Event<> FrameUpdateEvent;
    Engine::Event<> LateFrameUpdateEvent;
    Engine::Event<bool> ApplicationPauseEvent;
    Engine::Event<bool> ApplicationFocusEvent;
    Engine::Event<> ApplicationQuitEvent;
    Engine::Event<> DisableEvent;

    void Update() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override { ApplicationPauseEvent.Invoke(paused); }
    void OnApplicationFocus(bool focused) override { ApplicationFocusEvent.Invoke(focused); }
    void OnApplicationQuit() override { ApplicationQuitEvent.Invoke(); }
    void OnDisable() override { DisableEvent.Invoke(); }
};

class ComponentHostService final : public CoreService, public virtual IComponentHostService {
public:
    ~ComponentHostService() override;

    Engine::Event<>& FrameUpdate() override;
    Engine::Event<>& LateFrameUpdate() override;
    Engine::Event<bool>& ApplicationPause() override;
    Engine::Event<bool>& ApplicationFocus() override;
    Engine::Event<>& ApplicationQuit() override;
    Engine::Event<>& Disable() override;

    void InvokeAfterRealtime(Callback callback, float seconds) override;
    void InvokeAfter(Callback callback, float seconds) override;
    void CancelInvokeAfter(const Callback& callback) override;

    Engine::Coroutine StartRoutine(Engine::Routine routine) override;
    Engine::Coroutine StartRoutine(Engine::Routine routine, std::function<void()> finished) override;
    void StopRoutine(Engine::Coroutine& routine) override;

    /// The host component, or null before the start and after the stop.
    HostComponent* Host() const { return host_.Get(); }

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    void ScheduleAfter(Callback callback, float seconds, bool realtime);
    void Forget(int id);

    struct Slots {
        Engine::Event<> frameUpdate, lateFrameUpdate, applicationQuit, disable;
        Engine::Event<bool> applicationPause, applicationFocus;
    };
    /// Stand-ins while there is no host: nothing raises them.
    Slots noHost_;
    Engine::Ref<HostComponent> host_;
    struct Delayed {
        int id;
        Callback callback;
        Engine::Coroutine waiting;
    };
    std::vector<Delayed> delayed_;
    int nextId_ = 1;
};

}  // namespace Pelmark::Platform
