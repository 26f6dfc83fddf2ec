/*
 * Checks what a touched coin or crate leaves behind, and how new parts are offered between runs.
 * PickUpsTest writes a small level as JSON, loads it and calls Collect directly, with the game
 * state deciding whether a touch counts. Coins go to a static counter and crates to the static
 * CratesDepot, while crates already given are remembered in PlayerPrefs. NewPartTest replaces the
 * reward screen with a presenter that stores the confirmation, so a test decides when the flow
 * goes on. Static state outlives a single test, so it is set or cleared where a test depends on
 * it.
 */
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "gameplay/progression/Collectables.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/PartsAssets.h"
#include "tests/gameplay/progression/ProgressionContent.h"

namespace {

using namespace Scenes::Flarnow::Scripts::Crates;
using Game::Scripts::LevelCoin;
using GameCore::GameState;
using Scenes::Flarnow::Scripts::LevelChunks::LevelStatistics;

/// Level "A1" with one chunk "Chunk0" holding a crate "Crate", a second crate
/// "Loose" outside any chunk, and a coin container with five slots.
void WriteLevel(const Engine::TestWorld& world) {
    ProgressionTest::WriteContent(world, {{"A", {{"A1", 1}}, true}});
    // The coin's parent field points at its child Body, so hiding a collected coin switches off
    // the Body and leaves the object with the LevelCoin active, ready to be shown again.
    world.WriteAsset("Resources/Pickups/Coin.json", R"({"objects": [{"name": "Coin",
        "components": [{"type": "Game.Scripts.LevelCoin", "fields": {"parent": {"ref": "Coin/Body"}}}],
        "children": [{"name": "Body"}]}]})");
    // Slots stand 2 apart along x, at 0, 2, 4, 6 and 8, so a coin under the wrong slot shows in
    // its position.
    std::string slots;
    for (int i = 0; i < 5; ++i)
        slots += std::string(i ? ", " : "") + R"({"name": "Slot)" + std::to_string(i) +
                 R"(", "transform": {"position": [)" + std::to_string(i * 2) + R"(, 1, 0]}})";
    // The two crates differ in their parent field: Loose refers to itself, while the one in the
    // chunk refers to its child Body. References are full paths from the scene's root, so renaming
    // an object here means changing them too.
    world.WriteAsset("Scenes/A1.json", R"({"objects": [{"name": "Level",
        "components": [{"type": "Game.LevelBase", "fields": {}}],
        "children": [
          {"name": "Content", "components": [{"type": "Scenes.Flarnow.Scripts.LevelChunks.ContentContainer"}],
           "children": [
             {"name": "Coins", "components": [{"type": "Game.Scripts.CoinsContainer", "fields": {"coin": {"asset": "Pickups/Coin"}}}],
              "children": [)" + slots + R"(]},
             {"name": "Loose", "components": [{"type": "Scenes.Flarnow.Scripts.Crates.CollectableCrate",
              "fields": {"parent": {"ref": "Level/Content/Loose"}}}]}]},
          {"name": "Chunks", "components": [{"type": "Scenes.Flarnow.Scripts.LevelChunks.LevelChunksController"}],
           "children": [{"name": "Chunk0", "components": [{"type": "Scenes.Flarnow.Scripts.LevelChunks.LevelChunk",
                          "fields": {"settings": {"asset": "Configs/Test/A1_C0"}}}],
             "children": [{"name": "Crate", "components": [{"type": "Scenes.Flarnow.Scripts.Crates.CollectableCrate",
                            "fields": {"parent": {"ref": "Level/Chunks/Chunk0/Crate/Body"}}}],
                           "children": [{"name": "Body"}]}]}]}]}]})");
}

// Load is kept apart from SetUp so that a test can load the same level a second time. The two
// frames after it let the scene's objects start before a test looks for them.
class PickUpsTest : public ::testing::Test {
protected:
    void SetUp() override { Load(); }
    void Load() {
        WriteLevel(world);
        Engine::SceneManager::LoadScene("A1");
        world.Step(2);
    }
    void SetState(GameState state) { GameCore::GameController::Instance().SetGameState(state); }
    std::vector<LevelCoin*> Coins() {
        return Engine::GameObject::Find("Level/Content/Coins")->GetComponentsInChildren<LevelCoin>(true);
    }
    CollectableCrate* CrateAt(const std::string& path) {
        return Engine::GameObject::Find(path)->GetComponent<CollectableCrate>();
    }
    void Restart() { Game::LevelBase::instance()->RestartLevel(); }

