#pragma once
// The engine runtime: it owns every game object, the loaded scenes, the clock,
// the preference store and the frame loop.
//
// Frame order (RunFrame), fixed:
//   1. pending scene loads (objects created, Awake/OnEnable, the loaded event)
//   2. input systems (touches, keys, pointer events and clicks)
//   3. Start of components that have not started
//   4. fixed steps of fixedDeltaTime (at most maxFixedStepsPerFrame): FixedUpdate,
//      then the physics systems (step and contact callbacks), then routines
//      waiting for the fixed step
//   5. Start of components created since step 3
//   6. Update
//   7. routines waiting on frames, time or predicates; actions posted to the
//      main thread; task continuations; Invoke calls
//   8. tween systems
//   9. LateUpdate
//  10. end-of-frame routines
//  11. render systems (none when headless)
//  12. deferred destroys
//  13. preference-store commit (one transaction when the frame wrote)
//
// There is one runtime per process at a time. Runtime::Reset() destroys
// everything and raises OnReset so that libraries clear their static state
// (tests call it between cases through the test world).

#include <filesystem>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/runtime/Clock.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Engine {

class GameObject;
class Component;
class PreferenceStore;
class Scheduler;
class SceneRuntime;

enum class FramePhase { Input, Physics, Tweens, Render, EndOfFrame };

struct RuntimeOptions {
    /// Root of designer data: Resources/, Scenes/, StreamingAssets/.
    std::filesystem::path assetsDir;
    /// The player's data folder: prefs.sqlite, persistent/, cache/. Empty: memory only.
    std::filesystem::path dataDir;
    /// Null: a ManualClock (deterministic headless frames).
    std::shared_ptr<Clock> clock;
    bool headless = true;
    /// Frame rate of Step() for headless runs.
    double headlessFrameRate = 60.0;
    int maxFixedStepsPerFrame = 8;
    uint64_t randomSeed = 1;
};

class Runtime {
public:
    /// The current runtime; made with default options on first use.
    static Runtime& Instance();
    static bool Exists();
    /// Replaces the current runtime with a new one.
    static Runtime& Start(RuntimeOptions options);
    /// Destroys every object, stops every routine, commits the store, then
    /// raises OnReset; the next Instance() makes a fresh runtime.
    static void Reset();
    /// Raised by Reset after teardown: libraries clear their static singletons.
    static Event<>& OnReset();

    ~Runtime();

    /// Runs one frame at the clock's current time.
    void RunFrame();
    /// Headless: advances a ManualClock by one frame (1 / headlessFrameRate or
    /// `seconds`) and runs the frame.
    void Step(double seconds = 0);
    void StepFrames(int frames);
    /// The headless renderer's frame time: seconds of render work a frame takes
    /// (null: none). Step() without `seconds` lasts at least that long, so the
    /// unscaled frame time that frame-rate measurements read follows it.
    void SetHeadlessRenderCost(std::function<double()> cost) { renderCost_ = std::move(cost); }

    const RuntimeOptions& Options() const { return options_; }
    Clock& GetClock() const { return *clock_; }
    /// The manual clock, or null when the runtime runs on another clock.
    ManualClock* GetManualClock() const;
    PreferenceStore& Prefs() const { return *prefs_; }

    /// Adds a system callback to a frame phase; lower `order` runs first.
    /// Returns an id for RemoveSystem.
    int AddSystem(FramePhase phase, std::function<void()> callback, int order = 0);
    void RemoveSystem(int id);

    /// Posts an action to the routine phase of the main thread. Thread-safe.
    void Post(std::function<void()> action);
    bool IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

    /// Application messages to every component: pause (then the store saves),
    /// focus, quit (then the store saves).
    void SetPaused(bool paused);
    void SetFocus(bool hasFocus);
    void Quit();
    bool IsQuitting() const { return quitting_; }
    bool IsPaused() const { return paused_; }

    /// Runs `call` and logs an exception escaping it as an engine error naming `what`.
    static void Guard(const char* what, const std::function<void()>& call) { Debug::Guard(what, call); }

    Scheduler& Routines() const { return *scheduler_; }
    SceneRuntime& Scenes() const { return *scenes_; }

    // ---- time state, read through Engine::Time ----
    struct TimeState {
        double time = 0, unscaledTime = 0, fixedTime = 0, frameStartReal = 0, startReal = 0;
        float deltaTime = 0, unscaledDeltaTime = 0, smoothDeltaTime = 0;
        float fixedDeltaTime = 0.02f, maximumDeltaTime = 1.0f / 3.0f, timeScale = 1;
        double fixedAccumulator = 0;
        int64_t frameCount = 0;
        bool inFixedStep = false;
    };
    TimeState& TimeData() { return time_; }

    // ---- object bookkeeping (GameObject and Component call these) ----
    void Register(GameObject* object);  // takes ownership
    void EnqueueStart(Component* component);
    /// Takes a component out of the start queue (O(1): its slot is emptied).
    void Unqueue(Component* component);
    void SetCallbacksActive(Component* component, bool active);
    /// Drops the frame loop's references to a component freed outside Destroy (a replaced transform).
    void Forget(Component* component);
    void QueueDestroy(Object* object, double atTime = -1);
    void DestroyNow(Object* object);
    const std::vector<std::unique_ptr<GameObject>>& AllObjects() const { return objects_; }

private:
    class Host;  // what the lower layers ask of the runtime (Runtime.cpp)

    explicit Runtime(RuntimeOptions options);
    void KeepAcrossLoads(Object* object);
    void Teardown();
    void RunPhase(FramePhase phase);
    void RunStarts();
    struct CallbackList {
        std::vector<Component*> items;  // in activation order; null where a component stopped
        std::size_t holes = 0;          // nulls in items, closed after the next pass
    };
    void RunCallbacks(CallbackList& list, int Component::*slot, void (Component::*callback)(), const char* what);
    void ProcessDestroys();
    void DestroyObjectTree(GameObject* object);
    void DestroyComponent(Component* component);
    void Free(GameObject* object);
    void Broadcast(const std::function<void(Component*)>& message);

    struct System {
        int id;
        FramePhase phase;
        int order;
        std::function<void()> callback;
    };

    RuntimeOptions options_;
    std::function<double()> renderCost_;
    std::unique_ptr<Host> host_;
    std::shared_ptr<Clock> clock_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<SceneRuntime> scenes_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> startQueue_;
    CallbackList updateList_, fixedList_, lateList_;
    struct PendingDestroy {
        std::weak_ptr<detail::Life> life;
        Object* object;
        double atTime;
    };
    std::vector<PendingDestroy> destroyQueue_;
    std::vector<System> systems_;
    int nextSystemId_ = 1;
    std::thread::id mainThread_;
    TimeState time_;
    bool paused_ = false;
    bool hasFocus_ = true;
    bool quitting_ = false;
    bool tornDown_ = false;
};

}  // namespace Engine
