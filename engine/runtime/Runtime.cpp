/*
 * Drives one process-wide engine instance: it builds the services, advances time and runs frames,
 * and it owns every registered game object until destruction. Scene objects reach it through Host,
 * which forwards their requests into the start queue, the per-frame callback lists and the destroy
 * queue. Components store their own positions in those lists, so each change to a list must keep
 * list and stored slot in step. Leaving a list only writes a null into it, which lets callbacks
 * start, stop or destroy components while a pass is running. Destruction runs user callbacks first
 * and frees memory last.
 */
#include "engine/runtime/Runtime.h"

#include <algorithm>

#include "engine/runtime/Application.h"
#include "engine/runtime/SystemInfo.h"
#include "engine/core/Assert.h"
#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/internal/SceneHost.h"
#include "engine/runtime/internal/AssetOwner.h"
#include "engine/runtime/internal/Scheduler.h"
#include "engine/math/Random.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PreferenceStore.h"

namespace Engine {
namespace {
// Holds the single runtime. It stays null while a constructor runs, so nothing called from the
// constructor may use Instance(), which would see null and begin building another runtime.
std::unique_ptr<Runtime>& Current() {
    static std::unique_ptr<Runtime> runtime;
    return runtime;
}
// Not owned, and kept outside the runtime: a reset asks it to release its assets but leaves the
// pointer set for the next runtime.
AssetOwner* assetOwner = nullptr;
}  // namespace

AssetOwner* AssetOwner::Get() { return assetOwner; }
void AssetOwner::Set(AssetOwner* owner) { assetOwner = owner; }

// The lower layers (objects, game objects, transforms, scenes) reach the runtime only through this.
class Runtime::Host final : public SceneHost {
public:
    explicit Host(Runtime& runtime) : runtime_(runtime) {}
    void QueueDestroy(Object* object, double atTime) override { runtime_.QueueDestroy(object, atTime); }
    void DestroyNow(Object* object) override { runtime_.DestroyNow(object); }
    double ScaledTime() const override { return runtime_.time_.time; }
    void DontDestroyOnLoad(Object* object) override { runtime_.KeepAcrossLoads(object); }
    void Register(GameObject* object) override { runtime_.Register(object); }
    void EnqueueStart(Component* component) override { runtime_.EnqueueStart(component); }
    void SetCallbacksActive(Component* component, bool active) override { runtime_.SetCallbacksActive(component, active); }
    void Forget(Component* component) override { runtime_.Forget(component); }
    void StopRoutines(Component* component) override { runtime_.Routines().StopAll(component); }
    SceneRuntime& Scenes() const override { return runtime_.Scenes(); }

private:
    // The runtime owns its host through host_, so this reference stays valid for the host's whole
    // life.
    Runtime& runtime_;
};

Runtime& Runtime::Instance() {
    auto& current = Current();
    if (!current) current.reset(new Runtime(RuntimeOptions{}));
    return *current;
}

bool Runtime::Exists() { return Current() != nullptr; }

// The old runtime is fully torn down before the new one is built, because both would otherwise
// claim the same process-wide owner, preferences and random state.
Runtime& Runtime::Start(RuntimeOptions options) {
    if (Exists()) Reset();
    Current().reset(new Runtime(std::move(options)));
    return *Current();
}

// Teardown runs before the pointer is cleared because OnDestroy callbacks may still call
// Instance(). Calling it from the destructor alone would be too late for them. The event comes
// last, so a listener that calls Instance() gets a fresh runtime with default options.
void Runtime::Reset() {
    auto& current = Current();
    if (!current) return;
    current->Teardown();  // while Instance() still answers with the dying runtime
    current.reset();
    Application::ResetState();
    SystemInfo::ResetState();
    QualitySettings::ResetState();
    OnReset().Invoke();
}

// The event is static, so subscriptions outlast each runtime and fire again on every reset.
Event<>& Runtime::OnReset() {
    static Event<> event;
    return event;
}

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)), mainThread_(std::this_thread::get_id()) {
    clock_ = options_.clock ? options_.clock : std::make_shared<ManualClock>();
    // The environment variable is only a fallback: a directory given in the options wins.
    if (options_.assetsDir.empty()) {
        if (const char* env = std::getenv("FLARNOW_ASSETS")) options_.assetsDir = env;
    }
    prefs_ = std::make_unique<PreferenceStore>(options_.dataDir.empty() ? std::filesystem::path()
                                                                         : options_.dataDir / "prefs.sqlite");
    PlayerPrefs::Use(prefs_.get());
    scheduler_ = std::make_unique<Scheduler>();
    scenes_ = std::make_unique<SceneRuntime>();
    // Both start from the same reading, so the first frame's elapsed time counts from construction
    // and not from the clock's zero.
    time_.startReal = clock_->Seconds();
    time_.frameStartReal = time_.startReal;
    // The same seed gives the same starting state; the cast keeps only the low 32 bits of the
    // 64-bit option.
    Random::InitState(static_cast<int>(options_.randomSeed));
    host_ = std::make_unique<Host>(*this);
    // Installed once the scheduler and scenes exist, since the host's calls go straight to them.
    ObjectOwner::SetCurrent(host_.get());
    Contract::SetMainThread(mainThread_);
}

