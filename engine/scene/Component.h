#pragma once
// Components: the behaviour and data attached to a game object.
//
// Every component receives the lifecycle callbacks below; the engine calls them
// in a fixed order (see Runtime.h for the frame order):
//   Awake        once, when its object is first active in the hierarchy
//   OnEnable     whenever it becomes enabled on an active object
//   Start        once, before its first Update (after every object of the
//                loaded scene was created and awoken)
//   Update / FixedUpdate / LateUpdate   only while enabled on an active object
//   OnDisable    whenever it stops being enabled and active
//   OnDestroy    once, when destroyed, if it was ever awoken
// An exception escaping any callback is caught, logged as an engine error with
// its text, and the frame goes on.
//
// Property-like accessors are camelCase (gameObject(), transform(), enabled());
// operations are PascalCase.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"

namespace Engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

namespace detail {
enum CallbackBits : uint32_t { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4 };
}

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    /// Components live in slabs of equal-sized slots (ComponentStorage.cpp):
    /// components of one kind made one after another are neighbours in memory,
    /// so the frame's update passes read them as a stream.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;
    /// Over-aligned components come from the heap.
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* memory, std::size_t size, std::align_val_t alignment) noexcept;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;
    /// The object's name (a component has no name of its own).
    const std::string& ObjectName() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    /// Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <typename T> T* GetComponent() const;
    template <typename T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T> T* GetComponentInParent(bool includeInactive = false) const;
    template <typename T> std::vector<T*> GetComponents() const;

    // ---- lifecycle and messages (override what you need) ----
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}
    virtual void OnJointBreak(float /*breakForce*/) {}
    /// Called after the object's transform parent changed.
    virtual void OnTransformParentChanged() {}
    /// On a camera's object: just before and just after that camera renders
    /// (enabled components only; see Camera::Render).
    virtual void OnPreRender() {}
    virtual void OnPostRender() {}

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

private:
    friend class GameObject;
    friend class Runtime;
    friend struct GameObjectAccess;
    GameObject* gameObject_ = nullptr;
    uint32_t callbackMask_ = 0;
    int updateSlot_ = -1, fixedSlot_ = -1, lateSlot_ = -1;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    int startSlot_ = -1;  // place in the runtime's start queue while queued
    bool onEnableCalled_ = false;
    bool destroyQueued_ = false;
};

/// A component with the enabled switch and the per-frame callbacks. Kept as a
/// separate name so that code reads like the engine it was written for.
class Behaviour : public Component {};

/// Bit mask of the per-frame callbacks a component type overrides.
template <typename T>
constexpr uint32_t CallbackMaskOf() {
    uint32_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) mask |= detail::kUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) mask |= detail::kFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) mask |= detail::kLateUpdate;
    return mask;
}

/// Registration of a component type records the per-frame callbacks it overrides
/// (called by the type registry through OnTypeRegistered).
template <typename T>
    requires std::is_base_of_v<Component, T>
void OnTypeRegistered(TypeInfo& info, const T*) {
    info.callbackMask = CallbackMaskOf<T>();
}

}  // namespace Engine
