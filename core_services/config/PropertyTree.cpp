/*
 * Stores, finds and merges string-keyed leaves and branches. Look-ups by key end in FindOwn, which
 * goes by position, linear scan or hashed index; Resolve adds path splitting on top. The index
 * holds positions, not pointers, so appends extend it, removals drop it and in-place replacement
 * leaves it valid. A leaf's text lives in value_ until Property() moves it into a shared
 * observable object, which then takes reads and silent writes. Update merges a patch with the same
 * helpers and announces this tree's leaves once they are all stored. A pointer from FindOwn must
 * not be used after an append to or removal from its list.
 */
#include "core_services/config/PropertyTree.h"

#include <charconv>
#include <stdexcept>

#include "core_services/logging/Exceptions.h"
#include "core_services/logging/Log.h"

namespace Pelmark {
namespace {

using Serialization::Json::JsonObjectType;
using Serialization::Json::JsonProperty;

/// The position a sequential tree's key names ("0", "1", ... without leading zeros).
bool ParseIndex(std::string_view key, std::size_t& index) {
    // At most nine digits keeps the number within 32 bits. "0" passes but "01" does not, as it
    // would name the same position as "1" under a different key.
    if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == '0')) return false;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
    // The number must use up the whole key: for "12a" parsing stops at the "a", so the key is no
    // index.
    return error == std::errc() && end == key.data() + key.size();
}

}  // namespace

// ---- leaves ---------------------------------------------------------------------------------

PropertyTree::Leaf::Leaf(const Leaf& other) : key_(other.key_), value_(other.Value()), type_(other.Type()) {}

const PropertyTree::PropertyPtr& PropertyTree::Leaf::Property() const {
    // The text is moved out, so value_ means nothing once property_ is set. Both are mutable, so
    // even a const call changes the leaf here.
    if (!property_) property_ = std::make_shared<JsonProperty>(std::move(value_), type_);
    return property_;
}

void PropertyTree::Leaf::SetSilently(std::string value, JsonObjectType type) {
    if (!property_) {
        value_ = std::move(value);
        type_ = type;
        return;
    }
    // The cast is valid only while plain_ is false. A plain property has nowhere to keep a kind,
    // so `type` is dropped for it.
    if (!plain_) static_cast<JsonProperty*>(property_.get())->SetObjectType(type);
    property_->SetSilently(std::move(value));
}

// ---- copying --------------------------------------------------------------------------------

PropertyTree::PropertyTree(const PropertyTree& other)
    : leaves_(other.leaves_), sequential_(other.sequential_) {
    // Subtrees are cloned recursively, so the copy shares none with the source; a null branch
    // stays null. The index is left empty for a later look-up to build, and suppressEvents starts
    // as false.
    branches_.reserve(other.branches_.size());
    for (const Branch& b : other.branches_)
        branches_.emplace_back(b.key_, b.tree_ ? std::make_shared<PropertyTree>(*b.tree_) : nullptr);
}

// The index can move along because its slots name positions, which stay the same in the moved
// lists. ObjectChanged and suppressEvents are not taken over.
PropertyTree::PropertyTree(PropertyTree&& other) noexcept
    : leaves_(std::move(other.leaves_)),
      branches_(std::move(other.branches_)),
      index_(std::move(other.index_)),
      sequential_(other.sequential_) {
    other.leaves_.clear();
    other.branches_.clear();
    other.index_.clear();
}

PropertyTree& PropertyTree::operator=(const PropertyTree& other) {
    if (this == &other) return *this;
    // The full copy comes first, so a throw while copying leaves this tree unchanged, and `other`
    // may be a descendant of this tree that the next lines release.
    PropertyTree copy(other);
    leaves_ = std::move(copy.leaves_);
    branches_ = std::move(copy.branches_);
    // The slots describe the old members; the next look-up that needs an index builds a new one.
    index_.clear();
    sequential_ = copy.sequential_;
    return *this;
}

// ---- the key index --------------------------------------------------------------------------

std::uint32_t PropertyTree::Hash(std::string_view key) {
    // FNV-1a, with its high bits folded into the low ones the index starts at.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : key) h = (h ^ c) * 16777619u;
    return h ^ (h >> 15);
}

