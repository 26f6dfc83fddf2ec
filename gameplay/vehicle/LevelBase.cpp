/*
 * Runs one level by calling the hooks of registered elements in passes and moving the game state
 * along with them. Awake sorts the elements into one list per hook interface, so an element can
 * sit in several; Start then restarts the level, and later calls switch the run on and off. The
 * `started` flag ties these together: it gates the frame update and decides whether a stop counts
 * as the end of a run. StopLevel leaves the state alone and raises an event, which RunEndRelay
 * turns into GAME_OVER a frame later.
 */
#include "gameplay/vehicle/LevelBase.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/runtime/Time.h"
#include "game_framework/performance/Performance.h"
#include "game_framework/GameController.h"
#include "game_framework/toolbox/SceneQuery.h"

namespace Game {

using namespace Elements;
using GameCore::GameController;
using GameCore::GameState;

Engine::Event<LevelBase*> LevelBase::OnLevelBaseCreated;
Engine::Ref<LevelBase> LevelBase::activeLevelBase_;
std::function<void(std::function<void()>)> LevelFlow::PresentNewPart;
std::function<void()> LevelFlow::CompleteLevel;

// A function-local static is built on first use, so the cache is ready even for a caller that runs
// during static initialisation.
Engine::Ref<LevelBase>& LevelBase::cachedInstance() {
    static Engine::Ref<LevelBase> cached;
    return cached;
}

LevelBase* LevelBase::instance() {
    auto& cached = cachedInstance();
    // The scene search runs only while the cache is empty; a failed search is not remembered, so
    // the next call searches again.
    if (!cached) cached = GameCore::Utils::FindObjectOfType<LevelBase>();
    return cached.Get();
}

// An untracked element has no life block to ask and counts as alive until it is erased. A tracked
// one is dead once its block is gone or no longer names an object.
template <typename T>
bool LevelBase::Entry<T>::Alive() const {
    if (!tracked) return true;
    auto block = life.lock();
    return block && block->object;
}

// Returns false for an element already listed. AddElement relies on this to run OnInit just once
// however often the same root is registered.
template <typename T>
bool LevelBase::Append(List<T>& list, T* element) {
    if (std::any_of(list.begin(), list.end(), [&](const Entry<T>& e) { return e.element == element; })) return false;
    Entry<T> entry{element, {}, false};
    if (auto* object = dynamic_cast<Engine::Object*>(element)) {
        entry.life = object->LifeBlock();
        entry.tracked = true;
    }
    list.push_back(std::move(entry));
    return true;
}

template <typename T>
void LevelBase::Erase(List<T>& list, T* element) {
    auto it = std::find_if(list.begin(), list.end(), [&](const Entry<T>& e) { return e.element == element; });
    if (it != list.end()) list.erase(it);
}

// Works by index because a hook may append and make the vector reallocate, which would invalidate
// iterators. The element pointer is handed over by value, so it outlasts such a move.
template <typename T, typename F>
void LevelBase::Pass(List<T>& list, F call) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].Alive()) {
            // Stepping back cancels the loop's increment: with entry 1 of 3 dead, `i` drops to 0,
            // returns to 1 and meets the old entry 2. At index 0 the unsigned value wraps round
            // and the increment brings it back to 0.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i--));
            continue;
        }
        call(list[i].element);
    }
}

void LevelBase::AddElement(Engine::GameObject* root) {
    if (!root) return;
    // Inactive objects too: at the runner's creation the rest of its scene is
    // not active yet, and elements on hidden objects still take part in the loop.
    AddElement(root->GetComponentsInChildren<ILevelElement>(true));
}

void LevelBase::AddElement(const std::vector<ILevelElement*>& elements) {
    for (ILevelElement* element : elements) {
        if (!element) continue;
        // OnInit runs at registration and not again at a restart. This list gets no pass of its
        // own; it only remembers who was initialised, so removing an element and adding it again
        // runs OnInit again.
        if (auto* init = dynamic_cast<ILevelInit*>(element); init && Append(initElements, init)) init->OnInit();
        if (auto* start = dynamic_cast<ILevelStart*>(element)) Append(startElements, start);
        if (auto* update = dynamic_cast<ILevelUpdate*>(element)) Append(updateElements, update);
        if (auto* reset = dynamic_cast<ILevelReset*>(element)) Append(resetElements, reset);
        if (auto* stop = dynamic_cast<ILevelStop*>(element)) Append(stopElements, stop);
    }
}

