#pragma once
// The run-time type registry: one table of every type the system creates or
// reads by name. It knows, per type, its full dotted name and former names, its
// base class and the interfaces it implements, its attributes, its fields in
// declaration order (with their markers and aliases), its enumerators, its
// callable methods and how to create an instance. The scene loader, the
// framework JSON, the service facade and the reflection utility all read it.
//
// Types are registered by explicit per-library registration functions called in
// a fixed order at start-up (never by static initialisers): the order of
// registration is the order in which Types() lists them. Registration happens
// on the main thread before worker threads start; afterwards the registry is
// read-only and safe to read from any thread.
//
//   TypeRegistry::Class<LevelBase>("Game.LevelBase")
//       .Base<MonoBehaviour>()
//       .Implements<ILevelInit>()
//       .Field<&LevelBase::lights>("lights")
//       .Method<&LevelBase::Restart>("Restart");

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"

namespace Engine {

class Object;
template <typename T> class Ref;
class DesignerEvent;
struct GameObjectAccess;
struct TypeInfo;

/// What a stored value is, for readers and writers that walk fields.
enum class ValueKind {
    Bool, Char, Integer, Float, String, Enum, DateTime,
    Vector2, Vector3, Vector4, Quaternion, Color, Rect, Curve,
    List, Map, Optional, Record, ObjectRef, Event, Opaque
};

/// How one C++ type is stored: its kind plus type-erased operations on an
/// address of that type. Obtained with ValueTypeOf<T>(); one instance per type.
struct ValueType {
    ValueKind kind = ValueKind::Opaque;
    std::type_index id = typeid(void);
    std::string cppName;
    int bits = 0;            // Integer and Float: width in bits
    bool isSigned = false;   // Integer
    const ValueType* element = nullptr;  // List, Map (value), Optional
    std::type_index target = typeid(void);  // Enum, Record, ObjectRef: the named type

    void (*copy)(void* dst, const void* src) = nullptr;
    void (*reset)(void* value) = nullptr;  // back to a default-constructed value

    // List (std::vector<E>, or std::array<E, N> with fixedSize: no resize)
    bool fixedSize = false;
    size_t (*size)(const void* list) = nullptr;
    void* (*at)(void* list, size_t index) = nullptr;
    void (*resize)(void* list, size_t count) = nullptr;
    // Map (std::map<std::string, V>)
    std::vector<std::string> (*keys)(const void* map) = nullptr;
    void* (*entry)(void* map, const std::string& key) = nullptr;  // inserts when missing
    // Optional (std::optional<E>)
    bool (*hasValue)(const void* opt) = nullptr;
    void* (*emplace)(void* opt) = nullptr;
    // ObjectRef (Ref<T>)
    Object* (*getRef)(const void* ref) = nullptr;
    bool (*setRef)(void* ref, Object* object) = nullptr;  // false when the object is not a T
    // Enum (stored as its underlying integer)
    int64_t (*getEnum)(const void* value) = nullptr;
    void (*setEnum)(void* value, int64_t number) = nullptr;

    /// The registered type named by `target` (Enum, Record, ObjectRef), or null.
    const TypeInfo* TargetType() const;
};

template <typename T>
const ValueType& ValueTypeOf();

/// One field of a registered type.
struct FieldInfo {
    std::string name;
    std::string alias;  // a key to write instead of the name (empty: none)
    const ValueType* type = nullptr;
    bool isPublic = true;
    std::vector<std::string> markers;
    void* (*address)(void* owner) = nullptr;  // owner points at the declaring type

    bool HasMarker(std::string_view marker) const;
    const std::string& Key() const { return alias.empty() ? name : alias; }
};

/// A method callable by name from designer event lists: no argument or one.
struct MethodInfo {
    std::string name;
    const ValueType* argument = nullptr;  // null: takes no argument
    std::function<void(void* owner, const void* argument)> invoke;
};

enum class TypeCategory { Class, Record, Enum, Interface };

struct TypeInfo {
    std::string fullName;
    std::vector<std::string> formerNames;
    TypeCategory category = TypeCategory::Record;
    std::type_index id = typeid(void);
    bool isAbstract = false;
    bool isObject = false;  // derives from Engine::Object

    const TypeInfo* base = nullptr;
    void* (*toBase)(void*) = nullptr;  // this type's address to the base's
    struct Interface {
        const TypeInfo* type;
        void* (*cast)(void*);
    };
    std::vector<Interface> interfaces;
    std::vector<std::any> attributes;
    std::vector<FieldInfo> fields;  // own fields, declaration order
    std::vector<MethodInfo> methods;
    std::vector<std::pair<std::string, int64_t>> enumerators;  // declaration order

