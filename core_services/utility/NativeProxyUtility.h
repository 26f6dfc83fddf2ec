#pragma once
// Named proxy objects that receive messages from native code. The native side
// addresses a message to an object by name ("core_default_pp_tos_view", ...), so
// each proxy is a scene object of that name, kept across scene loads under the
// persistent parent "NativeProxyParent".
//
// Threading: main thread only. Lifetime: the objects belong to the engine; a
// proxy whose object was destroyed is made again on the next request.

#include <functional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/core/TypeRegistry.h"

namespace Pelmark::Native {

class NativeProxyUtility {
public:
    /// Called once for a new proxy with its component and all components of its object.
    using Created = std::function<void(Engine::Component* proxy, const std::vector<Engine::Component*>& all)>;

    /// The proxy component of type T named `name`, made when missing: an inactive
    /// object of that name gets a T and then each further component type, goes under
    /// the persistent parent at local position zero, is handed to `created`, and is
    /// then activated.
    template <typename T>
    static T* GetOrAddNativeProxy(const std::string& name, const std::vector<const Engine::TypeInfo*>& furtherComponents = {},
                                  const Created& created = {}) {
        static_assert(std::is_base_of_v<Engine::Component, T>);
        return static_cast<T*>(GetOrAdd(
            std::type_index(typeid(T)), name, [](Engine::GameObject* o) -> Engine::Component* { return o->AddComponent<T>(); },
            furtherComponents, created));
    }
    /// Forgets the proxy and destroys its object when it is still alive; unknown: nothing.
    template <typename T>
    static void RemoveNativeProxy(const std::string& name) {
        Remove(std::type_index(typeid(T)), name);
    }
    /// The persistent parent, made on first use.
    static Engine::GameObject* NativeProxyParent();
    /// Forgets every entry (runtime reset).
    static void Clear();

private:
    static Engine::Component* GetOrAdd(std::type_index type, const std::string& name,
                                       Engine::Component* (*add)(Engine::GameObject*),
                                       const std::vector<const Engine::TypeInfo*>& further, const Created& created);
    static void Remove(std::type_index type, const std::string& name);
};

}  // namespace Pelmark::Native
