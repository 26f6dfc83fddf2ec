/*
 * Turns type names, including old and assembly-qualified ones, into registry entries, and builds
 * instances, default values and lists of subtypes from those entries. A lookup tries the exact
 * name, then the renames, and last a generic name rebuilt from its resolved arguments. The rename
 * table is the only changing state kept here; a mutex guards it, while the types themselves live
 * in the engine's registry. Creation by name runs through the same lookup, so an old name still
 * yields an instance.
 */
#include "core_services/utility/ReflectionUtility.h"

#include <mutex>
#include <regex>
#include <stdexcept>
#include <unordered_map>

#include "engine/core/Object.h"
#include "engine/data/Resources.h"

namespace Pelmark::Utility {
namespace {

struct FormerNames {
    std::mutex mutex;
    std::unordered_map<std::string, std::string> map;  // old full name -> current full name
};

FormerNames& Former() {
    static FormerNames names;
    return names;
}

// An entry added through AddFormerTypeName wins over the registry's own renames, and its answer is
// final even when the target is not registered. The target must be a current full name, since it
// is looked up exactly: renames are not chained.
const Engine::TypeInfo* ByFormerName(const std::string& name) {
    {
        auto& former = Former();
        std::lock_guard lock(former.mutex);
        if (auto it = former.map.find(name); it != former.map.end())
            return ReflectionUtility::GetType(it->second);
    }
    const Engine::TypeInfo* found = Engine::TypeRegistry::Find(name);  // also the registry's own former names
    return found;
}

/// "Outer`1[[Arg, Asm]]" -> the type arguments of the outermost generic name.
std::vector<std::string> GenericArguments(std::string_view name, std::string& outer) {
    std::vector<std::string> args;
    const auto open = name.find("[[");
    if (open == std::string_view::npos || name.size() < 4 || name.substr(name.size() - 2) != "]]") return args;
    outer = std::string(name.substr(0, open));
    std::string_view inner = name.substr(open + 1, name.size() - open - 2);  // "[A],[B]"
    // Only brackets at depth zero delimit an argument, so nested generics stay whole:
    // "[A`1[[X]]],[B]" gives "A`1[[X]]" and "B".
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '[') {
            if (depth++ == 0) start = i + 1;
        } else if (inner[i] == ']') {
            if (--depth == 0) args.emplace_back(inner.substr(start, i - start));
        }
    }
    return args;
}

// A name ending in "]]" has no assembly after it, and its last comma could lie inside the
// arguments, so it is kept whole. "Ns.Type, Asm" becomes "Ns.Type".
std::string WithoutAssembly(std::string name) {
    if (name.size() >= 2 && name.substr(name.size() - 2) == "]]") return name;
    if (auto comma = name.rfind(','); comma != std::string::npos) name.erase(comma);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

}  // namespace

const Engine::TypeInfo* ReflectionUtility::GetType(std::string_view fullName) {
    const Engine::TypeInfo* found = Engine::TypeRegistry::Find(fullName);
    // Find also answers to the registry's former names, so the full name is compared to accept
    // only an exact match.
    return found && found->fullName == fullName ? found : nullptr;
}

bool ReflectionUtility::TryGetType(std::string_view fullName, const TypeInfo*& type) {
    type = GetType(fullName);
    return type != nullptr;
}

const Engine::TypeInfo* ReflectionUtility::GetTypeIncludingFormerNames(std::string_view name) {
    if (name.empty()) return nullptr;
    const std::string stripped = WithoutAssembly(StripAssemblyFullyQualifiedTypeName(name));
    if (const TypeInfo* t = GetType(stripped)) return t;
    if (const TypeInfo* t = ByFormerName(stripped)) return t;
    std::string outer;
    const auto args = GenericArguments(stripped, outer);
    if (args.empty()) return nullptr;
    // With Old renamed to New, "Outer`1[[Old, Asm]]" is rebuilt as "Outer`1[[New]]". An argument
    // that cannot be resolved keeps its own name without the assembly, so the whole can still be
    // found by that spelling.
    std::string rebuilt = outer + "[";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const TypeInfo* arg = GetTypeIncludingFormerNames(args[i]);
        rebuilt += (i ? ",[" : "[") + (arg ? arg->fullName : WithoutAssembly(args[i])) + "]";
    }
    rebuilt += "]";
    if (const TypeInfo* t = GetType(rebuilt)) return t;
    return ByFormerName(rebuilt);
}

