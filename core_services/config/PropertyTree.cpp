#include "core_services/config/PropertyTree.h"

#include <stdexcept>
#include <vector>

#include "core_services/logging/Exceptions.h"
#include "core_services/logging/Log.h"
#include "core_services/serialization/JsonProperty.h"

namespace Pelmark {
namespace {

using Serialization::Json::JsonObjectType;
using Serialization::Json::JsonProperty;

PropertyTree::PropertyPtr CopyProperty(const PropertyTree::PropertyPtr& property) {
    if (!property) return nullptr;
    if (auto* json = dynamic_cast<const JsonProperty*>(property.get()))
        return std::make_shared<JsonProperty>(json->Value(), json->ObjectType());
    return std::make_shared<PropertyTree::Property>(property->Value());
}

}  // namespace

PropertyTree::PropertyTree(const PropertyTree& other) : sequential_(other.sequential_) {
    properties_.Reserve(other.properties_.size());
    for (const auto& [key, leaf] : other.properties_) properties_.Set(key, CopyProperty(leaf));
    for (const auto& [key, branch] : other.propertyTrees_)
        propertyTrees_.Set(key, branch ? std::make_shared<PropertyTree>(*branch) : nullptr);
}

PropertyTree& PropertyTree::operator=(const PropertyTree& other) {
    if (this == &other) return *this;
    PropertyTree copy(other);
    properties_ = std::move(copy.properties_);
    propertyTrees_ = std::move(copy.propertyTrees_);
    sequential_ = copy.sequential_;
    return *this;
}

bool PropertyTree::Resolve(std::string_view path, std::string_view fullPath, bool warn, Want want, PropertyPtr* leaf,
                           TreePtr* branch) const {
    if (want != Want::Branch) {
        if (const PropertyPtr* found = properties_.Find(path)) {
            if (leaf) *leaf = *found;
            return true;
        }
    }
    if (want != Want::Leaf) {
        if (const TreePtr* found = propertyTrees_.Find(path)) {
            if (branch) *branch = *found;
            return true;
        }
    }
    const auto slash = path.find('/');
    if (slash == std::string_view::npos) return false;
    const TreePtr* head = propertyTrees_.Find(path.substr(0, slash));
    if (!head || !*head) {
        if (warn) Log::Warning("Requested path " + std::string(fullPath) + " cannot be resolved in property tree ");
        return false;
    }
    return (*head)->Resolve(path.substr(slash + 1), fullPath, warn, want, leaf, branch);
}

bool PropertyTree::ContainsKey(std::string_view path) const {
    return Resolve(path, path, false, Want::Either, nullptr, nullptr);
}
bool PropertyTree::ContainsPropertyKey(std::string_view path) const {
    return Resolve(path, path, false, Want::Leaf, nullptr, nullptr);
}
bool PropertyTree::ContainsPropertyTreeKey(std::string_view path) const {
    return Resolve(path, path, false, Want::Branch, nullptr, nullptr);
}

PropertyTree::PropertyPtr PropertyTree::GetProperty(std::string_view path) const {
    PropertyPtr leaf;
    Resolve(path, path, true, Want::Leaf, &leaf, nullptr);
    return leaf;
}

PropertyTree::PropertyPtr PropertyTree::GetProperty(std::string_view path, bool create) {
    if (!create) return GetProperty(path);
    PropertyPtr leaf;
    if (Resolve(path, path, false, Want::Leaf, &leaf, nullptr)) return leaf;
    // Walk the segments, making every missing branch, then an empty leaf.
    PropertyTree* tree = this;
    std::string_view rest = path;
    for (auto slash = rest.find('/'); slash != std::string_view::npos; slash = rest.find('/')) {
        const std::string head(rest.substr(0, slash));
        const TreePtr* found = tree->propertyTrees_.Find(head);
        if (!found || !*found) {
            tree->properties_.Erase(head);
            tree->propertyTrees_.Set(head, std::make_shared<PropertyTree>());
            found = tree->propertyTrees_.Find(head);
        }
        tree = found->get();
        rest = rest.substr(slash + 1);
    }
    const std::string key(rest);
    if (const PropertyPtr* existing = tree->properties_.Find(key)) return *existing;
    tree->propertyTrees_.Erase(key);
    auto made = std::make_shared<JsonProperty>(std::string(), JsonObjectType::String);
    tree->properties_.Set(key, made);
    return made;
}

PropertyTree::TreePtr PropertyTree::GetPropertyTree(std::string_view path) const {
    TreePtr branch;
    Resolve(path, path, true, Want::Branch, nullptr, &branch);
    return branch;
}

void PropertyTree::AddProperty(const std::string& key, const std::string& text) {
    AddProperty(key, std::make_shared<JsonProperty>(text, JsonObjectType::String));
}

void PropertyTree::AddProperty(const std::string& key, PropertyPtr property) {
    if (propertyTrees_.Contains(key) || properties_.Contains(key)) {
        Exceptions::Throw(std::invalid_argument(
            "A property with the same key '" + key +
            "' already exists in the property tree. Consider using AddOrUpdateProperty method if you want different "
            "behaviour."));
        return;
    }
    properties_.Set(key, std::move(property));
}

void PropertyTree::AddOrUpdateProperty(const std::string& key, const std::string& text) {
    if (const PropertyPtr* existing = properties_.Find(key); existing && *existing) {
        (*existing)->SetValue(text);
        return;
    }
    AddProperty(key, text);
}

bool PropertyTree::RemoveProperty(std::string_view key) { return properties_.Erase(key); }

void PropertyTree::AddPropertyTree(const std::string& key, TreePtr tree) {
    if (properties_.Contains(key) || propertyTrees_.Contains(key)) {
        Exceptions::Throw(
            std::invalid_argument("A property tree with the same key '" + key + "' already exists in the property tree."));
        return;
    }
    propertyTrees_.Set(key, std::move(tree));
}

bool PropertyTree::RemovePropertyTree(std::string_view key) { return propertyTrees_.Erase(key); }

bool PropertyTree::SetProperty(const std::string& key, PropertyPtr property) {
    const bool hadBranch = !propertyTrees_.empty() && propertyTrees_.Erase(key);
    return properties_.Set(key, std::move(property)) || hadBranch;
}

bool PropertyTree::SetPropertyTree(const std::string& key, TreePtr tree) {
    const bool hadLeaf = !properties_.empty() && properties_.Erase(key);
    return propertyTrees_.Set(key, std::move(tree)) || hadLeaf;
}

void PropertyTree::Update(const PropertyTree& patch) {
    for (const auto& [key, branch] : patch.propertyTrees_) {
        if (!branch) continue;
        if (const TreePtr* mine = propertyTrees_.Find(key); mine && *mine) {
            (*mine)->suppressEvents = suppressEvents;
            (*mine)->Update(*branch);
        } else {
            properties_.Erase(key);
            propertyTrees_.Set(key, std::make_shared<PropertyTree>(*branch));
        }
    }
    std::vector<PropertyPtr> changed;
    for (const auto& [key, leaf] : patch.properties_) {
        if (!leaf) continue;
        if (propertyTrees_.Contains(key)) {
            if (leaf->Value() == "null") {
                propertyTrees_.Erase(key);
                properties_.Set(key, CopyProperty(leaf));
            } else {
                Log::Warning("The change from PropertyTree to Property is not supported for values other than 'null'!");
            }
            continue;
        }
        if (const PropertyPtr* mine = properties_.Find(key); mine && *mine) {
            auto* target = dynamic_cast<JsonProperty*>(mine->get());
            auto* source = dynamic_cast<const JsonProperty*>(leaf.get());
            if (target && source) target->SetObjectType(source->ObjectType());
            (*mine)->SetSilently(leaf->Value());
            changed.push_back(*mine);
        } else {
            properties_.Set(key, CopyProperty(leaf));
        }
    }
    if (suppressEvents) return;
    for (auto& leaf : changed) leaf->SendChange();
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
