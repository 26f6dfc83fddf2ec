// The finishing place of a run comes from play: the goal reached, or the
// progress toward it when the run stops. The chunk keeps its best place.

#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/progression/LevelGoal.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/LevelBase.h"
#include "tests/gameplay/progression/ProgressionContent.h"

namespace {

using namespace Scenes::Flarnow::Scripts::LevelChunks;
using Engine::PlayerPrefs;
using Engine::Vector3;

// A place of 0 means the run is lost, and 1 is the best.
struct TableCase {
    bool goalReached;
    float progress;
    int place;
};

// One test per row, with no world or scene, since PlaceFor works from its two arguments alone.
class PlaceTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(PlaceTableTest, GoalGivesFirstElseTheProgressBand) {
    EXPECT_EQ(LevelStatistics::PlaceFor(GetParam().goalReached, GetParam().progress), GetParam().place);
}

INSTANTIATE_TEST_SUITE_P(Places, PlaceTableTest,
                         ::testing::Values(TableCase{true, 0.0f, 1}, TableCase{true, 0.5f, 1}, TableCase{false, 1.0f, 2},
                                           TableCase{false, 0.9f, 2}, TableCase{false, 2.0f / 3.0f, 2},
                                           TableCase{false, 0.6f, 3}, TableCase{false, 0.5f, 3},
                                           TableCase{false, 1.0f / 3.0f, 3}, TableCase{false, 0.3f, 0},
                                           TableCase{false, 0.2f, 0}, TableCase{false, 0.0f, 0}));

/// A level "A1" with a build site at the origin holding a floating root piece,
/// and one chunk whose goal stands 30 units ahead.
class RunPlaceTest : public ::testing::Test {
protected:
    // The order matters: WriteContent also writes an empty scene for A1, so the scene below has to
    // be written after it, and both before LoadScene reads them.
    void SetUp() override {
        ProgressionTest::WriteContent(world, {{"A", {{"A1", 1}}, true}});
        // The chunk's settings point at A1_C0, the name ChunkName gives chunk 0 of A1. Gravity is
        // off so that the vehicle does not fall away from where a test puts it.
        world.WriteAsset("Scenes/A1.json", R"({"objects": [{"name": "Level",
            "components": [{"type": "Game.LevelBase", "fields": {}}],
            "children": [
              {"name": "Base", "components": [{"type": "Scenes.Flarnow.Scripts.Base"}],
               "children": [{"name": "Vehicle", "components": [
                 {"type": "Engine.Rigidbody", "fields": {"useGravity": false}},
                 {"type": "Scenes.Flarnow.Scripts.Parts.BasePart", "fields": {"sleepTime": 100}}]}]},
              {"name": "Content", "components": [{"type": "Scenes.Flarnow.Scripts.LevelChunks.ContentContainer"}]},
              {"name": "Chunks", "components": [{"type": "Scenes.Flarnow.Scripts.LevelChunks.LevelChunksController"}],
               "children": [{"name": "Chunk0", "components": [{"type": "Scenes.Flarnow.Scripts.LevelChunks.LevelChunk",
                   "fields": {"settings": {"asset": "Configs/Test/A1_C0"}}}],
                 "children": [{"name": "Goal", "transform": {"position": [0, 0, 30]},
                   "components": [{"type": "Scenes.Flarnow.Scripts.LevelChunks.MetaTrigger"}]}]}]}]}]})");
        GameCore::GameController::Instance();
        Engine::SceneManager::LoadScene("A1");
        world.Step(2);
    }
    // These statistics are static and outlive the fixture, so a place or a reached goal would
    // otherwise leak into the next test.
    void TearDown() override {
        LevelStatistics::PlayerPlace = 0;
        LevelStatistics::Progress = 0;
        LevelStatistics::GoalReached = false;
    }

    Game::LevelBase& Runner() { return *Game::LevelBase::instance(); }
    // Found by its path in the scene JSON above; renaming an object there breaks this lookup.
    Engine::Rigidbody& Vehicle() {
        return *Engine::GameObject::Find("Level/Base/Vehicle")->GetComponent<Engine::Rigidbody>();
    }
    MetaTrigger& Goal() { return *LevelChunksController::Instance()->CurrentGoal(); }

    /// Launches, puts the vehicle `z` units along the way, stops the run.
    void RunTo(float z, bool reachGoal = false) {
        // The launch comes first because a goal entered before play does not count.
        Runner().PlayLevel();
        world.Step();
        Vehicle().SetPosition(Vector3(0, 0, z));
        // The trigger is called directly, so the goal can be reached while the vehicle stands far
        // from it.
        if (reachGoal) Goal().InternalTriggerEnter(nullptr);
        world.Step();
        Runner().StopLevel();
    }
    // Reads 0 when the key is missing, which is the same number as a lost run.
    static int StoredPlace() { return PlayerPrefs::GetInt("A1_C0_place"); }

    Engine::TestWorld world;
};