void ReflectionUtility::AddFormerTypeName(const std::string& oldName, const std::string& currentName) {
    auto& former = Former();
    std::lock_guard lock(former.mutex);
    // A second call for the same old name replaces the earlier target.
    former.map[oldName] = currentName;
}

void ReflectionUtility::AddFormerTypeName(const std::string& oldName, const TypeInfo& current) {
    AddFormerTypeName(oldName, current.fullName);
}

const std::vector<const Engine::TypeInfo*>& ReflectionUtility::GetAllTypes() { return Engine::TypeRegistry::Types(); }

bool ReflectionUtility::InheritsOrImplements(const TypeInfo* type, const TypeInfo* baseType) {
    return type && baseType && type->IsAssignableTo(baseType);
}

std::vector<const Engine::TypeInfo*> ReflectionUtility::GetInheritingTypes(
    const TypeInfo* baseType, bool includeAbstract, bool includeInterfaces, bool includeBaseType,
    const std::vector<const TypeInfo*>& excludingDerivingFrom) {
    std::vector<const TypeInfo*> out;
    if (!baseType) return out;
    for (const TypeInfo* t : Engine::TypeRegistry::Types()) {
        const bool isInterface = t->category == Engine::TypeCategory::Interface;
        if (isInterface && !includeInterfaces) continue;
        if (!isInterface && t->isAbstract && !includeAbstract) continue;
        // The filters above apply to baseType too: an abstract base class is listed only when both
        // includeAbstract and includeBaseType are set.
        if (t == baseType ? !includeBaseType : !t->IsSubclassOf(baseType)) continue;
        bool excluded = false;
        for (const TypeInfo* e : excludingDerivingFrom)
            if (t->IsAssignableTo(e)) excluded = true;
        if (!excluded) out.push_back(t);
    }
    return out;
}

std::shared_ptr<void> ReflectionUtility::CreateInstance(const TypeInfo* type) {
    if (!type) return nullptr;
    if (type->create) return type->create();
    if (type->createObject) {
        Engine::Object* object = type->createObject();
        if (auto* asset = dynamic_cast<Engine::ScriptableObject*>(object)) Engine::ScriptableObject::Adopt(asset);
        // The pointer must be the type's own address, which can differ from that of its Object
        // base, because CreateInstanceAs casts on from it.
        void* address = type->fromObject ? type->fromObject(object) : static_cast<void*>(object);
        return std::shared_ptr<void>(address, [](void*) {});  // the runtime owns engine objects
    }
    return nullptr;
}

std::shared_ptr<void> ReflectionUtility::CreateInstance(std::string_view typeName) {
    return CreateInstance(GetTypeIncludingFormerNames(typeName));
}

std::shared_ptr<void> ReflectionUtility::GetDefaultValue(const TypeInfo* type) {
    if (!type) return nullptr;
    switch (type->category) {
        case Engine::TypeCategory::Class:
        case Engine::TypeCategory::Interface:
            return nullptr;
        case Engine::TypeCategory::Enum:
            // The pointer carries no type, so the caller has to read this as an int64_t, whatever
            // the enum.
            return std::make_shared<int64_t>(0);
        case Engine::TypeCategory::Record:
            break;
    }
    if (!type->create)
        throw std::invalid_argument("The supplied value type <" + type->fullName +
                                    "> is not a publicly-visible type, so the default value cannot be retrieved");
    return type->create();
}

bool ReflectionUtility::IsListOrArray(const Engine::ValueType& type) { return type.kind == Engine::ValueKind::List; }
bool ReflectionUtility::IsDictionary(const Engine::ValueType& type) { return type.kind == Engine::ValueKind::Map; }

const Engine::ValueType& ReflectionUtility::GetArrayTypeElementType(const Engine::ValueType& type) {
    // A list without a recorded element type is refused like a non-list.
    if (type.kind != Engine::ValueKind::List || !type.element) throw std::invalid_argument("Give type is not an array type");
    return *type.element;
}

std::vector<const Engine::FieldInfo*> ReflectionUtility::GetAllFieldsForType(const TypeInfo* type) {
    return type ? type->AllFields() : std::vector<const Engine::FieldInfo*>{};
}

std::string ReflectionUtility::StripAssemblyFullyQualifiedTypeName(std::string_view name) {
    static const std::regex pattern(R"(, ((Culture|PublicKeyToken)=\w*)|(, Version=\d+.\d+.\d+.\d+))");
    return std::regex_replace(std::string(name), pattern, "");
}

}  // namespace Pelmark::Utility
