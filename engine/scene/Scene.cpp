/*
 * Holds the scene table and carries out scene loads and unloads. Scene is only a handle that is
 * looked up in the table on each query, and SceneManager is a static front to the current host's
 * SceneRuntime. Load and unload calls only queue a request; ProcessRequests later performs them in
 * order, raises the events and finishes the operations. RootList keeps a scene's roots in order
 * and shares the rootSlot_ field with the objects, so that field and the list must change
 * together.
 */
#include "engine/scene/Scene.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Debug.h"
#include "engine/scene/internal/SceneFiles.h"
#include "engine/scene/internal/SceneHost.h"

namespace Engine {

namespace {
SceneRuntime& Scenes() { return SceneHost::Current().Scenes(); }
// A plain pointer that is not owned here. While it is null, ScenePath falls back to a relative
// Scenes folder and Load fails the request.
SceneFiles* installedFiles = nullptr;

/// A scene name for a message: long ones cut short.
std::string Named(const std::string& name) { return name.size() <= 80 ? name : name.substr(0, 77) + "..."; }

std::filesystem::path ScenePath(const std::string& name) {
    return installedFiles ? installedFiles->ScenePath(name) : std::filesystem::path("Scenes") / (name + ".json");
}
// name() returns a reference, so an unknown handle needs a string that outlives the call.
const std::string kNoName;
}  // namespace

// ---- Scene ---------------------------------------------------------------------------

bool Scene::IsValid() const { return Scenes().Get(handle_) != nullptr; }
bool Scene::isLoaded() const {
    auto* d = Scenes().Get(handle_);
    return d && d->loaded;
}
const std::string& Scene::name() const {
    auto* d = Scenes().Get(handle_);
    return d ? d->name : kNoName;
}
std::string Scene::path() const {
    auto* d = Scenes().Get(handle_);
    return d ? d->path : std::string();
}
int Scene::rootCount() const {
    auto* d = Scenes().Get(handle_);
    return d ? static_cast<int>(d->roots.size()) : 0;
}
// Returns a copy without holes, so the caller may destroy or move roots while going through it.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    auto* d = Scenes().Get(handle_);
    return d ? d->roots.Vector() : std::vector<GameObject*>{};
}

void AsyncOperation::Finish(bool failed, std::string error) {
    // The first result stands: a second call changes nothing and raises no event. The fields are
    // set before the event, so handlers see the final state.
    if (done_) return;
    done_ = true;
    failed_ = failed;
    error_ = std::move(error);
    progress_ = 1;
    completed.Invoke(this);
}

// ---- SceneManager ----------------------------------------------------------------------

Scene SceneManager::GetActiveScene() { return Scene(Scenes().Active()); }

bool SceneManager::SetActiveScene(Scene scene) {
    auto* d = Scenes().Get(scene.handle());
    // The persistent scene is refused, so objects created without a parent do not end up surviving
    // loads by accident.
    if (!d || !d->loaded || scene.handle() == Scenes().Persistent()) return false;
    Scenes().SetActive(scene.handle());
    return true;
}

Scene SceneManager::GetSceneByName(const std::string& name) {
    // Scenes are searched in creation order, so the oldest loaded one wins when names repeat.
    for (auto& s : Scenes().All())
        if (s->name == name && s->loaded && s->handle != Scenes().Templates()) return Scene(s->handle);
    return Scene();
}

int SceneManager::sceneCount() {
    int n = 0;
    for (auto& s : Scenes().All()) n += s->loaded && s->handle != Scenes().Templates() && s->handle != Scenes().Persistent();
    return n;
}

Scene SceneManager::GetSceneAt(int index) {
    for (auto& s : Scenes().All()) {
        if (!s->loaded || s->handle == Scenes().Templates() || s->handle == Scenes().Persistent()) continue;
        // Counts down over the scenes that qualify: for index 1 the first compares 1 and is
        // passed, the second compares 0 and is returned. An index past the end gives an invalid
        // Scene.
        if (index-- == 0) return Scene(s->handle);
    }
    return Scene();
}

std::filesystem::path SceneManager::SceneFile(const std::string& name) { return ScenePath(name); }

bool SceneManager::SceneExists(const std::string& name) {
    // The designer-data layer gives no path for a text that cannot be a scene name.
    const std::filesystem::path path = ScenePath(name);
    // With an error code, a file system failure counts as "no such file" instead of throwing.
    std::error_code ec;
    return !name.empty() && !path.empty() && std::filesystem::is_regular_file(path, ec);
}

void SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    // There is no existence check here; a bad name is found in Load, which reports it through
    // loadFailed.
    Scenes().Request(name, mode, std::make_shared<AsyncOperation>());
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    if (!SceneExists(name)) {
        Debug::LogError("Scene '" + Named(name) + "' couldn't be loaded because it does not exist (" +
                        ScenePath(name).string() + ")");
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>();
    Scenes().Request(name, mode, op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene scene) {
    auto op = std::make_shared<AsyncOperation>();
    Scenes().RequestUnload(scene.handle(), op);
    return op;
}

Event<Scene, LoadSceneMode>& SceneManager::sceneLoaded() { return Scenes().loaded; }
Event<Scene>& SceneManager::sceneUnloaded() { return Scenes().unloaded; }
Event<Scene, Scene>& SceneManager::activeSceneChanged() { return Scenes().activeChanged; }
Event<const std::string&, const std::string&>& SceneManager::sceneLoadFailed() { return Scenes().loadFailed; }

// ---- SceneRuntime ------------------------------------------------------------------------

SceneFiles* SceneFiles::Get() { return installedFiles; }
void SceneFiles::Set(SceneFiles* files) { installedFiles = files; }

SceneRuntime::SceneRuntime() {
    // nextHandle_ starts at 1, so a default SceneHandle with value 0 matches no scene. active_ is
    // assigned directly, which raises no activeChanged.
    active_ = Create("Untitled", "");
    persistent_ = Create("DontDestroyOnLoad", "");
    templates_ = Create("Templates", "");
}

SceneRuntime::~SceneRuntime() = default;

SceneHandle SceneRuntime::Create(const std::string& name, const std::string& path) {
    Object::ObjectsChanged();  // which objects a scene holds changes
    auto data = std::make_unique<Data>();
    // Handles count up and are not reused, so a handle kept after an unload cannot come to mean a
    // newer scene.
    data->handle = SceneHandle{nextHandle_++};
    data->name = name;
    data->path = path;
    SceneHandle handle = data->handle;
    // The table owns the data through pointers, so a Data* from Get stays valid when the table
    // grows.
    scenes_.push_back(std::move(data));
    return handle;
}

// ---- RootList ----------------------------------------------------------------------------

void RootList::push_back(GameObject* root) {
    // Compacts only once at least half the slots are holes, which spreads the cost over many
    // removals. With 8 slots and 4 holes, the list shrinks to 4 and the new root gets slot 4.
    if (holes_ > 0 && holes_ * 2 >= items_.size()) Compact();
    root->rootSlot_ = static_cast<int>(items_.size());
    items_.push_back(root);
}

bool RootList::Remove(GameObject* root) {
    const int slot = root->rootSlot_;
    // The slot may belong to another scene's list, so being in range is not enough: the entry must
    // also be this very object.
    if (slot < 0 || static_cast<std::size_t>(slot) >= items_.size() || items_[static_cast<std::size_t>(slot)] != root)
        return false;
    root->rootSlot_ = -1;
    // Removing C from [A, hole, C] pops C and then the hole, leaving [A]. The last entry is
    // therefore a live root whenever the list is not empty.
    if (static_cast<std::size_t>(slot) + 1 == items_.size()) {
        items_.pop_back();
        while (!items_.empty() && !items_.back()) {  // holes at the end go with it
            items_.pop_back();
            --holes_;
        }
        return true;
    }
    // Erasing the entry would shift the later roots and make their rootSlot_ values wrong.
    items_[static_cast<std::size_t>(slot)] = nullptr;
    ++holes_;
    return true;
}

int RootList::IndexOf(const GameObject* root) const {
    const int slot = root->rootSlot_;
    if (slot < 0 || static_cast<std::size_t>(slot) >= items_.size() || items_[static_cast<std::size_t>(slot)] != root)
        return -1;
    // Without holes the slot is the position. In [A, hole, C], C has slot 2 but position 1, so
    // live entries before it are counted.
    if (holes_ == 0) return slot;
    int index = 0;
    for (int i = 0; i < slot; ++i)
        if (items_[static_cast<std::size_t>(i)]) ++index;
    return index;
}

void RootList::Insert(int index, GameObject* root) {
    // With the holes closed, index means a position among live roots, and the loop below can use
    // every entry without a null check.
    Compact();
    index = std::clamp(index, 0, static_cast<int>(items_.size()));
    items_.insert(items_.begin() + index, root);
    // Roots from the insertion point on have moved by one, so their slots are renumbered,
    // including the new one.
    for (std::size_t i = static_cast<std::size_t>(index); i < items_.size(); ++i) items_[i]->rootSlot_ = static_cast<int>(i);
}

void RootList::Assign(const std::vector<GameObject*>& roots) {
    // Roots that are dropped must not keep a slot; those also in the new list get theirs back from
    // push_back.
    for (GameObject* root : items_)
        if (root) root->rootSlot_ = -1;
    items_.clear();
    holes_ = 0;
    items_.reserve(roots.size());
    for (GameObject* root : roots) push_back(root);
}

std::vector<GameObject*> RootList::Vector() const {
    std::vector<GameObject*> out;
    out.reserve(size());
    for (GameObject* root : *this) out.push_back(root);
    return out;
}

void RootList::Compact() {
    if (holes_ == 0) return;
    std::size_t out = 0;
    // Works in place: out never runs ahead of the entry being read, so no unread root is
    // overwritten.
    for (GameObject* root : items_) {
        if (!root) continue;
        root->rootSlot_ = static_cast<int>(out);
        items_[out++] = root;
    }
    items_.resize(out);
    holes_ = 0;
}


SceneRuntime::Data* SceneRuntime::Get(SceneHandle handle) {
    for (auto& s : scenes_)
        if (s->handle == handle) return s.get();
    return nullptr;
}

void SceneRuntime::AddRoot(GameObject* object, SceneHandle scene) {
    Object::ObjectsChanged();  // which objects a scene holds changes
    Data* d = Get(scene);
    // An unknown handle falls back to the active scene, and scene_ then records the scene really
    // used.
    if (!d) d = Get(active_);
    object->scene_ = d->handle;
    d->roots.push_back(object);
}

void SceneRuntime::RemoveRoot(GameObject* object) {
    Object::ObjectsChanged();  // which objects a scene holds changes
    if (Data* d = Get(object->scene_)) d->roots.Remove(object);
}

int SceneRuntime::RootIndex(GameObject* object) {
    Data* d = Get(object->scene_);
    return d ? d->roots.IndexOf(object) : -1;
}

void SceneRuntime::SetRootIndex(GameObject* object, int index) {
    Data* d = Get(object->scene_);
    // The object leaves the list first, so index counts the remaining roots: moving A to 1 in [A,
    // B, C] gives [B, A, C]. An object that is not a root is left alone.
    if (!d || !d->roots.Remove(object)) return;
    d->roots.Insert(index, object);
}

void SceneRuntime::CompactRoots() {
    for (auto& s : scenes_) s->roots.Compact();
}

void SceneRuntime::MoveTree(GameObject* object, SceneHandle scene) {
    Object::ObjectsChanged();  // which objects a scene holds changes
    // An explicit stack keeps deep hierarchies off the call stack. Only scene_ is changed; the
    // root lists are the caller's job.
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->scene_ = scene;
        for (Transform* child : o->transform()->children()) stack.push_back(child->gameObject());
    }
}

