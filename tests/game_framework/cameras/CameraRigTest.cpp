/*
 * Checks the camera rig from the project's own prefab: how game state changes move it to stored
 * poses, and how direct animation, text commands and shakes drive it. The controller announces a
 * state change, a pose picks a matching transition, and the rig then glides there over the
 * following frames. Tests therefore trigger a move, step the world for longer than the move lasts,
 * and compare the result. The animation switch is static and shared by the whole run, so it has to
 * be put back after each test.
 */
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Resources.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "game_framework/cameras/CameraHolder.h"
#include "game_framework/cameras/GameStateCamera.h"

namespace {

using namespace GameCore;
using Camera::CameraHolder;
using Engine::GameObject;
using Engine::Vector3;

// The tolerance is 0.001 for each axis. Angles are compared as plain numbers, so 0 and 360 degrees
// would count as different.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

class CameraRigTest : public ::testing::Test {
protected:
    // The rig prefab and its poses come from the project's assets, so an edit to the prefab can
    // change the positions these tests expect.
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    CameraHolder* rig = nullptr;

    void SetUp() override {
        auto* prefab = Engine::Resources::Load<GameObject>("Cameras/CameraRig");
        ASSERT_NE(prefab, nullptr);
        Engine::Instantiate(prefab);
        rig = CameraHolder::INSTANCE();
        ASSERT_NE(rig, nullptr);
        world.Step();
    }
    // The switch is static and would otherwise stay off for later tests, whose unforced moves
    // would then do nothing.
    void TearDown() override { CameraHolder::UsePosAnimation = true; }

