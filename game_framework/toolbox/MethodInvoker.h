#pragma once
// Calls delayed by a number of frames, and a per-frame relay; both live on
// persistent objects made on first access. Main thread only.

#include <any>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"

namespace GameCore::Utils {

class MethodInvoker : public Engine::MonoBehaviour {
public:
    /// The scheduled call; compared by identity (target and method) for removal.
    using Method = Engine::Delegate<void(const std::vector<std::any>&)>;

    /// One scheduled call.
    class ActionToCall {
    public:
        /// `frames` is also the reload value of a looping call.
        ActionToCall(Method action, int frames, std::vector<std::any> arguments, bool loop);
        /// Runs the call once (nothing when it already ran); a looping call
        /// then rearms for another `initFrames` updates.
        void Invoke();
        /// Counts `framesPassed` (> 0) updates and runs the call when its count is used up.
        void RegisterFramesPassed(int framesPassed);
        bool Invoked() const { return invoked; }
        const Method& Action() const { return action; }

    private:
        friend class MethodInvoker;
        Method action;
        int frames;
        int initFrames;
        std::vector<std::any> arguments;
        bool loop;
        bool invoked = false;
        bool removed = false;
    };

    /// The invoker: found in the loaded scenes, else made on a new persistent
    /// object "MethodInvokerInstanceObject".
    static MethodInvoker* Instance();

    /// Runs `actionToCall` at the (framesToWait + 1)-th update of the invoker
    /// from now (framesToWait 0: its next update), and with `loop` every
    /// framesToWait + 1 updates until removed. Calls due in the same update run
    /// last-scheduled first; a call scheduled by a running call waits its full
    /// count. A missing delegate is ignored.
    void CallAfterFrames(Method actionToCall, int framesToWait, bool loop = false, std::vector<std::any> args = {});
    /// Removes the last scheduled call equal to `actionToRemove` (same target and method).
    void RemoveInvokedMethod(const Method& actionToRemove);

    int FrameCounter() const { return frameCounter; }
    int PendingCalls() const { return static_cast<int>(actions.size()); }

    void Update() override;
    void OnDestroy() override;

private:
    int frameCounter = 0;
    std::vector<std::shared_ptr<ActionToCall>> actions;
};

/// Relays the per-frame update to code that has no component of its own.
class SceneObjectUpdater : public Engine::MonoBehaviour {
public:
    /// The updater, made on a new persistent object "[SceneObjectUpdater]" on first access.
    static SceneObjectUpdater* Instance();
    Engine::Event<> OnUpdate;
    void Update() override;
};

}  // namespace GameCore::Utils
