#pragma once
// Deep copies of hierarchies. The copy gets every component, with every
// registered field copied; references that point inside the copied hierarchy
// are remapped to the copy's objects, the others keep pointing where they did.
// Awake and OnEnable of the copy run before Instantiate returns (when active).

#include <type_traits>

#include "engine/scene/GameObject.h"
#include "engine/data/Resources.h"

namespace Engine {

/// Copies `original` under `parent` (a root of the active scene when null),
/// keeping its local pose (or its world pose with worldPositionStays).
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

/// Copies the object of `component` and returns the copy's matching component.
template <typename T>
T* Instantiate(T* component, Transform* parent = nullptr, bool worldPositionStays = false)
    requires std::is_base_of_v<Component, T>
{
    if (!component) return nullptr;
    GameObject* source = component->gameObject();
    GameObject* copy = Instantiate(source, parent, worldPositionStays);
    if (!copy) return nullptr;
    auto& from = source->components();
    auto& to = copy->components();
    for (size_t i = 0; i < from.size() && i < to.size(); ++i)
        if (from[i].get() == component) return dynamic_cast<T*>(to[i].get());
    return copy->GetComponent<T>();
}

/// Copies a designer asset (every registered field).
ScriptableObject* InstantiateAsset(const ScriptableObject* original);

}  // namespace Engine
