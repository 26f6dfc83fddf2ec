/*
 * Checks a component that draws linear fog in and back out when the game enters a listed state or
 * ShowBlink is called. Game time is stepped by hand, and the tests read two shared things: the
 * global RenderSettings and the events list, which the three listeners fill in the order start,
 * middle, hide. A normal blink reaches its middle after about half a second and ends after about
 * one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/media/Rendering.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "ui/helpers/FogBlink.h"

namespace {

using Engine::RenderSettings;
using GameCore::GameController;
using GameCore::GameState;
using GameCore::UI::UiFogBlink;

class FogBlinkTest : public ::testing::Test {
protected:
    Engine::TestWorld world;
    UiFogBlink* blink = nullptr;
    std::vector<std::string> events;

    void SetUp() override {
        GameController::Instance();
        blink = Engine::GameObject::Create("Fog")->AddComponent<UiFogBlink>();
        // GAMEPLAY is not listed, so tests use it to leave BUILD and enter it again.
        blink->ShowGameStates = {GameState::BUILD};
        // Linear easing makes the distance at a given time a plain proportion.
        blink->showEase = blink->hideEase = Engine::Ease::Linear;
        blink->OnBlinkStart.AddListener([this] { events.push_back("start"); });
        blink->OnBlinkMiddle.AddListener([this] { events.push_back("middle"); });
        blink->OnBlinkHide.AddListener([this] { events.push_back("hide"); });
        world.Step();
    }
};

TEST_F(FogBlinkTest, AListedStateClosesTheFogThenOpensItAgain) {
    GameController::Instance().SetGameState(GameState::BUILD);
    EXPECT_TRUE(blink->IsShowed());
    EXPECT_TRUE(RenderSettings::fog());
    EXPECT_EQ(RenderSettings::fogMode(), Engine::FogMode::Linear);
    world.StepSeconds(0.25);
    // Halfway through closing, half of the open distances is left: 50 gives 25 and 100 gives 50.
    // The tolerances are 3 percent of the open values, for frame rounding.
    EXPECT_NEAR(RenderSettings::fogStartDistance(), 25, 1.5f);
    EXPECT_NEAR(RenderSettings::fogEndDistance(), 50, 3);
    world.StepSeconds(0.27);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "middle"}));
    world.StepSeconds(0.55);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "middle", "hide"}));
    EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance(), 50);
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 100);
    EXPECT_FALSE(RenderSettings::fog()) << "the scene had no fog";
    EXPECT_FALSE(blink->IsShowed());
}

TEST_F(FogBlinkTest, ASceneWithFogKeepsItWithTheOpenDistances) {
    RenderSettings::SetFog(true);
    RenderSettings::SetFogStartDistance(10);
    RenderSettings::SetFogEndDistance(20);
    blink->ShowBlink(1);
    world.StepSeconds(1.2);
    EXPECT_TRUE(RenderSettings::fog());
    // The scene's 10 and 20 are not restored; the blink ends on its own open distances.
    EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance(), 50);
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 100);
}

TEST_F(FogBlinkTest, AStateEnteredTwiceInOneBlinkGivesOneBlink) {
    GameController::Instance().SetGameState(GameState::BUILD);
    world.StepSeconds(0.2);
    GameController::Instance().SetGameState(GameState::GAMEPLAY);
    // Re-entered 0.2 s in, still closing: a second blink would add another start to the list.
    GameController::Instance().SetGameState(GameState::BUILD);
    world.StepSeconds(1.5);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "middle", "hide"}));
}

TEST_F(FogBlinkTest, AZeroMultiplierBlinksAtOnce) {
    blink->ShowBlink(0);
    // No frame is stepped, so all three events must have come inside the ShowBlink call.
    EXPECT_EQ(events, (std::vector<std::string>{"start", "middle", "hide"}));
    EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance(), 50);
    EXPECT_FALSE(RenderSettings::fog());
}

TEST_F(FogBlinkTest, DestroyedMidTweenItCallsNothingAndLeavesTheFogOpen) {
    GameController::Instance().SetGameState(GameState::BUILD);
    world.StepSeconds(0.3);
    // Proves the fog is partly closed, so the 50 read later is a real restore.
    ASSERT_LT(RenderSettings::fogStartDistance(), 50);
    Engine::Object::Destroy(blink->gameObject());
    world.StepSeconds(1.5);
    EXPECT_EQ(events, (std::vector<std::string>{"start"})) << "no middle or end from a dead component";
    EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance(), 50);
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 100);
    EXPECT_FALSE(RenderSettings::fog());
    GameController::Instance().SetGameState(GameState::GAMEPLAY);
    GameController::Instance().SetGameState(GameState::BUILD);
    world.Step();
    EXPECT_EQ(events.size(), 1u) << "unsubscribed";
}

TEST_F(FogBlinkTest, DestroyedWhileOpeningItStopsTheOpeningToo) {
    blink->ShowBlink(1);
    // Between the middle, near 0.5 s, and the end, near 1 s: the opening is running.
    world.StepSeconds(0.7);
    ASSERT_EQ(events, (std::vector<std::string>{"start", "middle"}));
    Engine::Object::Destroy(blink->gameObject());
    world.StepSeconds(1);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 100);
}

}  // namespace
