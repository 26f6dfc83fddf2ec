#pragma once
// Components that load a resource template asynchronously and place an
// instance of it under themselves, optionally registering the instance's level
// elements with the running level. A path that names no template ends the load
// with a failure (logged, onFail called) instead of leaving the caller waiting.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/data/Resources.h"

namespace GameCore::Utils {

/// What the framework needs from the running level; the gameplay layer
/// installs its implementation in LevelLink at start-up.
class ILevelElementRegistry {
public:
    virtual ~ILevelElementRegistry() = default;
    /// Registers the level elements on and under `root`.
    virtual void AddElement(Engine::GameObject* root) = 0;
    virtual void RemoveElement(Engine::GameObject* root) = 0;
};

/// Hooks into higher layers, set by them at start-up (empty: none present).
struct LevelLink {
    /// The running level, or null.
    static std::function<ILevelElementRegistry*()> CurrentLevel;
    /// Whether the per-level interface root is loaded.
    static std::function<bool()> IsLevelUILoaded;
};

class TemplateLoader : public Engine::MonoBehaviour {
public:
    using CompletedAction = std::function<void(Engine::GameObject* instance)>;
    using FailAction = std::function<void()>;

    Engine::Ref<Engine::GameObject> LoadedObject;
    bool IsLoading = false;
    bool IsLoaded = false;
    bool AutoLoad = false;
    bool manageIElements = true;
    std::string templatePath;

    void Load() { Load({}, {}); }
    /// Starts loading unless loading or loaded; an empty or unknown path fails.
    virtual void Load(CompletedAction onCompleted, FailAction onFail);
    /// Back to idle: the instance (if any) is unregistered and destroyed.
    void Unload();
    /// The request's progress while loading, 1 when loaded, else 0.
    float LoadingProgress() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

protected:
    /// Called after the instance was placed, before onCompleted.
    virtual void InternalLoadCompleted() {}

private:
    CompletedAction onCompletedAction;
    FailAction onFailAction;
    std::shared_ptr<Engine::ResourceRequest> resourceRequest;
};

/// Loads the per-level interface once: skipped while it is loaded; the
/// instance becomes a root object and the loader's object is destroyed.
class LevelUITemplateLoader : public TemplateLoader {
public:
    using TemplateLoader::Load;
    void Load(CompletedAction onCompleted, FailAction onFail) override;

protected:
    void InternalLoadCompleted() override;
};

}  // namespace GameCore::Utils