    std::function<std::shared_ptr<void>()> create;  // plain types: a new instance; null when abstract
    std::function<Object*()> createObject;           // Object-derived types: a new, unowned instance
    void* (*fromObject)(Object*) = nullptr;          // Object-derived: the object's address as this type
    uint32_t callbackMask = 0;                        // components: the per-frame callbacks overridden

    /// Checks of fields, run by the designer-data loader after it read an object of
    /// this type: each names a field and tells what is wrong with its value ("" when fine).
    struct FieldCheck {
        std::string field;
        std::function<std::string(const void* owner)> check;
    };
    std::vector<FieldCheck> checks;  // own checks, registration order

    /// The namespace part of the full name ("" when none) and the last segment.
    std::string Namespace() const;
    std::string ShortName() const;

    bool IsSubclassOf(const TypeInfo* other) const;  // strict: a base, or an implemented interface
    bool IsAssignableTo(const TypeInfo* other) const;  // same type or IsSubclassOf
    /// Converts an address of this type to an address of `target` (a base or an
    /// interface, at any depth); null when it is neither.
    void* CastTo(void* address, const TypeInfo* target) const;

    template <typename A>
    const A* GetAttribute() const {
        for (const auto& a : attributes)
            if (const A* found = std::any_cast<A>(&a)) return found;
        for (const TypeInfo* t = base; t; t = t->base)
            for (const auto& a : t->attributes)
                if (const A* found = std::any_cast<A>(&a)) return found;
        return nullptr;
    }
    template <typename A>
    const A* GetOwnAttribute() const {
        for (const auto& a : attributes)
            if (const A* found = std::any_cast<A>(&a)) return found;
        return nullptr;
    }

    /// Own fields first in declaration order, then each base's, most derived first.
    /// Calls visit(field, address of the field) for an instance at `address`.
    void ForEachField(void* address, const std::function<void(const FieldInfo&, void*)>& visit) const;
    std::vector<const FieldInfo*> AllFields() const;
    const FieldInfo* FindField(std::string_view name) const;  // by name, then by alias
    /// The field named `key` (by name first, then by alias) of an instance at
    /// `address`, with the field's address; {null, null} when there is none.
    std::pair<const FieldInfo*, void*> FindFieldAt(void* address, std::string_view key) const;
    const MethodInfo* FindMethod(std::string_view name) const;

    std::optional<int64_t> EnumValue(std::string_view name) const;
    const std::string* EnumName(int64_t value) const;

    /// A new instance viewed as `T` (T this type, a base or an interface); null on failure.
    template <typename T>
    std::shared_ptr<T> CreateAs() const;
};

class TypeRegistry {
public:
    template <typename T>
    class Builder;

    /// Registers (or reopens) a class or record type. Registering the same C++
    /// type again returns the existing entry unchanged, so registration
    /// functions may run more than once.
    template <typename T>
    static Builder<T> Class(std::string fullName);
    template <typename T>
    static Builder<T> Interface(std::string fullName);
    /// Registers an enumeration with its members in declaration order.
    template <typename E>
    static TypeInfo& Enum(std::string fullName, std::vector<std::pair<std::string, E>> members);

    template <typename T>
    static const TypeInfo* Get() { return Get(std::type_index(typeid(T))); }
    static const TypeInfo* Get(std::type_index id);
    /// By full name, then by former names; null when unknown.
    static const TypeInfo* Find(std::string_view fullName);
    /// Every registered type, in registration order.
    static const std::vector<const TypeInfo*>& Types();
    /// The dynamic registered type of an object (its most derived registered type).
    static const TypeInfo* TypeOf(const Object& object);