Runtime::~Runtime() {
    Teardown();
    // Clears the global owner only if it is still this runtime's host, so another owner installed
    // meanwhile is left alone.
    if (ObjectOwner::Peek() == host_.get()) ObjectOwner::SetCurrent(nullptr);
}

// Accepts a game object or a component, which stands for its game object; other objects are
// ignored. A child is refused with a warning and stays where it is.
void Runtime::KeepAcrossLoads(Object* object) {
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
    if (!go) return;
    if (go->transform()->parent()) {
        Debug::LogWarning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return;
    }
    scenes_->MoveToPersistent(go);
}

// Runs its body once: Reset calls it first, and the destructor's later call returns at the flag.
void Runtime::Teardown() {
    if (tornDown_) return;
    tornDown_ = true;
    quitting_ = true;
    // Routines first (they hold handles into objects), then every object, then
    // the assets, then the store's last commit.
    scheduler_->Clear();
    // The roots are copied first because DestroyObjectTree removes each one from its scene's list,
    // which would break a loop over that list.
    std::vector<GameObject*> roots;
    for (auto& scene : scenes_->All())
        for (GameObject* root : scene->roots) roots.push_back(root);
    for (GameObject* root : roots)
        if (root->IsAlive()) DestroyObjectTree(root);
    // Frees whatever no scene root led to.
    objects_.clear();
    if (AssetOwner* assets = AssetOwner::Get()) assets->ReleaseAll();
    // OnDestroy callbacks may have started routines or posted actions since the first clear.
    scheduler_->Clear();
    PlayerPrefs::Use(nullptr);
    prefs_->Save();
}

ManualClock* Runtime::GetManualClock() const { return dynamic_cast<ManualClock*>(clock_.get()); }


// ---- frame loop ------------------------------------------------------------------

void Runtime::Step(double seconds) {
    // Written as a negation so that NaN, like zero and negative values, selects the default
    // length. At 60 frames per second that is about 0.0167 s; a render cost of 0.03 s stretches it
    // to 0.03 s. An explicit positive length ignores the render cost.
    if (!(seconds > 0)) {
        seconds = 1.0 / std::max(1.0, options_.headlessFrameRate);
        // A frame lasts at least as long as its (scripted) render work.
        if (renderCost_) seconds = std::max(seconds, renderCost_());
    }
    if (ManualClock* manual = GetManualClock()) manual->Advance(seconds);
    RunFrame();
}

void Runtime::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

void Runtime::RunFrame() {
    auto& t = time_;
    double now = clock_->Seconds();
    // A long stall is cut to maximumDeltaTime, by default a third of a second, and a clock that
    // went backwards counts as zero. Since frameStartReal still moves to now, the time cut off is
    // lost and not carried into the next frame.
    double elapsed = std::clamp(now - t.frameStartReal, 0.0, double(t.maximumDeltaTime));
    t.frameStartReal = now;
    t.frameCount++;
    t.unscaledDeltaTime = static_cast<float>(elapsed);
    t.deltaTime = static_cast<float>(elapsed * t.timeScale);
    // A running average with one fifth weight on the newest frame. Zero means no history yet, so
    // the first value is taken whole instead of creeping up from zero.
    t.smoothDeltaTime = t.smoothDeltaTime == 0 ? t.deltaTime : t.smoothDeltaTime * 0.8f + t.deltaTime * 0.2f;
    t.unscaledTime += elapsed;
    t.time += t.deltaTime;

    scenes_->ProcessRequests();
    RunPhase(FramePhase::Input);
    RunStarts();

    t.fixedAccumulator += t.deltaTime;
    int steps = 0;
    // The small tolerance keeps rounding from delaying a step that is due. With 0.02 s steps, a
    // 0.05 s frame runs two and leaves about 0.01 s for the next frame. A frame of a third of a
    // second would need 16 steps; with the default limit it runs 8 and discards the remainder.
    while (t.fixedAccumulator + 1e-9 >= t.fixedDeltaTime) {
        if (steps == options_.maxFixedStepsPerFrame) {
            t.fixedAccumulator = 0;  // too far behind: drop the rest, like a slow device
            break;
        }
        t.fixedAccumulator -= t.fixedDeltaTime;
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedStep = true;
        RunCallbacks(fixedList_, &Component::fixedSlot_, &Component::FixedUpdate, "FixedUpdate");
        RunPhase(FramePhase::Physics);
        scheduler_->RunFixedStepPhase();
        t.inFixedStep = false;
        ++steps;
    }

    RunStarts();
    RunCallbacks(updateList_, &Component::updateSlot_, &Component::Update, "Update");
    scheduler_->RunFramePhase();
    RunPhase(FramePhase::Tweens);
    RunCallbacks(lateList_, &Component::lateSlot_, &Component::LateUpdate, "LateUpdate");
    scheduler_->RunEndOfFramePhase();
    RunPhase(FramePhase::EndOfFrame);
    if (!options_.headless) RunPhase(FramePhase::Render);
    ProcessDestroys();
    prefs_->CommitFrame();
}

