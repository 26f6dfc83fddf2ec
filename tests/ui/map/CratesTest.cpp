/*
 * Checks the opening of reward crates, from the taps through the animation to the credited coins
 * and the next game state. The fixture writes a minimal scene with a controller and three crates
 * and calls the end of the animation directly, so each rule can be checked without waiting. The
 * last test uses the project's own assets instead and goes the whole way through real taps,
 * elapsed time and the reward window. Rewards are credited when the opening ends, while the
 * depot's callback waits for the window's confirmation if there is a window.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/data/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "game_framework/toolbox/Currency.h"
#include "engine/scene/GameObject.h"
#include "gameplay/progression/Collectables.h"
#include "engine/testing/UiDriver.h"
#include "ui/map/Crates.h"
#include "ui/map/CratesView.h"

namespace {

using namespace Scenes::Flarnow::Scripts::Crates;
using GameCore::GameState;

/// A scene with a crate controller and its three crates, each with an animator.
void WriteCrates(const Engine::TestWorld& world) {
    // References are full paths from the scene root, so these names have to match the ones in the
    // controller's fields below. The empty check puts a comma before each crate but the first.
    std::string crates;
    for (const char* name : {"Common", "Rare", "Epic"})
        crates += std::string(crates.empty() ? "" : ", ") + R"({"name": ")" + name +
                  R"(", "components": [{"type": "Engine.Animator"}, {"type": "Scenes.Flarnow.Scripts.Crates.Crate",
                     "fields": {"animator": {"ref": "Crates/Container/)" + name + R"(", "component": "Engine.Animator"}}}]})";
    world.WriteAsset("Scenes/Crates.json", R"({"objects": [{"name": "Crates",
        "components": [{"type": "Scenes.Flarnow.Scripts.Crates.CratesController", "fields": {
            "common": {"ref": "Crates/Container/Common", "component": "Scenes.Flarnow.Scripts.Crates.Crate"},
            "rare": {"ref": "Crates/Container/Rare", "component": "Scenes.Flarnow.Scripts.Crates.Crate"},
            "epic": {"ref": "Crates/Container/Epic", "component": "Scenes.Flarnow.Scripts.Crates.Crate"},
            "cratesContainer": {"ref": "Crates/Container"}}}],
        "children": [{"name": "Container", "children": [)" + crates + "]}]}]}");
    world.WriteAsset("Resources/Currency/Coins.json",
                     R"({"type": "GameCore.Currency.CurrencyNode", "name": "Coins", "fields": {"id": "coins"}})");
}

class CratesTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteCrates(world);
        Engine::SceneManager::LoadScene("Crates");
        // The assets have to be written before the scene loads, and the frames let the loaded
        // controller come up before Instance is asked for it.
        world.Step(2);
        controller = CratesController::Instance();
        ASSERT_NE(controller, nullptr);
        GameCore::GameController::Instance().SetGameState(GameState::GAMEPLAY);
    }
    GameState State() { return GameCore::GameController::Instance().CurrentGameState(); }
    std::vector<Reward> Coins(int amount) {
        Reward reward;
        reward.currencyNode = Engine::Resources::Load<GameCore::Currency::CurrencyNode>("Currency/Coins");
        reward.currencyAmount = amount;
        return {reward};
    }

    Engine::TestWorld world;
    CratesController* controller = nullptr;
};

struct TapCase {
    int tap;
    bool shakes;
    bool opens;
    float speed;
};

TEST_F(CratesTest, TwoTapsShakeTheCrateTheThirdOpensItAndLaterOnesSpeedItUp) {
    controller->Show(CratesController::CrateType::Common, Coins(10));
    Crate* crate = controller->GetCrate(CratesController::CrateType::Common);
    // The first two taps shake the crate and the third opens it at normal speed. Each tap after
    // that adds 0.5 to the animator's speed: 1.5 at the fourth, 2.0 at the fifth.
    const TapCase cases[] = {{1, true, false, 1.0f}, {2, true, false, 1.0f}, {3, false, true, 1.0f},
                             {4, false, true, 1.5f}, {5, false, true, 2.0f}};
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.tap);
        // A trigger set by an earlier tap could still be set here, so both are cleared to make the
        // checks speak of this tap alone.
        crate->animator->ResetTrigger("Tap");
        crate->animator->ResetTrigger("Open");
        controller->Tap();
        EXPECT_EQ(crate->animator->IsTriggerSet("Tap"), c.shakes);
        EXPECT_EQ(crate->animator->IsTriggerSet("Open"), c.opens);
        EXPECT_FLOAT_EQ(crate->animator->speed, c.speed);
    }
}

TEST_F(CratesTest, AnUnknownCrateTypeIsRefusedBeforeAnythingChanges) {
    // The type has to be checked before Show touches anything: the state stays GAMEPLAY instead of
    // turning to CRATE, and the container stays as it was.
    EXPECT_THROW(controller->Show(static_cast<CratesController::CrateType>(7), Coins(10)), std::out_of_range);
    EXPECT_EQ(State(), GameState::GAMEPLAY);
    EXPECT_TRUE(controller->cratesContainer->activeSelf());
}

TEST_F(CratesTest, AnOpeningGivesItsRewardsOnceAndEndsInTapToPlay) {
    auto* coins = Engine::Resources::Load<GameCore::Currency::CurrencyNode>("Currency/Coins");
    int before = coins->Value();
    int completed = 0;
    static const int key = 0;
    // CrateCompleted is static and outlives this test, while the handler holds a reference to a
    // local counter. The address of the static key identifies the handler, so that it can be
    // removed below before the counter goes out of scope.
    CratesController::CrateCompleted.Add(Engine::Delegate<void()>::Keyed(&key, nullptr, [&] { ++completed; }));
    controller->Show(CratesController::CrateType::Rare, Coins(250));
    EXPECT_EQ(State(), GameState::CRATE);
    Crate* crate = controller->GetCrate(CratesController::CrateType::Rare);
    crate->OnAnimationCompleted();
    crate->OnAnimationCompleted();  // a replayed opening
    CratesController::CrateCompleted.RemoveKey(Engine::DelegateKey::Make(&key, static_cast<const void*>(nullptr)));
    EXPECT_EQ(coins->Value(), before + 250);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(State(), GameState::TAP_TO_PLAY);
}

TEST_F(CratesTest, TheDepotsCratesOpenTogetherInARareCrate) {
    int opened = 0;
    // The callback is held until the rare crate's opening ends. This scene gives the controller no
    // reward window, so it runs straight from OnAnimationCompleted; with a window it waits for the
    // confirmation, as the project test below shows.
    CratesDepot::GiveAllToPlayer([&] { ++opened; });
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(State(), GameState::CRATE);
    controller->GetCrate(CratesController::CrateType::Rare)->OnAnimationCompleted();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(CratesDepot::IsAnyCrate());
}

}  // namespace

namespace {

using namespace Scenes::Flarnow::Scripts::Crates;

TEST(SampleCratesTest, TheShippedTemplateOpensACollectedCrateAndCreditsItsCoins) {
    // This world reads the project's assets, so the test also covers the references inside the
    // shipped template, which the handwritten scene above bypasses.
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    GameCore::GameController::Instance().SetGameState(GameCore::GameState::MAIN_MENU);
    CratesController* controller = CratesController::Instance();
    ASSERT_NE(controller, nullptr) << "made from the template \"CratesController\"";
    for (auto type : {CratesController::CrateType::Common, CratesController::CrateType::Rare,
                      CratesController::CrateType::Epic})
        EXPECT_NE(controller->GetCrate(type), nullptr);
    EXPECT_NE(controller->cratesWindow.Get(), nullptr);

    // A crate collected in a level, opened from the depot.
    Engine::GameObject* collected = Engine::GameObject::Create("Crate");
    auto* crate = collected->AddComponent<CollectableCrate>();
    Reward coins;
    coins.currencyNode = Engine::Resources::Load<GameCore::Currency::CurrencyNode>("Currency/Coins");
    coins.currencyAmount = 100;
    ASSERT_TRUE(coins.currencyNode);
    crate->reward = {coins};
    CratesDepot::Add(crate);
    const int before = coins.currencyNode->Value();
    int opened = 0;
    Engine::UiDriver ui;
    CratesDepot::GiveAllToPlayer([&] { ++opened; });
    world.StepSeconds(0.5);
    EXPECT_EQ(GameCore::GameController::Instance().CurrentGameState(), GameCore::GameState::CRATE);
    Crate* rare = controller->GetCrate(CratesController::CrateType::Rare);
    EXPECT_TRUE(rare->gameObject()->activeInHierarchy()) << "the crate is up, its container shown";

    // The player taps the screen: two shakes, the third tap opens it; the
    // opening animation lands the crate and ends by giving its rewards.
    const std::string tapArea = "CratesController(Clone)/Container/TapArea/Button";
    ASSERT_NE(Engine::UiDriver::Find(tapArea), nullptr);
    for (int tap = 0; tap < 3; ++tap) {
        EXPECT_TRUE(ui.Tap(tapArea)) << "tap " << tap;
        world.StepSeconds(0.1);
    }
    // The third tap opens the crate and is not counted as a shake, so the count stays at 2.
    EXPECT_EQ(rare->TapCount(), 2);
    world.StepSeconds(1.2);
    EXPECT_EQ(coins.currencyNode->Value(), before + 100) << "credited once, at the end of the opening";
    EXPECT_FALSE(rare->gameObject()->activeInHierarchy()) << "the opened crate goes";
    EXPECT_EQ(GameCore::GameController::Instance().CurrentGameState(), GameCore::GameState::TAP_TO_PLAY);

    // The reward window lists what the crate held until the player confirms.
    auto* view = dynamic_cast<UI::CratesView::CratesView*>(controller->cratesWindow->GetWindow());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->CanClose());
    EXPECT_EQ(view->TotalCoinsReward(), 100);
    EXPECT_EQ(opened, 0) << "the road goes on after the confirm";
    // Confirming releases the depot's callback and gives the collected crate up. It must not
    // credit again: the coins arrived when the opening ended, so the balance stays at 100 above
    // the start.
    view->Confirm();
    world.StepSeconds(0.5);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(coins.currencyNode->Value(), before + 100);
    EXPECT_FALSE(CratesDepot::IsAnyCrate());
    EXPECT_FALSE(collected->activeSelf()) << "given for good";
    EXPECT_EQ(world.log().Count(Engine::LogType::Error), 0u);
}

}  // namespace
