#pragma once
// Internal: what game objects, transforms and scenes ask of the runtime that owns
// them (object bookkeeping, the per-frame callback lists, routines, the scene
// table). The runtime implements it and installs itself as the object owner, so
// this layer never names the runtime. Main thread only.

#include "engine/core/internal/ObjectOwner.h"

namespace Engine {

class Component;
class GameObject;
class SceneRuntime;

class SceneHost : public ObjectOwner {
public:
    /// Takes ownership of a new game object.
    virtual void Register(GameObject* object) = 0;
    virtual void EnqueueStart(Component* component) = 0;
    virtual void SetCallbacksActive(Component* component, bool active) = 0;
    /// Drops the frame loop's references to a component freed outside Destroy.
    virtual void Forget(Component* component) = 0;
    virtual void StopRoutines(Component* component) = 0;
    virtual SceneRuntime& Scenes() const = 0;

    static SceneHost& Current() { return static_cast<SceneHost&>(ObjectOwner::Current()); }

protected:
    ~SceneHost() = default;
};

}  // namespace Engine