const std::string& PropertyTree::KeyOf(std::uint32_t ref) const {
    // Undoes the "position + 1" form: ref 3 is leaves_[2], and 0x80000003 is branches_[2]. Ref 0
    // must not get here.
    const std::uint32_t at = (ref & ~kBranchBit) - 1;
    return (ref & kBranchBit) ? branches_[at].key_ : leaves_[at].key_;
}

// Needs a power-of-two table with at least one free slot, or the loop would not end. Duplicates
// are not checked, so callers insert each member once. With 16 slots, hash 0x2F starts at slot 15
// and wraps to 0 if that is taken.
void PropertyTree::IndexInsert(std::uint32_t hash, std::uint32_t ref) const {
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (index_[i].ref == 0) {
            index_[i] = Slot{hash, ref};
            return;
        }
    }
}

void PropertyTree::BuildIndex() const {
    const std::size_t count = leaves_.size() + branches_.size();
    // The table stays at most half full, which keeps probes short and always leaves an empty slot
    // to stop them. 17 members need 34 slots, so the capacity goes 16, 32, 64.
    std::size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    index_.assign(capacity, Slot{});
    for (std::size_t i = 0; i < leaves_.size(); ++i)
        IndexInsert(Hash(leaves_[i].key_), static_cast<std::uint32_t>(i + 1));
    for (std::size_t i = 0; i < branches_.size(); ++i)
        IndexInsert(Hash(branches_[i].key_), static_cast<std::uint32_t>(i + 1) | kBranchBit);
}

PropertyTree::Found PropertyTree::FindOwn(std::string_view key) const {
    Found found;
    if (sequential_) {
        // Members of an array sit at the position their key names, unless the
        // array mixes leaves and branches.
        std::size_t at = 0;
        // This shortcut relies on each key being equal to its position in its own list; the key is
        // still compared before a member is returned.
        if (ParseIndex(key, at)) {
            if (at < leaves_.size() && leaves_[at].key_ == key) return {&leaves_[at], nullptr};
            if (at < branches_.size() && branches_[at].key_ == key) return {nullptr, &branches_[at]};
            // With only one kind of member, a miss at the named position is final. In a mixed
            // array, leaf "2" may sit at position 1 of its list, so the search goes on by key.
            if (leaves_.empty() || branches_.empty()) return found;
        }
    }
    const std::size_t count = leaves_.size() + branches_.size();
    // Small trees are scanned without hashing, but an index that already exists is used whatever
    // the count.
    if (count <= kScanLimit && index_.empty()) {
        for (const Leaf& l : leaves_)
            if (l.key_ == key) return {&l, nullptr};
        for (const Branch& b : branches_)
            if (b.key_ == key) return {nullptr, &b};
        return found;
    }
    if (index_.empty()) BuildIndex();
    const std::uint32_t hash = Hash(key);
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = index_[i];
        // An empty slot proves the key absent, because slots are never freed one by one; a removal
        // clears the whole index instead.
        if (slot.ref == 0) return found;
        // Comparing the stored hashes first avoids most string comparisons; the key comparison
        // settles collisions.
        if (slot.hash == hash && KeyOf(slot.ref) == key) {
            const std::uint32_t at = (slot.ref & ~kBranchBit) - 1;
            if (slot.ref & kBranchBit) return {nullptr, &branches_[at]};
            return {&leaves_[at], nullptr};
        }
    }
}

void PropertyTree::GrowIndexFor(std::size_t count) const {
    // One doubling is enough because members are appended one at a time: 64 slots serve 32
    // members, and the 33rd makes it 128.
    if (count * 2 <= index_.size()) return;
    // Twice the size, from the slots' own hashes.
    std::vector<Slot> old(index_.size() * 2);
    // After the swap index_ is the larger, empty table and `old` holds the filled slots. They are
    // reinserted because a wider mask changes their start positions.
    old.swap(index_);
    for (const Slot& slot : old)
        if (slot.ref) IndexInsert(slot.hash, slot.ref);
}

