/*
 * Finds nodes in a tree by slash-separated path, with or without creating the missing ones, and
 * raises Updated when the data was marked dirty.
 */
#include "core_services/serialization/GenericData.h"

#include <memory>

namespace Pelmark::Serialization::Json {

void GenericDataStore::UpdateIfDirty() {
    if (!dirty_) return;
    // Cleared before the event, so a handler that marks the data dirty again keeps that mark for
    // the next call.
    dirty_ = false;
    Updated.Invoke(data_);
}

const PropertyTree* GenericDataStore::GetGenericData(std::string_view path) {
    const PropertyTree* node = &data_;
    while (node && !path.empty()) {
        const auto slash = path.find('/');
        // For "items/0/extra" the keys are items, 0 and extra. A missing branch makes node null,
        // which ends the loop.
        node = node->FindBranch(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return node;
}

PropertyTree& GenericDataStore::GetOrCreateGenericData(std::string_view path) {
    PropertyTree* node = &data_;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string key(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        PropertyTree::TreePtr next = node->FindBranchPtr(key);
        if (!next) {
            next = std::make_shared<PropertyTree>();
            node->SetPropertyTree(key, next);  // a leaf of that name gives way to the node
        }
        node = next.get();
    }
    return *node;
}

}  // namespace Pelmark::Serialization::Json
