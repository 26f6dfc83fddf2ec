/*
 * Builds the game controller on first use, carries out state changes and reacts to pause, focus
 * and shutdown. Instance() fills a static slot, then Initialise creates the persistent objects,
 * updates the counters through UserDataManager and waits for the core framework before applying
 * the saved language. A state request passes the veto event, then alters the history, then reaches
 * the announcement event that GameStateEnabler and GameStateTrigger listen to. When the receiver
 * object is destroyed the controller moves from the live slot to a retired one, and a runtime
 * reset clears both.
 */
#include "game_framework/GameController.h"

#include <algorithm>
#include <memory>

#include "core_services/Initialization/Core.h"
#include "core_services/Localization/ILocalizationService.h"
#include "core_services/utility/Application.h"
#include "engine/runtime/Application.h"
#include "engine/core/Debug.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Resources.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"
#include "engine/prefs/PlayerPrefs.h"

namespace GameCore {

using Utils::UserData::UserDataManager;

// The events here are static, so subscriptions outlast any one controller; a listener has to
// remove itself before it dies.
Engine::Event<GameState, GameState, bool&> GameController::OnGameStateWillChange;
Engine::Event<GameState, const StateArgs&> GameController::OnGameStateChangedEvent;
Engine::Event<bool> GameController::OnGamePaused;
bool ApplicationPauseReceiver::isInited = false;

namespace {
std::unique_ptr<GameController>& Slot() {
    static std::unique_ptr<GameController> instance;
    return instance;
}
// A controller whose receiver died; kept until the next reset because its
// destroyed event may still be running when it retires.
std::unique_ptr<GameController>& Retired() {
    static std::unique_ptr<GameController> retired;
    return retired;
}

// The flag is never cleared, so the handler is added once and serves every later controller too.
void HookReset() {
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    // A runtime reset ends the application: the next one starts from nothing.
    Engine::Runtime::OnReset().Add([] {
        Slot().reset();
        Retired().reset();
        // Without this, Init would return early for the next controller and leave it without a
        // receiver.
        ApplicationPauseReceiver::isInited = false;
    });
}
}  // namespace

Engine::DateTime ServerTime::Time() { return Engine::Time::Now(); }

GameController& GameController::Instance() {
    auto& slot = Slot();
    if (!slot) {
        HookReset();
        // The constructor ends before the slot is filled, so InstanceExists() is still false
        // inside it. Initialise runs afterwards, so a nested Instance() call finds this controller
        // instead of starting a second one.
        slot.reset(new GameController());
        slot->Initialise();
        UserDataManager::Instance().SubscribeToGame();
    }
    return *slot;
}

bool GameController::InstanceExists() { return Slot() != nullptr; }

// Binding the language value asks for the player-data store, which creates the store here if
// nothing has used it yet.
GameController::GameController() : language("GameControllerLanguage", UserDataManager::Instance(), "") {}

void GameController::Initialise() {
    ApplicationPauseReceiver::Init([this] { OnDestroyed(); });

    Engine::GameObject* host = nullptr;
    // The prefab is optional: without one, a bare object serves as host. Either way the object
    // ends up with the same name and survives scene loads.
    if (auto* prefab = Engine::Resources::Load<Engine::GameObject>(ObjectTemplateName)) host = Engine::Instantiate(prefab);
    if (!host) host = Engine::GameObject::Create(ObjectTemplateName);
    objectControllerBehaviour = host->AddComponent<Utils::EmptyComponent>();
    host->SetName(ObjectTemplateName);
    Engine::Object::DontDestroyOnLoad(host);
    objectController = host;

    // The flag starts false, so state requests are dropped until this point.
    _gameStateChangeEnabled = true;
    lastPauseDateTime = Engine::Time::Now();
    // CountLaunch must come first: it sets firstLaunch, tested below, and stores the launch count
    // that CountSession reads back.
    CountLaunch();
    CountLoginDay();
    CountSession();
    if (firstLaunch) SetServerInstallationTime(ServerTime::Time());
    Engine::Application::SetTargetFrameRate(ApplicationTargetFrameRate);
    Pelmark::Platform::Application::CacheRuntimeValues();
    // The core framework may be up already, in which case its success event cannot be relied on to
    // start OnCoreReady, so it is called directly.
    if (Pelmark::Core::IsInitialized()) OnCoreReady();
    else Pelmark::Core::InitializationSucceeded().Add(this, &GameController::OnCoreReady);
}

void GameController::OnCoreReady() {
    Pelmark::Core::InitializationSucceeded().Remove(this, &GameController::OnCoreReady);
    auto localization = Pelmark::Core::Localization();
    if (!localization) return;
    // The saved language is applied before subscribing, so this call does not come back through
    // OnLanguageChanged. An empty saved name leaves the active language alone.
    if (!language.Value().empty()) localization->SetActiveLanguage(language.Value());
    localization->LanguageChanged().Add(this, &GameController::OnLanguageChanged);
}

void GameController::OnLanguageChanged(const std::shared_ptr<const Pelmark::Localization::ILanguage>& changed) {
    if (changed) language.SetValue(changed->Name());
}

void GameController::CountLaunch() {
    auto& data = UserDataManager::Instance();
    // The marker is read before it is written; the other order would make firstLaunch false on
    // every run.
    firstLaunch = !data.LoadBool(timeGameControllerInitialisedBefore, false);
    data.Save(timeGameControllerInitialisedBefore, true);
    int localCount = Engine::PlayerPrefs::GetInt(launchCountLocalDataName, 0);
    int storedCount = data.LoadInt(launchCountDataName, 0);
    // Both counts are written with the same number at each launch, so a difference means one
    // changed elsewhere. With 3 local and 7 stored, the flag is set, the stored count wins and
    // both become 8.
    if (localCount != storedCount) possibleiCloudSync = true;
    launchCount = storedCount + 1;
    data.Save(launchCountDataName, launchCount);
    Engine::PlayerPrefs::SetInt(launchCountLocalDataName, launchCount);
}

// Adds at most one login day per launch, however long the gap. Without a stored date the count
// stays at its default of 1, and a clock set back adds nothing, though the new time is still
// saved.
void GameController::CountLoginDay() {
    auto& data = UserDataManager::Instance();
    lastLoginDayTime = data.LoadDateTime(lastTimeLogInDateTimeDataName);
    logInDaysCount = data.LoadInt(logInDayCountDataName, 1);
    Engine::DateTime now = Engine::Time::Now();
    if (lastLoginDayTime && now > *lastLoginDayTime) {
        // Day numbers restart each year, hence the second test: from day 365 of 2023 to day 1 of
        // 2024, 365 < 1 fails but 2023 < 2024 counts the day.
        if (lastLoginDayTime->DayOfYear() < now.DayOfYear()) ++logInDaysCount;
        else if (lastLoginDayTime->Year() < now.Year()) ++logInDaysCount;
    }
    data.Save(logInDayCountDataName, logInDaysCount);
    data.Save(lastTimeLogInDateTimeDataName, now);
}

void GameController::CountSession() {
    auto& data = UserDataManager::Instance();
    // The new count lies above both stored counts: 12 launches and 9 sessions give 13, 5 launches
    // and 9 sessions give 10.
    sessionCount = std::max(data.LoadInt(launchCountDataName, 0), data.LoadInt(sessionCountDataName, 0)) + 1;
    data.Save(sessionCountDataName, sessionCount);
}

GameState GameController::CurrentGameState() const {
    return statesHistory.empty() ? GameState::LAUNCH : statesHistory.back();
}

std::optional<GameState> GameController::LastGameState() const {
    // Needs two entries; the implied LAUNCH of an empty history is not offered as a previous
    // state.
    if (statesHistory.size() < 2) return std::nullopt;
    return statesHistory[statesHistory.size() - 2];
}

void GameController::SetGameState(GameState state, const StateArgs& args) {
    Engine::Debug::Log(GameStateName(state));
    if (!_gameStateChangeEnabled || state == CurrentGameState()) return;
    bool preventChange = false;
    // Listeners run before the history changes, so CurrentGameState() still returns the old state
    // for them.
    OnGameStateWillChange.Invoke(CurrentGameState(), state, preventChange);
    if (preventChange) return;
    // Removing an earlier entry keeps states unique and reorders the back path: MAIN_MENU,
    // GAMEPLAY, PAUSE followed by a request for GAMEPLAY becomes MAIN_MENU, PAUSE, GAMEPLAY, so a
    // back step now leads to PAUSE.
    std::erase(statesHistory, state);
    statesHistory.push_back(state);
    OnGameStateChangedEvent.Invoke(state, args);
}

// Can be vetoed like a forward change. The state left is removed from the history, so it cannot be
// reached by another back step, and listeners get empty arguments.
void GameController::SetLastGameState() {
    GameState current = CurrentGameState();
    std::optional<GameState> previous = LastGameState();
    if (!previous || !_gameStateChangeEnabled) return;
    bool preventChange = false;
    OnGameStateWillChange.Invoke(current, *previous, preventChange);
    if (preventChange) return;
    statesHistory.pop_back();
    OnGameStateChangedEvent.Invoke(*previous, StateArgs{});
}

void GameController::GamePaused(bool paused) {
    // Pause and focus loss may both report the same interruption; the second report is dropped, so
    // the pause time stays that of the first.
    if (paused == isApplicationPaused) return;
    isApplicationPaused = paused;
    Engine::DateTime now = Engine::Time::Now();
    if (paused) lastPauseDateTime = now;
    else if ((now - lastPauseDateTime).TotalMinutes() > 1.0) CountSession();
    OnGamePaused.Invoke(paused);
}

void GameController::OnDestroyed() {
    Pelmark::Core::InitializationSucceeded().Remove(this, &GameController::OnCoreReady);
    if (auto localization = Pelmark::Core::Localization())
        localization->LanguageChanged().Remove(this, &GameController::OnLanguageChanged);
    // Announced while the controller is still in the slot, so listeners can reach it through
    // Instance(). Afterwards InstanceExists() is false.
    OnGameDestroyed.Invoke();
    if (Slot().get() == this) Retired() = std::move(Slot());
}

Engine::DateTime GameController::ServerInstallationTime() {
    if (!serverInstallationTime) {
        serverInstallationTime = UserDataManager::Instance().LoadDateTime(installationServerDateTime);
        // With nothing stored, the current time stands in for the rest of the run but is not
        // saved; only SetServerInstallationTime writes it.
        if (!serverInstallationTime) serverInstallationTime = ServerTime::Time();
    }
    return *serverInstallationTime;
}

void GameController::SetServerInstallationTime(const Engine::DateTime& time) {
    serverInstallationTime = time;
    UserDataManager::Instance().Save(installationServerDateTime, time);
}

// Returns null when there is no controller, rather than creating one as Instance() would;
// Behaviour() does the same.
Engine::GameObject* GameController::ObjectController() {
    return InstanceExists() ? Slot()->objectController.Get() : nullptr;
}

Utils::EmptyComponent* GameController::Behaviour() {
    return InstanceExists() ? Slot()->objectControllerBehaviour.Get() : nullptr;
}

// ---- ApplicationPauseReceiver ------------------------------------------------------------

void ApplicationPauseReceiver::Init(std::function<void()> onDestroyed) {
    if (isInited) return;
    isInited = true;
    auto* go = Engine::GameObject::Create("ApplicationPauseReceiver");
    auto* receiver = go->AddComponent<ApplicationPauseReceiver>();
    receiver->onDestroyed = std::move(onDestroyed);
    Engine::Object::DontDestroyOnLoad(go);
}

void ApplicationPauseReceiver::Awake() { Engine::Debug::Log("ApplicationPauseReceiver awake"); }

void ApplicationPauseReceiver::OnApplicationPause(bool pause) {
    // The existence test keeps a late engine callback from creating a new controller.
    if (GameController::InstanceExists()) GameController::Instance().GamePaused(pause);
}

void ApplicationPauseReceiver::OnApplicationFocus(bool hasFocus) {
    if (GameController::InstanceExists()) GameController::Instance().GamePaused(!hasFocus);
}

void ApplicationPauseReceiver::OnDestroy() {
    if (onDestroyed) onDestroyed();
}

// ---- state-driven components ----------------------------------------------------------------

void GameStateEnabler::Awake() {
    GameController::OnGameStateChangedEvent.Add(
        Engine::Delegate<void(GameState, const StateArgs&)>::Keyed(this, nullptr, [this](GameState s, const StateArgs&) { Apply(s); }));
    Apply(GameController::Instance().CurrentGameState());
}

void GameStateEnabler::OnDestroy() {
    // The key repeats the owner and null pair used when adding; a lambda could not be matched
    // otherwise.
    GameController::OnGameStateChangedEvent.RemoveKey(Engine::DelegateKey::Make(this, static_cast<const void*>(nullptr)));
}

void GameStateEnabler::Apply(GameState state) {
    bool active = std::find(activeOnStates.begin(), activeOnStates.end(), state) != activeOnStates.end();
    gameObject()->SetActive(active);
}

void GameStateTrigger::Start() {
    GameController::OnGameStateChangedEvent.Add(Engine::Delegate<void(GameState, const StateArgs&)>::Keyed(
        this, nullptr, [this](GameState s, const StateArgs&) { Evaluate(s); }));
    Evaluate(GameController::Instance().CurrentGameState());
}

void GameStateTrigger::OnDestroy() {
    GameController::OnGameStateChangedEvent.RemoveKey(Engine::DelegateKey::Make(this, static_cast<const void*>(nullptr)));
}

// Alternates between waiting and entered. With PAUSE and GAME_OVER listed, PAUSE fires
// OnTriggered, a following GAME_OVER fires only OnInvalidState, and the state after that is tested
// against the list again.
void GameStateTrigger::Evaluate(GameState state) {
    if (TriggerGameStates.empty()) return;
    if (isEnter) {
        OnInvalidState.Invoke();
        isEnter = false;
        return;
    }
    for (GameState s : TriggerGameStates) {
        if (s == state || s == GameState::ANY) {
            OnTriggered.Invoke();
            isEnter = true;
            return;
        }
    }
}

}  // namespace GameCore
