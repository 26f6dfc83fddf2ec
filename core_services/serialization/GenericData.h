#pragma once
// The generic data of the framework JSON: values of fields marked "GenericObject"
// kept beside a record's JSON text instead of inside it.
//
// A root record that implements IGenericDataProvider owns a tree of generic data.
// When such a record is written, every field marked "GenericObject" (at any depth
// below it) is stored in that tree at the field's path, and the text holds only
// the path, as a string:
//
//   text:          {"name":"box","payload":"payload","items":[{"extra":"items/0/extra"}]}
//   generic data:  {"payload":{"core_InstanceType":"Game.Reward","core_InstanceValue":{...}},
//                   "items":{"0":{"extra":{"core_InstanceType":"System.Int32","core_InstanceValue":"5"}}}}
//
// A path is the chain of keys (field keys, list indices, map keys) from the root
// record, joined with "/". The node at a path holds two entries:
// "core_InstanceType", the full name of the value's type, and "core_InstanceValue",
// the value as the JSON reader takes it (a leaf for scalars and texts, a branch
// for records, lists and maps; records carry their own "core_InstanceType"). A
// field without a value writes "null" and removes its node. After writing, the
// provider is marked dirty when anything changed and told UpdateIfDirty once.
//
// Reading a record that implements the interface takes a string for a generic
// field as the path into the record's own generic data. A missing node logs an
// error and leaves the field at its default. A node in the older form (the value
// stored directly at the path, without "core_InstanceValue") is read as the value
// and converted in place to the current form; the provider is then marked dirty
// and told UpdateIfDirty once the read is over.
//
// Without a provider, a generic field is written in place like any other field,
// records with their "core_InstanceType", so the value reads back as the type it had.
//
// Threading: a provider belongs to the thread that writes and reads its record.

#include <string>
#include <string_view>

#include "core_services/config/PropertyTree.h"
#include "engine/core/Event.h"

namespace Pelmark::Serialization::Json {

namespace Markers {
inline constexpr const char* kGenericObject = "GenericObject";
}

inline constexpr const char* kGenericInstanceType = "core_InstanceType";
inline constexpr const char* kGenericInstanceValue = "core_InstanceValue";

class IGenericDataProvider {
public:
    virtual ~IGenericDataProvider() = default;
    /// The root of the generic data.
    virtual PropertyTree& GenericData() = 0;
    /// Notes that the generic data changed.
    virtual void MarkDirty() = 0;
    /// Brings whatever depends on the generic data up to date when it was marked dirty.
    virtual void UpdateIfDirty() = 0;
    /// The node at `path` ("a/0/b"; empty: the root), or null.
    virtual const PropertyTree* GetGenericData(std::string_view path) = 0;
    /// The node at `path`, made (with every missing node on the way) when absent.
    virtual PropertyTree& GetOrCreateGenericData(std::string_view path) = 0;
};

/// A provider over a tree of its own: UpdateIfDirty raises Updated (with the tree)
/// when the data was marked dirty since the last update. Records derive from it to
/// keep generic data.
class GenericDataStore : public IGenericDataProvider {
public:
    PropertyTree& GenericData() override { return data_; }
    void MarkDirty() override { dirty_ = true; }
    bool IsDirty() const { return dirty_; }
    void UpdateIfDirty() override;
    const PropertyTree* GetGenericData(std::string_view path) override;
    PropertyTree& GetOrCreateGenericData(std::string_view path) override;

    /// Raised by UpdateIfDirty after changes, e.g. to save the generic data.
    Engine::Event<const PropertyTree&> Updated;

private:
    PropertyTree data_;
    bool dirty_ = false;
};

}  // namespace Pelmark::Serialization::Json