void PropertyTree::AppendLeaf(Leaf leaf) {
    leaves_.push_back(std::move(leaf));
    if (index_.empty()) return;
    // The new member is already in the list, so the count includes it and the table grows before
    // the insert. The list's size is then the member's position + 1, the form a ref takes.
    GrowIndexFor(leaves_.size() + branches_.size());
    IndexInsert(Hash(leaves_.back().key_), static_cast<std::uint32_t>(leaves_.size()));
}

void PropertyTree::AppendBranch(Branch branch) {
    branches_.push_back(std::move(branch));
    if (index_.empty()) return;
    GrowIndexFor(leaves_.size() + branches_.size());
    IndexInsert(Hash(branches_.back().key_), static_cast<std::uint32_t>(branches_.size()) | kBranchBit);
}

void PropertyTree::EraseLeaf(const Leaf* leaf) {
    // The pointer must point into leaves_, as its offset gives the position. Later leaves move
    // down by one, which makes their index slots stale.
    leaves_.erase(leaves_.begin() + (leaf - leaves_.data()));
    index_.clear();
}

void PropertyTree::EraseBranch(const Branch* branch) {
    branches_.erase(branches_.begin() + (branch - branches_.data()));
    index_.clear();
}

// ---- look-ups -------------------------------------------------------------------------------

const PropertyTree::Leaf* PropertyTree::FindLeaf(std::string_view key) const { return FindOwn(key).leaf; }

const PropertyTree* PropertyTree::FindBranch(std::string_view key) const {
    const Branch* b = FindOwn(key).branch;
    // Null means either no such branch or a branch stored without a tree.
    return b ? b->tree_.get() : nullptr;
}

PropertyTree::TreePtr PropertyTree::FindBranchPtr(std::string_view key) const {
    const Branch* b = FindOwn(key).branch;
    return b ? b->tree_ : nullptr;
}

PropertyTree::Found PropertyTree::Resolve(std::string_view path, std::string_view fullPath, bool warn,
                                          Want want) const {
    const Found own = FindOwn(path);
    // A member of the wrong kind does not end the search; the path is still split. For "a/b/c" the
    // order is the key "a/b/c" here, then "b/c" in branch "a", then "c" in its branch "b".
    if (own.leaf && want != Want::Branch) return own;
    if (own.branch && want != Want::Leaf) return own;
    const auto slash = path.find('/');
    if (slash == std::string_view::npos) return {};
    const Branch* head = FindOwn(path.substr(0, slash)).branch;
    if (!head || !head->tree_) {
        // Only a missing head branch is reported; a last segment that is not found returns empty
        // without a warning.
        if (warn) Log::Warning("Requested path " + std::string(fullPath) + " cannot be resolved in property tree ");
        return {};
    }
    return head->tree_->Resolve(path.substr(slash + 1), fullPath, warn, want);
}

bool PropertyTree::ContainsKey(std::string_view path) const {
    const Found f = Resolve(path, path, false, Want::Either);
    return f.leaf || f.branch;
}
bool PropertyTree::ContainsPropertyKey(std::string_view path) const {
    return Resolve(path, path, false, Want::Leaf).leaf != nullptr;
}
bool PropertyTree::ContainsPropertyTreeKey(std::string_view path) const {
    return Resolve(path, path, false, Want::Branch).branch != nullptr;
}

const PropertyTree::Leaf* PropertyTree::GetLeaf(std::string_view path) const {
    return Resolve(path, path, true, Want::Leaf).leaf;
}

PropertyTree::PropertyPtr PropertyTree::GetProperty(std::string_view path) const {
    const Leaf* leaf = GetLeaf(path);
    return leaf ? leaf->Property() : nullptr;
}

