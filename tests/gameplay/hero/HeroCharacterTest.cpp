// The hero on the build site: its poses, the blend of its hand weights between
// triggers, its animator triggers at a restart, and its registration at the
// site, on objects made here and in a sample level.

#include <gtest/gtest.h>

#include "engine/media/Media.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "gameplay/hero/HeroCharacter.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/Part.h"
#include "gameplay/vehicle/PartsAssets.h"

namespace {

using Scenes::Flarnow::Scripts::Base;
using Scenes::Flarnow::Scripts::Hero::FullBodyBipedIK;
using Scenes::Flarnow::Scripts::Hero::HeroCharacter;

// Builds a hero by hand under a Base object, so these tests need no scene file. The world is a
// member and exists before SetUp runs; the raw pointers refer to objects created in it and own
// nothing.
class Hero : public ::testing::Test {
protected:
    void SetUp() override {
        site = Engine::GameObject::Create("Base")->AddComponent<Base>();
        auto* object = Engine::GameObject::Create("Hero", site->transform());
        animator = object->AddComponent<Engine::Animator>();
        ik = object->AddComponent<FullBodyBipedIK>();
        hero = object->AddComponent<HeroCharacter>();
        hero->ik = ik;
        // The four numbers after the angles are the right hand's position and rotation weights,
        // then the left hand's. Run's four values all differ, so a swapped pair would show in the
        // blend test, which reads the first and the last.
        hero->IdleTrigger = {"Idle", {0, 180, 0}, 0, 0, 0, 0};
        hero->WaveTrigger = {"Wave", {0, 90, 0}, 1, 1, 0.5f, 0};
        hero->RunTrigger = {"Run", {0, 0, 0}, 0.2f, 0.4f, 0.6f, 0.8f};
    }
    Engine::TestWorld world;
    Base* site = nullptr;
    Engine::Animator* animator = nullptr;
    FullBodyBipedIK* ik = nullptr;
    HeroCharacter* hero = nullptr;
};

// With no earlier trigger there is nothing to blend from, so the weights must be right before any
// frame is stepped and IsAnimating stays false.
TEST_F(Hero, TheFirstTriggerSetsItsWeightsAtOnce) {
    hero->Wave();
    EXPECT_FALSE(hero->IsAnimating());
    EXPECT_FLOAT_EQ(ik->rightHand.positionWeight, 1);
    EXPECT_FLOAT_EQ(ik->rightHand.rotationWeight, 1);
    EXPECT_FLOAT_EQ(ik->leftHand.positionWeight, 0.5f);
    EXPECT_TRUE(animator->IsTriggerSet("Wave"));
    // Unlike the weights, the turn takes time even on the first trigger, so the clock is stepped
    // past its end before the angle is read.
    world.StepSeconds(0.6);
    EXPECT_NEAR(hero->transform()->localEulerAngles().y, 90, 0.1f) << "it turns to the trigger's pose in 0.5 s";
}

// Wave comes first only to use up the immediate first trigger, so that Run and Idle both blend.
// Run's blend is cut after 0.1 s, yet Idle's starts from Run's full weights: from the values
// reached by then, the right hand would be near 0.4 at half way, not 0.1.
TEST_F(Hero, ANewTriggerKillsTheTurnAndBlendsFromThePreviousWeights) {
    hero->Wave();
    world.Step();
    hero->Run();
    // Taken before Idle is called, since the check needs a hold on Run's turn and not on the one
    // that replaces it.
    const Engine::Sequence runTurn = hero->RotationTween();
    world.StepSeconds(0.1);
    hero->Idle();
    EXPECT_FALSE(runTurn.IsActive()) << "the running turn is killed";
    EXPECT_TRUE(hero->IsAnimating());
    // from Run's weights (0.2, 0.4, 0.6, 0.8) to Idle's zeros over 0.5 s: half way after 0.25 s
    world.StepSeconds(0.25);
    EXPECT_NEAR(ik->rightHand.positionWeight, 0.1f, 0.02f);
    EXPECT_NEAR(ik->leftHand.rotationWeight, 0.4f, 0.04f);
    // Together with the 0.25 s above this makes 0.6 s, past the 0.5 s blend, so the end values can
    // be compared exactly.
    world.StepSeconds(0.35);
    EXPECT_FALSE(hero->IsAnimating());
    EXPECT_FLOAT_EQ(ik->leftHand.rotationWeight, 0);
    EXPECT_NEAR(hero->transform()->localEulerAngles().y, 180, 0.1f);
}

// No frame is stepped between the calls, so Run and Wave are still pending in the animator when
// the reset comes. The reset has to clear them as well as set Idle, or an old trigger could still
// pull the hero out of its idle pose.
TEST_F(Hero, ARestartEndsWithIdleSetAndTheOthersReset) {
    hero->Run();
    hero->Wave();
    hero->OnLevelReset();
    EXPECT_TRUE(animator->IsTriggerSet("Idle"));
    EXPECT_FALSE(animator->IsTriggerSet("Run"));
    EXPECT_FALSE(animator->IsTriggerSet("Wave"));
    EXPECT_EQ(site->heroCharacter.Get(), hero);
}

TEST_F(Hero, ItRegistersAtTheSiteItStandsOnAndLeavesWhenDestroyed) {
    hero->OnInit();
    EXPECT_EQ(site->heroCharacter.Get(), hero);
    // Destroyed immediately, so the site's reference can be checked without stepping a frame.
    Engine::Object::DestroyImmediate(hero->gameObject());
    EXPECT_FALSE(site->heroCharacter);
}

TEST(HeroInALevel, TheSampleSiteHasItsHeroIdlingAndTurningWithTheSite) {
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    GameCore::GameController::Instance();
    Engine::SceneManager::LoadScene("World1_Level1");
    world.Step(3);
    Base* site = Base::Instance();
    ASSERT_NE(site, nullptr);
    ASSERT_TRUE(site->heroCharacter) << "the hero registered at the build site";
    HeroCharacter* hero = site->heroCharacter.Get();
    ASSERT_NE(hero->animator(), nullptr);
    // Lets the 0.5 s turn to the idle pose finish, so that the world angle below is the site's
    // turn plus a settled local angle.
    world.StepSeconds(0.6);
    EXPECT_EQ(hero->Current()->name, hero->IdleTrigger.name) << "each restart idles";
    EXPECT_EQ(hero->animator()->currentState(), "Idle");
    // the site takes the pose of each chunk; the hero stands on it and turns with it
    site->SetDefaultPositionAndRotation(Engine::Vector3(0, 1, 10), Engine::Quaternion::Euler(0, 90, 0));
    // The site's 90 degrees are added to the idle yaw and wrapped into 0 to 360: an idle yaw of
    // 180 gives 270, and one of 300 gives 390, which becomes 30.
    EXPECT_NEAR(hero->transform()->eulerAngles().y,
                std::fmod(90 + hero->IdleTrigger.rotation.y + 360, 360.0f), 0.1f);
}

}  // namespace

