#pragma once
// The application states, and the popup states.

#include <any>
#include <string>
#include <vector>

namespace GameCore {

enum class GameState {
    ANY = 0,  // wildcard in listeners' lists; never set
    LAUNCH = 1,
    GAMEPLAY = 2,
    PAUSE = 3,
    RESUME = 4,
    TAP_TO_PLAY = 5,
    PRE_TAP_TO_PLAY = 6,
    GAME_OVER = 7,
    DEBUG_PANEL = 8,
    LOADING = 9,
    MAIN_MENU = 10,
    BUILD = 11,
    CRATE = 12,
    GAMEPLAY_COUNTDOWN = 13,
};

/// The optional arguments handed to state-change listeners.
using StateArgs = std::vector<std::any>;

const char* GameStateName(GameState state);

struct GameStates {
    /// The states shown as popups: DEBUG_PANEL only.
    static const std::vector<GameState>& showAsPopups();
    static bool ItIsPopupState(GameState state);
    static bool ItIsPopupState(const std::vector<GameState>& states);
};

}  // namespace GameCore
