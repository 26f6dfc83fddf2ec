#pragma once
// Scene-wide searches by component type, over every loaded scene (the
// persistent one included, templates excluded), roots in scene order and each
// hierarchy depth first.

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"

namespace GameCore::Utils {

namespace detail {
/// The roots of every loaded scene, in scene order (templates excluded).
std::vector<Engine::GameObject*> LoadedRoots();
}  // namespace detail

/// The first component of type T (or implementing T), or null. Without
/// `includeInactive`, only components on objects active in the hierarchy.
template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
    for (Engine::GameObject* root : detail::LoadedRoots())
        if (T* found = root->GetComponentInChildren<T>(includeInactive)) return found;
    return nullptr;
}

/// Every such component, in search order.
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    for (Engine::GameObject* root : detail::LoadedRoots())
        for (T* found : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(found);
    return out;
}

}  // namespace GameCore::Utils
