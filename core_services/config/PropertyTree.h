#pragma once
// PropertyTree: the framework's string-keyed tree. Leaves are texts with the JSON
// kind they came from, branches are trees; both keep insertion order. A branch
// parsed from a JSON array has a sequential layout and the keys "0", "1", ... .
//
// Paths: a path is first looked up as a whole key (keys may contain "/"); failing
// that it is split at the first "/" and the rest is resolved in the head branch.
//
// Storage: leaves sit inline in the tree (key, text, kind). The observable
// property of a leaf (a JsonProperty with its change events) is made only when
// somebody asks for it (GetProperty, Leaf::Property); from then on it holds the
// leaf's value and the tree reads and updates it, so its events fire on patches.
// Each key is stored once; a tree of more than a few members builds a hashed
// index of its keys on the first look-up by key, and a sequential tree finds its
// members by position instead.
//
// Threading: main thread only, like the configuration it backs; a tree that
// nobody else can see (being parsed or built) may be used on any one thread.
// Lifetime: branches and the leaves' properties are shared_ptr, so a caller may
// keep one after the tree dropped it. Copying a tree copies it deeply (values
// only: properties and events are not copied).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core_services/config/SmartProperty.h"
#include "core_services/serialization/JsonProperty.h"
#include "engine/core/Event.h"

namespace Pelmark {

namespace Serialization::Json {
class TreeBuilder;
}

class PropertyTree {
public:
    using Property = SmartProperty<std::string>;
    using PropertyPtr = std::shared_ptr<Property>;
    using TreePtr = std::shared_ptr<PropertyTree>;
    using JsonObjectType = Serialization::Json::JsonObjectType;

    /// One leaf as the tree stores it.
    class Leaf {
    public:
        Leaf(std::string key, std::string value, JsonObjectType type)
            : key_(std::move(key)), value_(std::move(value)), type_(type) {}
        /// A leaf whose key and value are copied from texts, straight into place.
        Leaf(std::string_view key, std::string_view value, JsonObjectType type, std::in_place_t)
            : key_(key), value_(value), type_(type) {}
        Leaf(const Leaf& other);
        Leaf(Leaf&&) noexcept = default;
        Leaf& operator=(Leaf&&) noexcept = default;
        Leaf& operator=(const Leaf&) = delete;

        const std::string& Key() const { return key_; }
        const std::string& Value() const { return property_ ? property_->Value() : value_; }
        /// The JSON kind; a leaf given as a plain property counts as String.
        JsonObjectType Type() const {
            if (!property_) return type_;
            if (plain_) return JsonObjectType::String;
            return static_cast<const Serialization::Json::JsonProperty*>(property_.get())->ObjectType();
        }
        /// Whether the writer puts the value between quotes.
        bool EnquoteValue() const { return Type() == JsonObjectType::String; }
        /// The observable property of this leaf, made on the first request.
        const PropertyPtr& Property() const;

    private:
        friend class PropertyTree;
        friend class Serialization::Json::TreeBuilder;
        /// Stores a value without events (the property remembers the old one for SendChange).
        void SetSilently(std::string value, JsonObjectType type);

        std::string key_;
        mutable std::string value_;      // the value while no property was made
        mutable PropertyPtr property_;   // made on request; then it holds the value
        JsonObjectType type_;
        bool plain_ = false;             // property_ is a plain SmartProperty, not a JsonProperty
    };

    /// One branch as the tree stores it.
    class Branch {
    public:
        Branch(std::string key, TreePtr tree) : key_(std::move(key)), tree_(std::move(tree)) {}
        Branch(std::string_view key, TreePtr tree, std::in_place_t) : key_(key), tree_(std::move(tree)) {}
        const std::string& Key() const { return key_; }
        const TreePtr& Tree() const { return tree_; }

    private:
        friend class PropertyTree;
        friend class Serialization::Json::TreeBuilder;
        std::string key_;
        TreePtr tree_;
    };

    PropertyTree() = default;
    PropertyTree(const PropertyTree& other);
    PropertyTree(PropertyTree&& other) noexcept;
    PropertyTree& operator=(const PropertyTree& other);
    virtual ~PropertyTree() = default;

    /// A deep copy of this tree.
    TreePtr Clone() const { return std::make_shared<PropertyTree>(*this); }

    /// The leaves, then the branches, each in insertion order.
    std::span<const Leaf> Leaves() const { return leaves_; }
    std::span<const Branch> Branches() const { return branches_; }
    bool HasSequentialLayout() const { return sequential_; }
    void SetSequentialLayout(bool sequential) { sequential_ = sequential; }
    bool Empty() const { return leaves_.empty() && branches_.empty(); }

    /// This tree's own leaf or branch named `key` (no path resolution), or null.
    const Leaf* FindLeaf(std::string_view key) const;
    const PropertyTree* FindBranch(std::string_view key) const;
    TreePtr FindBranchPtr(std::string_view key) const;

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

    /// The leaf's property at `path`, or null. An unresolvable head logs a warning
    /// naming the whole path.
    PropertyPtr GetProperty(std::string_view path) const;
    /// With `create`, every missing branch and finally an empty leaf are made.
    PropertyPtr GetProperty(std::string_view path, bool create);
    /// The leaf at `path` without making its property (same resolution and warning
    /// as GetProperty), or null.
    const Leaf* GetLeaf(std::string_view path) const;
    TreePtr GetPropertyTree(std::string_view path) const;

    /// Stores a leaf or branch under `key`, replacing whatever the key held (the
    /// parser's form: no soft failure, last value wins). True when the key was taken.
    bool SetProperty(const std::string& key, std::string value, JsonObjectType type);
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
    friend class Serialization::Json::TreeBuilder;
    enum class Want { Leaf, Branch, Either };
    struct Found {
        const Leaf* leaf = nullptr;
        const Branch* branch = nullptr;
    };
    /// Resolves `path`; `fullPath` names the request in the warning.
    Found Resolve(std::string_view path, std::string_view fullPath, bool warn, Want want) const;
    /// This tree's own member named `key`.
    Found FindOwn(std::string_view key) const;
    /// When `key` is taken: the soft failure of a second add, and true.
    bool ThrowWhenTaken(const std::string& key) const;
    Leaf* FindOwnLeaf(std::string_view key) { return const_cast<Leaf*>(FindOwn(key).leaf); }
    Branch* FindOwnBranch(std::string_view key) { return const_cast<Branch*>(FindOwn(key).branch); }
    void AppendLeaf(Leaf leaf);
    void AppendBranch(Branch branch);
    void EraseLeaf(const Leaf* leaf);
    void EraseBranch(const Branch* branch);

    // The key index: open addressing over both member lists, built on the first
    // look-up of a tree with more than kScanLimit members and kept up to date
    // while members are appended; dropped when a member is removed.
    static constexpr std::size_t kScanLimit = 16;
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t ref = 0;  // 0: empty; else position + 1, top bit set for a branch
    };
    static constexpr std::uint32_t kBranchBit = 0x80000000u;
    static std::uint32_t Hash(std::string_view key);
    void BuildIndex() const;
    void GrowIndexFor(std::size_t count) const;
    void IndexInsert(std::uint32_t hash, std::uint32_t ref) const;
    const std::string& KeyOf(std::uint32_t ref) const;

    std::vector<Leaf> leaves_;
    std::vector<Branch> branches_;
    mutable std::vector<Slot> index_;
    bool sequential_ = false;
};

}  // namespace Pelmark
