#pragma once
// Json: the framework's JSON facade (namespace Pelmark::Serialization::Json).
//
// Records are registered types (Engine::TypeRegistry) with their fields. Writing
// is compact: a record's own fields first in declaration order, then each base
// class's; a field's key is its alias when it has one, else its name; numbers and
// dates use the invariant forms of JsonUtility; "null" for a missing value.
// The engine's math values (vectors, quaternion, color, rect) are plain records of
// their float fields ({"x":1,"y":2}; {"r":..,"g":..,"b":..,"a":..}; {"x","y","width","height"}).
// An engine object reference is "null" when it holds no live object, else the record
// form of the object's own type ("core_InstanceType" first when the declared type is
// abstract; a reference back to an object being written is cut to "null" with an
// error). Reading makes a new designer asset of the declared or named type from the
// branch; references to scene objects and components cannot be read back (error, left empty).
// Reading ignores keys that name no field and never fails on data: a value that
// cannot be read logs an error and leaves the field at its default. Parsing fails
// with InvalidJsonFormatException (see JsonParser.h).
//
//   auto text = Json::SerializeToString(node);                  // compact
//   auto node = Json::DeserializeFromString<MyNode>(text);       // shared_ptr<MyNode>
//
// Threading: pure functions over their arguments; safe from any thread once type
// registration is over (the field cache is guarded).

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "core_services/config/PropertyTree.h"
#include "core_services/serialization/JsonParser.h"
#include "core_services/serialization/JsonTypes.h"
#include "core_services/serialization/JsonUtility.h"
#include "engine/core/TypeRegistry.h"

namespace Pelmark::Serialization::Json {

class Json {
public:
    /// Compact JSON of a value: a registered record (its dynamic type when polymorphic),
    /// a PropertyTree, a list, a map, an optional or a scalar.
    template <typename T>
    static std::string SerializeToString(const T& value, bool prettyPrint = false) {
        if constexpr (std::is_polymorphic_v<T>) {
            if (const Engine::TypeInfo* dynamic = Engine::TypeRegistry::Get(std::type_index(typeid(value))))
                return SerializeRecord(dynamic_cast<const void*>(&value), *dynamic, prettyPrint);
        }
        return SerializeValue(&value, Engine::ValueTypeOf<T>(), prettyPrint);
    }
    static std::string SerializeValue(const void* address, const Engine::ValueType& type, bool prettyPrint = false);
    static std::string SerializeRecord(const void* address, const Engine::TypeInfo& type, bool prettyPrint = false);

    template <typename T>
    static std::shared_ptr<PropertyTree> SerializeToPropertyTree(const T& value) {
        return GetPropertyTreeFromJson(SerializeToString(value));
    }

    static std::shared_ptr<PropertyTree> GetPropertyTreeFromJson(std::string_view text) {
        return JsonParser::ParseJsonToPropertyTree(text);
    }
    static std::string GetJsonFromPropertyTree(const PropertyTree& tree, bool prettyPrint = false);

    /// Parses and builds a T (a registered record type); throws InvalidJsonFormatException
    /// for malformed text.
    template <typename T>
    static std::shared_ptr<T> DeserializeFromString(std::string_view text) {
        auto tree = GetPropertyTreeFromJson(text);
        return DeserializeFromPropertyTree<T>(*tree);
    }
    template <typename T>
    static std::shared_ptr<T> DeserializeFromPropertyTree(const PropertyTree& tree) {
        if constexpr (std::is_same_v<T, PropertyTree>) {
            return tree.Clone();
        } else {
            const Engine::TypeInfo* type = Engine::TypeRegistry::Get<T>();
            auto built = DeserializeFromPropertyTree(&tree, type);
            if (!built.instance) return nullptr;
            void* cast = built.type->CastTo(built.instance.get(), type);
            return cast ? std::shared_ptr<T>(built.instance, static_cast<T*>(cast)) : nullptr;
        }
    }

    struct Built {
        std::shared_ptr<void> instance;        ///< null when nothing could be built
        const Engine::TypeInfo* type = nullptr;  ///< the type actually built (core_InstanceType may name a subclass)
    };
    /// A new record of `type` from the tree. A null tree or type is a soft failure.
    static Built DeserializeFromPropertyTree(const PropertyTree* tree, const Engine::TypeInfo* type);
    /// Sets the fields of an existing record from the tree: scalars directly, lists by
    /// decimal index (appending past the end), maps by key, nested records recursively.
    static void PopulateFromPropertyTree(const PropertyTree& tree, const Engine::TypeInfo& type, void* address);

    static std::string Enquote(std::string_view text) { return JsonUtility::Enquote(text); }
    static std::string Escape(std::string_view text) { return JsonUtility::Escape(text); }
};

}  // namespace Pelmark::Serialization::Json
