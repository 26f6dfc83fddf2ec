#pragma once
// Scene objects: a name, a layer (0-31), a tag, the active switch, a Transform
// and an ordered list of components. Game objects are owned by the runtime;
// code holds Ref<GameObject> (or a raw pointer for the duration of a call).
//
// Lookups walk depth-first in hierarchy order, the components of one object in
// the order they were added; lookups by type accept subclasses and interfaces.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace Engine {

struct SceneHandle {
    int value = 0;
    bool operator==(const SceneHandle&) const = default;
};

class GameObject final : public Object {
public:
    /// A new active root object in the active scene (or under `parent`).
    static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);
    ~GameObject() override;

    Transform* transform() const { return transform_; }
    int layer() const { return layer_; }
    void SetLayer(int layer);
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activation runs Awake (first time), OnEnable and OnDisable on the subtree.
    void SetActive(bool value);

    SceneHandle scene() const { return scene_; }
    /// Whether this object belongs to a template (prefab) rather than a scene.
    bool isTemplate() const { return isTemplate_; }

    template <typename T>
    T* AddComponent();
    /// Adds a component of a registered type; null when the type is not a component.
    Component* AddComponent(const TypeInfo& type);

    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = Cast<T>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = Cast<T>(c.get())) out.push_back(t);
        return out;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform_->children())
            if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* o = this; o; o = o->transform_->parent() ? o->transform_->parent()->gameObject() : nullptr) {
            if (!includeInactive && !o->activeInHierarchy_) continue;
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <typename T>
    bool TryGetComponent(T*& out) const { return (out = GetComponent<T>()) != nullptr; }

    /// Components in the order added (the Transform first). Dead components are
    /// removed at the end of the frame.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Finds an active object by name, or by slash path from a root ("A/B").
    static GameObject* Find(const std::string& nameOrPath);

    /// Replaces the Transform by `replacement` (for subclasses such as
    /// RectTransform), keeping the pose, parent and children.
    Transform* ReplaceTransform(std::unique_ptr<Transform> replacement);

    void SetName(std::string name) override { Object::SetName(std::move(name)); }

private:
    friend class Runtime;
    friend class Transform;
    friend class Component;
    friend class SceneRuntime;
    friend class RootList;
    friend class DesignerData;
    friend struct GameObjectAccess;
    GameObject() = default;
    /// A new object that takes part in no lifecycle until woken (loading, templates).
    static GameObject* CreateDormant(const std::string& name, SceneHandle scene);
    /// Ends dormancy for this subtree and activates it as its parent allows.
    void Wake();
    void ActivateComponent(Component* c);
    void DeactivateComponent(Component* c);

    template <typename T>
    static T* Cast(Component* c) {
        return c->IsAlive() ? TagCast<T>(c) : nullptr;
    }
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = Cast<T>(c.get())) out.push_back(t);
        for (Transform* child : transform_->children())
            child->gameObject()->CollectInChildren(out, includeInactive);
    }
    Component* Attach(Component* component, uint32_t callbackMask);
    void UpdateActiveInHierarchy(bool parentActive);
    void CollectActivityChanges(bool parentActive, std::vector<std::pair<Ref<GameObject>, bool>>& changed);

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool isTemplate_ = false;
    bool dormant_ = false;
    bool destroyQueued_ = false;
    SceneHandle scene_;
    size_t registryIndex_ = 0;
    int rootSlot_ = -1;  // place in its scene's root list while it is a root
};

template <typename T>
T* GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
    const TypeInfo& info = TypeRegistry::Ensure<T>();
    if constexpr (std::is_base_of_v<Transform, T>) {
        return static_cast<T*>(ReplaceTransform(std::make_unique<T>()));
    } else {
        return static_cast<T*>(Attach(new T(), info.callbackMask));
    }
}

// Component lookups forward to the object.
template <typename T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <typename T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <typename T> T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <typename T> std::vector<T*> Component::GetComponents() const { return gameObject_->GetComponents<T>(); }

}  // namespace Engine
