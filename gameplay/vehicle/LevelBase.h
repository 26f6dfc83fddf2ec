#pragma once
// The level runner: the loop of one level scene. At creation it registers every
// level element under its topmost parent (running their init hooks at once);
// at its start it restarts the level (stop hooks, reset hooks, state BUILD);
// PlayLevel launches a run (start hooks, state GAMEPLAY), the per-frame update
// reaches the elements while the run is on, StopLevel ends it (stop hooks, the
// state unchanged). While a runner exists the game state never becomes PAUSE.
//
// Hook passes walk their list by index and re-read its length at every step:
// an element added during a pass is reached in the same pass, a removal shifts
// the later entries. Elements that die without unregistering are skipped.
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/math/Math.h"
#include "game_framework/GameState.h"
#include "game_framework/toolbox/TemplateLoader.h"
#include "gameplay/vehicle/LevelElements.h"

namespace Game {

class LevelBase : public Engine::MonoBehaviour, public GameCore::Utils::ILevelElementRegistry {
public:
    using LevelBaseEvent = Engine::Event<>;

    /// Raised at a runner's creation, after its scene elements were registered.
    static Engine::Event<LevelBase*> OnLevelBaseCreated;
    /// The cached runner; when none, the first runner of the loaded scenes (may be null).
    static LevelBase* instance();
    /// The runner that launched last.
    static LevelBase* ActiveLevelBase() { return activeLevelBase_.Get(); }

    /// Raised at every restart.
    LevelBaseEvent OnLevelRestarted;
    /// Raised by StopLevel when it ends a run that was on while the state was
    /// GAMEPLAY (never by the stop pass at the start of a restart).
    LevelBaseEvent OnRunEnded;

    /// Designer setting: launch at once at the end of every restart.
    bool autoPlayOnRestart = false;
    Engine::Vector3 camPos, camRot;

    // ---- registration ----
    /// Registers every level element on and under `root` (inactive objects
    /// included), in hierarchy order.
    void AddElement(Engine::GameObject* root) override;
    void AddElement(const std::vector<Elements::ILevelElement*>& elements);
    /// The reverse; no hook runs.
    void RemoveElement(Engine::GameObject* root) override;
    void RemoveElement(const std::vector<Elements::ILevelElement*>& elements);
    void AddPauseElement(const std::vector<Elements::IPausableElement*>& elements);

    // ---- the run ----
    void PlayLevel();
    void StopLevel();
    void RestartLevel();
    /// Ends the run once and requests GAME_OVER.
    void GameOver();
    void PauseLevel();
    void ResumeLevel();

    bool IsStarted() const { return started; }
    /// True while RestartLevel runs its stop and reset passes (a stop hook
    /// tells the restart's stop, which ends no run, from the end of a run).
    bool IsRestarting() const { return restarting; }
    bool CanPause() const { return started; }
    bool IsPaused() const { return isPaused; }
    int StartCount() const { return startCount; }
    void SetStartCount(int value) { startCount = value; }
    /// Seconds since the launch while a run is on; after StopLevel or GameOver
    /// the length of the run that ended (until the next restart or launch); else 0.
    float PlayTime() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    template <typename T>
    struct Entry {
        T* element;
        std::weak_ptr<Engine::detail::Life> life;  // of the engine object behind the element
        bool tracked;                              // false for elements that are not engine objects
        bool Alive() const;
    };
    template <typename T>
    using List = std::vector<Entry<T>>;
    template <typename T, typename F>
    void Pass(List<T>& list, F call);
    template <typename T>
    static bool Append(List<T>& list, T* element);
    template <typename T>
    static void Erase(List<T>& list, T* element);

    void OnGamePaused(bool paused);
    void OnGameStateWillChange(GameCore::GameState current, GameCore::GameState requested, bool& veto);

    static Engine::Ref<LevelBase>& cachedInstance();
    static Engine::Ref<LevelBase> activeLevelBase_;

    float startTime = 0;
    float lastRunTime = 0;
    bool started = false;
    bool restarting = false;
    int startCount = 0;
    bool isPaused = false;
    bool gameOverTriggered = false;
    bool subscribed = false;
    List<Elements::ILevelInit> initElements;
    List<Elements::ILevelStart> startElements;
    List<Elements::ILevelUpdate> updateElements;
    List<Elements::ILevelStop> stopElements;
    List<Elements::ILevelReset> resetElements;
    List<Elements::IPausableElement> pausableElements;
};

/// The after-run actions of the results view.
class LevelFlow {
public:
    /// Presents a random new part, then restarts the runner found at the moment of the call.
    static void Repeat();
    /// Presents a random new part, then completes the current level.
    static void Continue();

    /// Installed by the progression layer: presents a new part and calls `done`
    /// afterwards (unset: `done` runs at once).
    static std::function<void(std::function<void()> done)> PresentNewPart;
    /// Installed by the progression layer: completes the current level of the current world.
    static std::function<void()> CompleteLevel;
};

/// Sets GAME_OVER one frame after a run ends (a stop of a run while the state
/// is GAMEPLAY); a restart within that frame cancels it. Sits in the level scene.
class RunEndRelay : public Engine::MonoBehaviour {
public:
    void Start() override;
    void OnDestroy() override;

private:
    void RunEnded();
    void Restarted();
    Engine::Ref<LevelBase> level;
    Engine::Coroutine pending;
};

}  // namespace Game