void LevelBase::RemoveElement(Engine::GameObject* root) {
    if (!root) return;
    RemoveElement(root->GetComponentsInChildren<ILevelElement>(true));
}

void LevelBase::RemoveElement(const std::vector<ILevelElement*>& elements) {
    for (ILevelElement* element : elements) {
        if (!element) continue;
        if (auto* init = dynamic_cast<ILevelInit*>(element)) Erase(initElements, init);
        if (auto* start = dynamic_cast<ILevelStart*>(element)) Erase(startElements, start);
        if (auto* update = dynamic_cast<ILevelUpdate*>(element)) Erase(updateElements, update);
        if (auto* stop = dynamic_cast<ILevelStop*>(element)) Erase(stopElements, stop);
        if (auto* reset = dynamic_cast<ILevelReset*>(element)) Erase(resetElements, reset);
    }
}

void LevelBase::AddPauseElement(const std::vector<IPausableElement*>& elements) {
    for (IPausableElement* element : elements)
        if (element) Append(pausableElements, element);
}

void LevelBase::Awake() {
    // Set before registration, because the init hooks run inside AddElement and may ask for
    // instance().
    cachedInstance() = this;
    AddPauseElement(GetComponentsInChildren<IPausableElement>());
    AddElement(transform()->root()->gameObject());
    OnLevelBaseCreated.Invoke(this);
}

void LevelBase::Start() {
    RestartLevel();
    // The frame-rate benchmark of the device runs behind the loading page at every level start.
    if (auto* performance = Performance::PerformanceController::Instance()) performance->StartBenchmark();
    GameController::OnGamePaused.Add(this, &LevelBase::OnGamePaused);
    GameController::OnGameStateWillChange.Add(this, &LevelBase::OnGameStateWillChange);
    subscribed = true;
}

void LevelBase::OnDestroy() {
    // A runner destroyed before its Start has not subscribed, so there is nothing to remove.
    if (subscribed) {
        GameController::OnGamePaused.Remove(this, &LevelBase::OnGamePaused);
        GameController::OnGameStateWillChange.Remove(this, &LevelBase::OnGameStateWillChange);
    }
    // A runner created later may have taken over the cache, and its entry must survive this one's
    // end.
    if (cachedInstance().Get() == this) cachedInstance().Reset();
}

void LevelBase::RestartLevel() {
    gameOverTriggered = false;
    // Cleared before the stop pass, so stop hooks already see the run as off and PlayTime returns
    // 0.
    started = false;
    lastRunTime = 0;
    restarting = true;
    // Clears the flag even if a hook throws. The normal path clears it earlier, before the state
    // change and the event, so their listeners no longer see a restart in progress.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{restarting};
    Pass(stopElements, [](ILevelStop* e) { e->OnLevelStop(); });
    Pass(resetElements, [](ILevelReset* e) { e->OnLevelReset(); });
    restarting = false;
    GameController::Instance().SetGameState(GameState::BUILD);
    isPaused = false;
    OnLevelRestarted.Invoke();
    if (autoPlayOnRestart) PlayLevel();
}

void LevelBase::PlayLevel() {
    if (started) return;
    ++startCount;
    startTime = Engine::Time::time();
    lastRunTime = 0;
    activeLevelBase_ = this;
    // Set before the start pass, so hooks see the run as on and a PlayLevel call from one of them
    // returns at once. The state becomes GAMEPLAY only after the pass.
    started = true;
    gameOverTriggered = false;
    Pass(startElements, [](ILevelStart* e) { e->OnLevelStart(); });
    GameController::Instance().SetGameState(GameState::GAMEPLAY);
}

void LevelBase::StopLevel() {
    const bool endsRun = started;
    // Measured while the run still counts as on. A launch at 12 s stopped at 20 s gives 8, and a
    // second StopLevel keeps that 8.
    if (started) lastRunTime = Engine::Time::time() - startTime;
    gameOverTriggered = false;
    started = false;
    Pass(stopElements, [](ILevelStop* e) { e->OnLevelStop(); });
    // The state is read after the stop pass, so a hook that moved it away from GAMEPLAY also
    // suppresses the event.
    if (endsRun && GameController::Instance().CurrentGameState() == GameState::GAMEPLAY) OnRunEnded.Invoke();
}