    Engine::TestWorld world;
};

// The container puts each coin at local position zero, so it takes its slot's place in the world:
// the coin in Slot3 stands at x = 6.
TEST_F(PickUpsTest, AContainerPlacesOneCoinAtTheOriginOfEachChild) {
    auto coins = Coins();
    ASSERT_EQ(coins.size(), 5u);
    for (size_t i = 0; i < coins.size(); ++i) {
        EXPECT_EQ(coins[i]->transform()->parent()->gameObject()->name(), "Slot" + std::to_string(i));
        EXPECT_FLOAT_EQ(coins[i]->transform()->position().x, static_cast<float>(i * 2));
        EXPECT_FLOAT_EQ(coins[i]->transform()->localPosition().Magnitude(), 0);
    }
}

TEST_F(PickUpsTest, ACoinTouchedByTwoCollidersCountsOnceUntilTheNextRestart) {
    SetState(GameState::GAMEPLAY);
    // The counter is static and may hold coins from an earlier test, so it is set before counting.
    LevelStatistics::CollectedCoins = 0;
    LevelCoin* coin = Coins()[0];
    coin->Collect();
    coin->Collect();
    EXPECT_EQ(LevelStatistics::CollectedCoins, 1);
    EXPECT_FALSE(coin->parent->activeSelf());

    // A restart shows the coin and lets it be collected again, but leaves the counter alone, so
    // the next touch makes 2 and not 1. The state is set again because a coin counts only in play.
    Restart();
    EXPECT_TRUE(coin->parent->activeSelf());
    SetState(GameState::GAMEPLAY);
    coin->Collect();
    EXPECT_EQ(LevelStatistics::CollectedCoins, 2);
}

// The state is never set to GAMEPLAY here, so the touch hides the coin's body and adds nothing.
TEST_F(PickUpsTest, ACoinTouchedOutsidePlayIsHiddenButNotCounted) {
    LevelStatistics::CollectedCoins = 0;
    Coins()[1]->Collect();
    EXPECT_EQ(LevelStatistics::CollectedCoins, 0);
    EXPECT_FALSE(Coins()[1]->parent->activeSelf());
}

// The counter is cleared by the launch, not by the restart before it, so the result of a run can
// still be read until the next one begins.
TEST_F(PickUpsTest, ALaunchStartsTheRunWithNoCoins) {
    LevelStatistics::CollectedCoins = 4;
    Game::LevelBase::instance()->PlayLevel();
    EXPECT_EQ(LevelStatistics::CollectedCoins, 0);
}

// The key is made of object names, so renaming a crate or its chunk gives it a new key and loses
// the record that it was given. A crate outside a chunk uses its own name alone.
TEST_F(PickUpsTest, ACratesKeyNamesItsChunkAndSceneWhenItLiesInAChunk) {
    EXPECT_EQ(CrateAt("Level/Chunks/Chunk0/Crate")->GetDataName(), "Crate_Chunk0_A1");
    EXPECT_EQ(CrateAt("Level/Content/Loose")->GetDataName(), "Loose");
}

TEST_F(PickUpsTest, ACrateTouchedTwiceIsStoredOnceAndGivenOnceForGood) {
    SetState(GameState::GAMEPLAY);
    CollectableCrate* crate = CrateAt("Level/Chunks/Chunk0/Crate");
    crate->Collect();
    crate->Collect();
    EXPECT_EQ(CratesDepot::Count(), 1);

    int opened = 0;
    // The callback has run by the time the call returns, so no frame is stepped. Giving empties
    // the depot and stores 1 under the crate's key, and that entry keeps it hidden at the restart
    // below.
    CratesDepot::GiveAllToPlayer([&] { ++opened; });
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(CratesDepot::IsAnyCrate());
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Crate_Chunk0_A1"), 1);
    EXPECT_FALSE(crate->gameObject()->activeSelf());

    Restart();
    EXPECT_FALSE(crate->gameObject()->activeSelf()) << "a given crate stays hidden";
}