void SceneRuntime::MoveToPersistent(GameObject* root) {
    if (root->scene_ == persistent_) return;
    // Must come before MoveTree, because RemoveRoot finds the list through scene_, which MoveTree
    // overwrites.
    RemoveRoot(root);
    MoveTree(root, persistent_);
    Get(persistent_)->roots.push_back(root);
}

void SceneRuntime::SetActive(SceneHandle scene) {
    if (scene == active_) return;
    // Taken before active_ changes, so listeners receive both the old and the new scene.
    Scene previous(active_);
    active_ = scene;
    activeChanged.Invoke(previous, Scene(scene));
}

void SceneRuntime::Request(const std::string& name, LoadSceneMode mode, std::shared_ptr<AsyncOperation> operation) {
    pending_.push_back({name, mode, std::move(operation), false, {}});
}

void SceneRuntime::RequestUnload(SceneHandle scene, std::shared_ptr<AsyncOperation> operation) {
    pending_.push_back({"", LoadSceneMode::Additive, std::move(operation), true, scene});
}

void SceneRuntime::ProcessRequests() {
    if (pending_.empty()) return;
    std::vector<PendingLoad> requests;
    // Requests made by handlers during this pass go into the emptied pending_ and wait for the
    // next call, so the vector being walked does not change.
    requests.swap(pending_);
    for (auto& r : requests) {
        if (r.unload) {
            Unload(r.scene);
            r.operation->Finish(false);
        } else {
            Load(r);
        }
    }
}