    Vector3 RigPosition() const { return rig->transform()->position(); }
    Vector3 RigEuler() const { return rig->GetRotation().EulerAngles(); }
};

TEST_F(CameraRigTest, TheRigGlidesToThePoseOfEachStateChange) {
    // Countdown and gameplay share one pose, so the third step checks that the rig stays put. The
    // last step checks the way back to the first pose.
    struct Step {
        GameState state;
        Vector3 position, euler;
    } steps[] = {
        {GameState::BUILD, {0, 6, -8}, {30, 0, 0}},
        {GameState::GAMEPLAY_COUNTDOWN, {0, 3, -12}, {15, 0, 0}},
        {GameState::GAMEPLAY, {0, 3, -12}, {15, 0, 0}},
        {GameState::BUILD, {0, 6, -8}, {30, 0, 0}},
    };
    for (const auto& step : steps) {
        GameController::Instance().SetGameState(step.state);
        world.StepSeconds(1.1);
        ExpectNear(RigPosition(), step.position, GameStateName(step.state));
        ExpectNear(RigEuler(), step.euler, GameStateName(step.state));
        EXPECT_FALSE(rig->IsPlaying());
    }
}

TEST_F(CameraRigTest, AVetoedChangeStillMovesTheRig) {
    GameController::Instance().SetGameState(GameState::BUILD);
    world.StepSeconds(1.1);
    // The delegate is keyed so that the same handler can be found again for removal. It keeps a
    // veto already set by another handler and adds its own only for PAUSE.
    auto veto = Engine::Delegate<void(GameState, GameState, bool&)>::Keyed(
        this, nullptr, [](GameState, GameState next, bool& prevent) { prevent = prevent || next == GameState::PAUSE; });
    GameController::OnGameStateWillChange.Add(veto);
    GameController::Instance().SetGameState(GameState::PAUSE);
    GameController::OnGameStateWillChange.Remove(veto);
    world.StepSeconds(0.5);
    // The state stays BUILD while the rig goes to the PAUSE pose, so after a veto the camera and
    // the current state can disagree.
    EXPECT_EQ(GameController::Instance().CurrentGameState(), GameState::BUILD);
    ExpectNear(RigPosition(), {0, 10, -2}, "pause pose");
}

TEST_F(CameraRigTest, TransitionsAreSearchedInOrderAndTheGroupReappliesTheLatest) {
    auto* object = GameObject::Create("Pose");
    object->transform()->SetPosition({5, 5, 5});
    auto* pose = object->AddComponent<GameCamera::GameStateCameraController>();
    // With rotation left out, this pose competes with the prefab's poses for the position only.
    pose->AnimateRotation = false;
    // Both entries lead to BUILD. The search stops at the first match, so the general ANY entry
    // with 0.2 s hides the more specific LAUNCH entry with 3 s; order in the list decides, not
    // precision.
    pose->transitions = {{GameState::ANY, GameState::BUILD, 0.2f}, {GameState::LAUNCH, GameState::BUILD, 3.0f}};
    GameController::Instance().SetGameState(GameState::BUILD);
    ASSERT_NE(pose->CurrentTransition(), nullptr);
    EXPECT_FLOAT_EQ(pose->CurrentTransition()->duration, 0.2f) << "the ANY entry comes first";
    world.StepSeconds(1.1);
    ExpectNear(RigPosition(), {5, 5, 5}, "the pose added last wins the position channel");

    // The rig is moved to the origin first, so arriving at the group's BUILD pose can only be the
    // work of RefreshCameras.
    rig->SetPos({0, 0, 0});
    Camera::CameraPerStateGroup::Instance()->RefreshCameras();
    world.StepSeconds(1.1);
    ExpectNear(RigPosition(), {0, 6, -8}, "the group re-applies its own poses");
}

TEST_F(CameraRigTest, PositionAnimationsWaitForTheSwitchOrTheForceFlag) {
    CameraHolder::UsePosAnimation = false;
    // A call made while the switch is off is dropped, not queued.
    rig->AnimateLocalPos({1, 2, 3}, 0.1f);
    world.StepSeconds(0.3);
    ExpectNear(RigPosition(), {0, 0, 0}, "gated");
    // This call forces the move past the switch and adds a 0.5 s delay. After 0.3 s it is still
    // waiting; after 0.8 s the delay and the 0.1 s move, 0.6 s together, are over.
    rig->AnimateLocalPos({1, 2, 3}, 0.1f, Engine::Ease::Linear, true, {}, 0.5f);
    world.StepSeconds(0.3);
    ExpectNear(RigPosition(), {0, 0, 0}, "still in its delay");
    world.StepSeconds(0.5);
    ExpectNear(RigPosition(), {1, 2, 3}, "forced");
}

TEST_F(CameraRigTest, TextFormsParseInvariantNumbersAndIgnoreBadText) {
    // The text needs four comma-separated numbers: x, y, z and the duration. The bad texts lack
    // the duration, hold a letter, are empty, or use semicolons.
    for (const char* bad : {"1,2,3", "1,2,x,0.1", "", "1;2;3;0.1"}) rig->AnimateLocalPosText(bad);
    world.StepSeconds(0.3);
    ExpectNear(RigPosition(), {0, 0, 0}, "bad texts do nothing");
    // Spaces after the commas are accepted, and the decimal sign is a point.
    rig->AnimateLocalPosText("1.5, -2, 0.25, 0.1");
    world.StepSeconds(0.3);
    ExpectNear(RigPosition(), {1.5f, -2, 0.25f}, "parsed");
}

TEST_F(CameraRigTest, AShakeEndsAtZeroOffsetAndPowerZeroNeverMoves) {
    Engine::Transform* main = rig->MainContainer->transform();
    rig->AnimateQuake(0, 0.4f);
    // The offset is checked on each frame, since a shake that moved and came back would pass a
    // check made only at the end.
    for (int i = 0; i < 30; ++i) {
        world.Step();
        ExpectNear(main->localPosition(), Vector3::Zero(), "power 0");
    }
    rig->AnimateQuake(1, 0.4f);
    world.StepSeconds(0.1);
    EXPECT_GT(rig->quakePower(), 0);
    // With the 0.1 s before it this makes 0.6 s, past the shake's 0.4 s, so the container must be
    // back at its exact rest position.
    world.StepSeconds(0.5);
    ExpectNear(main->localPosition(), Vector3::Zero(), "after the shake");
}

TEST_F(CameraRigTest, PreRenderWithoutACameraCallsBackAtOnce) {
    int calls = 0;
    rig->PreRenderScene([&calls] { ++calls; });
    // No frame is stepped in between, so the callback must run inside the call, and only once.
    EXPECT_EQ(calls, 1);
}

}  // namespace