TEST_F(RunPlaceTest, AStartedLevelHasNoPlaceUntilARunStops) {
    EXPECT_EQ(StoredPlace(), 0);
    EXPECT_EQ(LevelStatistics::PlayerPlace, 0);
    EXPECT_NE(LevelChunksController::Instance()->CurrentGoal(), nullptr);
}

// The place follows from the progress by the bands of PlaceFor; z is measured from the build site
// toward the goal at 30.
struct ProgressCase {
    float z;
    float progress;
    int place;
};

class RunProgressTest : public RunPlaceTest, public ::testing::WithParamInterface<ProgressCase> {};

// With the goal 30 units away, z = 27 gives 27 / 30 = 0.9 and so second place. The goal trigger is
// not fired here, so first place is out of reach.
TEST_P(RunProgressTest, TheProgressWhenTheRunStopsGivesThePlace) {
    RunTo(GetParam().z);
    EXPECT_NEAR(LevelStatistics::Progress, GetParam().progress, 1e-4);
    EXPECT_FALSE(LevelStatistics::GoalReached);
    EXPECT_EQ(LevelStatistics::PlayerPlace, GetParam().place);
    EXPECT_EQ(StoredPlace(), GetParam().place) << "a lost run stores nothing";
}

// Both ends are clamped: -6 lies behind the site and gives 0, not -0.2, and 42 lies past the goal
// and gives 1. That last run is still only second, since passing the goal is not entering it.
INSTANTIATE_TEST_SUITE_P(Progress, RunProgressTest,
                         ::testing::Values(ProgressCase{27, 0.9f, 2}, ProgressCase{15, 0.5f, 3},
                                           ProgressCase{6, 0.2f, 0}, ProgressCase{-6, 0.0f, 0},
                                           ProgressCase{42, 1.0f, 2}));

TEST(CourseProgressTest, TheRemainingDistanceIsNoneOnceTheVehicleIsPastTheGoal) {
    struct Case {
        Vector3 start, goal, at;
        float progress;
    };
    // Progress is 1 minus the straight-line distance left over the length of the course, held
    // within 0 and 1. For the second row the course is sqrt(4 + 900) = 30.07 and the rest sqrt(81
    // + 225) = 17.49, so 1 - 17.49 / 30.07 = 0.418. The point at height 40 counts as past the
    // goal, so height does not matter there. A vertical course falls back to plain distance: 1 - 5
    // / 20 = 0.75. A course of no length gives 0 instead of a division by zero.
    const Case cases[] = {
        {{0, 2, 0}, {0, 0, 30}, {0, 2, 0}, 0.0f},
        {{0, 2, 0}, {0, 0, 30}, {0, 9, 15}, 0.4182f},     // straight-line distance before the goal
        {{0, 2, 0}, {0, 0, 30}, {0, -20, 28}, 0.3315f},   // down in a pit just short of it
        {{0, 2, 0}, {0, 0, 30}, {0, 40, 30}, 1.0f},       // high above the goal
        {{0, 2, 0}, {0, 0, 30}, {0, 1, 157}, 1.0f},       // far past it
        {{0, 2, 0}, {0, 0, 30}, {9, 0, 33}, 1.0f},        // past it, beside it
        {{0, 2, 0}, {0, 0, 30}, {0, 0, -5}, 0.0f},        // behind the site
        {{0, 2, 0}, {0, 0, 30}, {12, 0, 24}, 0.5538f},    // off to the side
        {{10, 0, 10}, {40, 0, 50}, {25, 3, 30}, 0.4964f}, // a course at an angle
        {{0, 0, 0}, {0, 20, 0}, {0, 15, 0}, 0.75f},       // a goal straight above the site
        {{0, 0, 0}, {0, 0, 0}, {0, 5, 0}, 0.0f},          // no way at all
    };
    // The expected values are rounded to four decimals, hence the wider tolerance than in the run
    // tests.
    for (const Case& c : cases)
        EXPECT_NEAR(LevelStatistics::CourseProgress(c.start, c.goal, c.at), c.progress, 1e-3)
            << "at " << c.at.x << "," << c.at.y << "," << c.at.z;
}

