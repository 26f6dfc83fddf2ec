/*
 * Describes the framework's enum and components to the engine's type registry under their string
 * names, then calls the registration function of each sub-area. GameState and the controller's
 * components are handled directly; physics, toolbox, cameras, sound, upgrades, rendering,
 * performance and quality register their own types.
 */
#include "game_framework/GameFrameworkTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game_framework/GameController.h"
#include "game_framework/cameras/CamerasTypes.h"
#include "game_framework/performance/FpsToText.h"
#include "game_framework/performance/Performance.h"
#include "game_framework/physics/PhysicsTypes.h"
#include "game_framework/quality/QualitySettings.h"
#include "game_framework/rendering/RenderingHelpers.h"
#include "game_framework/sound/SoundTypes.h"
#include "game_framework/toolbox/ToolboxTypes.h"
#include "game_framework/upgrades/UpgradeTypes.h"

namespace GameCore {

void RegisterTypes() {
    using Engine::TypeRegistry;
    // The strings match those of GameStateName, and a new state has to be added in both places.
    // UserDataManager::SaveEnum writes the registered member name, so renaming a string here would
    // stop values saved under the old name from being found.
    TypeRegistry::Enum<GameState>("GameCore.GameState",
                                  {{"ANY", GameState::ANY},
                                   {"LAUNCH", GameState::LAUNCH},
                                   {"GAMEPLAY", GameState::GAMEPLAY},
                                   {"PAUSE", GameState::PAUSE},
                                   {"RESUME", GameState::RESUME},
                                   {"TAP_TO_PLAY", GameState::TAP_TO_PLAY},
                                   {"PRE_TAP_TO_PLAY", GameState::PRE_TAP_TO_PLAY},
                                   {"GAME_OVER", GameState::GAME_OVER},
                                   {"DEBUG_PANEL", GameState::DEBUG_PANEL},
                                   {"LOADING", GameState::LOADING},
                                   {"MAIN_MENU", GameState::MAIN_MENU},
                                   {"BUILD", GameState::BUILD},
                                   {"CRATE", GameState::CRATE},
                                   {"GAMEPLAY_COUNTDOWN", GameState::GAMEPLAY_COUNTDOWN}});
    TypeRegistry::Class<Utils::EmptyComponent>("GameCore.Utils.EmptyComponent").Base<Engine::MonoBehaviour>();
    // Registered without fields: isInited is static and onDestroyed is a callback set in code by
    // Init.
    TypeRegistry::Class<ApplicationPauseReceiver>("GameCore.ApplicationPauseReceiver").Base<Engine::MonoBehaviour>();
    // The field holds the list that Apply searches; left empty, it keeps the object inactive in
    // every state.
    TypeRegistry::Class<GameStateEnabler>("GameCore.GameStateEnabler")
        .Base<Engine::MonoBehaviour>()
        .Field<&GameStateEnabler::activeOnStates>("activeOnStates");
    // isEnter is registered along with the settings, although Evaluate changes it at run time. An
    // instance that starts with it true fires OnInvalidState on its first evaluation.
    TypeRegistry::Class<GameStateTrigger>("GameCore.GameStateTrigger")
        .Base<Engine::MonoBehaviour>()
        .Field<&GameStateTrigger::TriggerGameStates>("TriggerGameStates")
        .Field<&GameStateTrigger::OnTriggered>("OnTriggered")
        .Field<&GameStateTrigger::OnInvalidState>("OnInvalidState")
        .Field<&GameStateTrigger::isEnter>("isEnter");
    RegisterPhysicsTypes();
    RegisterToolboxTypes();
    RegisterCameraTypes();
    RegisterSoundTypes();
    RegisterUpgradeTypes();
    Utils::RegisterRenderingTypes();
    Performance::RegisterPerformanceTypes();
    Performance::RegisterFpsToTextTypes();
    Quality::RegisterQualityTypes();
}

}  // namespace GameCore
