/*
 * Counts scheduled calls down once per Update and runs those that reach zero; a second component
 * relays its own Update to an event. CallAfterFrames enables the invoker, which disables itself
 * once its list is empty. Entries are shared between that list and the snapshot Update walks, so
 * the removed flag also reaches calls already copied.
 */
#include "game_framework/toolbox/MethodInvoker.h"

#include <algorithm>

#include "engine/runtime/Runtime.h"
#include "game_framework/toolbox/Singletons.h"

namespace GameCore::Utils {

MethodInvoker::ActionToCall::ActionToCall(Method action, int frames, std::vector<std::any> arguments, bool loop)
    : action(std::move(action)), frames(frames), initFrames(frames), arguments(std::move(arguments)), loop(loop) {}

void MethodInvoker::ActionToCall::Invoke() {
    if (invoked) return;
    invoked = true;
    Engine::Runtime::Guard("MethodInvoker call", [this] { action(arguments); });
    if (loop) {
        invoked = false;
        frames = initFrames;
    }
}

// Frames past the due point are dropped: a looping call with 3 left and 5 passed runs once, then
// restarts from initFrames.
void MethodInvoker::ActionToCall::RegisterFramesPassed(int framesPassed) {
    if (framesPassed <= 0) return;
    frames -= framesPassed;
    if (frames <= 0) Invoke();
}

MethodInvoker* MethodInvoker::Instance() {
    static Engine::Ref<MethodInvoker> instance;
    return Singletons::FindOrCreatePersistent<MethodInvoker>(
        instance, Singletons::CreateOnNewObject<MethodInvoker>("MethodInvokerInstanceObject"));
}

void MethodInvoker::CallAfterFrames(Method actionToCall, int framesToWait, bool loop, std::vector<std::any> args) {
    if (!actionToCall) return;
    SetEnabled(true);
    // The extra 1 offsets the decrement that comes before the test in Update: framesToWait 2 is
    // stored as 3 and runs on the third update.
    actions.push_back(std::make_shared<ActionToCall>(std::move(actionToCall), framesToWait + 1, std::move(args), loop));
}

void MethodInvoker::RemoveInvokedMethod(const Method& actionToRemove) {
    for (size_t i = actions.size(); i-- > 0;) {
        if (actions[i]->action.Key() == actionToRemove.Key()) {
            // A running Update may still hold this entry in its snapshot; the flag makes it skip
            // the call.
            actions[i]->removed = true;
            actions.erase(actions.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void MethodInvoker::Update() {
    // The calls present now; calls may schedule or remove calls while they run.
    const auto snapshot = actions;
    for (size_t i = snapshot.size(); i-- > 0;) {
        ActionToCall& entry = *snapshot[i];
        if (entry.removed) continue;
        if (!entry.action) {
            entry.removed = true;
            continue;
        }
        if (--entry.frames <= 0) entry.Invoke();
        // A looping entry has cleared invoked by now, so only one-shot calls are dropped here.
        if (entry.invoked) entry.removed = true;
    }
    std::erase_if(actions, [](const auto& entry) { return entry->removed; });
    if (actions.empty()) SetEnabled(false);
    ++frameCounter;
}

void MethodInvoker::OnDestroy() {
    for (auto& entry : actions) entry->removed = true;
    actions.clear();
}

SceneObjectUpdater* SceneObjectUpdater::Instance() {
    static Engine::Ref<SceneObjectUpdater> instance;
    if (!instance) {
        auto* object = Engine::GameObject::Create("[SceneObjectUpdater]");
        Engine::Object::DontDestroyOnLoad(object);
        instance = object->AddComponent<SceneObjectUpdater>();
    }
    return instance.Get();
}

void SceneObjectUpdater::Update() { OnUpdate.Invoke(); }

}  // namespace GameCore::Utils
