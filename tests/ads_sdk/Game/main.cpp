/*
 * Runs the linked GoogleTest suites after turning off the engine's log echo and registering the
 * engine, framework, privacy, SDK and game types they use.
 */
#include <gtest/gtest.h>

#include "ads_sdk/Game/GameAdsTypes.h"
#include "ads_sdk/SdkTypes.h"
#include "core_services/CoreTypes.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "engine/EngineTypes.h"
#include "engine/core/Debug.h"
#include "game_framework/GameFrameworkTypes.h"
#include "gameplay/GameplayTypes.h"
#include "privacy/PrivacyTypes.h"
#include "ui/UiTypes.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Engine::Debug::SetEcho(false);
    Engine::RegisterTypes();
    Pelmark::RegisterCoreTypes();
    // The splash starts the framework's services (the consent service among them).
    Pelmark::RegisterServiceTypes(
        {&Pelmark::Privacy::RegisterConsentServiceTypes, &Tollane::Quilbo::RegisterSdkServiceTypes});
    Pelmark::Privacy::RegisterPrivacyTypes();
    Tollane::Quilbo::RegisterSdkTypes();
    GameCore::RegisterTypes();
    Gameplay::RegisterTypes();
    UI::RegisterTypes();
    GamePlay::Monetization::RegisterGameAdsTypes();
    // The registrations have to come first: the fixtures load scenes and assets whose JSON names
    // its types by text, such as "SplashScreen.SplashScreen".
    return RUN_ALL_TESTS();
}
