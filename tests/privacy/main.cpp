/*
 * Registers the engine, core, service and privacy types once, in that order, before RUN_ALL_TESTS,
 * so that the tests find them in place.
 */
#include <gtest/gtest.h>

#include "core_services/CoreTypes.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "engine/core/Debug.h"
#include "engine/EngineTypes.h"
#include "privacy/PrivacyTypes.h"
#include "PrivacyTestTypes.h"

int main(int argc, char** argv) {
    // Takes the flags it knows out of argv.
    testing::InitGoogleTest(&argc, argv);
    Engine::Debug::SetEcho(false);
    Engine::RegisterTypes();
    Pelmark::RegisterCoreTypes();
    Pelmark::RegisterServiceTypes({&Pelmark::Privacy::RegisterConsentServiceTypes, &PrivacyTests::RegisterCrossPromoStandIn,
                                   &Pelmark::RegisterPlaceholderNativeServices});
    Pelmark::Privacy::RegisterPrivacyTypes();
    PrivacyTests::RegisterPrivacyTestTypes();
    return RUN_ALL_TESTS();
}
