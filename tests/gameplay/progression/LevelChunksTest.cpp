/*
 * Checks which chunk a level starts at, what loading it stores, and how titles, places and coin
 * rewards are worked out. The chunk tests write a level with a chosen number of chunks, set
 * PlayerPrefs or an override, and only then load it, because the controller reads both while the
 * level starts. The title and place tests call the settings and statistics directly, without a
 * scene. The localization system, the place and the coin counter are static, so tests that change
 * them put them back or begin a new run.
 */
#include <gtest/gtest.h>

#include "core_services/Localization/GameLocalization.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "game_framework/toolbox/Currency.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/progression/ProgressionLinks.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "gameplay/vehicle/LevelBase.h"
#include "tests/gameplay/progression/ProgressionContent.h"

namespace {

using namespace Scenes::Flarnow::Scripts::LevelChunks;
using Engine::PlayerPrefs;

/// World "A" with level "A1"; the level scene holds a runner, a content
/// container and a chunk controller "Chunks" with `chunks` chunks 10 units apart.
void WriteLevel(const Engine::TestWorld& world, int chunks) {
    // Chunk i stands at z = 10 * i and takes the settings asset A1_C followed by i, so three
    // chunks stand at 0, 10 and 20. With zero chunks the children list is empty, which is still a
    // valid scene.
    ProgressionTest::WriteContent(world, {{"A", {{"A1", chunks}}, true}});
    std::string children;
    for (int i = 0; i < chunks; ++i)
        children += std::string(i ? ", " : "") + R"({"name": "Chunk)" + std::to_string(i) +
                    R"(", "transform": {"position": [0, 0, )" + std::to_string(10 * i) +
                    R"(]}, "components": [{"type": "Scenes.Flarnow.Scripts.LevelChunks.LevelChunk", "fields": {"settings": {"asset": "Configs/Test/A1_C)" +
                    std::to_string(i) + R"("}}}]})";
    world.WriteAsset("Scenes/A1.json", R"({"objects": [{"name": "Level",
        "components": [{"type": "Game.LevelBase", "fields": {}}],
        "children": [
          {"name": "Content", "components": [{"type": "Scenes.Flarnow.Scripts.LevelChunks.ContentContainer"}]},
          {"name": "Chunks", "components": [{"type": "Scenes.Flarnow.Scripts.LevelChunks.LevelChunksController"}],
           "children": [)" + children + "]}]}]}");
}

// Load is not part of SetUp, so a test can store values first and see how the level takes them up.
// The helpers dereference the running instances, so they may be called only after Load, with an
// index below the number of chunks.
class LevelChunksTest : public ::testing::Test {
protected:
    void Load(int chunks = 3) {
        WriteLevel(world, chunks);
        Engine::SceneManager::LoadScene("A1");
        world.Step(2);
    }
    LevelChunksController& Controller() { return *LevelChunksController::Instance(); }
    ChunkSettings& Settings(int index) { return *Controller().Chunks()[static_cast<size_t>(index)]->settings; }
    Game::LevelBase& Runner() { return *Game::LevelBase::instance(); }
    bool ChunkActive(int index) { return Controller().Chunks()[static_cast<size_t>(index)]->gameObject()->activeSelf(); }

    Engine::TestWorld world;
};

