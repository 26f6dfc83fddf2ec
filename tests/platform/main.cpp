/*
 * Registers the engine's and the receivers' types before any test runs, with log echo off.
 */
#include <gtest/gtest.h>

#include "Receivers.h"
#include "engine/core/Debug.h"
#include "engine/EngineTypes.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Engine::Debug::SetEcho(false);
    Engine::RegisterTypes();
    PlatformTests::RegisterReceiverTypes();
    return RUN_ALL_TESTS();
}
