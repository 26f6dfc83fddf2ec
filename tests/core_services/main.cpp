/*
 * Starts Google Test, turns the debug echo off, then registers the engine, core, service and test
 * types once, before the first test runs, because records are serialized through the type
 * registry.
 */
#include <gtest/gtest.h>

#include "core_services/CoreTypes.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "engine/core/Debug.h"
#include "engine/EngineTypes.h"
#include "TestTypes.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Engine::Debug::SetEcho(false);
    Engine::RegisterTypes();
    Pelmark::RegisterCoreTypes();
    Pelmark::RegisterServiceTypes({&CoreTests::RegisterConsentStandIn, &CoreTests::RegisterCrossPromoStandIn,
                                   &Pelmark::RegisterPlaceholderNativeServices});
    CoreTests::RegisterTestTypes();
    return RUN_ALL_TESTS();
}