TEST_F(LevelChunksTest, AFreshLevelCountsOnePassOfItsFirstChunkAndSetsItUp) {
    std::vector<int> started;
    // Subscribed before Load, because the checkpoint is raised while the level starts. The same
    // key removes the listener afterwards, since it writes to a local vector that ends with the
    // test.
    Scenes::Flarnow::Scripts::World::ProgressionEvents::CheckpointStart().Add(
        Engine::Delegate<void(int)>::Keyed(this, nullptr, [&](int chunk) { started.push_back(chunk); }));
    Load();
    Scenes::Flarnow::Scripts::World::ProgressionEvents::CheckpointStart().RemoveKey(
        Engine::DelegateKey::Make(this, static_cast<const void*>(nullptr)));

    // Loading alone counts one pass and stores a best score of 2, while the chunk still reads as
    // not completed, with a score of 0.
    EXPECT_EQ(PlayerPrefs::GetInt("totalChunkCompleteCount"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("A1_C0_score"), 2);
    EXPECT_FALSE(PlayerPrefs::HasKey("A1_C0_place")) << "no run happened, so no place";
    EXPECT_FALSE(Settings(0).IsCompleted());
    EXPECT_EQ(Settings(0).Score(), 0);
    EXPECT_EQ(Controller().CurrentChunk(), 0);
    EXPECT_EQ(started, std::vector<int>{0});
    EXPECT_TRUE(ChunkActive(0));
    EXPECT_FALSE(ChunkActive(1));
}

// With three chunks the last index is 2, so a stored 5 starts the level there and is overwritten
// with 2. The key joins world A, level A1 and the word Chunks.
TEST_F(LevelChunksTest, AStoredIndexBeyondTheChunksIsClampedAndStoredBack) {
    PlayerPrefs::SetInt("AA1Chunks", 5);
    Load(3);
    EXPECT_EQ(PlayerPrefs::GetInt("AA1Chunks"), 2);
    EXPECT_TRUE(ChunkActive(2));
    EXPECT_FALSE(ChunkActive(0));
    EXPECT_FLOAT_EQ(LevelChunksController::Instance()->Chunks()[2]->transform()->position().z, 20);
    auto* content = ContentContainer::Instance();
    ASSERT_NE(content, nullptr);
    // The scene gives the content container no position of its own, so 20 shows that it was moved
    // to the chunk that was set up.
    EXPECT_FLOAT_EQ(content->transform()->position().z, 20);
}

// The override is static and set before the level exists. Starting the level uses it up, and -1
// means that none is waiting, so a later load does not jump to the same chunk.
TEST_F(LevelChunksTest, APendingOverrideStartsTheNextLevelAtThatChunkOnce) {
    LevelChunksController::SetCurrentChunk(1);
    Load(3);
    EXPECT_EQ(Controller().CurrentChunk(), 1);
    EXPECT_TRUE(ChunkActive(1));
    EXPECT_EQ(LevelChunksController::PendingChunkOverride(), -1);
}

struct PassCase {
    int storedBest;
    int expectedBest;
};

class ChunkPassTest : public LevelChunksTest, public ::testing::WithParamInterface<PassCase> {};

// Loading offers a score of 2 and the larger of it and the stored one stays: 0 becomes 2, 2 stays
// 2 and 3 stays 3. No place is stored, so GetInt reads 0.
TEST_P(ChunkPassTest, KeepsTheBestScoreAndLeavesThePlaceToPlay) {
    PlayerPrefs::SetInt("A1_C0_score", GetParam().storedBest);
    Load();
    EXPECT_EQ(PlayerPrefs::GetInt("A1_C0_score"), GetParam().expectedBest);
    EXPECT_EQ(Settings(0).BestScore(), GetParam().expectedBest);
    EXPECT_EQ(PlayerPrefs::GetInt("A1_C0_place"), 0);
}

INSTANTIATE_TEST_SUITE_P(Scores, ChunkPassTest, ::testing::Values(PassCase{0, 2}, PassCase{2, 2}, PassCase{3, 3}));

TEST_F(LevelChunksTest, CompletingTheLevelSendsItBackToItsFirstChunk) {
    // Index 2 is the last of the three chunks, so the 0 below can come only from completing the
    // level.
    PlayerPrefs::SetInt("AA1Chunks", 2);
    Load();
    auto* worlds = Scenes::Flarnow::Scripts::World::WorldsConfigs::Instance();
    worlds->CurrentWorld()->GetLevelsConfig()->CurrentConfig()->CompleteLevel();
    EXPECT_EQ(PlayerPrefs::GetInt("AA1Chunks"), 0);
}

// An empty level logs an error and goes on, so GetCurrentChunk can return null and its callers
// have to allow for that.
TEST_F(LevelChunksTest, ALevelWithoutChunksReportsItAndCountsNothing) {
    Load(0);
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Error, "has no active chunks"));
    EXPECT_EQ(PlayerPrefs::GetInt("totalChunkCompleteCount"), 0);
    EXPECT_EQ(Controller().GetCurrentChunk(), nullptr);
}

