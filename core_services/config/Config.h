#pragma once
// Config: the framework configuration, a PropertyTree root plus the typed nodes
// built from it.
//
//   auto node = config->GetDeserializedPropertyTree<LoggerConfiguratorConfigNode>("logger");
//
// A node is built from the branch under its key with the framework JSON and kept
// weakly: the same live object is returned while somebody holds it. A missing
// key, or a branch that cannot be read, gives a node with default field values
// (logged). Update merges a patch and refreshes every live node in place.
//
// Threading: main thread only. Lifetime: callers hold nodes through shared_ptr.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core_services/config/PropertyTree.h"
#include "engine/core/TypeRegistry.h"

namespace Pelmark::Config {

class Config : public PropertyTree {
public:
    Config() = default;
    /// A configuration over a copy of `root`.
    explicit Config(const PropertyTree& root) : PropertyTree(root) {}
    /// A configuration over `root`, taken over.
    explicit Config(PropertyTree&& root) : PropertyTree(std::move(root)) {}

    template <typename T>
    std::shared_ptr<T> GetDeserializedPropertyTree(std::string_view key) {
        const Engine::TypeInfo* requested = Engine::TypeRegistry::Get<T>();
        auto [instance, type] = GetDeserialized(requested, key);
        if (!instance || !type) return nullptr;
        void* cast = type->CastTo(instance.get(), requested);
        return cast ? std::shared_ptr<T>(instance, static_cast<T*>(cast)) : nullptr;
    }
    /// The node of `type` for `key` and the type it was built as (null when nothing could be made).
    std::pair<std::shared_ptr<void>, const Engine::TypeInfo*> GetDeserialized(const Engine::TypeInfo* type,
                                                                              std::string_view key);

    void Update(const PropertyTree& patch) override;
    /// Forgets every cached node.
    void ClearWeakReferences();

private:
    struct Entry {
        std::weak_ptr<void> object;
        const Engine::TypeInfo* type = nullptr;
        std::weak_ptr<PropertyTree> subtree;
    };
    std::pair<std::shared_ptr<void>, const Engine::TypeInfo*> Default(const Engine::TypeInfo* type, std::string_view key);

    std::unordered_map<const PropertyTree*, Entry> built_;
    std::unordered_map<std::string, Entry> defaults_;
};

}  // namespace Pelmark::Config