void Runtime::RunPhase(FramePhase phase) {
    // Systems may add or remove systems while running: iterate a snapshot of ids.
    std::vector<int> ids;
    for (auto& s : systems_)
        if (s.phase == phase) ids.push_back(s.id);
    for (int id : ids) {
        auto it = std::find_if(systems_.begin(), systems_.end(), [id](const System& s) { return s.id == id; });
        if (it == systems_.end()) continue;
        // The callback is copied because it may add or remove systems, itself included, which
        // would move or destroy the stored function during the call. A system removed earlier in
        // the phase is skipped by the lookup above, and one added during the phase first runs the
        // next time the phase does.
        auto callback = it->callback;
        Guard("engine system", callback);
    }
}

int Runtime::AddSystem(FramePhase phase, std::function<void()> callback, int order) {
    int id = nextSystemId_++;
    // Inserts before the first system with a greater order, so equal orders run in the order they
    // were added: adding order 0 to orders 0, 0, 5 places it third. All phases share this one
    // list, which RunPhase filters.
    auto at = std::find_if(systems_.begin(), systems_.end(), [&](const System& s) { return s.order > order; });
    systems_.insert(at, System{id, phase, order, std::move(callback)});
    return id;
}

void Runtime::RemoveSystem(int id) {
    std::erase_if(systems_, [id](const System& s) { return s.id == id; });
}

void Runtime::Post(std::function<void()> action) { scheduler_->Post(std::move(action)); }

// Loops by index and rereads the size, so components queued by a Start call are started in this
// same pass. The slot is cleared before Start runs, so a component destroyed in its own Start no
// longer points into the queue. One that is not enabled is dropped and needs EnqueueStart again.
void Runtime::RunStarts() {
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        c->startQueued_ = false;
        c->startSlot_ = -1;
        if (c->started_ || !c->onEnableCalled_ || !c->IsAlive()) continue;
        c->started_ = true;
        Guard("Start", [c] { c->Start(); });
    }
    startQueue_.clear();
}

void Runtime::Forget(Component* component) {
    SetCallbacksActive(component, false);
    Unqueue(component);
}

void Runtime::EnqueueStart(Component* component) {
    if (component->startQueued_) return;
    component->startQueued_ = true;
    component->startSlot_ = static_cast<int>(startQueue_.size());
    startQueue_.push_back(component);
}

void Runtime::Unqueue(Component* component) {
    const int slot = component->startSlot_;
    if (slot < 0) return;
    component->startSlot_ = -1;
    // The entry is nulled and not erased, because erasing would shift the entries behind it and
    // make their stored slots wrong.
    if (static_cast<size_t>(slot) < startQueue_.size() && startQueue_[static_cast<size_t>(slot)] == component)
        startQueue_[static_cast<size_t>(slot)] = nullptr;
}

