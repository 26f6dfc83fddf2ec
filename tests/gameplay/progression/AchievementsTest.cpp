// Objectives: the reach progress formula, the registry's figures, the per-run
// outcome (completed once and kept, failed once at a stop after a launch, back
// to 0 at a reset), the target arrow's choice, and a reach objective driven by
// the level runner through a real flight.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "game_framework/UserData/DataManager.h"
#include "gameplay/progression/Achievements.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/ForcePoint.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/PartsAssets.h"

namespace {

using namespace Scenes::Flarnow::Scripts;
using namespace Scenes::Flarnow::Scripts::Achievements;
using Engine::Vector3;

// Progress is 1 minus the distance left over the full distance, never below 0. The distance has no
// sign, so overshooting lowers it again: at z = 130, 30 of 100 are left and progress is 0.7. At z
// = -150 the raw value is 1 - 250 / 100 = -1.5, which becomes 0.
TEST(ReachProgress, OneMinusRemainingOverFullDistance) {
    struct Case {
        Vector3 hero;
        float progress;
    } cases[] = {
        {{0, 0, 25}, 0.25f},   // 75 of 100 left
        {{0, 0, 75}, 0.75f},
        {{0, 0, 100}, 1.0f},   // at the objective
        {{0, 0, 130}, 0.7f},   // past it
        {{0, 0, -10}, 0.0f},   // behind the origin: clamped
        {{0, 0, -150}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ReachMetaAchievement::ReachProgress(c.hero, {0, 0, 100}, 100), c.progress, 1e-5f) << c.hero.z;
    // A full distance of 0 cannot be divided by; the result is 0 even though the hero stands on
    // the objective.
    EXPECT_EQ(ReachMetaAchievement::ReachProgress({0, 0, 0}, {0, 0, 0}, 0), 0) << "an objective at the origin";
}

// Sets up a controller and one shared objective type. The journal records the events of all the
// objectives in the order they are raised, so one comparison checks their number, kind and order.
class Objectives : public ::testing::Test {
protected:
    void SetUp() override {
        // Made before any objective, because objectives register with the controller as soon as
        // they are enabled.
        controller = Engine::GameObject::Create("Objectives")->AddComponent<AchievementsController>();
        type = Engine::ScriptableObject::CreateInstance<AchievementType>();
        type->SetName("Reach");
    }

    // Creates an enabled objective that writes its outcomes to the journal under its name. The
    // listeners capture the name by value, as they run after this method has returned.
    AchievementBase* Make(const std::string& name, const Vector3& at = Vector3::Zero()) {
        auto* object = Engine::GameObject::Create(name);
        object->transform()->SetPosition(at);
        auto* objective = object->AddComponent<AchievementBase>();
        objective->type = type;
        objective->OnCompleted.AddListener([this, name] { journal.push_back("completed " + name); });
        objective->OnFailed.AddListener([this, name] { journal.push_back("failed " + name); });
        objective->OnReseted.AddListener([this, name] { journal.push_back("reset " + name); });
        return objective;
    }

    Engine::TestWorld world;
    AchievementsController* controller = nullptr;
    AchievementType* type = nullptr;
    std::vector<std::string> journal;
};

// The key starts with the type's name, so two types keep separate records for the same chunk.
// Completing chunk 2 must leave chunk 1 of the same level untouched.
TEST_F(Objectives, TheCompletionKeyJoinsTypeWorldLevelAndChunk) {
    EXPECT_EQ(type->dataName(1, 0, 2), "Reach_1_0_2");
    EXPECT_FALSE(type->IsCompleted(1, 0, 2));
    type->SetCompleted(1, 0, 2, true);
    EXPECT_TRUE(type->IsCompleted(1, 0, 2));
    EXPECT_FALSE(type->IsCompleted(1, 0, 1));
}

TEST_F(Objectives, TheRegistryFigures) {
    EXPECT_EQ(controller->Count(), 0);
    EXPECT_EQ(controller->Progress(), 0) << "no objectives: no division by zero";
    EXPECT_EQ(controller->Reward(), 0);
    // An empty registry does not count as all completed, although no objective in it is
    // unfinished.
    EXPECT_FALSE(controller->IsAllCompleted());
    auto* a = Make("A");
    auto* b = Make("B");
    ASSERT_EQ(controller->Count(), 2) << "enabled objectives register";
    // With two objectives the reward comes to 200 times the mean progress, halves going to the
    // even number: 0.1875 gives 37.5 and so 38, 0.0625 gives 12.5 and so 12. The inputs are exact
    // binary fractions, so the halves really are halves.
    struct Case {
        float a, b, mean;
        int reward;
        bool any, all;
    } cases[] = {
        {0.125f, 0.25f, 0.1875f, 38, false, false},  // 37.5 -> 38 (even)
        {0.125f, 0.0f, 0.0625f, 12, false, false},   // 12.5 -> 12 (even)
        {1.0f, 0.5f, 0.75f, 150, true, false},
        {1.0f, 1.0f, 1.0f, 200, true, true},
    };
    for (const Case& c : cases) {
        a->progress = c.a;
        b->progress = c.b;
        EXPECT_FLOAT_EQ(controller->Progress(), c.mean);
        EXPECT_EQ(controller->Reward(), c.reward) << c.a << " " << c.b;
        EXPECT_EQ(controller->AnyCompleted(), c.any);
        EXPECT_EQ(controller->IsAllCompleted(), c.all);
    }
    // Leaving takes effect at once, with no frame stepped. The explicit registration after it
    // repeats one that already exists and must not add a second entry.
    b->gameObject()->SetActive(false);
    EXPECT_EQ(controller->Count(), 1) << "a disabled objective leaves";
    controller->RegisterAchievement(a);
    EXPECT_EQ(controller->Count(), 1) << "registered once";
}

TEST_F(Objectives, ARunCompletesOnceAndKeepsIt) {
    auto* a = Make("A");
    std::vector<AchievementBase*> raised;
    // The controller passes on each completion with the objective itself, so it has to be raised
    // as seldom as the objective's own event.
    controller->AchievementCompleted.Add([&raised](AchievementBase* x) { raised.push_back(x); });
    a->StartElement();
    a->UpdateTime(0.1f);
    EXPECT_TRUE(journal.empty());
    // Setting the progress raises nothing by itself; the next UpdateTime notices it. The second
    // UpdateTime checks that an objective still at 1 is not reported again.
    a->progress = 1;
    a->UpdateTime(0.1f);
    a->UpdateTime(0.1f);
    a->StopElement();
    EXPECT_EQ(journal, (std::vector<std::string>{"completed A"})) << "an objective completed raises nothing at stop";
    EXPECT_EQ(raised, (std::vector<AchievementBase*>{a}));
    EXPECT_TRUE(a->IsCompleted()) << "kept for the world, level and chunk";
    journal.clear();
    a->ResetElement();
    EXPECT_EQ(a->Progress(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"reset A"}));
}

// StartElement arms the failure and the first stop after it uses it up, so a second stop is
// silent. After a reset, a new start arms it again, and the last run fails with its progress still
// at 0.
TEST_F(Objectives, AFailureIsRaisedOnceAndOnlyAfterALaunch) {
    auto* a = Make("A");
    a->StopElement();
    EXPECT_TRUE(journal.empty()) << "the stop at the start of a restart fails nothing";
    a->StartElement();
    a->progress = 0.5f;
    a->StopElement();
    a->StopElement();
    EXPECT_EQ(journal, (std::vector<std::string>{"failed A"}));
    a->ResetElement();
    a->StartElement();
    a->StopElement();
    EXPECT_EQ(journal, (std::vector<std::string>{"failed A", "reset A", "failed A"}));
}

// The arrow stands at the origin, so First and Second are both 5 away and Far is 50 away. Far is
// started first but registered last, so starting early is not enough to be chosen.
TEST_F(Objectives, TheArrowPointsAtTheNearestTheFirstRegisteredOnATie) {
    auto* arrowObject = Engine::GameObject::Create("Arrow");
    auto* arrow = arrowObject->AddComponent<TargetArrow>();
    auto* content = Engine::GameObject::Create("Content", arrowObject->transform());
    arrow->content = content;
    auto* first = Make("First", {5, 0, 0});
    auto* second = Make("Second", {-5, 0, 0});
    auto* far = Make("Far", {0, 0, 50});
    for (auto* o : {far, first, second}) o->useNavigationArrow = true;
    for (auto* o : {far, first, second}) o->StartElement();
    EXPECT_EQ(arrow->FindNearestTarget(), first);
    arrow->OnLevelStart();
    EXPECT_TRUE(content->activeSelf());
    arrow->OnLevelUpdate(0.02f);
    // Facing First gives a forward x of 1; Second, on the other side, would give -1.
    EXPECT_NEAR(arrowObject->transform()->forward().x, 1, 1e-4f) << "it looks at the first of the two at 5";
    for (auto* o : {far, first, second}) o->StopElement();
    // The arrow must know that its targets are gone as soon as the last one stops, without waiting
    // for another level update.
    EXPECT_FALSE(arrow->haveTargets);
    arrow->OnLevelStop();
    EXPECT_FALSE(content->activeSelf());
}

// ---- driven by the runner in a sample level ----

struct HeldStick : Forces::IJoystickAxes {
    // A stick that never steers and holds the vertical axis at 1 for the whole flight.
    float Horizontal() const override { return 0; }
    float Vertical() const override { return 1; }
};

// StartElement measures the full distance from where the pilot stands, here 180 - 150 = 30, so the
// pilot has to be placed before it. Moving to z = 165 leaves 15 of 30, which is 0.5. Both share
// the same height, so only z counts.
TEST_F(Objectives, AReachObjectiveFarFromTheOriginStartsAtZeroFromWhereThePilotStands) {
    auto* pilot = Engine::GameObject::Create("Pilot")->AddComponent<Hero::HeroPlayer>();
    pilot->transform()->SetPosition({0, 2, 150});
    auto* object = Engine::GameObject::Create("Reach");
    object->transform()->SetPosition({0, 2, 180});
    auto* reach = object->AddComponent<ReachMetaAchievement>();
    reach->type = type;
    reach->StartElement();
    EXPECT_NEAR(reach->startDistance, 30, 1e-4f);
    reach->UpdateTime(0.1f);
    EXPECT_NEAR(reach->Progress(), 0, 1e-5f) << "not 0.83 as from the world's origin";
    pilot->transform()->SetPosition({0, 2, 165});
    reach->UpdateTime(0.1f);
    EXPECT_NEAR(reach->Progress(), 0.5f, 1e-5f);
}

TEST(ObjectivesInALevel, TheReachObjectiveFollowsTheFlightAndEndsTheRunAtTheGoal) {
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    HeldStick stick;
    // The finder hands out the address of a local variable, so it is replaced at the end of the
    // test, before the stick goes out of scope.
    Forces::FixedJoystick::SetFinder([&stick] { return &stick; });
    GameCore::GameController::Instance();
    Engine::SceneManager::LoadScene("World1_Level2");
    world.Step(3);
    auto* controller = AchievementsController::Instance();
    auto* level = Game::LevelBase::instance();
    ASSERT_TRUE(controller && level);
    ASSERT_EQ(controller->Count(), 1) << "the objective of the chunk that is set up";
    AchievementBase* objective = controller->Achievements().front();
    // The base comes first and the other parts follow in the order of this list, not in that of
    // the templates.
    for (const char* name : {"RootBase", "Wheels", "Rocket", "Pilot", "Wings"})
        for (auto& t : Parts::PartsCollectionSO::Instance()->mainSet->templates)
            if (t && t->name() == name) Parts::PartPlacer::Instance()->Place(t.Get());
    world.StepSeconds(0.3);
    GameCore::GameController::Instance().SetGameState(GameCore::GameState::GAMEPLAY_COUNTDOWN);
    level->PlayLevel();
    float last = 0;
    bool rose = false;
    // The limit of 3600 frames ends the loop even if the run never does; the check after it then
    // fails instead of the test hanging.
    for (int frame = 0; frame < 60 * 60 && level->IsStarted(); ++frame) {
        world.Step();
        if (objective->Progress() > last + 0.05f) rose = true;
        last = std::max(last, objective->Progress());
    }
    EXPECT_FALSE(level->IsStarted());
    EXPECT_TRUE(rose) << "the progress grows as the pilot nears the goal";
    EXPECT_TRUE(objective->IsCompletedInRun());
    EXPECT_TRUE(objective->IsCompleted());
    // The goal and the place are static run statistics, filled in during the flight and read here
    // after the run has ended.
    EXPECT_TRUE(LevelChunks::LevelStatistics::GoalReached);
    EXPECT_EQ(LevelChunks::LevelStatistics::PlayerPlace, 1);
    // a restart puts it back to 0 for the next run
    level->RestartLevel();
    world.Step();
    EXPECT_EQ(objective->Progress(), 0);
    Forces::FixedJoystick::SetFinder({});
}

}  // namespace
