// Vehicle effects read back from the engine's state: the engine blend shape's
// pulse and fade, the animator's On/Off triggers, the fan's turn, and the
// wheel smoke with its skid marks from the bounded pool.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/media/Media.h"
#include "engine/media/Rendering.h"
#include "engine/media/SkinnedMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/Tween.h"
#include "gameplay/vehicle/ForcePoint.h"
#include "gameplay/vehicle/VehicleEffects.h"

namespace {

using Engine::Vector3;
using namespace Zandrel::Scripts::Parts::Utils;
using Game::Gameplay::Vehicle::SkidMark;
using Game::Gameplay::Vehicle::SkidMarksPool;
using Zandrel::Scripts::Parts::SpecificParts::WheelPartSmoke;

// A joystick whose axes the test sets directly; the vehicle code reads it through the finder
// installed in SetUp.
struct Stick : Scenes::Flarnow::Scripts::Forces::IJoystickAxes {
    float h = 0, v = 0;
    float Horizontal() const override { return h; }
    float Vertical() const override { return v; }
};

class Effects : public ::testing::Test {
protected:
    void SetUp() override { Scenes::Flarnow::Scripts::Forces::FixedJoystick::SetFinder([this] { return &stick; }); }
    // The finder is shared by all tests and captures this fixture, so it is removed before the
    // fixture and its stick are destroyed.
    void TearDown() override { Scenes::Flarnow::Scripts::Forces::FixedJoystick::SetFinder({}); }

    // The renderer and its mesh with one blend shape are in place before the engine component is
    // added, and the mesh pointer is kept for reading the weight.
    BlendshapeEngine* MakeBlendEngine() {
        auto* object = Engine::GameObject::Create("Engine");
        mesh = object->AddComponent<Engine::SkinnedMeshRenderer>();
        auto* shape = Engine::ScriptableObject::CreateInstance<Engine::Mesh>();
        shape->blendShapeNames = {"Pulse"};
        mesh->sharedMesh = shape;
        return object->AddComponent<BlendshapeEngine>();
    }
    /// Steps `seconds`, returning the smallest and largest weight seen.
    std::pair<float, float> Watch(double seconds) {
        // The start values lie outside the weight range of 0 to 100, so the first frame replaces
        // both. A span that rounds to no frames would return them unchanged.
        float lo = 1000, hi = -1000;
        // The world runs 60 frames a second, so 1.05 s becomes 63 frames.
        const int frames = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i) {
            world.Step();
            lo = std::min(lo, mesh->GetBlendShapeWeight(0));
            hi = std::max(hi, mesh->GetBlendShapeWeight(0));
        }
        return {lo, hi};
    }

    Engine::TestWorld world;
    Stick stick;
    Engine::SkinnedMeshRenderer* mesh = nullptr;
};

TEST_F(Effects, TheEngineShapeSwingsWhileHeldAndFadesOnceAtRelease) {
    auto* engine = MakeBlendEngine();
    world.Step(5);
    EXPECT_EQ(mesh->GetBlendShapeWeight(0), 0) << "at rest nothing moves";
    stick.v = 1;
    // The extra 0.05 s carries the window just past the peak at one second, so the maximum is
    // certainly seen.
    auto [lo1, hi1] = Watch(1.05);
    EXPECT_FLOAT_EQ(hi1, 100) << "up to 100 in the first second";
    auto [lo2, hi2] = Watch(1.0);
    EXPECT_FLOAT_EQ(lo2, 0) << "back to 0 in the next";
    // About 2.5 s have now been held: one full swing up and down, then half of the next rise, so
    // the weight is well between the two ends.
    Watch(0.45);
    const float rising = mesh->GetBlendShapeWeight(0);
    EXPECT_GT(rising, 0);
    EXPECT_LT(rising, 100);
    // release: one fade of 0.5 s reaches 0 (and starts no tween per frame)
    stick.v = 0;
    world.Step();
    ASSERT_TRUE(engine->FadingOut());
    const int tweens = Engine::Tweens::ActiveCount();
    // 0.3 s lies inside the 0.5 s fade, so its tween must still be the same one. The next 0.3 s
    // goes past the end.
    Watch(0.3);
    EXPECT_EQ(Engine::Tweens::ActiveCount(), tweens) << "the fade is not restarted every frame";
    Watch(0.3);
    EXPECT_EQ(mesh->GetBlendShapeWeight(0), 0);
    EXPECT_FALSE(engine->FadingOut());
}

// The stick is pressed again one frame after the release. The running fade is not cut short: 0.1 +
// 0.45 s covers its 0.5 s, and the weight has to touch 0 before the new pulse lifts it.
TEST_F(Effects, APressDuringAFadeLetsItFinishThenThePulseStartsFromZero) {
    MakeBlendEngine();
    stick.v = 1;
    Watch(0.5);
    stick.v = 0;
    world.Step();
    stick.v = 1;
    Watch(0.1);
    EXPECT_LT(mesh->GetBlendShapeWeight(0), 100);
    auto [lo, hi] = Watch(0.45);
    EXPECT_FLOAT_EQ(lo, 0) << "the fade finishes at 0";
    Watch(1.0);
    EXPECT_GT(mesh->GetBlendShapeWeight(0), 50) << "then the pulse swings up again";
}

