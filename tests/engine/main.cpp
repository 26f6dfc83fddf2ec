/*
 * Runs the tests after registering the engine's and the probes' types, with debug echo off.
 */
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/EngineTypes.h"
#include "Probes.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Engine::Debug::SetEcho(false);
    Engine::RegisterTypes();
    EngineTests::RegisterProbeTypes();
    return RUN_ALL_TESTS();
}
