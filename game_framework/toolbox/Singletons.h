#pragma once
// Single instances: the scene singleton base of scene-wide components, a plain
// process-wide singleton, and the lookup shared by the persistent managers.

#include <functional>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/core/Object.h"
#include "game_framework/toolbox/SceneQuery.h"

namespace GameCore::Utils::Singletons {

/// Base of a component of which a scene holds one (T derives from
/// SceneSingleton<T>). Instance() finds it by a scene search of active
/// components when none is registered (or the registered one was destroyed);
/// it never creates one. A second instance destroys its whole object when it
/// awakes. Subclasses overriding Awake or OnDestroy call the base first.
template <typename T>
class SceneSingleton : public Engine::MonoBehaviour {
public:
    /// The registered instance, searched for when none is alive; may be null.
    static T* Instance() {
        if (!registered()) registered() = FindObjectOfType<T>();
        return registered().Get();
    }
    /// Whether a live instance is registered (no search).
    static bool InstanceExists() { return static_cast<bool>(registered()); }

    /// Creation hook: registers this one, or destroys this object when another lives.
    void Awake() override {
        T* self = static_cast<T*>(this);
        if (registered() && registered().Get() != self) {
            Engine::Object::Destroy(gameObject());
            return;
        }
        registered() = self;
    }
    /// Destruction hook: clears the registration when it is this one.
    void OnDestroy() override {
        if (registered().Get() == static_cast<T*>(this)) registered().Reset();
    }

protected:
    /// Whether this component is the registered instance.
    bool IsRegisteredInstance() const { return registered().Get() == static_cast<const T*>(this); }

private:
    static Engine::Ref<T>& registered() {
        static Engine::Ref<T> instance;
        return instance;
    }
};

/// A plain object made once per process with T's default constructor.
template <typename T>
class Singleton {
public:
    static T& Instance() {
        static T instance;
        return instance;
    }
};

/// The persistent-manager lookup: the cached live instance, else the first
/// one found in the loaded scenes, else the result of `create` (may be null).
/// A found or created instance is kept across scene loads and cached.
template <typename T>
T* FindOrCreatePersistent(Engine::Ref<T>& cache, const std::function<T*()>& create) {
    if (cache) return cache.Get();
    T* found = FindObjectOfType<T>();
    if (!found) found = create();
    if (found) Engine::Object::DontDestroyOnLoad(found->gameObject()->transform()->root()->gameObject());
    cache = found;
    return found;
}

/// `create` for FindOrCreatePersistent: a new root object named `name` with a T.
template <typename T>
std::function<T*()> CreateOnNewObject(std::string name) {
    return [name = std::move(name)] { return Engine::GameObject::Create(name)->AddComponent<T>(); };
}

}  // namespace GameCore::Utils::Singletons
