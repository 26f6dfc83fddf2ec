/*
 * Checks the camera that follows the vehicle, the flight and lookup helpers of the gameplay and
 * GUI cameras, and the component that switches a camera off in chosen game states. The follow
 * camera gets its target and speed limit through static hooks, becomes active with the gameplay
 * state, and moves the shared rig rather than its own object. Most checks depend on time: they
 * step the world to just before or just after a delay and compare positions or flags.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/Camera.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "game_framework/cameras/CameraHolder.h"
#include "game_framework/cameras/FollowCamera.h"
#include "game_framework/cameras/InterfaceCameras.h"

namespace {

using namespace GameCore;
using namespace GameCore::Camera;
using Engine::GameObject;
using Engine::Vector3;

class FollowCameraTest : public ::testing::Test {
protected:
    // The world is declared first because the initialisers below create objects in it, and members
    // are built in order of declaration and destroyed in reverse.
    Engine::TestWorld world;
    CameraHolder* rig = GameObject::Create("Rig")->AddComponent<CameraHolder>();
    GameObject* vehicle = GameObject::Create("Vehicle");
    Engine::Transform* focus = GameObject::Create("Focus", vehicle->transform())->transform();
    Engine::Rigidbody* body = vehicle->AddComponent<Engine::Rigidbody>();
    CameraGameplayBehaviour* follow = GameObject::Create("Follow")->AddComponent<CameraGameplayBehaviour>();

    void SetUp() override {
        // Without gravity the vehicle keeps the velocity a test gives it, so the speed ratios stay
        // exact.
        body->SetUseGravity(false);
        // The hooks must be set before OnInit and OnLevelReset, which start the camera. They are
        // static and this one captures the fixture, so TearDown clears them before the fixture is
        // gone.
        CameraGameplayBehaviour::FindFollowTarget = [this] { return CameraGameplayBehaviour::FollowTarget{focus, body}; };
        // With a limit of 10 a speed of 9 gives a ratio of 0.9, which keeps the expected values
        // below easy to follow.
        CameraGameplayBehaviour::BuiltMaxSpeed = [] { return 10.0f; };
        follow->posOffset = {0, 2, -6};
        follow->OnInit();
        follow->OnLevelReset();
        GameController::Instance().SetGameState(GameState::GAMEPLAY_COUNTDOWN);
        GameController::Instance().SetGameState(GameState::GAMEPLAY);
    }
    void TearDown() override {
        CameraGameplayBehaviour::FindFollowTarget = nullptr;
        CameraGameplayBehaviour::BuiltMaxSpeed = nullptr;
    }
};

TEST_F(FollowCameraTest, WaitsHalfASecondThenFollowsTheFocus) {
    ASSERT_TRUE(follow->isActive);
    world.StepSeconds(0.45);
    EXPECT_EQ(rig->transform()->position(), Vector3::Zero()) << "settling time";
    world.StepSeconds(3);
    // At a standstill the camera keeps a fifth of its offset: (0, 2, -6) * 0.2 = (0, 0.4, -1.2)
    // from the focus.
    Vector3 goal = focus->position() + follow->posOffset * 0.2f;
    EXPECT_LT(Vector3::Distance(rig->transform()->position(), goal), 1e-3f);
}

TEST_F(FollowCameraTest, StraightFreeFallHoldsTheCameraAndNoSpeedLimitGivesNoNaN) {
    world.StepSeconds(0.6);
    // The velocity points straight down with no sideways part. The position must then stay exactly
    // the same, not just close.
    body->SetVelocity({0, -20, 0});
    Vector3 before = rig->transform()->position();
    world.StepSeconds(0.2);
    EXPECT_EQ(rig->transform()->position(), before);

    // A limit of 0 would mean dividing by zero when the ratio is formed. The expected result is a
    // ratio of 0 and a finite position.
    follow->maxSpeed = 0;
    body->SetVelocity({5, 0, 0});
    world.StepSeconds(0.2);
    Vector3 p = rig->transform()->position();
    EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
    EXPECT_FLOAT_EQ(follow->lastPercent, 0.0f);
}

TEST_F(FollowCameraTest, ThePeakOfTheSpeedRatioHoldsUnlessItFallsBelowFortyPercent) {
    world.StepSeconds(0.6);
    // The cases build on each other, so their order matters. 0.9 is taken; 0.5 is not below 0.4,
    // so 0.9 holds; 0.3 is below and replaces it; 0.6 and 1.0 raise it again; speed 20 would give
    // 2 and is capped at 1.
    struct Case {
        float speed, expectedPeak;
    } cases[] = {{9, 0.9f}, {5, 0.9f}, {3, 0.3f}, {6, 0.6f}, {10, 1.0f}, {20, 1.0f}};
    for (const auto& c : cases) {
        body->SetVelocity({0, 0, c.speed});
        world.Step(3);  // a few physics steps at that speed
        EXPECT_NEAR(follow->lastPercent, c.expectedPeak, 1e-4f) << "speed " << c.speed;
    }
}

TEST(FollowCameraRollTest, RollsBetweenTenAndThreeFiftyDegreesKeepTheLastAcceptedRoll) {
    Engine::TestWorld world;
    auto* follow = GameObject::Create("Follow")->AddComponent<CameraGameplayBehaviour>();
    // The last accepted roll carries over from case to case: 15 keeps 5, and 200 keeps 10. The
    // limits themselves, 10 and 350, are still accepted.
    struct Case {
        float roll, expected;
    } cases[] = {{5, 5}, {15, 5}, {355, 355}, {10, 10}, {200, 10}, {350, 350}};
    for (const auto& c : cases) {
        follow->rotOffset = {20, 0, c.roll};
        EXPECT_FLOAT_EQ(follow->CalculateNextRotation().z, c.expected) << "roll " << c.roll;
    }
}

TEST(GamePlayCameraTest, AFlightEndsExactlyOnTargetAndAZeroDurationCallsBackAtOnce) {
    Engine::TestWorld world;
    auto* object = GameObject::Create("GameplayCamera");
    object->AddComponent<Engine::Camera>();
    auto* camera = object->AddComponent<GamePlayCamera>();
    EXPECT_EQ(GamePlayCamera::Instance(), camera);
    int calls = 0;
    // With no duration the callback runs before the call returns, and the camera stays where it
    // was instead of jumping to (5, 5, 5).
    camera->PlayAnimcation({5, 5, 5}, {0, 0, 0}, 0, [&calls] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(object->transform()->position(), Vector3::Zero());

    camera->PlayAnimcation({3, 4, 5}, {0, 0, 20}, 0.5f, [&calls] { ++calls; });
    world.StepSeconds(1);
    EXPECT_EQ(calls, 2);
    EXPECT_LT(Vector3::Distance(object->transform()->position(), {3, 4, 5}), 1e-4f);
    EXPECT_EQ(camera->ScreenPos(Vector3(1, 1, 1)), Engine::Vector2()) << "no HUD canvas: zero";
}

TEST(CameraGuiTest, AMissingGuiCameraIsReported) {
    Engine::TestWorld world;
    EXPECT_EQ(CameraGUI::Instance(), nullptr);
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Error, "CameraGUI not found!"));
    auto* object = GameObject::Create("Gui");
    // The lens sits on a child object, so the GUI camera has to be searched for below the
    // component's own object.
    GameObject::Create("Lens", object->transform())->AddComponent<Engine::Camera>();
    auto* gui = object->AddComponent<CameraGUI>();
    EXPECT_EQ(CameraGUI::Instance(), gui);
    EXPECT_NE(gui->cameraGUI(), nullptr);
}

TEST(CameraActivatorTest, ReenteringAnInvalidStateCancelsAPendingEnable) {
    Engine::TestWorld world;
    auto* object = GameObject::Create("Extra");
    auto* camera = object->AddComponent<Engine::Camera>();
    auto* activator = object->AddComponent<CameraActivator>();
    activator->inValidGameStates = {GameState::GAMEPLAY};
    activator->DisableTimeOffset = 0.2f;
    activator->EnableTimeOffset = 0.5f;
    world.Step();
    GameController::Instance().SetGameState(GameState::GAMEPLAY);
    world.StepSeconds(0.3);
    EXPECT_FALSE(camera->enabled());
    // GAME_OVER is a valid state and starts the 0.5 s wait for enabling, of which only 0.2 s pass
    // before GAMEPLAY returns.
    GameController::Instance().SetGameState(GameState::GAME_OVER);
    world.StepSeconds(0.2);
    GameController::Instance().SetGameState(GameState::GAMEPLAY);
    // An enable left pending would fire 0.3 s after the return, later than the 0.2 s disable, and
    // leave the camera on. Waiting a full second covers both.
    world.StepSeconds(1);
    EXPECT_FALSE(camera->enabled()) << "the pending enable was cancelled";
    GameController::Instance().SetGameState(GameState::BUILD);
    world.StepSeconds(0.6);
    EXPECT_TRUE(camera->enabled());
}

}  // namespace