// A score grows as the place number falls, so third place scores 1. It has to be taken before the
// run stores its own place, which here replaces the 3 with a 1.
TEST_F(RunPlaceTest, TheScoreStoredBeforeTheRunIsKeptForTheResults) {
    PlayerPrefs::SetInt("A1_C0_place", 3);
    RunTo(5, /*reachGoal=*/true);
    EXPECT_EQ(StoredPlace(), 1);
    EXPECT_EQ(LevelStatistics::ScoreBeforeRun, 1) << "a third place was stored before this run";
}

// At z = 5 the progress is only 5 / 30 = 0.17, a lost run by itself, so the first place can only
// come from the goal.
TEST_F(RunPlaceTest, ReachingTheGoalInPlayGivesFirstPlaceWhereverTheRunEnds) {
    RunTo(5, /*reachGoal=*/true);
    EXPECT_TRUE(LevelStatistics::GoalReached);
    EXPECT_EQ(LevelStatistics::PlayerPlace, 1);
    EXPECT_EQ(StoredPlace(), 1);
    EXPECT_TRUE(LevelChunksController::Instance()->Chunks()[0]->settings->IsCompleted());
}

TEST_F(RunPlaceTest, AGoalEnteredOutsidePlayDoesNotCount) {
    // Had this entry been remembered, the run below would end in first place; without it, 6 / 30 =
    // 0.2 is a lost run.
    Goal().InternalTriggerEnter(nullptr);  // in BUILD
    RunTo(6);
    EXPECT_EQ(LevelStatistics::PlayerPlace, 0);
}

// A stored 0 means that no place is stored before the run.
struct BestCase {
    int stored;
    int run;
    int kept;
};

class BestPlaceTest : public ::testing::TestWithParam<BestCase> {};

TEST_P(BestPlaceTest, TheChunkKeepsItsBestPlaceAndALostRunWritesNothing) {
    Engine::TestWorld world;
    auto* chunk = Engine::ScriptableObject::CreateInstance<ChunkSettings>();
    chunk->SetName("C");
    // The key is left out for 0, so that HasKey can tell a lost run that wrote nothing from one
    // that wrote a zero.
    if (GetParam().stored) PlayerPrefs::SetInt("C_place", GetParam().stored);
    chunk->RecordPlace(GetParam().run);
    EXPECT_EQ(chunk->Place(), GetParam().kept);
    EXPECT_EQ(PlayerPrefs::HasKey("C_place"), GetParam().kept != 0);
}

// The lower number wins, except 0, which must not beat a stored 2. A 4 is no place and is not
// stored either.
INSTANTIATE_TEST_SUITE_P(Places, BestPlaceTest,
                         ::testing::Values(BestCase{0, 2, 2}, BestCase{2, 3, 2}, BestCase{2, 1, 1}, BestCase{3, 3, 3},
                                           BestCase{2, 0, 2}, BestCase{0, 0, 0}, BestCase{0, 4, 0}));

TEST_F(RunPlaceTest, ARestartWithNoRunWritesNoPlaceButCountsThePass) {
    const int passes = LevelChunksController::TotalChunkCompleteCount();
    // Set by hand as a marker, so that a restart that scores a run would visibly overwrite it.
    LevelStatistics::PlayerPlace = 3;
    Runner().RestartLevel();
    EXPECT_EQ(LevelChunksController::TotalChunkCompleteCount(), passes + 1);
    EXPECT_EQ(LevelStatistics::PlayerPlace, 3) << "the last run's place stays for the results";
    EXPECT_EQ(StoredPlace(), 0);

    // A restart in the middle of a run ends no run either.
    Runner().PlayLevel();
    world.Step();
    // At 29 of 30 units, stopping the run would give second place. The unchanged 3 and the empty
    // store therefore show that a restart skips the scoring.
    Vehicle().SetPosition(Vector3(0, 0, 29));
    Runner().RestartLevel();
    EXPECT_EQ(StoredPlace(), 0);
    EXPECT_EQ(LevelStatistics::PlayerPlace, 3);
}

}  // namespace