TEST_F(Effects, TheAnimatorGetsOnOncePerHoldAndOffOncePerRelease) {
    auto* object = Engine::GameObject::Create("Rocket");
    auto* animator = object->AddComponent<Engine::Animator>();
    object->AddComponent<AnimationEngine>();
    int on = 0, off = 0;
    // A trigger stays set until something takes it, so each one is reset after counting; otherwise
    // a single trigger would be counted again on every later frame.
    auto count = [&] {
        if (animator->IsTriggerSet("On")) ++on, animator->ResetTrigger("On");
        if (animator->IsTriggerSet("Off")) ++off, animator->ResetTrigger("Off");
    };
    for (int i = 0; i < 10; ++i) world.Step(), count();
    EXPECT_EQ(on + off, 0);
    stick.h = 0.3f;
    for (int i = 0; i < 10; ++i) world.Step(), count();
    stick.h = 0;
    for (int i = 0; i < 10; ++i) world.Step(), count();
    stick.v = -1;
    for (int i = 0; i < 10; ++i) world.Step(), count();
    // The sideways push and the later pull back are two holds, so a small or negative axis counts
    // as held too. The second hold never ends here, which is why there is one Off.
    EXPECT_EQ(on, 2);
    EXPECT_EQ(off, 1);
}

TEST_F(Effects, TheFanSpinsOnlyWhileHeld) {
    auto* object = Engine::GameObject::Create("Fan");
    auto* fan = object->AddComponent<FanEngine>();
    fan->localRotationSpeed = Vector3(0, 0, 90);
    // Half a second at rest comes first, to show that the configured speed alone turns nothing.
    world.Step(30);
    EXPECT_NEAR(object->transform()->localEulerAngles().z, 0, 1e-3f);
    stick.v = 1;
    world.Step(30);
    EXPECT_NEAR(object->transform()->localEulerAngles().z, 45, 0.5f) << "90 degrees a second for half a second";
}

/// A wheel on a body moving over ground on layer 12, and the scene's pool with one mark.
class WheelSmoke : public Effects {
protected:
    void SetUp() override {
        // This override hides the base version, so the call is needed to install the joystick
        // finder.
        Effects::SetUp();
        auto* ground = Engine::GameObject::Create("Ground");
        ground->SetLayer(12);
        // The box is 1 high and centred at -0.5, which puts the top of the ground at y = 0.
        ground->AddComponent<Engine::BoxCollider>()->SetSize(Vector3(400, 1, 40));
        ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
        auto* poolObject = Engine::GameObject::Create("SkidMarks");
        // The mark and its trail are complete before the pool component is added to the parent.
        auto* mark = Engine::GameObject::Create("Mark", poolObject->transform());
        mark->AddComponent<SkidMark>();
        Engine::GameObject::Create("Trail", mark->transform())->AddComponent<Engine::TrailRenderer>();
        pool = poolObject->AddComponent<SkidMarksPool>();
        pool->maxMarks = 4;
        auto* car = Engine::GameObject::Create("Car");
        // The wheel sits at the car's origin, 0.5 above the ground, and stays at that height
        // because gravity is off.
        car->transform()->SetPosition(Vector3(1, 0.5f, 1));
        body = car->AddComponent<Engine::Rigidbody>();
        body->SetUseGravity(false);
        auto* wheelObject = Engine::GameObject::Create("Wheel", car->transform());
        smoke = wheelObject->AddComponent<Engine::ParticleSystem>();
        wheel = wheelObject->AddComponent<WheelPartSmoke>();
    }
    void Slide(float sideways, int frames) {
        for (int i = 0; i < frames; ++i) {
            // The velocity is set again on each frame, so nothing in the physics can slow the
            // slide below the tested speed.
            body->SetVelocity(Vector3(sideways, 0, 0));
            world.Step();
        }
    }
    SkidMarksPool* pool = nullptr;
    Engine::Rigidbody* body = nullptr;
    Engine::ParticleSystem* smoke = nullptr;
    WheelPartSmoke* wheel = nullptr;
};

TEST_F(WheelSmoke, SlidingFasterThan25SmokesAndDrawsAMarkOnTheGround) {
    // 24 and 26 lie on either side of the limit of 25, so the two halves differ in nothing but the
    // speed.
    Slide(24, 5);
    EXPECT_FALSE(smoke->isEmitting());
    EXPECT_FALSE(wheel->currentSkidMark);
    Slide(26, 5);
    EXPECT_TRUE(smoke->isEmitting());
    ASSERT_TRUE(wheel->currentSkidMark);
    const Vector3 at = wheel->currentSkidMark->transform()->position();
    EXPECT_NEAR(at.y, 0.05f, 0.01f) << "0.05 above the ground";
    EXPECT_NEAR(wheel->currentSkidMark->transform()->forward().y, -1, 1e-3f) << "facing into the ground";
    EXPECT_TRUE(wheel->isSkidMarkCleared);
    Slide(0, 2);
    EXPECT_FALSE(smoke->isEmitting());
    EXPECT_FALSE(wheel->currentSkidMark) << "the mark stays where it is";
    // The released items are the marks handed out by the pool. A mark that the wheel has let go of
    // stays among them, and so stays on the ground, until a reset collects it.
    EXPECT_EQ(pool->pool.ReleasedItems().size(), 1u);
}

// Sixty slides ask for far more marks than the four allowed, so old marks must be used again. At
// the end all four are handed out, and the reset takes them back.
TEST_F(WheelSmoke, TheMarksStayBoundedOverALongSessionAndARestartCollectsThem) {
    for (int slide = 0; slide < 60; ++slide) {
        Slide(30, 3);
        Slide(0, 2);
    }
    EXPECT_LE(pool->TotalMarks(), 4) << "no mark is cloned past the bound";
    EXPECT_EQ(pool->pool.ReleasedItems().size(), 4u);
    pool->OnLevelReset();
    EXPECT_TRUE(pool->pool.ReleasedItems().empty());
    Slide(30, 3);
    EXPECT_EQ(pool->pool.ReleasedItems().size(), 1u) << "a later slide takes a collected mark";
    EXPECT_LE(pool->TotalMarks(), 4);
}

}  // namespace