namespace {

// Places a base and then a pilot from the project's part templates and follows the pilot to its
// seat through BasePlacement. The figure must hold the seat's state as its default as well as its
// current one, so it is not merely passing through it.
TEST(PilotFigure, ThePilotTakesTheAnimationsOfItsSeat) {
    using namespace Scenes::Flarnow::Scripts::Parts;
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    GameCore::GameController::Instance();
    Engine::SceneManager::LoadScene("World1_Level1");
    world.Step(3);
    // The names form the outer loop, so RootBase is placed before Pilot whatever the order of the
    // templates in the set.
    for (const char* name : {"RootBase", "Pilot"})
        for (auto& t : PartsCollectionSO::Instance()->mainSet->templates)
            if (t && t->name() == name) PartPlacer::Instance()->Place(t.Get());
    world.Step(5);
    auto* pilot = Base::Instance()->GetComponentInChildren<CharacterPart>();
    ASSERT_NE(pilot, nullptr);
    ASSERT_NE(pilot->BasePlacement(), nullptr);
    auto* figure = pilot->GetComponentInChildren<Engine::Animator>(true);
    ASSERT_NE(figure, nullptr);
    EXPECT_EQ(figure->defaultState, "Seated");
    EXPECT_EQ(figure->currentState(), "Seated");
    EXPECT_EQ(pilot->BasePlacement()->GetComponent<Engine::Animator>(), nullptr) << "the seat's animator went";
}

}  // namespace
