/*
 * Turns branches of the property tree into typed objects and hands the same object to each caller
 * while somebody still holds it. A request finds the branch, looks for a live object built from
 * it, deserializes when there is none, and ends in Default when the branch is missing or fails.
 * Both caches hold weak references, so the returned shared_ptr is what keeps a node alive. Update
 * merges first, then rewrites the live objects, and raises their notifications last.
 */
#include "core_services/config/Config.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <typeinfo>
#include <vector>

#include "core_services/config/ConfigNode.h"
#include "core_services/logging/Log.h"
#include "core_services/serialization/Json.h"
#include "core_services/utility/ReflectionUtility.h"

namespace Pelmark::Config {
namespace {

// Gives the dynamic type, so a std::runtime_error caught as std::exception reads
// "std::runtime_error". The demangled buffer is malloc memory, hence the free; when demangling
// fails the raw name is used.
std::string TypeNameOf(const std::exception& e) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(e).name();
    std::free(demangled);
    return name;
}

}  // namespace

std::pair<std::shared_ptr<void>, const Engine::TypeInfo*> Config::Default(const Engine::TypeInfo* type,
                                                                         std::string_view key) {
    const std::string name(key);
    if (auto it = defaults_.find(name); it != defaults_.end())
        if (auto live = it->second.object.lock(); live && it->second.type->IsAssignableTo(type))
            return {live, it->second.type};
    Log::Info("Could not find property tree data under " + name + ". Defaulting values!");
    auto instance = Utility::ReflectionUtility::CreateInstance(type);
    if (!instance) return {nullptr, nullptr};
    // Replaces an entry whose object has died or has an unsuitable type; its subtree stays empty
    // because no branch stands behind it.
    defaults_[name] = Entry{instance, type, {}};
    return {instance, type};
}

std::pair<std::shared_ptr<void>, const Engine::TypeInfo*> Config::GetDeserialized(const Engine::TypeInfo* type,
                                                                                 std::string_view key) {
    if (!type) return {nullptr, nullptr};
    TreePtr branch;
    if (ContainsPropertyTreeKey(key)) branch = GetPropertyTree(key);
    if (!branch) return Default(type, key);

    if (auto it = built_.find(branch.get()); it != built_.end()) {
        auto live = it->second.object.lock();
        // The map is keyed by address, and a new tree can get the address of a freed one;
        // comparing the locked subtree with the branch rejects such a stale entry.
        if (live && it->second.subtree.lock() == branch) {
            if (it->second.type->IsAssignableTo(type)) return {live, it->second.type};
            // Not fatal: the branch is built again as the requested type, and that object takes
            // over the cache entry.
            Log::Error("Requested property tree as type '" + type->fullName +
                       "' is incompatible with instance cache (type '" + it->second.type->fullName +
                       "'). This error might be caused because an incorrect type or property tree key was selected for "
                       "getting a deserialized property tree from Config.");
        }
    }
    try {
        Serialization::Json::Json::Built built;
        try {
            built = Serialization::Json::Json::DeserializeFromPropertyTree(branch.get(), type);
        } catch (const std::exception& e) {
            Log::Error(std::string("Json deserialization exception.\n") + e.what());
            throw;
        }
        if (!built.instance) return Default(type, key);
        built_[branch.get()] = Entry{built.instance, built.type, branch};
        return {built.instance, built.type};
    } catch (const std::exception& e) {
        Log::Error("Error while deserializing config for key " + std::string(key) + ":\n" + TypeNameOf(e) + "\n" +
                   e.what() + "\n" + "(no stack trace)" + ". Defaulting values");
        return Default(type, key);
    }
}

void Config::Update(const PropertyTree& patch) {
    PropertyTree::Update(patch);
    const Engine::TypeInfo* nodeType = Engine::TypeRegistry::Get<ConfigNode>();
    std::vector<std::pair<std::shared_ptr<void>, const Engine::TypeInfo*>> refreshed;
    for (auto it = built_.begin(); it != built_.end();) {
        auto live = it->second.object.lock();
        auto subtree = it->second.subtree.lock();
        if (!live || !subtree) {
            it = built_.erase(it);
            continue;
        }
        Serialization::Json::Json::PopulateFromPropertyTree(*subtree, *it->second.type, live.get());
        refreshed.emplace_back(live, it->second.type);
        ++it;
    }
    // Runs after the loop because a handler may request another node, and an insertion into built_
    // could invalidate the iterator. It also means handlers see every node already refreshed.
    for (auto& [object, type] : refreshed)
        if (auto* node = static_cast<ConfigNode*>(type->CastTo(object.get(), nodeType)))
            if (node->WantsExternalUpdates()) node->NotifyUpdatedExternally();
}

// Objects still held stay valid, but later updates no longer reach them and the next request
// builds new ones.
void Config::ClearWeakReferences() {
    built_.clear();
    defaults_.clear();
}

}  // namespace Pelmark::Config
