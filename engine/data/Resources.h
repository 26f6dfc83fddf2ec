#pragma once
// Designer assets loaded by resource path from assets/Resources/:
//   - text assets: the file with its own extension ("Core/config" finds
//     Core/config.json; also .txt, .plist, .xml, .bytes);
//   - templates (prefabs): {"objects": [one root object]} -> GameObject;
//   - designer assets: {"type": "...", "name": "...", "fields": {...}} -> the
//     registered ScriptableObject subclass.
// An asset is loaded once and the same instance is returned afterwards, until
// the runtime resets. A missing asset, or one of another type, gives null; a
// malformed file gives null and one error naming the file and the JSON path.

#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Engine {

class GameObject;

class TextAsset final : public Object {
public:
    TextAsset() = default;
    explicit TextAsset(std::string text) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    const std::string& bytes() const { return text_; }

private:
    std::string text_;
};

/// Base of designer assets. OnEnable runs once when the asset is loaded or created.
class ScriptableObject : public Object {
public:
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnValidate() {}

    /// A new asset instance made from code, owned by the runtime until destroyed.
    template <typename T>
    static T* CreateInstance() {
        static_assert(std::is_base_of_v<ScriptableObject, T>);
        return static_cast<T*>(Adopt(new T()));
    }
    /// Hands an asset made in code to the runtime, which owns it from then on.
    static ScriptableObject* Adopt(ScriptableObject* asset);
};

class ResourceRequest {
public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : 0.0f; }
    Object* asset() const { return asset_.Get(); }
    Event<ResourceRequest*> completed;
    void Finish(Object* asset);

private:
    bool done_ = false;
    Ref<Object> asset_;
};

class Resources {
public:
    /// The asset at `path`, or null. Kind chosen by what the file holds.
    static Object* Load(const std::string& path);
    template <typename T>
    static T* Load(const std::string& path) {
        if constexpr (std::is_same_v<T, TextAsset>) return LoadText(path);
        else return dynamic_cast<T*>(Load(path));
    }
    static TextAsset* LoadText(const std::string& path);
    /// Completes in the next frame's routine phase.
    static std::shared_ptr<ResourceRequest> LoadAsync(const std::string& path);
    static bool Exists(const std::string& path);
    /// The file a resource path names (for messages and tools), or empty when there is none.
    static std::filesystem::path FileOf(const std::string& path);
    /// The folder resource paths are relative to (assets/Resources).
    static std::filesystem::path Root();

    /// The resource path an asset was loaded from ("" for assets made in code).
    static std::string PathOf(const Object* asset);

    // ---- runtime internals ----
    static void Release(Object* asset);
    static void UnloadAll();
};

}  // namespace Engine
