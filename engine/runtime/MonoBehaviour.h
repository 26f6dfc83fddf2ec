#pragma once
// The base of scripted components: routines and delayed calls on top of the
// lifecycle callbacks of Component. Routines and delayed calls belong to the
// component: they stop when it is destroyed, and routines also stop when its
// object is deactivated (disabling the component alone does not stop them).

#include <functional>

#include "engine/scene/Component.h"
#include "engine/runtime/Routine.h"

namespace Engine {

class MonoBehaviour : public Behaviour {
public:
    /// Runs `routine` up to its first wait now. On an inactive object the
    /// routine is not started and an error is logged.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine& coroutine) { coroutine.Stop(); }
    void StopAllCoroutines();

    /// Calls `call` after `seconds` of scaled time (then every `repeatRate`
    /// seconds when it is positive), while this component lives.
    void Invoke(std::function<void()> call, float seconds, float repeatRate = 0);
    void InvokeRepeating(std::function<void()> call, float seconds, float repeatRate) {
        Invoke(std::move(call), seconds, repeatRate);
    }
    void CancelInvoke();
    bool IsInvoking() const;
};

}  // namespace Engine