void LevelBase::GameOver() {
    if (gameOverTriggered) return;
    if (started) lastRunTime = Engine::Time::time() - startTime;
    // Set before the stop pass, so a stop hook that calls GameOver again does nothing. StopLevel,
    // PlayLevel and RestartLevel clear it.
    gameOverTriggered = true;
    started = false;
    Pass(stopElements, [](ILevelStop* e) { e->OnLevelStop(); });
    GameController::Instance().SetGameState(GameState::GAME_OVER);
}

void LevelBase::PauseLevel() {
    if (!started || isPaused) return;
    isPaused = true;
    Pass(pausableElements, [](IPausableElement* e) { e->PauseElement(); });
}

void LevelBase::ResumeLevel() {
    if (!isPaused) return;
    isPaused = false;
    GameController::Instance().SetGameState(GameState::GAMEPLAY);
    Pass(pausableElements, [](IPausableElement* e) { e->ResumeElement(); });
}

float LevelBase::PlayTime() const { return started ? Engine::Time::time() - startTime : lastRunTime; }

void LevelBase::Update() {
    if (!started || isPaused) return;
    Pass(updateElements, [](ILevelUpdate* e) { e->OnLevelUpdate(Engine::Time::deltaTime()); });
}

void LevelBase::OnGamePaused(bool paused) {
    if (paused) GameController::Instance().SetGameState(GameState::PAUSE);
}

void LevelBase::OnGameStateWillChange(GameState, GameState requested, bool& veto) {
    // Adds this runner's veto without clearing one another listener set.
    if (requested == GameState::PAUSE) veto = true;
}

// ---- LevelFlow ----

namespace {
// With a presenter installed, `done` runs whenever the presenter calls it, perhaps much later, so
// callers must not assume it has run on return.
void PresentThen(std::function<void()> done) {
    if (LevelFlow::PresentNewPart) LevelFlow::PresentNewPart(std::move(done));
    else done();
}
}  // namespace

void LevelFlow::Repeat() {
    // Captured as a reference and tested later, since the level may be destroyed while the part is
    // being presented.
    Engine::Ref<LevelBase> level = LevelBase::instance();
    PresentThen([level] {
        if (level) level->RestartLevel();
    });
}

void LevelFlow::Continue() {
    PresentThen([] {
        // Tested when the presentation ends, so a handler installed or removed meanwhile is
        // respected.
        if (CompleteLevel) CompleteLevel();
    });
}

// ---- RunEndRelay ----

void RunEndRelay::Start() {
    level = LevelBase::instance();
    if (!level) return;
    level->OnRunEnded.Add(this, &RunEndRelay::RunEnded);
    level->OnLevelRestarted.Add(this, &RunEndRelay::Restarted);
}

void RunEndRelay::OnDestroy() {
    // Empty when no runner was found or when it was destroyed first; its events went with it, so
    // nothing is left to remove.
    if (!level) return;
    level->OnRunEnded.Remove(this, &RunEndRelay::RunEnded);
    level->OnLevelRestarted.Remove(this, &RunEndRelay::Restarted);
}

void RunEndRelay::RunEnded() {
    // Stops an earlier wait, so at most one is pending.
    pending.Stop();
    // The lambda object is gone once this statement ends, while the coroutine lives on. It
    // therefore captures nothing; a capture would dangle after the wait.
    pending = StartCoroutine([]() -> Engine::Routine {
        co_await Engine::Wait::NextFrame();
        // Checked again after the frame, so a state set meanwhile, such as BUILD, is not
        // overwritten.
        if (GameController::Instance().CurrentGameState() == GameState::GAMEPLAY)
            GameController::Instance().SetGameState(GameState::GAME_OVER);
    }());
}

// Needed with `autoPlayOnRestart`: the event comes before the new launch, and a wait left running
// would find the new run's GAMEPLAY and set GAME_OVER.
void RunEndRelay::Restarted() { pending.Stop(); }

}  // namespace Game
