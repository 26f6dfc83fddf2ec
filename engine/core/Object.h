#pragma once
// Base of everything the engine owns by identity (game objects, components,
// designer assets), and the weak handle game code holds to them.
//
// Liveness: every Object shares a small control block with the handles that
// point at it. When the object is destroyed the block is cleared, so every
// Ref<T> to it tests as not alive at once, wherever it is stored. Game code
// never keeps raw owning pointers to scene objects; it keeps Ref<T>.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace Engine {

class Object;
struct TypeInfo;

namespace detail {
struct Life {
    Object* object = nullptr;
};
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& name() const { return name_; }
    virtual void SetName(std::string name) { name_ = std::move(name); }
    int GetInstanceID() const { return id_; }

    /// False once destroyed (at the end of the frame of Destroy, or at once by DestroyImmediate).
    bool IsAlive() const { return life_->object != nullptr; }
    const std::shared_ptr<detail::Life>& LifeBlock() const { return life_; }

    /// The most derived registered type of this object, or null.
    const TypeInfo* GetType() const;
    /// The type tag of this object's dynamic type (see TypeTagOf), found once.
    std::uint32_t TypeTag() const {
        if (!typeTag_) typeTag_ = TypeTagOf(typeid(*this));
        return typeTag_;
    }
    /// The type registry's tag of a C++ type: a small number, the same for the
    /// whole process, given on first request (1, 2, ...). Main thread only.
    static std::uint32_t TypeTagOf(const std::type_info& type);

    /// Changes whenever a game object is made or freed, a component added or
    /// destroyed, or the objects of a scene change (roots added, removed or
    /// moved, scenes made, loaded or unloaded), in any runtime of the process,
    /// never the same twice: a cache of found objects or components is good
    /// while it stays. Main thread only.
    static std::uint64_t ObjectsVersion() { return objectsVersion_; }
    static void ObjectsChanged() { ++objectsVersion_; }

    /// Destroys the object at the end of the current frame (game objects with
    /// their children and components; components leave their object).
    static void Destroy(Object* object);
    static void Destroy(Object* object, float delaySeconds);
    /// Destroys at once. For the few places that must not wait for the frame end.
    static void DestroyImmediate(Object* object);
    /// Keeps a root game object (or a component's root object) across scene loads.
    static void DontDestroyOnLoad(Object* object);

protected:
    /// Called by the runtime when the object dies: clears the liveness block.
    void MarkDead() { life_->object = nullptr; }
    friend class Runtime;
    friend class GameObject;

private:
    std::shared_ptr<detail::Life> life_;
    std::string name_;
    int id_;
    mutable std::uint32_t typeTag_ = 0;
    static inline std::uint64_t objectsVersion_ = 0;
};

/// `object` as a T, like dynamic_cast, answered from a table by type tag: the
/// first query of a dynamic type computes the cast once, later ones read the
/// table. Main thread only (the engine's queries are).
template <typename T>
T* TagCast(Object* object) {
    static_assert(std::is_polymorphic_v<T>, "casts go to polymorphic types");
    if (!object) return nullptr;
    constexpr std::ptrdiff_t kUnknown = PTRDIFF_MIN, kNone = PTRDIFF_MIN + 1;
    static std::vector<std::ptrdiff_t> offsets;  // by source tag: how far the T is from the object
    const std::uint32_t tag = object->TypeTag();
    if (tag >= offsets.size()) offsets.resize(tag + 1, kUnknown);
    std::ptrdiff_t& offset = offsets[tag];
    if (offset == kUnknown) {
        T* cast = dynamic_cast<T*>(object);
        offset = cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(object) : kNone;
        return cast;
    }
    return offset == kNone ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(object) + offset);
}
template <typename T>
const T* TagCast(const Object* object) {
    return TagCast<T>(const_cast<Object*>(object));
}

/// A weak handle to an Object (or subclass). Tests as false once the object is
/// destroyed. Cheap to copy (one shared control block).
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT
    Ref(T* object) {        // NOLINT: implicit like a pointer
        if (object) {
            life_ = static_cast<const Object*>(object)->LifeBlock();
            ptr_ = object;
        }
    }
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get())) {}  // NOLINT

    /// The object, or null when it is gone or was never set.
    T* Get() const { return life_ && life_->object ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }  // NOLINT: reads like the engine's implicit null test

    /// Object* view, for reflection.
    Object* GetObject() const { return Get(); }
    /// Whether the handle was set to something, alive or not.
    bool WasSet() const { return life_ != nullptr; }

    void Reset() { life_.reset(); ptr_ = nullptr; }

    template <typename U>
    bool operator==(const Ref<U>& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    std::shared_ptr<detail::Life> life_;
    T* ptr_ = nullptr;
};

/// Whether a possibly dead pointer-like handle refers to a living object.
template <typename T>
bool IsAlive(const Ref<T>& ref) { return static_cast<bool>(ref); }

}  // namespace Engine
