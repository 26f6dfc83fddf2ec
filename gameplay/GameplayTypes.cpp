/*
 * Registers the gameplay types by running one registration function per area in turn, so a single
 * call to RegisterTypes covers vehicles, progression, debug panels, puzzles, scene utilities,
 * races, achievements, heroes and effects.
 */
#include "gameplay/GameplayTypes.h"

#include "gameplay/debug/DebugPanels.h"
#include "gameplay/hero/HeroTypes.h"
#include "gameplay/progression/AchievementTypes.h"
#include "gameplay/progression/ProgressionTypes.h"
#include "gameplay/puzzle/SceneUtilities.h"
#include "gameplay/puzzle/SlidePuzzle.h"
#include "gameplay/race/RaceTypes.h"
#include "gameplay/vehicle/VehicleTypes.h"

namespace Gameplay {

void RegisterTypes() {
    RegisterVehicleTypes();
    RegisterProgressionTypes();
    RegisterDebugTypes();
    RegisterPuzzleTypes();
    RegisterSceneUtilityTypes();
    RegisterRaceTypes();
    RegisterAchievementTypes();
    RegisterHeroAndEffectsTypes();
}

}  // namespace Gameplay