// Unlike a coin, a crate touched outside play stays visible, so it can still be collected later.
TEST_F(PickUpsTest, ACrateTouchedOutsidePlayIsNotCollected) {
    CrateAt("Level/Content/Loose")->Collect();
    EXPECT_FALSE(CratesDepot::IsAnyCrate());
    EXPECT_TRUE(CrateAt("Level/Content/Loose")->gameObject()->activeSelf());
}

TEST_F(PickUpsTest, AGivenCrateIsHiddenWhenTheLevelLoadsAgain) {
    // Marks the crate as given without going through the depot. The mark has to outlive the
    // world's restart: Load writes the same level again, and nothing in its JSON says the crate is
    // gone.
    CrateAt("Level/Content/Loose")->SetAsGiven();
    world.Step();
    world.Restart();
    Load();
    EXPECT_EQ(Engine::GameObject::Find("Level/Content/Loose"), nullptr) << "inactive objects are not found";
}

// ---- the new part between runs ------------------------------------------------------

void WriteParts(const Engine::TestWorld& world, int count) {
    // Writes count templates named Part0, Part1 and so on, a set that lists them, and a collection
    // with that set as its main one. Each file refers to the one below it by asset path.
    std::string templates;
    for (int i = 0; i < count; ++i) {
        std::string name = "Part" + std::to_string(i);
        world.WriteAsset("Resources/Parts/" + name + ".json",
                         R"({"type": "Scenes.Flarnow.Scripts.Parts.PartTemplateSO", "name": ")" + name + R"(", "fields": {}})");
        // The comma goes before each entry but the first, which keeps the list valid JSON for any
        // count, zero included.
        templates += std::string(i ? ", " : "") + R"({"asset": "Parts/)" + name + R"("})";
    }
    world.WriteAsset("Resources/Parts/Set.json",
                     R"({"type": "Scenes.Flarnow.Scripts.Parts.PartsSetSO", "name": "Set", "fields": {"templates": [)" +
                         templates + "]}}");
    world.WriteAsset("Resources/Configs/PartsCollection.json",
                     R"({"type": "Scenes.Flarnow.Scripts.Parts.PartsCollectionSO", "name": "PartsCollection", "fields": {"mainSet": {"asset": "Parts/Set"}}})");
}

class NewPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteParts(world, 2);
        // Records what is offered and keeps the confirmation instead of calling it, as a reward
        // screen does while it waits for the player.
        RewardGiver::SetPresenter([this](const std::vector<Reward>& rewards, std::function<void()> confirmed) {
            presented.push_back(rewards);
            confirm = std::move(confirmed);
        });
    }
    // The presenter is static and captures this fixture, so it must be removed before the fixture
    // is destroyed.
    void TearDown() override { RewardGiver::SetPresenter(nullptr); }

    Engine::TestWorld world;
    std::vector<std::vector<Reward>> presented;
    std::function<void()> confirm;
};

// Two parts and three rounds: the first two each present a part and raise done once confirmed. The
// third has nothing to offer, so it presents nothing and raises done directly, which makes 3.
TEST_F(NewPartTest, EachPresentationOffersAPartNotYetUnlockedAndUnlocksIt) {
    int done = 0;
    for (int run = 0; run < 3; ++run) {
        RewardGiver::GiveRandomPart([&] { ++done; });
        // Empties confirm before calling it, so the third round, which presents nothing, does not
        // run the second round's confirmation again.
        if (confirm) std::exchange(confirm, nullptr)();
    }
    ASSERT_EQ(presented.size(), 2u) << "two parts to unlock, then none is left";
    // The choice is random, so the test requires only that the two parts differ, not which comes
    // first.
    EXPECT_NE(presented[0][0].part.Get(), presented[1][0].part.Get());
    for (const auto& rewards : presented) {
        ASSERT_EQ(rewards.size(), 1u);
        EXPECT_TRUE(rewards[0].part->IsUnlocked());
        EXPECT_EQ(rewards[0].currencyAmount, 0);
    }
    EXPECT_EQ(done, 3) << "with every part unlocked the flow continues at once";
}

TEST_F(NewPartTest, TheContinuationWaitsForTheConfirmation) {
    int done = 0;
    RewardGiver::GiveRandomPart([&] { ++done; });
    EXPECT_EQ(done, 0);
    confirm();
    EXPECT_EQ(done, 1);
}

}  // namespace
