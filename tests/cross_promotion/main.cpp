/*
 * Entry point of a test program: it lets GoogleTest take its own flags from the command line,
 * registers the engine, core, service, privacy and cross-promotion types before a test can run,
 * and returns the test result as the exit code.
 */
#include <gtest/gtest.h>

#include "core_services/CoreTypes.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "cross_promotion/CrossPromoRegistration.h"
#include "cross_promotion/Units/AdvertUnits.h"
#include "engine/EngineTypes.h"
#include "engine/core/Debug.h"
#include "privacy/PrivacyTypes.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Engine::Debug::SetEcho(false);
    Engine::RegisterTypes();
    Pelmark::RegisterCoreTypes();
    Pelmark::RegisterServiceTypes(
        {&Pelmark::Privacy::RegisterConsentServiceTypes, &Pelmark::CrossPromo::RegisterCrossPromoServiceTypes});
    Pelmark::Privacy::RegisterPrivacyTypes();
    Pelmark::CrossPromo::RegisterCrossPromoTypes();
    Pelmark::CrossPromo::UseAdvertUnits();
    return RUN_ALL_TESTS();
}
