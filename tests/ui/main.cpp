#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/EngineTypes.h"
#include "game_framework/GameFrameworkTypes.h"
#include "gameplay/GameplayTypes.h"
#include "ui/UiTypes.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Engine::Debug::SetEcho(false);
    Engine::RegisterTypes();
    GameCore::RegisterTypes();
    Gameplay::RegisterTypes();
    UI::RegisterTypes();
    return RUN_ALL_TESTS();
}
