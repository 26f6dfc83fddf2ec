/*
 * Checks how worlds, levels and chunks complete, unlock, keep their progress and load, using small
 * assets in a temporary world. The fixture writes the assets and its helpers then go through
 * WorldsConfigs::Instance(), while progress lives in PlayerPrefs. Tests that plant stored values
 * do so before they first ask for the worlds, because some values are acted on at start-up.
 * Completing a level feeds its world's count, and the last level of a world also unlocks the next
 * one. The loading tests put a fake screen in between, so that they decide when the view is
 * covered and the load may go on.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/scene/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/testing/TestWorld.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/progression/ProgressionLinks.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "tests/gameplay/progression/ProgressionContent.h"

namespace {

using namespace Scenes::Flarnow::Scripts::World;
using Engine::PlayerPrefs;
using ProgressionTest::ChunkName;
using ProgressionTest::StorePlace;
using ProgressionTest::WorldSpec;

/// Two real worlds (A: levels A1 A2 A3, B: B1), then a placeholder.
std::vector<WorldSpec> TwoWorlds() {
    // Only A starts unlocked. A1 has two chunks, so that chunk order can be tested within a level
    // as well as across levels. B has a single level, which is both its first and its last, and
    // the placeholder has to follow B for the test of its next world.
    return {{"A", {{"A1", 2}, {"A2", 1}, {"A3", 1}}, true},
            {"B", {{"B1", 1}}},
            {"Empty", {}, false, true}};
}

class WorldsConfigsTest : public ::testing::Test {
protected:
    void SetUp() override { ProgressionTest::WriteContent(world, TwoWorlds()); }

    // Looked up on each call instead of being kept, so that after a restart the helpers reach the
    // newly loaded objects.
    WorldsConfigs& Worlds() {
        WorldsConfigs* worlds = WorldsConfigs::Instance();
        EXPECT_NE(worlds, nullptr);
        return *worlds;
    }
    WorldConfig& WorldAt(int index) { return *Worlds().Worlds()[static_cast<size_t>(index)]; }
    // Both indices count from 0, so Level(0, 2) is A3, the last level of A.
    LevelConfig& Level(int worldIndex, int level) {
        return *WorldAt(worldIndex).GetLevelsConfig()->Configs()[static_cast<size_t>(level)];
    }
    std::string ActiveScene() { return Engine::SceneManager::GetActiveScene().name(); }

    Engine::TestWorld world;
};

// ---- completion ---------------------------------------------------------------

struct CompletionCase {
    const char* label;
    int world;
    int level;
    int expectedWorldCompletions;
    bool nextWorldUnlocked;
};

class LevelCompletionTest : public WorldsConfigsTest, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(LevelCompletionTest, CountsTheLevelAndCompletesTheWorldOnlyOnItsLastLevel) {
    const CompletionCase& c = GetParam();
    Worlds().SetWorld(c.world);
    WorldConfig& current = WorldAt(c.world);
    current.GetLevelsConfig()->SetNextLevel(c.level);
    Level(c.world, c.level).CompleteLevel();
    // Completing a level leads back to the menu scene, which needs steps of the world before it is
    // the active one.
    world.Step(2);

    EXPECT_EQ(Level(c.world, c.level).CompletedCounter(), 1);
    EXPECT_EQ(current.CompleteCount(), c.expectedWorldCompletions);
    EXPECT_FALSE(current.IsCompleted()) << "the completed flag is only set during the completion step";
    EXPECT_EQ(ActiveScene(), "MainMenu");
    EXPECT_EQ(Worlds().CurrentWorldIndex(), c.world) << "completing never changes the current world";
    // Finishing the world starts a new run through it: the level index returns to 0 and the flags
    // of the run are cleared, while the level's own counter keeps its 1.
    if (c.expectedWorldCompletions > 0) {
        EXPECT_EQ(current.CurrentLevelIndex(), 0);
        for (const auto& level : current.GetLevelsConfig()->Configs()) EXPECT_FALSE(level->IsCompletedInWorldRun());
    } else {
        EXPECT_TRUE(Level(c.world, c.level).IsCompletedInWorldRun());
        EXPECT_EQ(current.CurrentLevelIndex(), c.level) << "the level map chooses the next level";
    }
    // The last real world has no next one, so the unlock expectation of its row is not used.
    if (current.Next()) {
        EXPECT_EQ(current.Next()->IsUnlocked(), c.nextWorldUnlocked);
    }
}

// World A has levels 0 to 2, so only level 2 completes it and unlocks B; levels 0 and 1 leave its
// count at 0.
INSTANTIATE_TEST_SUITE_P(
    Worlds, LevelCompletionTest,
    ::testing::Values(CompletionCase{"FirstLevel", 0, 0, 0, false}, CompletionCase{"MiddleLevel", 0, 1, 0, false},
                      CompletionCase{"LastLevelOfFirstWorld", 0, 2, 1, true},
                      CompletionCase{"LastLevelOfLastWorld", 1, 0, 1, false}),
    [](const auto& info) { return std::string(info.param.label); });

// The placeholder is in the list at index 2, yet it is neither offered as the next world nor
// unlocked.
TEST_F(WorldsConfigsTest, AWorldBeforeAPlaceholderHasNoNextWorld) {
    EXPECT_EQ(WorldAt(0).Next(), &WorldAt(1));
    EXPECT_EQ(WorldAt(1).Next(), nullptr);
    EXPECT_FALSE(WorldAt(2).IsUnlocked());
}

// The last level is judged by its position, not by how many are done: A3 completes the world
// though A1 was never finished.
TEST_F(WorldsConfigsTest, CompletingTheLastLevelOfAnyRunCompletesTheWorldWhateverTheOthersState) {
    Level(0, 2).CompleteLevel();
    EXPECT_EQ(WorldAt(0).CompleteCount(), 1);
    EXPECT_EQ(Level(0, 0).CompletedCounter(), 0);
}

TEST_F(WorldsConfigsTest, AFirstCompletionSetsTheMapRequestsOnceOnItAndTheFollowingLevel) {
    Level(0, 0).CompleteLevel();
    EXPECT_TRUE(Level(0, 0).showCompleteAnimation);
    EXPECT_TRUE(Level(0, 1).showUnlockAnimation);
    // Clears the requests as if the map had played them; a second completion must not raise them
    // again.
    Level(0, 0).showCompleteAnimation = Level(0, 1).showUnlockAnimation = false;
    Level(0, 0).CompleteLevel();
    EXPECT_FALSE(Level(0, 0).showCompleteAnimation);
    EXPECT_FALSE(Level(0, 1).showUnlockAnimation);
}

// ---- persistence across launches ------------------------------------------------

TEST_F(WorldsConfigsTest, ProgressSurvivesARestartOfTheApp) {
    Worlds().SetWorld(0);
    WorldAt(0).GetLevelsConfig()->SetNextLevel(1);
    StorePlace(ChunkName("A1", 0), 2);
    // The last level goes first on purpose. It completes the world and clears the flags of the
    // run, so the completion of A1 after it belongs to the new run and must survive. The other way
    // round, the flag of A1 would be wiped.
    Level(0, 2).CompleteLevel();
    Level(0, 0).CompleteLevel();
    world.Step();
    world.Restart();
    // The assets are written again before the first lookup; only the stored progress is meant to
    // carry over from before the restart.
    ProgressionTest::WriteContent(world, TwoWorlds());

    EXPECT_EQ(Worlds().CurrentWorldIndex(), 0);
    EXPECT_EQ(WorldAt(0).CompleteCount(), 1);
    EXPECT_TRUE(WorldAt(1).IsUnlocked());
    EXPECT_EQ(Level(0, 0).CompletedCounter(), 1);
    EXPECT_TRUE(Level(0, 0).IsCompletedInWorldRun());
    EXPECT_EQ(Level(0, 2).CompletedCounter(), 1);
    EXPECT_TRUE(Level(0, 0).chunksSettings[0]->IsCompleted());
}

// The key is the world's dataName followed by "completeCount". Here only the count exists, and the
// unlock of B has to be derived from it and then stored under B's own key.
TEST_F(WorldsConfigsTest, AWorldCompletedBeforeUnlocksTheNextAtStartUpFromItsCount) {
    PlayerPrefs::SetInt("AcompleteCount", 1);
    EXPECT_TRUE(WorldAt(1).IsUnlocked());
    EXPECT_EQ(PlayerPrefs::GetInt("Bunlocked"), 1);
}

// ---- stored indices --------------------------------------------------------------

struct ClampCase {
    int stored;
    int expectedIndex;
};

class StoredLevelIndexTest : public WorldsConfigsTest, public ::testing::WithParamInterface<ClampCase> {};

// The key joins the asset name "ALevels" and "ConfigIndex". Asking for the current level corrects
// the stored value too, so a bad index does not come back later.
TEST_P(StoredLevelIndexTest, IsClampedIntoTheLevelsAndStoredBack) {
    PlayerPrefs::SetInt("ALevelsConfigIndex", GetParam().stored);
    LevelsConfig& levels = *WorldAt(0).GetLevelsConfig();
    EXPECT_EQ(levels.CurrentConfig(), &Level(0, GetParam().expectedIndex));
    EXPECT_EQ(PlayerPrefs::GetInt("ALevelsConfigIndex"), GetParam().expectedIndex);
}

// 3 is the first index past the end and goes to 2, just as 7 does; negative values go to 0 and 1
// is left alone.
INSTANTIATE_TEST_SUITE_P(Indices, StoredLevelIndexTest,
                         ::testing::Values(ClampCase{7, 2}, ClampCase{-4, 0}, ClampCase{1, 1}, ClampCase{3, 2}));

class StoredWorldIndexTest : public WorldsConfigsTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(StoredWorldIndexTest, IsClampedIntoTheWorldsBeforeItPicksOne) {
    PlayerPrefs::SetInt("CurrentWorldIndex", GetParam().stored);
    EXPECT_EQ(Worlds().CurrentWorld(), &WorldAt(GetParam().expectedIndex));
    EXPECT_EQ(PlayerPrefs::GetInt("CurrentWorldIndex"), GetParam().expectedIndex);
}

// The placeholder counts as an entry here, so 5 becomes 2 and picks it.
INSTANTIATE_TEST_SUITE_P(Indices, StoredWorldIndexTest,
                         ::testing::Values(ClampCase{5, 2}, ClampCase{-1, 0}, ClampCase{1, 1}));

// The counter shows that a refused index stays silent, while the one valid change raises the event
// exactly once.
TEST_F(WorldsConfigsTest, SetWorldOutsideTheListChangesNothingAndRaisesNothing) {
    int raised = 0;
    Worlds().WorldChanged.Add([&](WorldConfig*) { ++raised; });
    Worlds().SetWorld(5);
    Worlds().SetWorld(-1);
    EXPECT_EQ(Worlds().CurrentWorldIndex(), 0);
    EXPECT_EQ(raised, 0);
    Worlds().SetWorld(1);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(Worlds().CurrentWorldIndex(), 1);
}

TEST_F(WorldsConfigsTest, AnUnknownSceneNameLeavesNoIndexBehindForTheSceneQuery) {
    LevelsConfig& levels = *WorldAt(0).GetLevelsConfig();
    levels.SetNextLevel("Nowhere");
    // The order of these checks matters: CurrentConfig clamps the index and stores it back, so the
    // -1 has to be read before it. After that the first level stands in for the unknown one.
    EXPECT_EQ(levels.CurrentConfigIndex(), -1);
    EXPECT_EQ(levels.GetNextLevel(), "");
    EXPECT_EQ(levels.CurrentConfig(), &Level(0, 0));
}

// Needs its own content, so it does not use the fixture. The loading flag must be down at the end,
// or later requests would be ignored as duplicates.
TEST(WorldsConfigsEmpty, AWorldWithoutLevelsYieldsNoLevelAndLoadsNothing) {
    Engine::TestWorld world;
    ProgressionTest::WriteContent(world, {{"A", {}, true}});
    LevelsConfig& levels = *WorldsConfigs::Instance()->CurrentWorld()->GetLevelsConfig();
    EXPECT_EQ(levels.CurrentConfig(), nullptr);
    levels.LoadCurrentLevel();
    world.Step(2);
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Error, "has no levels"));
    EXPECT_FALSE(levels.IsLoading());
}

TEST_F(WorldsConfigsTest, SceneNameSearchFindsTheLevelAndItsWorld) {
    // The search switches both the world and its level, starting from world A; a name that is not
    // found returns false.
    EXPECT_TRUE(Worlds().SetWorldAndLevelBySceneName("B1"));
    EXPECT_EQ(Worlds().CurrentWorldIndex(), 1);
    EXPECT_EQ(WorldAt(1).CurrentLevelIndex(), 0);
    EXPECT_FALSE(Worlds().SetWorldAndLevelBySceneName("Nowhere"));
}

// ---- chunk order --------------------------------------------------------------------

TEST_F(WorldsConfigsTest, ChunkSequenceRunsThroughTheWorldsLevelsInOrder) {
    ChunkSettings* a1c0 = Level(0, 0).chunksSettings[0].Get();
    ChunkSettings* a1c1 = Level(0, 0).chunksSettings[1].Get();
    ChunkSettings* a2c0 = Level(0, 1).chunksSettings[0].Get();
    ChunkSettings* a3c0 = Level(0, 2).chunksSettings[0].Get();
    EXPECT_EQ(Worlds().GetPrevChunk(a1c0), nullptr);
    EXPECT_EQ(Worlds().GetPrevChunk(a2c0), a1c1);
    EXPECT_EQ(Worlds().GetNextChunk(a1c1), a2c0);
    EXPECT_EQ(Worlds().GetNextChunk(a3c0), nullptr);
    auto info = Worlds().GetIndexInfoForChunk(a2c0);
    EXPECT_EQ(info.level, 1);
    EXPECT_EQ(info.chunk, 0);
}

// The level flags are in the order of the list, and the chunks named are given second place before
// the levels are asked.
struct PlayableCase {
    const char* label;
    std::vector<std::string> completedChunks;
    std::vector<bool> playableLevels;  // A1 A2 A3
};

class PlayableLevelsTest : public WorldsConfigsTest, public ::testing::WithParamInterface<PlayableCase> {};

TEST_P(PlayableLevelsTest, ALevelCanBePlayedOnceTheChunkBeforeItIsCompleted) {
    for (const auto& chunk : GetParam().completedChunks) StorePlace(chunk, 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Level(0, i).CanPlay(), GetParam().playableLevels[static_cast<size_t>(i)]) << i;
}

// The chunk just before A2 is A1_C1, so finishing A1_C0 alone does not open it. In the last row A3
// is playable through its own completed chunk, though A2 before it is not done.
INSTANTIATE_TEST_SUITE_P(
    Chunks, PlayableLevelsTest,
    ::testing::Values(PlayableCase{"Fresh", {}, {true, false, false}},
                      PlayableCase{"FirstChunkOnly", {"A1_C0"}, {true, false, false}},
                      PlayableCase{"FirstLevel", {"A1_C0", "A1_C1"}, {true, true, false}},
                      PlayableCase{"LevelItselfCompleted", {"A3_C0"}, {true, false, true}}),
    [](const auto& info) { return std::string(info.param.label); });

// The value is not zero, so a plain check for a stored place would accept it; A2 has to stay
// closed because A1_C1 is the chunk before it.
TEST_F(WorldsConfigsTest, APlaceOutsideOneToThreeDoesNotCompleteAChunk) {
    StorePlace("A1_C1", 4);
    EXPECT_FALSE(Level(0, 0).chunksSettings[1]->IsCompleted());
    EXPECT_FALSE(Level(0, 1).CanPlay());
}

// ---- loading ------------------------------------------------------------------------

class RecordingLoadingScreen : public ILoadingScreen {
public:
    // Keeps the callback instead of calling it, which freezes the load at the moment before the
    // view is covered.
    void Show(std::function<void()> shown) override {
        ++shows;
        pending = std::move(shown);
    }
    void Hide(float, float) override { ++hides; }
    void Reveal() {
        // The callback is taken out before it runs, so a second Reveal does nothing, and a Show
        // made from inside the callback keeps its new one.
        if (auto call = std::exchange(pending, nullptr)) call();
    }
    int shows = 0;
    int hides = 0;
    std::function<void()> pending;
};

class LevelLoadingTest : public WorldsConfigsTest {
protected:
    void SetUp() override {
        WorldsConfigsTest::SetUp();
        ProgressionLinks::SetLoadingScreen(screen);
        // LevelStart is reached through a static function and can outlive the fixture. The key
        // made of this object and a null pointer lets TearDown find the handler again.
        ProgressionEvents::LevelStart().Add(Engine::Delegate<void(LevelConfig&)>::Keyed(
            this, nullptr, [this](LevelConfig& level) { started.push_back(level.sceneName); }));
    }
    void TearDown() override {
        ProgressionLinks::SetLoadingScreen(nullptr);
        // Must build the same key as SetUp, or the handler would stay behind with a pointer to a
        // destroyed fixture.
        ProgressionEvents::LevelStart().RemoveKey(Engine::DelegateKey::Make(this, static_cast<const void*>(nullptr)));
    }
    // Shared with the links, so the test can still read the counts while the game holds the
    // screen.
    std::shared_ptr<RecordingLoadingScreen> screen = std::make_shared<RecordingLoadingScreen>();
    std::vector<std::string> started;
};

TEST_F(LevelLoadingTest, LoadsTheCurrentLevelBehindTheLoadingScreen) {
    LevelsConfig& levels = *WorldAt(0).GetLevelsConfig();
    levels.SetNextLevel(1);
    levels.LoadCurrentLevel();
    world.Step();
    // A step has passed, but the callback is still waiting, so the old scene has to be active.
    EXPECT_NE(ActiveScene(), "A2") << "nothing loads before the screen covers the view";
    screen->Reveal();
    world.Step();
    EXPECT_EQ(ActiveScene(), "A2");
    EXPECT_EQ(screen->hides, 1);
    EXPECT_EQ(started, std::vector<std::string>{"A2"});
    EXPECT_FALSE(levels.IsLoading());
}

// The loading state begins with the request, not with the reveal: the second call comes while the
// screen is still waiting and must not show it again or send a second start.
TEST_F(LevelLoadingTest, ASecondRequestWhileLoadingIsIgnored) {
    LevelsConfig& levels = *WorldAt(0).GetLevelsConfig();
    levels.LoadCurrentLevel();
    levels.LoadCurrentLevel();
    EXPECT_EQ(screen->shows, 1);
    screen->Reveal();
    world.Step(2);
    EXPECT_EQ(screen->hides, 1);
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(LevelLoadingTest, AMissingSceneIsReportedAndTheScreenHidden) {
    // Removed after SetUp wrote it, so the level is still configured and only its scene file is
    // gone.
    std::filesystem::remove(world.assetsDir() / "Scenes" / "A1.json");
    LevelsConfig& levels = *WorldAt(0).GetLevelsConfig();
    levels.LoadCurrentLevel();
    screen->Reveal();
    world.Step();
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Error, "A1"));
    // A failed load has to end like a good one, or the player would be stuck behind the screen and
    // further loads would be refused.
    EXPECT_EQ(screen->hides, 1);
    EXPECT_FALSE(levels.IsLoading());
}

// The level is loaded three times, twice before the restart and once after, but the event comes
// only for the first. The mark that it was loaded therefore has to be stored, and resetting the
// world must not clear it.
TEST_F(LevelLoadingTest, TheLevelStartIsSentOnceOverTheLifeOfTheStoredData) {
    LevelsConfig* levels = WorldAt(0).GetLevelsConfig();
    for (int i = 0; i < 2; ++i) {
        levels->LoadLevel(0);
        screen->Reveal();
        world.Step();
    }
    Level(0, 2).CompleteLevel();  // the world is completed and reset
    world.Restart();
    ProgressionTest::WriteContent(world, TwoWorlds());
    // Fetched again, because the pointer from before the restart belongs to the earlier session.
    levels = WorldAt(0).GetLevelsConfig();
    levels->LoadLevel(0);
    screen->Reveal();
    world.Step();
    EXPECT_EQ(started, std::vector<std::string>{"A1"});
    EXPECT_TRUE(Level(0, 0).WasLoaded());
}

}  // namespace
