#pragma once
// Scenes and scene loading. A scene is a named set of root objects loaded from
// the designer file assets/Scenes/<name>.json. One scene is active: new objects
// go there. Objects kept across loads live in the persistent scene
// "DontDestroyOnLoad".
//
// LoadScene and LoadSceneAsync take effect at the start of the next frame: the
// file is read, every object is created, Awake and OnEnable run in hierarchy
// order, then sceneLoaded is raised; Start runs later in that frame. A Single
// load first destroys every object of the other scenes (not the persistent
// ones). An unknown scene or a broken file leaves the loaded scenes as they
// were, logs one error naming the file and the JSON path, and raises
// sceneLoadFailed; the async operation then completes with failed() true.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"

namespace Engine {

class Scene {
public:
    Scene() = default;
    explicit Scene(SceneHandle handle) : handle_(handle) {}
    bool IsValid() const;
    bool isLoaded() const;
    const std::string& name() const;
    std::string path() const;
    int rootCount() const;
    std::vector<GameObject*> GetRootGameObjects() const;
    SceneHandle handle() const { return handle_; }
    bool operator==(const Scene& other) const { return handle_ == other.handle_; }

private:
    SceneHandle handle_;
};

enum class LoadSceneMode { Single, Additive };

/// Progress of an asynchronous load.
class AsyncOperation {
public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : progress_; }
    bool failed() const { return failed_; }
    const std::string& error() const { return error_; }
    /// Raised once when done (also when it failed).
    Event<AsyncOperation*> completed;

    void Finish(bool failed, std::string error = {});
    void SetProgress(float p) { progress_ = p; }

private:
    bool done_ = false;
    bool failed_ = false;
    float progress_ = 0;
    std::string error_;
};

class SceneManager {
public:
    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static Scene GetSceneByName(const std::string& name);
    static int sceneCount();
    static Scene GetSceneAt(int index);
    /// Whether assets/Scenes/<name>.json exists.
    static bool SceneExists(const std::string& name);
    /// The file a scene name is looked for at (for messages).
    static std::filesystem::path SceneFile(const std::string& name);

    static void LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    /// Null (with an error logged) when no such scene file exists.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<AsyncOperation> UnloadSceneAsync(Scene scene);

    static Event<Scene, LoadSceneMode>& sceneLoaded();
    static Event<Scene>& sceneUnloaded();
    static Event<Scene, Scene>& activeSceneChanged();
    static Event<const std::string&, const std::string&>& sceneLoadFailed();
};

/// Internal: the root objects of one scene in hierarchy order. Removing a root
/// is O(1): it leaves a hole that iteration skips, and the holes are closed
/// when a root is added or Compact runs (the runtime does at the end of each
/// frame's destroys), never while removing, so a root may be removed while the
/// list is walked. Iteration yields live entries only.
class RootList {
public:
    class Iterator {
    public:
        using value_type = GameObject*;
        using difference_type = std::ptrdiff_t;
        Iterator(GameObject* const* at, GameObject* const* end) : at_(at), end_(end) { Skip(); }
        GameObject* operator*() const { return *at_; }
        Iterator& operator++() {
            ++at_;
            Skip();
            return *this;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }

    private:
        void Skip() {
            while (at_ != end_ && !*at_) ++at_;
        }
        GameObject* const* at_;
        GameObject* const* end_;
    };

    RootList() = default;
    RootList(const RootList& other) : RootList() { Assign(other.Vector()); }
    RootList& operator=(const RootList& other) {
        if (this != &other) Assign(other.Vector());
        return *this;
    }
    RootList& operator=(const std::vector<GameObject*>& roots) {
        Assign(roots);
        return *this;
    }

    Iterator begin() const { return {items_.data(), items_.data() + items_.size()}; }
    Iterator end() const { return {items_.data() + items_.size(), items_.data() + items_.size()}; }
    std::size_t size() const { return items_.size() - holes_; }
    bool empty() const { return size() == 0; }

    void push_back(GameObject* root);
    /// O(1); false when `root` is not in this list.
    bool Remove(GameObject* root);
    /// Position among the live roots, or -1.
    int IndexOf(const GameObject* root) const;
    void Insert(int index, GameObject* root);
    void Assign(const std::vector<GameObject*>& roots);
    std::vector<GameObject*> Vector() const;
    /// Closes the holes.
    void Compact();

private:
    std::vector<GameObject*> items_;
    std::size_t holes_ = 0;
};

/// Internal: the runtime's scene table.
class SceneRuntime {
public:
    SceneRuntime();
    ~SceneRuntime();

    SceneHandle Create(const std::string& name, const std::string& path);
    SceneHandle Active() const { return active_; }
    SceneHandle Persistent() const { return persistent_; }
    SceneHandle Templates() const { return templates_; }

    struct Data {
        SceneHandle handle;
        std::string name;
        std::string path;
        bool loaded = true;
        RootList roots;
    };
    Data* Get(SceneHandle handle);
    const std::vector<std::unique_ptr<Data>>& All() const { return scenes_; }

    void AddRoot(GameObject* object, SceneHandle scene);
    void RemoveRoot(GameObject* object);
    int RootIndex(GameObject* object);
    void SetRootIndex(GameObject* object, int index);
    void MoveTree(GameObject* object, SceneHandle scene);
    void MoveToPersistent(GameObject* root);
    /// Closes the holes removed roots left in the scenes' root lists.
    void CompactRoots();

    void Request(const std::string& name, LoadSceneMode mode, std::shared_ptr<AsyncOperation> operation);
    void RequestUnload(SceneHandle scene, std::shared_ptr<AsyncOperation> operation);
    /// Frame step 1: performs the requested loads and unloads.
    void ProcessRequests();
    void SetActive(SceneHandle scene);
    void Unload(SceneHandle scene);

    Event<Scene, LoadSceneMode> loaded;
    Event<Scene> unloaded;
    Event<Scene, Scene> activeChanged;
    Event<const std::string&, const std::string&> loadFailed;

private:
    struct PendingLoad {
        std::string name;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> operation;
        bool unload = false;
        SceneHandle scene;
    };
    void Load(const PendingLoad& request);

    std::vector<std::unique_ptr<Data>> scenes_;
    std::vector<PendingLoad> pending_;
    SceneHandle active_, persistent_, templates_;
    int nextHandle_ = 1;
};

}  // namespace Engine
