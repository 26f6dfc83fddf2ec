/*
 * Runs the UI tests after registering the types of the engine, services, cross-promotion, game
 * framework, gameplay and UI, which has to come first because the tests load JSON scenes and
 * assets that refer to component types by name.
 */
#include <gtest/gtest.h>

#include "core_services/CoreTypes.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "cross_promotion/CrossPromoRegistration.h"
#include "engine/core/Debug.h"
#include "engine/EngineTypes.h"
#include "game_framework/GameFrameworkTypes.h"
#include "gameplay/GameplayTypes.h"
#include "ui/UiTypes.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Engine::Debug::SetEcho(false);
    Engine::RegisterTypes();
    Pelmark::RegisterCoreTypes();
    Pelmark::RegisterServiceTypes({&Pelmark::CrossPromo::RegisterCrossPromoServiceTypes});
    Pelmark::CrossPromo::RegisterCrossPromoTypes();
    GameCore::RegisterTypes();
    Gameplay::RegisterTypes();
    UI::RegisterTypes();
    return RUN_ALL_TESTS();
}
