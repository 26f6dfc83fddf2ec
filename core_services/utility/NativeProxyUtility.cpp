/*
 * Keeps one live component per type and name, so that a repeated request gives the same object
 * back. A request goes through the registry first, and a dead or unknown entry leads to a new
 * object that is assembled while inactive and only then switched on. The registry and the
 * persistent parent share one static state, which removal and clearing also work on.
 */
#include "core_services/utility/NativeProxyUtility.h"

#include <map>

#include "engine/core/Object.h"
#include "engine/scene/Transform.h"

namespace Pelmark::Native {
namespace {

struct Registry {
    Engine::Ref<Engine::GameObject> parent;
    // Keyed by component type first, so two types may each hold a proxy of the same name.
    std::map<std::type_index, std::map<std::string, Engine::Ref<Engine::Component>>> proxies;
};

Registry& State() {
    static Registry registry;
    return registry;
}

}  // namespace

Engine::GameObject* NativeProxyUtility::NativeProxyParent() {
    auto& state = State();
    if (!state.parent) {
        Engine::GameObject* parent = Engine::GameObject::Create("NativeProxyParent");
        parent->transform()->SetLocalPosition(Engine::Vector3::Zero());
        parent->transform()->SetLocalRotation(Engine::Quaternion::Identity());
        Engine::Object::DontDestroyOnLoad(parent);
        state.parent = parent;
    }
    return state.parent.Get();
}

Engine::Component* NativeProxyUtility::GetOrAdd(std::type_index type, const std::string& name,
                                                Engine::Component* (*add)(Engine::GameObject*),
                                                const std::vector<const Engine::TypeInfo*>& further,
                                                const Created& created) {
    auto& byName = State().proxies[type];
    if (auto it = byName.find(name); it != byName.end()) {
        if (Engine::Component* alive = it->second.Get()) return alive;
        byName.erase(it);
    }
    Engine::GameObject* parent = NativeProxyParent();
    Engine::GameObject* object = Engine::GameObject::Create(name);
    object->SetActive(false);
    Engine::Component* proxy = add(object);
    for (const Engine::TypeInfo* extra : further)
        if (extra) object->AddComponent(*extra);
    object->transform()->SetParent(parent->transform(), false);
    object->transform()->SetLocalPosition(Engine::Vector3::Zero());
    // Stored before the callback runs, so a nested request for the same type and name finds this
    // proxy instead of building a second.
    byName[name] = proxy;
    if (created) {
        std::vector<Engine::Component*> all;
        for (const auto& c : object->components()) all.push_back(c.get());
        created(proxy, all);
    }
    object->SetActive(true);
    return proxy;
}

void NativeProxyUtility::Remove(std::type_index type, const std::string& name) {
    auto& proxies = State().proxies;
    auto byType = proxies.find(type);
    if (byType == proxies.end()) return;
    auto it = byType->second.find(name);
    if (it == byType->second.end()) return;
    if (Engine::Component* alive = it->second.Get()) Engine::Object::Destroy(alive->gameObject());
    byType->second.erase(it);
}

void NativeProxyUtility::Clear() {
    auto& state = State();
    // Only the references go: no object is destroyed here, and the next request builds a new
    // parent and a new proxy.
    state.proxies.clear();
    state.parent.Reset();
}

}  // namespace Pelmark::Native
