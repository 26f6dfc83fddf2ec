#pragma once
// PropertyTree: the framework's string-keyed tree. Leaves are observable texts
// (SmartProperty<std::string>, usually JsonProperty), branches are trees; both keep
// insertion order. A branch parsed from a JSON array has a sequential layout and
// the keys "0", "1", ... .
//
// Paths: a path is first looked up as a whole key (keys may contain "/"); failing
// that it is split at the first "/" and the rest is resolved in the head branch.
//
// Threading: main thread only, like the configuration it backs; a tree that
// nobody else can see (being parsed or built) may be used on any one thread.
// Lifetime: leaves and branches are shared_ptr, so a caller may keep one after
// the tree dropped it. Copying a tree copies it deeply (events are not copied).

#include <memory>
#include <string>
#include <string_view>

#include "core_services/config/OrderedMap.h"
#include "core_services/config/SmartProperty.h"
#include "engine/Event.h"

namespace Pelmark {

class PropertyTree {
public:
    using Property = SmartProperty<std::string>;
    using PropertyPtr = std::shared_ptr<Property>;
    using TreePtr = std::shared_ptr<PropertyTree>;

    PropertyTree() = default;
    PropertyTree(const PropertyTree& other);
    PropertyTree& operator=(const PropertyTree& other);
    virtual ~PropertyTree() = default;

    /// A deep copy of this tree.
    TreePtr Clone() const { return std::make_shared<PropertyTree>(*this); }

    const OrderedMap<PropertyPtr>& Properties() const { return properties_; }
    const OrderedMap<TreePtr>& PropertyTrees() const { return propertyTrees_; }
    bool HasSequentialLayout() const { return sequential_; }
    void SetSequentialLayout(bool sequential) { sequential_ = sequential; }
    bool Empty() const { return properties_.empty() && propertyTrees_.empty(); }

    bool ContainsKey(std::string_view path) const;
    bool ContainsPropertyKey(std::string_view path) const;
    bool ContainsPropertyTreeKey(std::string_view path) const;

    /// Adding fails through the soft-failure policy when the key is taken by a leaf
    /// or a branch.
    void AddProperty(const std::string& key, const std::string& text);
    void AddProperty(const std::string& key, PropertyPtr property);
    /// Sets an existing leaf's value (with its events) or adds a new leaf.
    void AddOrUpdateProperty(const std::string& key, const std::string& text);
    bool RemoveProperty(std::string_view key);
    void AddPropertyTree(const std::string& key, TreePtr tree);
    bool RemovePropertyTree(std::string_view key);

    /// The leaf or branch at `path`, or null. An unresolvable head logs a warning
    /// naming the whole path.
    PropertyPtr GetProperty(std::string_view path) const;
    /// With `create`, every missing branch and finally an empty leaf are made.
    PropertyPtr GetProperty(std::string_view path, bool create);
    TreePtr GetPropertyTree(std::string_view path) const;

    /// Stores a leaf or branch under `key`, replacing whatever the key held (the
    /// parser's form: no soft failure, last value wins). True when the key was taken.
    bool SetProperty(const std::string& key, PropertyPtr property);
    bool SetPropertyTree(const std::string& key, TreePtr tree);

    /// Merges `patch` into this tree (see the configuration patch rules): branches
    /// recursively, leaves updated silently and announced after all changes, then
    /// ObjectChanged.
    virtual void Update(const PropertyTree& patch);
    virtual void OnObjectChanged();

    /// Containers are gone from the framework: these always throw std::logic_error.
    [[noreturn]] void AddContainer(const std::string& key);
    [[noreturn]] void GetContainer(const std::string& key) const;

    Engine::Event<> ObjectChanged;
    /// While set, Update raises no events.
    bool suppressEvents = false;

private:
    enum class Want { Leaf, Branch, Either };
    /// Resolves `path`; `fullPath` names the request in the warning.
    bool Resolve(std::string_view path, std::string_view fullPath, bool warn, Want want, PropertyPtr* leaf,
                 TreePtr* branch) const;

    OrderedMap<PropertyPtr> properties_;
    OrderedMap<TreePtr> propertyTrees_;
    bool sequential_ = false;
};

}  // namespace Pelmark
