/*
 * Plays the sample slide puzzle through pointer input in a test world and checks where slots come
 * to rest, how large their content is and whether input is open. The fixture loads the scene
 * before each puzzle test, its helpers turn grid cells into slots and screen points, and a test
 * feeds those points in, steps the world and reads the positions back. Nothing moves without a
 * step, so input, waiting and checking have to come in that order. The tests after the puzzle need
 * no scene file and cover a config lookup, list rotation, a fill bar and a walking agent.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/UiDriver.h"
#include "engine/input/Input.h"
#include <cmath>
#include "engine/ui/Graphic.h"
#include "gameplay/puzzle/SceneUtilities.h"
#include "engine/physics/NavMeshAgent.h"
#include "gameplay/puzzle/SlidePuzzle.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;

/// The sample puzzle: a 3 x 3 grid of slots on whole units (x and z 0..2),
/// rows along x and columns along z, the goal area on the middle cell and the
/// red slot left of it. Played through the pointer like a player would.
class SlidePuzzleTest : public ::testing::Test {
protected:
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    Engine::UiDriver ui;

    void SetUp() override {
        Engine::SceneManager::LoadScene("SlidePuzzle");
        world.Step(2);
    }
    // The lookup goes by rounded position, not identity, so after a drag the same cell can give a
    // different slot; tests that follow one slot take its pointer before dragging. Height is not
    // compared, and an unoccupied cell gives null.
    Slot* SlotAt(int x, int z) {
        for (Slot* slot : Engine::GameObject::Find("Grid")->GetComponentsInChildren<Slot>()) {
            Vector3 p = slot->transform()->position();
            if (std::lround(p.x) == x && std::lround(p.z) == z) return slot;
        }
        return nullptr;
    }
    Slot* Red() {
        for (Slot* slot : Engine::GameObject::Find("Grid")->GetComponentsInChildren<Slot>())
            if (slot->color == SlotColor::RED) return slot;
        return nullptr;
    }
    // The point is projected at height 0 although the slots stand at y 1, and the depth that comes
    // back in z is dropped because touches are two-dimensional.
    Vector2 Screen(float x, float z) {
        Vector3 s = MainCamera::Instance()->camera->WorldToScreenPoint({x, 0, z});
        return {s.x, s.y};
    }
    float ContentScale(Slot* slot) { return slot->content->transform()->localScale().x; }
    Vector3 Position(Slot* slot) { return slot->transform()->position(); }
};

TEST_F(SlidePuzzleTest, StartsWithContentAtAThirdOutsideTheGoalAndFullInside) {
    world.StepSeconds(0.5);
    ASSERT_NE(Red(), nullptr);
    EXPECT_EQ(Position(Red()), Vector3(0, 1, 1));
    EXPECT_NEAR(ContentScale(Red()), 1.0f / 3.0f, 1e-4f);
    EXPECT_EQ(Red()->content->name(), "RedContent(Clone)");
    EXPECT_TRUE(SlotAt(1, 1)->isInWinArea);
    EXPECT_NEAR(ContentScale(SlotAt(1, 1)), 1, 1e-4f);
}

TEST_F(SlidePuzzleTest, DraggingTheRowBringsTheRedSlotIntoTheGoal) {
    world.StepSeconds(0.5);
    Slot* red = Red();
    Slot* middle = SlotAt(1, 1);
    Slot* right = SlotAt(2, 1);
    // From x 0, 1.1 units snaps to 1: red goes 0 to 1, middle 1 to 2, and right would reach 3, so
    // it wraps to 0.
    ui.Drag(Screen(0, 1), Screen(1.1f, 1), 0.3f, 12);
    world.StepSeconds(0.3);  // the snap glide, then the grid regroups
    EXPECT_EQ(Position(red), Vector3(1, 1, 1));
    EXPECT_EQ(Position(middle), Vector3(2, 1, 1));
    EXPECT_EQ(Position(right), Vector3(0, 1, 1)) << "pushed past the right end, it came in on the left";
    EXPECT_TRUE(SlotsLine::inputEnabled);
    world.StepSeconds(0.3);
    EXPECT_TRUE(red->isInWinArea) << "solved: the red slot sits in the goal area";
    EXPECT_NEAR(ContentScale(red), 1, 1e-3f);
    EXPECT_FALSE(middle->isInWinArea);
    EXPECT_NEAR(ContentScale(middle), 1.0f / 3.0f, 1e-3f);
    // The other rows did not move.
    EXPECT_EQ(Position(SlotAt(0, 0)).x, 0);
    EXPECT_NE(SlotAt(0, 2), nullptr);
}

TEST_F(SlidePuzzleTest, DraggingBackTakesTheRedSlotOutOfTheGoalAgain) {
    world.StepSeconds(0.5);
    ui.Drag(Screen(0, 1), Screen(1, 1), 0.3f, 12);
    world.StepSeconds(0.6);
    Slot* red = Red();
    ASSERT_TRUE(red->isInWinArea);
    // Two units to the left: past the left end twice, so it comes in on the right.
    ui.Drag(Screen(1, 1), Screen(-1, 1), 0.4f, 16);
    world.StepSeconds(0.6);
    // 1 - 2 = -1, which in a row of three is cell 2.
    EXPECT_EQ(Position(red), Vector3(2, 1, 1));
    EXPECT_FALSE(red->isInWinArea);
    EXPECT_NEAR(ContentScale(red), 1.0f / 3.0f, 1e-3f);
    int inRow = 0;
    // This counts occupied cells, not slots, so two slots sharing one cell would give 2 here.
    for (int x = 0; x < 3; ++x) inRow += SlotAt(x, 1) ? 1 : 0;
    EXPECT_EQ(inRow, 3) << "the row keeps its three slots";
}

TEST_F(SlidePuzzleTest, APressOnAnotherRowWhileOneIsHeldIsIgnored) {
    world.StepSeconds(0.5);
    Slot* top = SlotAt(0, 2);
    Slot* red = Red();
    Engine::Input::InjectTouchDown(0, Screen(0, 1));
    world.Step();
    EXPECT_FALSE(SlotsLine::inputEnabled);
    // Finger 1 presses the row at z 2 while finger 0 still holds the row at z 1; the step after it
    // gives the puzzle a chance to react before the finger lifts.
    Engine::Input::InjectTouchDown(1, Screen(0, 2));
    world.Step();
    Engine::Input::InjectTouchUp(1, Screen(0, 2));
    for (int i = 1; i <= 10; ++i) {
        Engine::Input::InjectTouchMove(0, Screen(0.1f * static_cast<float>(i), 1));
        world.Step();
    }
    Engine::Input::InjectTouchUp(0, Screen(1, 1));
    world.StepSeconds(0.5);
    EXPECT_EQ(Position(red), Vector3(1, 1, 1));
    EXPECT_EQ(Position(top), Vector3(0, 1, 2)) << "the second row never took the press";
}

TEST_F(SlidePuzzleTest, ADiagonalMoveIsRefusedAndInputComesBack) {
    world.StepSeconds(0.5);
    Slot* red = Red();
    // Half a unit along both x and z favours neither axis, so no row or column may end up moved.
    ui.Drag(Screen(0, 1), Screen(0.5f, 1.5f), 0.3f, 12);
    world.StepSeconds(0.5);
    EXPECT_EQ(Position(red), Vector3(0, 1, 1));
    EXPECT_EQ(Position(SlotAt(1, 1)).x, 1);
    EXPECT_TRUE(SlotsLine::inputEnabled);
    // The next press works again.
    ui.Drag(Screen(0, 1), Screen(1, 1), 0.3f, 12);
    world.StepSeconds(0.6);
    EXPECT_EQ(Position(red), Vector3(1, 1, 1));
}

TEST_F(SlidePuzzleTest, ASmallMoveDoesNothing) {
    world.StepSeconds(0.5);
    Vector2 from = Screen(0, 1);
    Vector2 to = Screen(0.2f, 1);
    ui.Drag(from, to, 0.3f, 6);
    world.StepSeconds(0.5);
    EXPECT_EQ(Position(Red()), Vector3(0, 1, 1));
}

TEST_F(SlidePuzzleTest, ReleasingHalfWaySnapsToTheNearestUnit) {
    world.StepSeconds(0.5);
    Slot* red = Red();
    Engine::Input::InjectTouchDown(0, Screen(0, 1));
    world.Step();
    for (int i = 1; i <= 10; ++i) {
        Engine::Input::InjectTouchMove(0, Screen(0.06f * static_cast<float>(i), 1));
        world.Step();
    }
    // The ten moves end at 10 * 0.06 = 0.6, and before release the slot follows the finger without
    // snapping; the nearest unit to 0.6 is 1.
    EXPECT_NEAR(Position(red).x, 0.6f, 0.01f);
    Engine::Input::InjectTouchUp(0, Screen(0.6f, 1));
    world.Step();
    EXPECT_FALSE(SlotsLine::inputEnabled) << "input waits for the snap";
    world.StepSeconds(0.3);
    EXPECT_EQ(Position(red), Vector3(1, 1, 1));
    EXPECT_TRUE(SlotsLine::inputEnabled);
}

TEST(SlotsConfigTest, AMissingColourHasNoContent) {
    Engine::TestWorld world;
    // The config is written before the first call to Instance(). It holds one entry, RED, so BLUE
    // has no match and the lookup has to answer null.
    world.WriteAsset("Resources/Configs/SlotsConfig.json",
                     R"({"type": "SlotsConfig", "name": "SlotsConfig", "fields": {"slotSettings": [{"color": "RED"}]}})");
    ASSERT_NE(SlotsConfig::Instance(), nullptr);
    EXPECT_EQ(SlotsConfig::Instance()->GetSlotContent(SlotColor::BLUE), nullptr);
}

TEST(SlotsLineTest, ShiftsRotateByOne) {
    std::vector<int> items{1, 2, 3, 4};
    SlotsLine::ShiftLeft(items);
    EXPECT_EQ(items, (std::vector<int>{2, 3, 4, 1}));
    // The first right shift undoes the left shift, giving 1 2 3 4, and the second goes one further
    // to 4 1 2 3.
    SlotsLine::ShiftRight(items);
    SlotsLine::ShiftRight(items);
    EXPECT_EQ(items, (std::vector<int>{4, 1, 2, 3}));
}

TEST(FillProgressTest, FillsByTheWayCoveredAndSkipsAZeroSpan) {
    Engine::TestWorld world;
    auto* fill = Engine::GameObject::Create("Bar")->AddComponent<Game::Scripts::FillProgress>();
    auto* image = fill->gameObject()->AddComponent<Engine::Image>();
    fill->img = image;
    fill->start = Engine::GameObject::Create("Start")->transform();
    fill->end = Engine::GameObject::Create("End")->transform();
    fill->target = Engine::GameObject::Create("Runner")->transform();
    fill->end->SetPosition({0, 0, 100});
    fill->target->SetPosition({0, 0, 25});
    world.Step();
    EXPECT_NEAR(image->fillAmount(), 0.25f, 1e-5f);
    fill->end->SetPosition({0, 0, 0});
    // 0.5 serves as a marker: with start and end on one spot there is no span to divide by, and a
    // write of any other value would show.
    image->SetFillAmount(0.5f);
    world.Step();
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.5f);
}

}  // namespace

namespace {

TEST(PedestrianTest, WalksToAWaypointOfTheFarSideThenCrossesBack) {
    Engine::TestWorld world;
    auto* left = Engine::GameObject::Create("Left")->transform();
    left->SetPosition({-10, 0, 0});
    Engine::GameObject::Create("L1", left)->transform()->SetPosition({-10, 0, 0});
    auto* right = Engine::GameObject::Create("Right")->transform();
    right->SetPosition({10, 0, 0});
    Engine::GameObject::Create("R1", right)->transform()->SetPosition({10, 0, 0});
    Engine::GameObject* walker = Engine::GameObject::Create("Walker");
    walker->transform()->SetPosition({8, 0, 0});
    // The object stays inactive until its components and waypoint parents are set, so its start-up
    // code does not run on empty fields.
    walker->SetActive(false);
    auto* agent = walker->AddComponent<Engine::NavMeshAgent>();
    agent->speed = 10;
    auto* pedestrian = walker->AddComponent<Game::Scripts::Pedestrian>();
    pedestrian->leftPointsTransform = left;
    pedestrian->rightPointsTransform = right;
    walker->SetActive(true);
    EXPECT_TRUE(pedestrian->goingLeft) << "it starts farther from the left side";
    ASSERT_EQ(pedestrian->leftPoints.size(), 1u);
    EXPECT_EQ(agent->destination(), Vector3(-10, 0, 0));
    // From 8 to -10 is 18 units, 1.8 s at speed 10; the way back takes 2 s, so at 2.5 s the walker
    // is still heading right.
    world.StepSeconds(2.5);
    EXPECT_FALSE(pedestrian->goingLeft) << "arrived, it turns to the right side";
    EXPECT_EQ(agent->destination(), Vector3(10, 0, 0));
}

}  // namespace
