/*
 * Turns states into names for logging and tells which states are popups. Both popup tests rest on
 * the single list in showAsPopups, so a state added there is recognised by both.
 */
#include "game_framework/GameState.h"

#include <algorithm>

namespace GameCore {

const char* GameStateName(GameState state) {
    switch (state) {
        case GameState::ANY: return "ANY";
        case GameState::LAUNCH: return "LAUNCH";
        case GameState::GAMEPLAY: return "GAMEPLAY";
        case GameState::PAUSE: return "PAUSE";
        case GameState::RESUME: return "RESUME";
        case GameState::TAP_TO_PLAY: return "TAP_TO_PLAY";
        case GameState::PRE_TAP_TO_PLAY: return "PRE_TAP_TO_PLAY";
        case GameState::GAME_OVER: return "GAME_OVER";
        case GameState::DEBUG_PANEL: return "DEBUG_PANEL";
        case GameState::LOADING: return "LOADING";
        case GameState::MAIN_MENU: return "MAIN_MENU";
        case GameState::BUILD: return "BUILD";
        case GameState::CRATE: return "CRATE";
        case GameState::GAMEPLAY_COUNTDOWN: return "GAMEPLAY_COUNTDOWN";
    }
    // Reached only by a value outside the enumerators, such as a number cast to GameState.
    return "UNKNOWN";
}

const std::vector<GameState>& GameStates::showAsPopups() {
    static const std::vector<GameState> popups{GameState::DEBUG_PANEL};
    return popups;
}

bool GameStates::ItIsPopupState(GameState state) {
    const auto& popups = showAsPopups();
    return std::find(popups.begin(), popups.end(), state) != popups.end();
}

// One popup among the states is enough: GAMEPLAY with DEBUG_PANEL gives true. An empty list gives
// false.
bool GameStates::ItIsPopupState(const std::vector<GameState>& states) {
    return std::any_of(states.begin(), states.end(), [](GameState s) { return ItIsPopupState(s); });
}

}  // namespace GameCore