// Runs one callback on each started component. An exception is logged and the pass goes on with
// the next one. A component stopped during the pass leaves a null that is skipped; if it is
// activated again it gets a new slot at the end and waits for the next pass.
void Runtime::RunCallbacks(CallbackList& callbacks, int Component::*slot, void (Component::*callback)(),
                           const char* what) {
    std::vector<Component*>& list = callbacks.items;
    size_t count = list.size();  // components added during the pass wait for the next one
    constexpr size_t kAhead = 16;  // components of other kinds sit in other slabs: fetch a few ahead
    for (size_t i = 0; i < count; ++i) {
        if (i + kAhead < count) {
            if (const Component* next = list[i + kAhead]) {
                __builtin_prefetch(next);
                __builtin_prefetch(reinterpret_cast<const char*>(next) + 64);
            }
        }
        Component* c = list[i];
        if (!c || !c->started_) continue;
        try {
            (c->*callback)();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Exception in ") + what + " of '" + c->ObjectName() + "': " + e.what());
        } catch (...) {
            Debug::LogError(std::string("Exception in ") + what + " of '" + c->ObjectName() + "'");
        }
    }
    // Close the holes left by components that stopped; only the entries that
    // move are touched. Without holes the list is not read again.
    if (callbacks.holes == 0) return;
    callbacks.holes = 0;
    // Everything before the first null is already in place. For example A, null, B, null, C
    // becomes A, B, C: B takes slot 1, C slot 2, and the list shrinks to 3. Activation order is
    // kept, and each moved component's slot is updated with it.
    size_t out = std::find(list.begin(), list.end(), nullptr) - list.begin();
    for (size_t i = out; i < list.size(); ++i) {
        if (!list[i]) continue;
        list[out] = list[i];
        list[out]->*slot = static_cast<int>(out);
        ++out;
    }
    list.resize(out);
}

// Lists a component only for the callbacks in its mask. A slot of -1 means not listed, so
// repeating a call with the same state changes nothing.
void Runtime::SetCallbacksActive(Component* c, bool active) {
    struct Entry {
        uint32_t bit;
        CallbackList* list;
        int Component::*slot;
    };
    const Entry entries[] = {{detail::kUpdate, &updateList_, &Component::updateSlot_},
                             {detail::kFixedUpdate, &fixedList_, &Component::fixedSlot_},
                             {detail::kLateUpdate, &lateList_, &Component::lateSlot_}};
    for (const auto& e : entries) {
        if (!(c->callbackMask_ & e.bit)) continue;
        int& slot = c->*e.slot;
        if (active && slot < 0) {
            slot = static_cast<int>(e.list->items.size());
            e.list->items.push_back(c);
        } else if (!active && slot >= 0) {
            e.list->items[static_cast<size_t>(slot)] = nullptr;
            ++e.list->holes;
            slot = -1;
        }
    }
}

// ---- objects and destruction ----------------------------------------------------

void Runtime::Register(GameObject* object) {
    Object::ObjectsChanged();
    object->registryIndex_ = objects_.size();
    objects_.emplace_back(object);
}

// A negative time means the end of the current frame, otherwise it is a scaled time. A repeated
// immediate request is dropped, while timed ones may queue more than once; ProcessDestroys checks
// the life block, so an object that died earlier is skipped.
void Runtime::QueueDestroy(Object* object, double atTime) {
    if (auto* go = TagCast<GameObject>(object)) {
        if (go->destroyQueued_ && atTime < 0) return;
        go->destroyQueued_ = atTime < 0;
    } else if (auto* c = TagCast<Component>(object)) {
        if (c->destroyQueued_ && atTime < 0) return;
        c->destroyQueued_ = atTime < 0;
    }
    destroyQueue_.push_back({object->LifeBlock(), object, atTime});
}

void Runtime::ProcessDestroys() {
    if (destroyQueue_.empty()) return;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& p : destroyQueue_) {
        if (p.atTime < 0 || p.atTime <= time_.time) due.push_back(p);
        else later.push_back(p);
    }
    // The queue is replaced before anything is destroyed, so requests made by OnDestroy land in
    // the new queue and wait for the next frame. At time 10, entries for 9.5 and -1 are due and
    // one for 12 stays.
    destroyQueue_.swap(later);
    for (auto& p : due) {
        auto life = p.life.lock();
        if (life && life->object) DestroyNow(p.object);
    }
    scenes_->CompactRoots();
}

void Runtime::DestroyNow(Object* object) {
    if (auto* go = TagCast<GameObject>(object)) {
        DestroyObjectTree(go);
    } else if (auto* c = TagCast<Component>(object)) {
        // Only the transform its game object currently uses is refused.
        if (TagCast<Transform>(c) && c->gameObject() && c->gameObject()->transform() == c) {
            Debug::LogError("Can't destroy Transform component of '" + c->ObjectName() +
                            "'. If you want to destroy the game object, please call 'Destroy' on the game object instead.");
            return;
        }
        DestroyComponent(c);
    } else {
        if (AssetOwner* assets = AssetOwner::Get()) assets->Release(object);
    }
}