PropertyTree::PropertyPtr PropertyTree::GetProperty(std::string_view path, bool create) {
    if (!create) return GetProperty(path);
    // Resolved without a warning, since a missing path is expected here.
    if (const Leaf* leaf = Resolve(path, path, false, Want::Leaf).leaf) return leaf->Property();
    // Walk the segments, making every missing branch, then an empty leaf.
    PropertyTree* tree = this;
    std::string_view rest = path;
    // For "a/b/c" in an empty tree this makes branches "a" and "b", and leaves "c" as the key for
    // the leaf.
    for (auto slash = rest.find('/'); slash != std::string_view::npos; slash = rest.find('/')) {
        const std::string head(rest.substr(0, slash));
        const Branch* found = tree->FindOwnBranch(head);
        if (!found || !found->tree_) {
            // This also covers a head that names a leaf: SetPropertyTree removes that leaf and
            // puts the branch in its place.
            tree->SetPropertyTree(head, std::make_shared<PropertyTree>());
            found = tree->FindOwnBranch(head);
        }
        tree = found->tree_.get();
        rest = rest.substr(slash + 1);
    }
    const std::string key(rest);
    if (const Leaf* existing = tree->FindOwnLeaf(key)) return existing->Property();
    // A branch stored under the last segment is replaced by the empty leaf.
    tree->SetProperty(key, std::string(), JsonObjectType::String);
    return tree->FindOwnLeaf(key)->Property();
}

PropertyTree::TreePtr PropertyTree::GetPropertyTree(std::string_view path) const {
    const Branch* b = Resolve(path, path, true, Want::Branch).branch;
    return b ? b->tree_ : nullptr;
}

// ---- changes --------------------------------------------------------------------------------

void PropertyTree::AddProperty(const std::string& key, const std::string& text) {
    if (ThrowWhenTaken(key)) return;
    AppendLeaf(Leaf(key, text, JsonObjectType::String));
}

void PropertyTree::AddProperty(const std::string& key, PropertyPtr property) {
    if (ThrowWhenTaken(key)) return;
    SetProperty(key, std::move(property));
}

bool PropertyTree::ThrowWhenTaken(const std::string& key) const {
    const Found taken = FindOwn(key);
    if (!taken.leaf && !taken.branch) return false;
    Exceptions::Throw(std::invalid_argument(
        "A property with the same key '" + key +
        "' already exists in the property tree. Consider using AddOrUpdateProperty method if you want different "
        "behaviour."));
    // Reached when the policy reports the exception instead of throwing it; true then tells the
    // caller to leave the tree unchanged.
    return true;
}

void PropertyTree::AddOrUpdateProperty(const std::string& key, const std::string& text) {
    if (const Leaf* existing = FindOwn(key).leaf) {
        // Going through the property raises its events if the text differs. A key held by a branch
        // falls to AddProperty and fails there.
        existing->Property()->SetValue(text);
        return;
    }
    AddProperty(key, text);
}

bool PropertyTree::RemoveProperty(std::string_view key) {
    const Leaf* leaf = FindOwn(key).leaf;
    if (!leaf) return false;
    EraseLeaf(leaf);
    return true;
}

void PropertyTree::AddPropertyTree(const std::string& key, TreePtr tree) {
    const Found taken = FindOwn(key);
    if (taken.leaf || taken.branch) {
        Exceptions::Throw(
            std::invalid_argument("A property tree with the same key '" + key + "' already exists in the property tree."));
        return;
    }
    AppendBranch(Branch(key, std::move(tree)));
}

bool PropertyTree::RemovePropertyTree(std::string_view key) {
    const Branch* branch = FindOwn(key).branch;
    if (!branch) return false;
    EraseBranch(branch);
    return true;
}

bool PropertyTree::SetProperty(const std::string& key, std::string value, JsonObjectType type) {
    const Found taken = FindOwn(key);
    if (taken.leaf) {
        // A new leaf in the old one's place: whoever holds the old property keeps it.
        Leaf& leaf = *const_cast<Leaf*>(taken.leaf);
        // Dropping the property detaches its listeners from this leaf without raising events. The
        // leaf keeps its position and key, so the index stays valid.
        leaf.property_.reset();
        leaf.plain_ = false;
        leaf.value_ = std::move(value);
        leaf.type_ = type;
        return true;
    }
    // A branch cannot turn into a leaf in place, so the new leaf goes to the end of the leaves.
    // Afterwards taken.branch may only be compared with null.
    if (taken.branch) EraseBranch(taken.branch);
    AppendLeaf(Leaf(key, std::move(value), type));
    return taken.branch != nullptr;
}