void SceneRuntime::Unload(SceneHandle scene) {
    Object::ObjectsChanged();  // which objects a scene holds changes
    Data* d = Get(scene);
    if (!d || scene == persistent_ || scene == templates_ || !d->loaded) return;
    // Walks a copy, since destroying objects can alter the root list. The IsAlive test skips roots
    // that died along with an earlier one.
    const std::vector<GameObject*> roots = d->roots.Vector();
    for (GameObject* root : roots)
        if (root->IsAlive()) SceneHost::Current().DestroyNow(root);
    // Cleared before the event, while the entry still exists: listeners can read the name, but
    // isLoaded() is already false.
    d->loaded = false;
    unloaded.Invoke(Scene(scene));
    std::erase_if(scenes_, [scene](const auto& s) { return s->handle == scene; });
    if (active_ == scene) {
        // Picks the oldest remaining ordinary scene. The return right after SetActive matters,
        // because its listeners may change scenes_ during the loop.
        for (auto& s : scenes_)
            if (s->loaded && s->handle != persistent_ && s->handle != templates_) {
                SetActive(s->handle);
                return;
            }
        // No ordinary scene is left, so an empty one is created to keep active_ pointing at a real
        // entry.
        SetActive(Create("Untitled", ""));
    }
}

void SceneRuntime::Load(const PendingLoad& request) {
    auto path = ScenePath(request.name);
    std::shared_ptr<const void> document;
    std::string error;
    if (!installedFiles) {
        error = "Scene '" + request.name + "' couldn't be loaded: no designer-data reader installed "
                "(Engine::RegisterTypes installs it)";
        Debug::LogError(error);
        loadFailed.Invoke(request.name, error);
        request.operation->Finish(true, error);
        return;
    }
    std::error_code ec;
    // Read runs only when the name and file pass. If it returns null without a message, one is
    // filled in, because the check below looks only at error.
    if (request.name.empty() || path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        error = "Scene '" + Named(request.name) + "' couldn't be loaded: " +
                (path.empty() ? std::string("not a scene name") : "no file " + path.string());
    } else if (document = installedFiles->Read(path, error); !document && error.empty()) {
        error = path.string() + ": couldn't be read";
    }
    if (!error.empty()) {
        installedFiles->ReportError(error);
        loadFailed.Invoke(request.name, error);
        request.operation->Finish(true, error);
        return;
    }

    // Build the new objects dormant first: a broken file leaves the loaded scenes as they were.
    SceneHandle target = Create(request.name, path.string());
    std::vector<GameObject*> roots;
    // Build may have created some roots before it failed, so these are destroyed and the new table
    // entry is dropped.
    if (!installedFiles->Build(document.get(), target, roots, error)) {
        installedFiles->ReportError(error);
        for (GameObject* root : roots)
            if (root->IsAlive()) SceneHost::Current().DestroyNow(root);
        std::erase_if(scenes_, [target](const auto& s) { return s->handle == target; });
        loadFailed.Invoke(request.name, error);
        request.operation->Finish(true, error);
        return;
    }
    document.reset();  // built: its memory goes back before the old scene's objects go
    Get(target)->roots = roots;
    Object::ObjectsChanged();
    if (request.mode == LoadSceneMode::Single) {
        // Handles are gathered first because Unload erases entries from scenes_.
        std::vector<SceneHandle> old;
        for (auto& s : scenes_)
            if (s->handle != persistent_ && s->handle != templates_ && s->handle != target) old.push_back(s->handle);
        // Done before the unloads, so Unload does not see its scene as active and pick a
        // replacement, which would raise further activeChanged events.
        SetActive(target);
        for (SceneHandle h : old) Unload(h);
    }
    // Waking comes after the old scenes are gone, and the loaded event and Finish follow once all
    // roots have been woken.
    for (GameObject* root : roots) root->Wake();
    loaded.Invoke(Scene(target), request.mode);
    request.operation->Finish(false);
}

}  // namespace Engine