// OnDestroy runs while the component is still alive and attached, and only if it was awoken. The
// callback lists and the start queue hold raw pointers, so they must let go before the owner's
// entry is erased; after that the component must not be touched.
void Runtime::DestroyComponent(Component* c) {
    Object::ObjectsChanged();
    GameObject* owner = c->gameObject();
    if (owner) owner->DeactivateComponent(c);
    if (scheduler_) scheduler_->StopAll(c);
    if (c->awoken_) Guard("OnDestroy", [c] { c->OnDestroy(); });
    SetCallbacksActive(c, false);
    Unqueue(c);
    c->MarkDead();
    if (!owner) return;
    auto& list = owner->components_;
    auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
    if (it != list.end()) list.erase(it);
}

void Runtime::DestroyObjectTree(GameObject* root) {
    if (!root->IsAlive()) return;
    // 1. The subtree goes inactive: OnDisable, routines stop.
    root->dormant_ = true;
    root->UpdateActiveInHierarchy(false);
    // 2. OnDestroy for every component that was awoken, parents first.
    std::vector<GameObject*> order;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        order.push_back(o);
        // Children are pushed in reverse so that they pop in sibling order. A root R with children
        // A and C, where A has a child B, gives R, A, B, C.
        auto& children = o->transform()->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back((*it)->gameObject());
    }
    for (GameObject* o : order)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            // Indexed, because OnDestroy may add components and move the list's storage.
            Component* c = o->components_[i].get();
            if (scheduler_) scheduler_->StopAll(c);
            if (c->awoken_ && c->IsAlive()) Guard("OnDestroy", [c] { c->OnDestroy(); });
        }
    // 3. Detach from the hierarchy, then everything dies at once.
    Transform* t = root->transform();
    if (t->parent()) t->parent()->RemoveChild(t);
    else if (scenes_) scenes_->RemoveRoot(root);
    t->parent_ = nullptr;
    for (GameObject* o : order) {
        for (auto& c : o->components_) {
            SetCallbacksActive(c.get(), false);
            Unqueue(c.get());
            c->MarkDead();
        }
        o->MarkDead();
    }
    // Freed in reverse, so descendants go before their ancestors, and only after the whole subtree
    // is marked dead.
    for (auto it = order.rbegin(); it != order.rend(); ++it) Free(*it);
}

// Removes in constant time by moving the last object into the gap: freeing index 1 of 5 moves
// index 4 to 1 and updates its stored index. An object not found at its index is left alone.
void Runtime::Free(GameObject* object) {
    Object::ObjectsChanged();
    size_t index = object->registryIndex_;
    if (index >= objects_.size() || objects_[index].get() != object) return;
    if (index != objects_.size() - 1) {
        std::swap(objects_[index], objects_.back());
        objects_[index]->registryIndex_ = index;
    }
    objects_.pop_back();
}

// ---- application messages ---------------------------------------------------------

void Runtime::Broadcast(const std::function<void(Component*)>& message) {
    // Receivers are collected before any message is sent, since a handler may change the scenes.
    // Each reference is checked again at delivery, so a component destroyed or disabled by an
    // earlier handler gets no message.
    std::vector<Ref<Component>> targets;
    for (auto& scene : scenes_->All()) {
        if (scene->handle == scenes_->Templates()) continue;
        for (GameObject* root : scene->roots)
            for (Component* c : root->GetComponentsInChildren<Component>(false)) targets.emplace_back(c);
    }
    for (auto& ref : targets)
        if (Component* c = ref.Get(); c && c->isActiveAndEnabled()) Guard("application message", [&] { message(c); });
}

void Runtime::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    Broadcast([paused](Component* c) { c->OnApplicationPause(paused); });
    // Saved after the broadcast, so preferences written by pause handlers are included.
    if (paused) prefs_->Save();
}

void Runtime::SetFocus(bool hasFocus) {
    if (hasFocus_ == hasFocus) return;
    hasFocus_ = hasFocus;
    Broadcast([hasFocus](Component* c) { c->OnApplicationFocus(hasFocus); });
}

// Only the first call has an effect, and none after teardown has begun. It sends the message and
// saves but destroys nothing; that is left to Teardown.
void Runtime::Quit() {
    if (quitting_) return;
    quitting_ = true;
    Broadcast([](Component* c) { c->OnApplicationQuit(); });
    prefs_->Save();
}

}  // namespace Engine
