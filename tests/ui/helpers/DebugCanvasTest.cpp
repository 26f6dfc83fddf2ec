/*
 * Drives the debug canvas the way a developer would: a function key shows a panel, a tap on its
 * toggle opens the window, and taps on the window's buttons change the indices. The fixture loads
 * the project's assets and makes a fresh canvas for each test. Tests check the component's fields
 * as well as what the UI shows, so a broken link between button and component fails them.
 */
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Resources.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/UiDriver.h"
#include "gameplay/debug/DebugPanels.h"

namespace {

using Engine::GameObject;

/// The developer panels of the sample content, driven by keys and taps.
class DebugCanvasTest : public ::testing::Test {
protected:
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    Engine::UiDriver ui;
    GameObject* canvas = nullptr;

    void SetUp() override {
        Engine::UiDriver::EnsureEventSystem();
        auto* templ = Engine::Resources::Load<GameObject>("UI/Debug/DebugCanvas");
        ASSERT_NE(templ, nullptr);
        canvas = Engine::Instantiate(templ);
        // The tap paths below start with this name, so they stop resolving if it changes.
        canvas->SetName("DebugCanvas");
        world.Step(2);
    }
};

TEST_F(DebugCanvasTest, TheLevelPanelOpensByKeyAndStepsByTaps) {
    // The panel starts inactive, so the search has to include inactive objects.
    auto* panel = canvas->GetComponentInChildren<GameplayUtils::Debug::LoadLevel>(true);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    ui.PressKey(Engine::KeyCode::F1);
    EXPECT_TRUE(panel->gameObject()->activeInHierarchy());
    ASSERT_TRUE(ui.Tap("DebugCanvas/LevelPanel/Toggle"));
    EXPECT_TRUE(Engine::UiDriver::IsVisible("DebugCanvas/LevelPanel/Window/NextLevel"));
    ASSERT_TRUE(ui.Tap("DebugCanvas/LevelPanel/Window/NextLevel"));
    EXPECT_EQ(panel->levelIndex, 1);
    EXPECT_EQ(Engine::UiDriver::Text("DebugCanvas/LevelPanel/Window/Level"), "1");
    ASSERT_TRUE(ui.Tap("DebugCanvas/LevelPanel/Window/NextWorld"));
    EXPECT_EQ(panel->worldIndex, 1);
    // Moving to another world drops the level from 1 back to 0.
    EXPECT_EQ(panel->levelIndex, 0);
    ui.PressKey(Engine::KeyCode::F1);
    EXPECT_FALSE(panel->gameObject()->activeInHierarchy());
}

TEST_F(DebugCanvasTest, TheChunkPanelOpensByKey) {
    auto* panel = canvas->GetComponentInChildren<GameplayUtils::Debug::LoadChunk>(true);
    ASSERT_NE(panel, nullptr);
    ui.PressKey(Engine::KeyCode::F2);
    ASSERT_TRUE(ui.Tap("DebugCanvas/ChunkPanel/Toggle"));
    EXPECT_TRUE(panel->window->activeInHierarchy());
    EXPECT_TRUE(ui.Tap("DebugCanvas/ChunkPanel/Window/Next"));
    EXPECT_EQ(panel->chunkIndex, 0) << "no level is loaded: nothing to step over";
}

}  // namespace
