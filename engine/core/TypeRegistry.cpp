/*
 * Holds the process-wide table of registered types and answers questions about them by C++ type,
 * by name and along their base and interface links. Add creates or promotes entries, which the
 * builders in the header then fill; the lookups return pointers into the same table. Walks over an
 * instance carry its address along with the type, since each field accessor expects a pointer to
 * the type that declares the field. The tags behind Object::TypeTag are kept apart from this
 * table.
 */
#include "engine/core/TypeRegistry.h"

#include "engine/core/Assert.h"

#include <unordered_map>

#include <deque>

#include "engine/core/Object.h"

namespace Engine {
namespace {

struct RegistryData {
    // Entries point at each other as bases and interfaces, and a deque does not move its elements
    // when it grows at the end.
    std::deque<TypeInfo> storage;  // stable addresses
    std::vector<const TypeInfo*> ordered;
    std::unordered_map<std::type_index, TypeInfo*> byId;
    std::unordered_map<std::string, TypeInfo*> byName;
    std::unordered_map<std::string, TypeInfo*> byFormerName;
};

RegistryData& Data() {
    static RegistryData data;
    return data;
}

}  // namespace

namespace detail {
void FillRefOps(ValueType& vt, Object* (*get)(const void*), bool (*set)(void*, Object*)) {
    vt.getRef = get;
    vt.setRef = set;
}
}  // namespace detail

const TypeInfo* ValueType::TargetType() const {
    // A target of void is the default and means that the value names no type.
    if (target == std::type_index(typeid(void))) return nullptr;
    return TypeRegistry::Get(target);
}

bool FieldInfo::HasMarker(std::string_view marker) const {
    for (const auto& m : markers)
        if (m == marker) return true;
    return false;
}

std::string TypeInfo::Namespace() const {
    // Splits at the last dot: "Game.LevelBase" gives "Game" here and "LevelBase" from ShortName.
    auto dot = fullName.rfind('.');
    return dot == std::string::npos ? std::string() : fullName.substr(0, dot);
}

std::string TypeInfo::ShortName() const {
    auto dot = fullName.rfind('.');
    return dot == std::string::npos ? fullName : fullName.substr(dot + 1);
}

bool TypeInfo::IsSubclassOf(const TypeInfo* other) const {
    if (!other || other == this) return false;
    for (const TypeInfo* t = this; t; t = t->base) {
        if (t != this && t == other) return true;
        // Interfaces are checked at each level of the base chain, so one implemented by a base
        // counts too, as does a base of an interface.
        for (const auto& i : t->interfaces)
            if (i.type == other || i.type->IsSubclassOf(other)) return true;
    }
    return false;
}

bool TypeInfo::IsAssignableTo(const TypeInfo* other) const { return other == this || IsSubclassOf(other); }

void* TypeInfo::CastTo(void* address, const TypeInfo* target) const {
    if (!address || !target) return nullptr;
    if (target == this) return address;
    for (const auto& i : interfaces) {
        // Each hop adjusts the address, because an interface or base may lie at an offset inside
        // the object. The search goes depth first, interfaces before the base.
        void* cast = i.type->CastTo(i.cast(address), target);
        if (cast) return cast;
    }
    if (base && toBase) return base->CastTo(toBase(address), target);
    return nullptr;
}

void TypeInfo::ForEachField(void* address, const std::function<void(const FieldInfo&, void*)>& visit) const {
    for (const TypeInfo* t = this; t && address; t = t->base) {
        for (const auto& f : t->fields) visit(f, f.address(address));
        // Without a toBase the address becomes null, which ends the walk.
        address = t->toBase ? t->toBase(address) : nullptr;
    }
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> all;
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& f : t->fields) all.push_back(&f);
    return all;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
    // Names are tried over the whole chain before any alias, so a base's field named "hp" wins
    // over a derived field with the alias "hp".
    auto all = AllFields();
    for (auto* f : all)
        if (f->name == name) return f;
    for (auto* f : all)
        if (!f->alias.empty() && f->alias == name) return f;
    return nullptr;
}

