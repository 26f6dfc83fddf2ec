/*
 * Registers the engine, core, service and module types in that order, then runs the GoogleTest
 * tests and returns their result as the exit code.
 */
#include <gtest/gtest.h>

#include "ads_sdk/SdkTypes.h"
#include "core_services/CoreTypes.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "cross_promotion/CrossPromoRegistration.h"
#include "engine/EngineTypes.h"
#include "engine/core/Debug.h"
#include "privacy/PrivacyTypes.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Engine::Debug::SetEcho(false);
    Engine::RegisterTypes();
    Pelmark::RegisterCoreTypes();
    // The modules above the core hand in their service registrations as function pointers.
    Pelmark::RegisterServiceTypes(
        {&Pelmark::Privacy::RegisterConsentServiceTypes, &Pelmark::CrossPromo::RegisterCrossPromoServiceTypes,
         &Tollane::Quilbo::RegisterSdkServiceTypes});
    Pelmark::Privacy::RegisterPrivacyTypes();
    Pelmark::CrossPromo::RegisterCrossPromoTypes();
    Tollane::Quilbo::RegisterSdkTypes();
    return RUN_ALL_TESTS();
}