bool PropertyTree::SetProperty(const std::string& key, PropertyPtr property) {
    const Found taken = FindOwn(key);
    if (taken.branch) EraseBranch(taken.branch);
    Leaf* leaf = taken.leaf ? const_cast<Leaf*>(taken.leaf) : nullptr;
    if (!leaf) {
        AppendLeaf(Leaf(key, std::string(), JsonObjectType::String));
        leaf = &leaves_.back();
    }
    leaf->value_.clear();
    leaf->type_ = JsonObjectType::String;
    if (!property) {
        // No property: the leaf reads as a JSON null.
        leaf->property_.reset();
        leaf->plain_ = false;
        leaf->value_ = "null";
        leaf->type_ = JsonObjectType::Null;
        return taken.leaf || taken.branch;
    }
    // Records whether Type() and SetSilently may cast to JsonProperty; it must be worked out
    // before the next line moves the pointer away. The property is shared with the caller, not
    // copied.
    leaf->plain_ = dynamic_cast<const JsonProperty*>(property.get()) == nullptr;
    leaf->property_ = std::move(property);
    return taken.leaf || taken.branch;
}

bool PropertyTree::SetPropertyTree(const std::string& key, TreePtr tree) {
    const Found taken = FindOwn(key);
    if (taken.branch) {
        // Swapping only the tree keeps the branch's position, so no index change is needed.
        const_cast<Branch*>(taken.branch)->tree_ = std::move(tree);
        return true;
    }
    if (taken.leaf) EraseLeaf(taken.leaf);
    AppendBranch(Branch(key, std::move(tree)));
    return taken.leaf != nullptr;
}

// Branches are merged first, and each merged branch raises its own events inside its recursive
// call, before this tree's leaves are touched.
void PropertyTree::Update(const PropertyTree& patch) {
    for (const Branch& b : patch.branches_) {
        if (!b.tree_) continue;
        if (Branch* mine = FindOwnBranch(b.key_); mine && mine->tree_) {
            mine->tree_->suppressEvents = suppressEvents;
            mine->tree_->Update(*b.tree_);
        } else {
            // The patch's subtree is cloned, so later changes to either tree do not reach the
            // other.
            SetPropertyTree(b.key_, std::make_shared<PropertyTree>(*b.tree_));
        }
    }
    // Holds shared pointers rather than leaves, because handlers may alter the tree while the
    // events are being raised.
    std::vector<PropertyPtr> changed;
    for (const Leaf& l : patch.leaves_) {
        const Found mine = FindOwn(l.key_);
        if (mine.branch) {
            // A patch can remove a branch only by turning it into a null leaf; other values are
            // logged and skipped.
            if (l.Value() == "null") SetProperty(l.key_, l.Value(), l.Type());
            else Log::Warning("The change from PropertyTree to Property is not supported for values other than 'null'!");
            continue;
        }
        if (mine.leaf) {
            Leaf& target = *const_cast<Leaf*>(mine.leaf);
            // A plain property in the patch carries no kind: the target keeps its own.
            target.SetSilently(l.Value(), l.property_ && l.plain_ ? target.Type() : l.Type());
            // Only a leaf whose property was made can have listeners to tell.
            if (target.property_) changed.push_back(target.property_);
        } else {
            AppendLeaf(Leaf(l));
        }
    }
    // The properties still remember their old values. After 1 is silently set to 2 here, a later
    // update to 3 with events on reports 1 to 3.
    if (suppressEvents) return;
    for (auto& leaf : changed) leaf->SendChange();
    // Raised even when no leaf changed.
    OnObjectChanged();
}

void PropertyTree::OnObjectChanged() { ObjectChanged.Invoke(); }

void PropertyTree::AddContainer(const std::string&) {
    throw std::logic_error("This operation is no longer supported, due to Container being removed");
}
void PropertyTree::GetContainer(const std::string&) const {
    throw std::logic_error("This operation is no longer supported, due to Container being removed");
}

}  // namespace Pelmark
