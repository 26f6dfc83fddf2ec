#pragma once
// Types by name over the engine's type registry: full names, former names (from
// the registry and from AddFormerTypeName), the types implementing a contract,
// and creation by name.
//
// Threading: safe from any thread once registration is over. AddFormerTypeName
// must run during start-up, before worker threads start.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/TypeRegistry.h"

namespace Pelmark::Utility {

class ReflectionUtility {
public:
    using TypeInfo = Engine::TypeInfo;

    /// The type registered under exactly this full name, or null.
    static const TypeInfo* GetType(std::string_view fullName);
    static bool TryGetType(std::string_view fullName, const TypeInfo*& type);
    /// By name with the assembly part stripped, then by former name (also inside a
    /// generic name's type arguments). Empty: null.
    static const TypeInfo* GetTypeIncludingFormerNames(std::string_view name);
    /// Records that `oldName` now means `currentName`.
    static void AddFormerTypeName(const std::string& oldName, const std::string& currentName);
    static void AddFormerTypeName(const std::string& oldName, const TypeInfo& current);

    static const std::vector<const TypeInfo*>& GetAllTypes();
    /// Registered types deriving from or implementing `baseType`, in registration order.
    static std::vector<const TypeInfo*> GetInheritingTypes(const TypeInfo* baseType, bool includeAbstract = false,
                                                           bool includeInterfaces = false, bool includeBaseType = false,
                                                           const std::vector<const TypeInfo*>& excludingDerivingFrom = {});
    static bool InheritsOrImplements(const TypeInfo* type, const TypeInfo* baseType);

    /// A new instance through the registry (engine objects: owned by the runtime, so
    /// the pointer does not delete them), or null.
    static std::shared_ptr<void> CreateInstance(const TypeInfo* type);
    static std::shared_ptr<void> CreateInstance(std::string_view typeName);
    /// A new instance of `type` viewed as T, or null.
    template <typename T>
    static std::shared_ptr<T> CreateInstanceAs(const TypeInfo* type) {
        const TypeInfo* target = Engine::TypeRegistry::Get<T>();
        auto instance = CreateInstance(type);
        if (!instance || !target) return nullptr;
        void* cast = type->CastTo(instance.get(), target);
        return cast ? std::shared_ptr<T>(instance, static_cast<T*>(cast)) : nullptr;
    }

    /// The default value of `type`: none (null) for classes, interfaces and no type;
    /// a new default record for a record type; an enum's zero as an int64_t. A record
    /// type that cannot be made throws std::invalid_argument naming it.
    static std::shared_ptr<void> GetDefaultValue(const TypeInfo* type);

    static bool IsListOrArray(const Engine::ValueType& type);
    static bool IsDictionary(const Engine::ValueType& type);
    /// Throws std::invalid_argument("Give type is not an array type") for other types.
    static const Engine::ValueType& GetArrayTypeElementType(const Engine::ValueType& type);
    /// Own fields first, then each base's, in declaration order.
    static std::vector<const Engine::FieldInfo*> GetAllFieldsForType(const TypeInfo* type);
    /// Removes ", Version=...", ", Culture=..." and ", PublicKeyToken=..." parts.
    static std::string StripAssemblyFullyQualifiedTypeName(std::string_view name);
};

}  // namespace Pelmark::Utility