std::pair<const FieldInfo*, void*> TypeInfo::FindFieldAt(void* address, std::string_view key) const {
    // Two passes give the same precedence as FindField; the address starts afresh in each.
    for (bool byAlias : {false, true}) {
        void* a = address;
        for (const TypeInfo* t = this; t && a; t = t->base) {
            for (const auto& f : t->fields)
                if (byAlias ? (!f.alias.empty() && f.alias == key) : f.name == key) return {&f, f.address(a)};
            a = t->toBase ? t->toBase(a) : nullptr;
        }
    }
    return {nullptr, nullptr};
}

// Searches from the most derived type up, so a method registered there hides a base's method of
// the same name.
const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (const auto& m : t->methods)
            if (m.name == name) return &m;
    return nullptr;
}

std::optional<int64_t> TypeInfo::EnumValue(std::string_view name) const {
    for (const auto& [n, v] : enumerators)
        if (n == name) return v;
    return std::nullopt;
}

const std::string* TypeInfo::EnumName(int64_t value) const {
    // When several names share a value, the one declared first is returned.
    for (const auto& [n, v] : enumerators)
        if (v == value) return &n;
    return nullptr;
}

TypeInfo& TypeRegistry::Add(std::type_index id, std::string fullName, bool& isNew) {
    ENGINE_MAIN_THREAD();
    auto& data = Data();
    if (auto it = data.byId.find(id); it != data.byId.end()) {
        TypeInfo& existing = *it->second;
        // An entry made by Ensure() (mangled name) is promoted to its real name.
        if (existing.fullName != fullName && existing.fullName == id.name() && !data.byName.count(fullName)) {
            // The old key has to go before fullName is overwritten. The entry itself stays in
            // place, so base and interface pointers already taken to it remain valid.
            data.byName.erase(existing.fullName);
            existing.fullName = fullName;
            data.byName[fullName] = &existing;
            // Reported as new so that the builder fills in the base, fields and the rest, which it
            // skips for existing entries.
            isNew = true;
            return existing;
        }
        isNew = false;
        return existing;
    }
    isNew = true;
    TypeInfo& info = data.storage.emplace_back();
    info.fullName = std::move(fullName);
    info.id = id;
    data.ordered.push_back(&info);
    data.byId[id] = &info;
    // Uses info.fullName because the parameter was moved from above.
    data.byName[info.fullName] = &info;
    return info;
}

const TypeInfo* TypeRegistry::Get(std::type_index id) {
    auto& data = Data();
    auto it = data.byId.find(id);
    return it == data.byId.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::string_view fullName) {
    auto& data = Data();
    std::string key(fullName);
    if (auto it = data.byName.find(key); it != data.byName.end()) return it->second;
    // Current names win over former ones. Former names are added after Add has returned, so they
    // are searched here in registration order, and the first type claiming the name is taken.
    for (const TypeInfo* t : data.ordered)
        for (const auto& former : t->formerNames)
            if (former == key) return t;
    return nullptr;
}

const std::vector<const TypeInfo*>& TypeRegistry::Types() { return Data().ordered; }

// Looks up the exact dynamic type; the result is null when that type has no entry.
const TypeInfo* TypeRegistry::TypeOf(const Object& object) { return Get(std::type_index(typeid(object))); }

std::uint32_t Object::TypeTagOf(const std::type_info& type) {
    // By type_index: equal types share a tag even where the toolchain made two type_info objects.
    static std::unordered_map<std::type_index, std::uint32_t> tags;
    // The size is read before the insertion, so the first type gets 1 and the next 2. Tag 0 is
    // never given out, as Object::TypeTag uses it for "not looked up yet".
    auto [it, added] = tags.try_emplace(std::type_index(type), static_cast<std::uint32_t>(tags.size() + 1));
    return it->second;
}

}  // namespace Engine