// ---- titles -------------------------------------------------------------------------

struct TitleCase {
    const char* title;
    const char* expected;
};

// Translates only the key "level" and returns other keys unchanged, so an expected title depends
// on that one word.
class FrenchLevel : public GameCore::Localization::ILocalizationSystem {
public:
    std::string GetString(const std::string& key) override { return key == "level" ? "Niveau" : key; }
};

class ChunkTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(ChunkTitleTest, ReplacesTheWordLevelByItsTranslation) {
    Engine::TestWorld world;
    GameCore::Localization::LocalizationController::SetSystem(std::make_unique<FrenchLevel>());
    auto* chunk = Engine::ScriptableObject::CreateInstance<ChunkSettings>();
    chunk->title = GetParam().title;
    EXPECT_EQ(chunk->LocalizedTitle(), GetParam().expected);
    // The system is static, so it is reset to keep later tests from getting French titles.
    GameCore::Localization::LocalizationController::Reset();
}

// The word is found in any case and replaced wherever it occurs. A title that contains it has its
// other letters lowered, so "Big LeVeL Two" gives "big Niveau two", while a title without it keeps
// its capitals.
INSTANTIATE_TEST_SUITE_P(Titles, ChunkTitleTest,
                         ::testing::Values(TitleCase{"LEVEL 2", "Niveau 2"}, TitleCase{"Big LeVeL Two", "big Niveau two"},
                                           TitleCase{"Level 1 level", "Niveau 1 Niveau"},
                                           TitleCase{"Who Dares Wins", "Who Dares Wins"}));

// ---- run statistics -------------------------------------------------------------------

struct PlaceCase {
    int place;
    int score;
    bool won;
};

class PlayerPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

// Places 1 to 3 score 4 minus the place, so 1 gives 3 and 3 gives 1, and count as a win. Any other
// place scores 0, including 0, the value between runs, and negative ones.
TEST_P(PlayerPlaceTest, ScoresOnlyThePlacesOneToThree) {
    LevelStatistics::PlayerPlace = GetParam().place;
    EXPECT_EQ(LevelStatistics::Score(), GetParam().score);
    EXPECT_EQ(LevelStatistics::IsPlayerWon(), GetParam().won);
    LevelStatistics::PlayerPlace = 0;
}

INSTANTIATE_TEST_SUITE_P(Places, PlayerPlaceTest,
                         ::testing::Values(PlaceCase{0, 0, false}, PlaceCase{1, 3, true}, PlaceCase{2, 2, true},
                                           PlaceCase{3, 1, true}, PlaceCase{4, 0, false}, PlaceCase{-1, 0, false}));

TEST(LevelStatisticsTest, TheCoinRewardIsCreditedOncePerRunAndCoinsStartAtZeroAtEachLaunch) {
    Engine::TestWorld world(Engine::TestWorld::Assets::Project);
    auto* currency = GameCore::Currency::CurrencyController::Instance();
    ASSERT_NE(currency, nullptr);
    // The balance at the start is not fixed here, so the test compares the change and not the
    // total.
    int before = currency->mainCurrency->Value();
    LevelStatistics::BeginRun();
    LevelStatistics::CollectedCoins = 3;
    // The first call credits 300 for three coins and marks the run as consumed. The second returns
    // 0 and leaves the balance alone, so asking twice cannot pay twice.
    EXPECT_EQ(LevelStatistics::Consume(2), 300);
    EXPECT_EQ(LevelStatistics::Consume(2), 0);
    EXPECT_EQ(currency->mainCurrency->Value(), before + 300);
    // A new run clears both the coins and the consumed mark; without the latter, its reward would
    // come out as 0.
    LevelStatistics::BeginRun();
    EXPECT_EQ(LevelStatistics::CollectedCoins, 0);
    EXPECT_FALSE(LevelStatistics::IsConsumed());
}

}  // namespace
