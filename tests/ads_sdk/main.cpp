#include <gtest/gtest.h>

#include "ads_sdk/SdkTypes.h"
#include "core_services/CoreTypes.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "cross_promotion/CrossPromoRegistration.h"
#include "engine/EngineTypes.h"
#include "engine/core/Debug.h"
#include "game_framework/GameFrameworkTypes.h"
#include "gameplay/GameplayTypes.h"
#include "ui/UiTypes.h"
#include "privacy/PrivacyTypes.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Engine::Debug::SetEcho(false);
    Engine::RegisterTypes();
    Pelmark::RegisterCoreTypes();
    Pelmark::RegisterServiceTypes(
        {&Pelmark::Privacy::RegisterConsentServiceTypes, &Pelmark::CrossPromo::RegisterCrossPromoServiceTypes,
         &Tollane::Quilbo::RegisterSdkServiceTypes});
    Pelmark::Privacy::RegisterPrivacyTypes();
    Pelmark::CrossPromo::RegisterCrossPromoTypes();
    Tollane::Quilbo::RegisterSdkTypes();
    // The splash loads the first level and shows windows: the game's own types.
    GameCore::RegisterTypes();
    Gameplay::RegisterTypes();
    UI::RegisterTypes();
    return RUN_ALL_TESTS();
}