    /// Registered type for `T`, adding an anonymous entry when missing (used for
    /// run-time-only components added from code).
    template <typename T>
    static const TypeInfo& Ensure();

private:
    static TypeInfo& Add(std::type_index id, std::string fullName, bool& isNew);
};

// ---- implementation details -------------------------------------------------

namespace detail {
template <typename T> struct IsVector : std::false_type {};
template <typename E, typename A> struct IsVector<std::vector<E, A>> : std::true_type { using Element = E; };
template <typename T> struct IsStdArray : std::false_type {};
template <typename E, size_t N> struct IsStdArray<std::array<E, N>> : std::true_type { using Element = E; };
template <typename T> struct IsOptional : std::false_type {};
template <typename E> struct IsOptional<std::optional<E>> : std::true_type { using Element = E; };
template <typename T> struct IsStringMap : std::false_type {};
template <typename V, typename C, typename A> struct IsStringMap<std::map<std::string, V, C, A>> : std::true_type { using Value = V; };
template <typename T> struct IsRef : std::false_type {};
template <typename E> struct IsRef<Ref<E>> : std::true_type { using Target = E; };

template <auto Member> struct MemberTraits;
template <typename C, typename M, M C::*Ptr>
struct MemberTraits<Ptr> {
    using Class = C;
    using Type = M;
};

template <auto Method> struct MethodTraits;
template <typename C, typename R, R (C::*Ptr)()>
struct MethodTraits<Ptr> { using Class = C; using Arg = void; };
template <typename C, typename R, typename A, R (C::*Ptr)(A)>
struct MethodTraits<Ptr> { using Class = C; using Arg = std::decay_t<A>; };

void FillRefOps(ValueType& vt, Object* (*get)(const void*), bool (*set)(void*, Object*));
}  // namespace detail

template <typename T>
const ValueType& ValueTypeOf() {
    static const ValueType vt = [] {
        ValueType v;
        v.id = typeid(T);
        v.cppName = typeid(T).name();
        if constexpr (std::is_copy_assignable_v<T>)
            v.copy = [](void* d, const void* s) { *static_cast<T*>(d) = *static_cast<const T*>(s); };
        if constexpr (std::is_default_constructible_v<T> && std::is_move_assignable_v<T>)
            v.reset = [](void* p) { *static_cast<T*>(p) = T{}; };
        if constexpr (std::is_same_v<T, bool>) {
            v.kind = ValueKind::Bool;
        } else if constexpr (std::is_same_v<T, char> || std::is_same_v<T, char16_t>) {
            v.kind = ValueKind::Char;
            v.bits = sizeof(T) * 8;
        } else if constexpr (std::is_integral_v<T>) {
            v.kind = ValueKind::Integer;
            v.bits = sizeof(T) * 8;
            v.isSigned = std::is_signed_v<T>;
        } else if constexpr (std::is_floating_point_v<T>) {
            v.kind = ValueKind::Float;
            v.bits = sizeof(T) * 8;
        } else if constexpr (std::is_enum_v<T>) {
            v.kind = ValueKind::Enum;
            v.target = typeid(T);
            v.getEnum = [](const void* p) { return static_cast<int64_t>(*static_cast<const T*>(p)); };
            v.setEnum = [](void* p, int64_t n) { *static_cast<T*>(p) = static_cast<T>(n); };
        } else if constexpr (std::is_same_v<T, std::string>) {
            v.kind = ValueKind::String;
        } else if constexpr (std::is_same_v<T, DateTime>) {
            v.kind = ValueKind::DateTime;
        } else if constexpr (std::is_same_v<T, Vector2>) {
            v.kind = ValueKind::Vector2;
        } else if constexpr (std::is_same_v<T, Vector3>) {
            v.kind = ValueKind::Vector3;
        } else if constexpr (std::is_same_v<T, Vector4>) {
            v.kind = ValueKind::Vector4;
        } else if constexpr (std::is_same_v<T, Quaternion>) {
            v.kind = ValueKind::Quaternion;
        } else if constexpr (std::is_same_v<T, Color>) {
            v.kind = ValueKind::Color;
        } else if constexpr (std::is_same_v<T, Rect>) {
            v.kind = ValueKind::Rect;
        } else if constexpr (std::is_same_v<T, AnimationCurve>) {
            v.kind = ValueKind::Curve;
        } else if constexpr (detail::IsVector<T>::value) {
            using E = typename detail::IsVector<T>::Element;
            v.kind = ValueKind::List;
            v.element = &ValueTypeOf<E>();
            v.size = [](const void* p) { return static_cast<const T*>(p)->size(); };
            if constexpr (!std::is_same_v<E, bool>)
                v.at = [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
            if constexpr (std::is_default_constructible_v<E>)
                v.resize = [](void* p, size_t n) { static_cast<T*>(p)->resize(n); };
        } else if constexpr (detail::IsStdArray<T>::value) {
            // A fixed array: a list that cannot grow; nested arrays are several dimensions.
            using E = typename detail::IsStdArray<T>::Element;
            v.kind = ValueKind::List;
            v.fixedSize = true;
            v.element = &ValueTypeOf<E>();
            v.size = [](const void*) { return std::tuple_size_v<T>; };
            v.at = [](void* p, size_t i) -> void* { return &(*static_cast<T*>(p))[i]; };
        } else if constexpr (detail::IsStringMap<T>::value) {
            v.kind = ValueKind::Map;
            v.element = &ValueTypeOf<typename detail::IsStringMap<T>::Value>();
            v.keys = [](const void* p) {
                std::vector<std::string> k;
                for (auto& [key, value] : *static_cast<const T*>(p)) k.push_back(key);
                return k;
            };
            v.entry = [](void* p, const std::string& key) -> void* { return &(*static_cast<T*>(p))[key]; };
        } else if constexpr (detail::IsOptional<T>::value) {
            using E = typename detail::IsOptional<T>::Element;
            v.kind = ValueKind::Optional;
            v.element = &ValueTypeOf<E>();
            v.hasValue = [](const void* p) { return static_cast<const T*>(p)->has_value(); };
            v.emplace = [](void* p) -> void* { return &static_cast<T*>(p)->emplace(); };
        } else if constexpr (detail::IsRef<T>::value) {
            using E = typename detail::IsRef<T>::Target;
            v.kind = ValueKind::ObjectRef;
            v.target = typeid(E);
            detail::FillRefOps(
                v, [](const void* p) -> Object* { return static_cast<const T*>(p)->GetObject(); },
                [](void* p, Object* o) -> bool {
                    if (!o) { *static_cast<T*>(p) = T(); return true; }
                    E* e = dynamic_cast<E*>(o);
                    if (!e) return false;
                    *static_cast<T*>(p) = T(e);
                    return true;
                });
        } else if constexpr (std::is_same_v<T, DesignerEvent>) {
            v.kind = ValueKind::Event;
        } else if constexpr (std::is_class_v<T>) {
            v.kind = ValueKind::Record;
            v.target = typeid(T);
        }
        return v;
    }();
    return vt;
}

template <typename T>
class TypeRegistry::Builder {
public:
    explicit Builder(TypeInfo& info, bool isNew) : info_(info), isNew_(isNew) {}
    TypeInfo& Info() { return info_; }

    template <typename B>
    Builder& Base() {
        static_assert(std::is_base_of_v<B, T>, "not a base");
        if (!isNew_) return *this;
        info_.base = &TypeRegistry::Ensure<B>();
        info_.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        return *this;
    }
    template <typename I>
    Builder& Implements() {
        static_assert(std::is_base_of_v<I, T>, "not an interface of the type");
        if (!isNew_) return *this;
        info_.interfaces.push_back({&TypeRegistry::Ensure<I>(), [](void* p) -> void* { return static_cast<I*>(static_cast<T*>(p)); }});
        return *this;
    }
    Builder& FormerName(std::string name) {
        if (isNew_) info_.formerNames.push_back(std::move(name));
        return *this;
    }
    template <typename A>
    Builder& Attribute(A attribute) {
        if (isNew_) info_.attributes.emplace_back(std::move(attribute));
        return *this;
    }
    Builder& Abstract() {
        if (isNew_) { info_.isAbstract = true; info_.create = nullptr; info_.createObject = nullptr; }
        return *this;
    }

    /// Adds the field `Member` (a data-member pointer of T or of a base registered
    /// separately). Markers are free-form names ("SerializeToJson", ...).
    template <auto Member>
    Builder& Field(std::string name, std::vector<std::string> markers = {}, std::string alias = {}, bool isPublic = true) {
        using Traits = detail::MemberTraits<Member>;
        using M = typename Traits::Type;
        static_assert(std::is_base_of_v<typename Traits::Class, T>, "field of another type");
        if (!isNew_) return *this;
        FieldInfo f;
        f.name = std::move(name);
        f.alias = std::move(alias);
        f.type = &ValueTypeOf<M>();
        f.isPublic = isPublic;
        f.markers = std::move(markers);
        f.address = [](void* owner) -> void* { return &(static_cast<T*>(owner)->*Member); };
        info_.fields.push_back(std::move(f));
        return *this;
    }
    /// A check of the registered field `name` (bound to `Member`), run by the
    /// designer-data loader after it read an object of T: `rule(value)` returns what
    /// is wrong with the value ("" when it is fine); the loader reports it with the
    /// file and the field's JSON path, like any other designer-data error.
    template <auto Member, typename Rule>
    Builder& Check(std::string name, Rule rule) {
        using Traits = detail::MemberTraits<Member>;
        static_assert(std::is_base_of_v<typename Traits::Class, T>, "field of another type");
        if (!isNew_) return *this;
        info_.checks.push_back({std::move(name), [rule](const void* owner) -> std::string {
                                    return rule(static_cast<const T*>(owner)->*Member);
                                }});
        return *this;
    }
    /// A non-public field (read by designer data and by JSON only when marked).
    template <auto Member>
    Builder& PrivateField(std::string name, std::vector<std::string> markers = {}, std::string alias = {}) {
        return Field<Member>(std::move(name), std::move(markers), std::move(alias), false);
    }

    /// A method callable from designer event lists, with no argument or one.
    template <auto Fn>
    Builder& Method(std::string name) {
        using Traits = detail::MethodTraits<Fn>;
        if (!isNew_) return *this;
        MethodInfo m;
        m.name = std::move(name);
        if constexpr (std::is_void_v<typename Traits::Arg>) {
            m.invoke = [](void* owner, const void*) { (static_cast<T*>(owner)->*Fn)(); };
        } else {
            using A = typename Traits::Arg;
            m.argument = &ValueTypeOf<A>();
            m.invoke = [](void* owner, const void* arg) { (static_cast<T*>(owner)->*Fn)(*static_cast<const A*>(arg)); };
        }
        info_.methods.push_back(std::move(m));
        return *this;
    }

private:
    TypeInfo& info_;
    bool isNew_;
};

/// Hook for layers above the registry to fill in what they keep per type (found by
/// argument-dependent lookup on T; scene/Component.h records the per-frame callbacks
/// of components). This one does nothing.
inline void OnTypeRegistered(TypeInfo&, const void*) {}

template <typename T>
void FillCreation(TypeInfo& info) {
    info.isObject = std::is_base_of_v<Object, T>;
    info.isAbstract = std::is_abstract_v<T>;
    if constexpr (std::is_base_of_v<Object, T>) {
        info.fromObject = [](Object* o) -> void* { return static_cast<T*>(o); };
    }
    OnTypeRegistered(info, static_cast<const T*>(nullptr));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        if constexpr (std::is_base_of_v<Object, T>)
            info.createObject = []() -> Object* { return new T(); };
        else
            info.create = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    }
}

template <typename T>
TypeRegistry::Builder<T> TypeRegistry::Class(std::string fullName) {
    bool isNew = false;
    TypeInfo& info = Add(typeid(T), std::move(fullName), isNew);
    if (isNew) {
        info.category = std::is_base_of_v<Object, T> || std::is_polymorphic_v<T> ? TypeCategory::Class : TypeCategory::Record;
        FillCreation<T>(info);
    }
    return Builder<T>(info, isNew);
}

template <typename T>
TypeRegistry::Builder<T> TypeRegistry::Interface(std::string fullName) {
    bool isNew = false;
    TypeInfo& info = Add(typeid(T), std::move(fullName), isNew);
    if (isNew) {
        info.category = TypeCategory::Interface;
        info.isAbstract = true;
    }
    return Builder<T>(info, isNew);
}

template <typename E>
TypeInfo& TypeRegistry::Enum(std::string fullName, std::vector<std::pair<std::string, E>> members) {
    static_assert(std::is_enum_v<E>);
    bool isNew = false;
    TypeInfo& info = Add(typeid(E), std::move(fullName), isNew);
    if (isNew) {
        info.category = TypeCategory::Enum;
        for (auto& [name, value] : members) info.enumerators.emplace_back(name, static_cast<int64_t>(value));
    }
    return info;
}

template <typename T>
const TypeInfo& TypeRegistry::Ensure() {
    if (const TypeInfo* t = Get<T>()) return *t;
    bool isNew = false;
    TypeInfo& info = Add(typeid(T), typeid(T).name(), isNew);
    info.category = std::is_polymorphic_v<T> ? TypeCategory::Class : TypeCategory::Record;
    FillCreation<T>(info);
    return info;
}

template <typename T>
std::shared_ptr<T> TypeInfo::CreateAs() const {
    if (!create) return nullptr;
    std::shared_ptr<void> instance = create();
    const TypeInfo* target = TypeRegistry::Get<T>();
    if (!target) return nullptr;
    void* cast = CastTo(instance.get(), target);
    if (!cast) return nullptr;
    return std::shared_ptr<T>(instance, static_cast<T*>(cast));
}

}  // namespace Engine
