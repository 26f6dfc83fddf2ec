#pragma once
// The one object that knows which state the game is in. It keeps the history
// of states (each at most once; the current state is the last entry, LAUNCH
// when empty), lets listeners veto a change before it happens, announces every
// change, relays the application's pause and focus, and counts launches,
// sessions and login days in the player-data store.
//
// Created on first access to Instance(); backed by two objects kept across
// scene loads: its host "GameController" and the "ApplicationPauseReceiver".
// Main thread only; listeners run synchronously in subscription order.

#include <optional>
#include <string>
#include <vector>

#include "engine/data/DesignerEvent.h"
#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/math/DateTime.h"
#include "game_framework/GameState.h"
#include "game_framework/UserData/UserDataValues.h"

namespace Pelmark::Localization {
class ILanguage;
}

namespace GameCore {

namespace Utils {
/// A component with no behaviour (the host object's marker).
class EmptyComponent : public Engine::MonoBehaviour {};
}  // namespace Utils

class GameController {
public:
    static constexpr const char* ObjectTemplateName = "GameController";
    static constexpr int ApplicationTargetFrameRate = 60;
    static constexpr const char* timeGameControllerInitialisedBefore = "firstTimeGameControllerInitialised";
    static constexpr const char* launchCountDataName = "launchCountDataName";
    static constexpr const char* launchCountLocalDataName = "launchCountLocalDataName";
    static constexpr const char* sessionCountDataName = "sessionCountDataName";
    static constexpr const char* lastTimeLogInDateTimeDataName = "lastTimeLogInDateTimeDataName";
    static constexpr const char* logInDayCountDataName = "logInDayCountDataName";
    static constexpr const char* installationServerDateTime = "installationServerDateTimeDataName";

    /// The controller, created and initialised on first access.
    static GameController& Instance();
    static bool InstanceExists();

    /// (current state, requested state, veto flag by reference)
    static Engine::Event<GameState, GameState, bool&> OnGameStateWillChange;
    /// (new state, arguments)
    static Engine::Event<GameState, const StateArgs&> OnGameStateChangedEvent;
    static Engine::Event<bool> OnGamePaused;
    Engine::Event<> OnGameDestroyed;

    GameState CurrentGameState() const;
    std::optional<GameState> LastGameState() const;
    const std::vector<GameState>& History() const { return statesHistory; }

    /// Requests a state: logged, dropped when it is the current one or vetoed.
    void SetGameState(GameState state, const StateArgs& args = {});
    /// The back step: drops the current state and announces the previous one.
    void SetLastGameState();

    int LaunchCount() const { return launchCount; }
    int SessionCount() const { return sessionCount; }
    int LoginDaysCount() const { return logInDaysCount; }
    bool IsFirstLaunch() const { return firstLaunch; }
    bool PossibleiCloudSync() const { return possibleiCloudSync; }
    bool IsApplicationPaused() const { return isApplicationPaused; }
    bool GameStateChangeEnabled() const { return _gameStateChangeEnabled; }
    void SetGameStateChangeEnabled(bool value) { _gameStateChangeEnabled = value; }
    Engine::DateTime ServerInstallationTime();
    void SetServerInstallationTime(const Engine::DateTime& time);
    const std::string& Language() { return language.Value(); }

    static Engine::GameObject* ObjectController();
    static Utils::EmptyComponent* Behaviour();

    /// Called by the pause receiver: pause and focus changes (only changes count).
    void GamePaused(bool paused);
    /// Called when the pause receiver dies (application end).
    void OnDestroyed();

private:
    GameController();
    void Initialise();
    void CountLaunch();
    void CountLoginDay();
    void CountSession();
    /// Once the core framework is up: re-applies the saved language and follows later changes.
    void OnCoreReady();
    void OnLanguageChanged(const std::shared_ptr<const Pelmark::Localization::ILanguage>& changed);

    Engine::Ref<Engine::GameObject> objectController;
    Engine::Ref<Utils::EmptyComponent> objectControllerBehaviour;
    bool firstLaunch = false;
    int launchCount = 0;
    int sessionCount = 0;
    std::optional<Engine::DateTime> lastLoginDayTime;
    int logInDaysCount = 0;
    bool possibleiCloudSync = false;
    Utils::UserData::UserDataString language;
    std::vector<GameState> statesHistory;
    bool _gameStateChangeEnabled = false;
    std::optional<Engine::DateTime> serverInstallationTime;
    Engine::DateTime lastPauseDateTime;
    bool isApplicationPaused = false;
};

/// Relays the application's pause and focus to the game controller.
class ApplicationPauseReceiver : public Engine::MonoBehaviour {
public:
    static bool isInited;
    /// Creates the receiver object once; later calls do nothing.
    static void Init(std::function<void()> onDestroyed);
    std::function<void()> onDestroyed;

    void Awake() override;
    void OnApplicationPause(bool pause) override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnDestroy() override;
};

/// Sets its own object active exactly in the listed states.
class GameStateEnabler : public Engine::MonoBehaviour {
public:
    std::vector<GameState> activeOnStates;
    void Awake() override;
    void OnDestroy() override;

private:
    void Apply(GameState state);
};

/// Fires OnTriggered when a listed state (or ANY) is entered, OnInvalidState on the next change.
class GameStateTrigger : public Engine::MonoBehaviour {
public:
    std::vector<GameState> TriggerGameStates;
    Engine::DesignerEvent OnTriggered;
    Engine::DesignerEvent OnInvalidState;
    bool isEnter = false;
    void Start() override;
    void OnDestroy() override;

private:
    void Evaluate(GameState state);
};

/// The device's local time; no time server is consulted.
struct ServerTime {
    static Engine::DateTime Time();
};

}  // namespace GameCore
