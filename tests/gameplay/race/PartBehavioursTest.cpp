// The part behaviours' and car inputs' formulas against hand-computed tables
// on the recording body, and the behaviours on Bullet where their contacts matter.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/LayerMask.h"
#include "engine/input/Input.h"
#include "engine/testing/FakeBody.h"
#include "engine/ui/Screen.h"
#include "engine/testing/TestWorld.h"
#include "gameplay/vehicle/ForcePoint.h"
#include "gameplay/vehicle/Part.h"
#include "gameplay/vehicle/PartBehaviours.h"
#include "gameplay/vehicle/PartsAssets.h"
#include "engine/data/Instantiate.h"

namespace {

using Engine::FakeBody;
using Engine::Vector3;
using Zandrel::Scripts::Parts::HoverWheel;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(HoverWheelFormula, PushAboveAtAndBelowTheHeight) {
    // force 100, height 2: k = sqrt(8 (2 - d)) at or below, 0 above; push = 100 k + 1.
    // Above the height the push does not grow, so the wheel settles instead of flying off.
    struct Case {
        float distance, push;
    } cases[] = {{2.0f, 1.0f}, {1.5f, 201.0f}, {0.0f, 401.0f}, {3.0f, 1.0f}, {3.99f, 1.0f}};
    for (const Case& c : cases) {
        // At distance 1.5, k = sqrt(8 * 0.5) = 2 and the push is 201; at 0, k = sqrt(16) = 4 and
        // it is 401. Distances 3 and 3.99 keep the bare 1 left when k is 0.
        EXPECT_NEAR(HoverWheel::PushFor(100, 2, c.distance), c.push, 1e-3f) << c.distance;
        FakeBody body;
        HoverWheel::Push(body, Vector3::Up(), Vector3(1, 0, 2), 100, 2, c.distance);
        ASSERT_EQ(body.calls.size(), 1u);
        EXPECT_EQ(body.calls[0].operation, "AddForceAtPosition");
        ExpectNear(body.calls[0].vector, Vector3(0, c.push, 0));
        ExpectNear(body.calls[0].position, Vector3(1, 0, 2));
    }
}

// Height and distance are ordinary numbers here, so the force alone makes the product NaN or
// infinite. One body serves both calls because it has to stay without a record.
TEST(HoverWheelFormula, ANonFinitePushIsDropped) {
    FakeBody body;
    HoverWheel::Push(body, Vector3::Up(), Vector3::Zero(), std::nanf(""), 2, 1);
    HoverWheel::Push(body, Vector3::Up(), Vector3::Zero(), INFINITY, 2, 1);
    EXPECT_TRUE(body.calls.empty());
}

// The drag is the maximum times 1 - weight / 100: a weight of 50 leaves 10 * 0.5 = 5. A weight of
// 150 would give -5, so the result stops at 0.
TEST(FireblowerFormula, DragFollowsTheBlendShape) {
    struct Case {
        float weight, drag;
    } cases[] = {{0, 10}, {50, 5}, {100, 0}, {150, 0}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Fireblower::DragFor(10, c.weight), c.drag) << c.weight;
}

TEST(FireblowerOnBullet, ABrokenJointLeavesTheDragAtItsMaximum) {
    Engine::TestWorld world;
    auto* root = Engine::GameObject::Create("Root");
    auto* body = root->AddComponent<Engine::Rigidbody>();
    auto* blowerObject = Engine::GameObject::Create("Blower");
    auto* mesh = blowerObject->AddComponent<Engine::SkinnedMeshRenderer>();
    auto* shape = Engine::ScriptableObject::CreateInstance<Engine::Mesh>();
    shape->blendShapeNames = {"Blow"};
    mesh->sharedMesh = shape;
    auto* blower = blowerObject->AddComponent<Fireblower>();
    blower->basePartRB = body;
    blower->mesh = mesh;
    blower->maxDrag = 4;
    mesh->SetBlendShapeWeight(0, 25);
    world.Step();
    // 4 * (1 - 25 / 100) = 3, written to the body of another object through basePartRB.
    EXPECT_FLOAT_EQ(body->drag(), 3);
    // No joint exists here; the callback is called by hand. The weight then goes to 100, which
    // would bring the drag to 0 if the blower still followed its mesh.
    blower->OnJointBreak(100);
    mesh->SetBlendShapeWeight(0, 100);
    world.Step();
    EXPECT_FALSE(blower->active);
    EXPECT_FLOAT_EQ(body->drag(), 4);
}

// Tune takes, in order, the sprung mass, wheel radius, wheel height, centre of mass height, target
// position, gravity, frequency, damping ratio, force shift and the switch for setting the travel.
TEST(EasySuspensionFormula, SpringDamperAndTravel) {
    // m 100, frequency 10: spring (sqrt(100) 10)^2 = 10000; damper 2 0.8 sqrt(10000 100) = 1600;
    // application 0.5 + (0 - (-0.5)) - 0.03 = 0.97; travel 100 9.81 / (0.5 10000) = 0.1962.
    auto t = EasySuspension::Tune(100, 0.5f, -0.5f, 0, 0.5f, 9.81f, 10, 0.8f, 0.03f, true);
    EXPECT_FLOAT_EQ(t.spring, 10000);
    EXPECT_FLOAT_EQ(t.damper, 1600);
    EXPECT_FLOAT_EQ(t.forceAppPointDistance, 0.97f);
    EXPECT_TRUE(t.setDistance);
    EXPECT_NEAR(t.suspensionDistance, 0.1962f, 1e-5f);
    // no target, or no sprung mass (a spring of 0): the travel stays as it is
    EXPECT_FALSE(EasySuspension::Tune(100, 0.5f, -0.5f, 0, 0, 9.81f, 10, 0.8f, 0.03f, true).setDistance);
    // The travel divides by target times spring, so a 0 in either would divide by zero;
    // setDistance false tells the caller to leave the wheel's value.
    auto empty = EasySuspension::Tune(0, 0.5f, -0.5f, 0, 0.5f, 9.81f, 10, 0.8f, 0.03f, true);
    EXPECT_FALSE(empty.setDistance);
    EXPECT_FLOAT_EQ(empty.spring, 0);
    EXPECT_FALSE(EasySuspension::Tune(100, 0.5f, -0.5f, 0, 0.5f, 9.81f, 10, 0.8f, 0.03f, false).setDistance);
}

// Magnitudes are compared, so 180 and -180 pass as the same heading. A common factor on both axes
// changes the stick's length but not its angle, which is why turns of 45 and 90 both give 90.
TEST(StickHeadingFormula, TheCameraTurnScalesBothAxes) {
    struct Case {
        float offset, h, v, degrees;
    } cases[] = {
        {90, 0, 1, 90}, {90, 1, 0, 180}, {90, -1, 0, 0}, {-90, 0, 1, -90}, {45, 0, 1, 90},
        // a camera without a turn still follows the stick (not 180 whatever the stick)
        {0, 0, 1, 90}, {0, -1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(std::fabs(Scenes::Flarnow::Scripts::Parts::StickHeading(c.offset, c.h, c.v)), std::fabs(c.degrees),
                    1e-3f)
            << c.offset << " " << c.h << " " << c.v;
}

TEST(CarInputFormula, SteeringAndPush) {
    // 600 lies a quarter of the 800 wide screen right of its centre, and the steering is half that
    // share: 0.125. Without a touch the position is ignored.
    EXPECT_FLOAT_EQ(CarInput::Steering(true, 600, 800), 0.125f);
    EXPECT_FLOAT_EQ(CarInput::Steering(true, 200, 800), -0.125f);
    EXPECT_FLOAT_EQ(CarInput::Steering(false, 600, 800), 0);
    EXPECT_FLOAT_EQ(CarInput::Steering(true, 600, 0), 0) << "a screen without width steers nothing";

    FakeBody body;
    CarInput::Drive(body, Vector3(0, 0.6f, 0.8f), Vector3::Right(), 0.125f, 10, 10);
    ASSERT_EQ(body.calls.size(), 1u);
    // The forward direction loses its upward 0.6 and is not stretched back to length 1, so z is
    // 0.8 * 10 = 8 while the side push adds 5 on x.
    ExpectNear(body.calls[0].vector, Vector3(5, 0, 8));
    FakeBody straight;
    CarInput::Drive(straight, Vector3(0, 0.6f, 0.8f), Vector3::Right(), 0.04f, 10, 10);
    ExpectNear(straight.calls.at(0).vector, Vector3(0, 0, 8));  // below 0.05 the touch does not steer
    FakeBody fast;
    // 11 is above the top speed of 10. Total sums the recorded forces, so a push and its exact
    // opposite read as zero.
    fast.velocityValue = Vector3(0, 0, 11);
    CarInput::Drive(fast, Vector3::Forward(), Vector3::Right(), 0, 10, 10);
    ExpectNear(fast.Total("AddForce"), Vector3::Zero());  // above the top speed the push is taken back
}

TEST(CarJoystickFormula, DriveAndTurn) {
    FakeBody body;
    CarJoysticInput::Drive(body, Vector3::Forward(), 500, 20);
    ExpectNear(body.Total("AddForce"), Vector3(0, 0, 500));
    FakeBody fast;
    fast.velocityValue = Vector3(0, 0, 25);
    CarJoysticInput::Drive(fast, Vector3::Forward(), 500, 20);
    // Two records show that the push is given and then reversed, not left out.
    EXPECT_EQ(fast.calls.size(), 2u);
    ExpectNear(fast.Total("AddForce"), Vector3::Zero());
    // the shorter arc: from 350 towards 10 by 0.5 turn speed 2 step 0.5 -> half way, 0
    EXPECT_NEAR(std::fmod(CarJoysticInput::Turn(350, 10, 2, 0.5f) + 360, 360), 0, 1e-3f);
}

TEST(HoverWheelsTorqueFormula, TorqueFromTheHorizontalAxis) {
    FakeBody body;
    HoverWheelsTorqueInput::Push(body, Vector3::Up(), 300, -0.5f);
    ExpectNear(body.Total("AddTorque"), Vector3(0, -150, 0));
}

// ---- behaviours on real objects ----

struct Stick : Scenes::Flarnow::Scripts::Forces::IJoystickAxes {
    float h = 0, v = 0;
    float Horizontal() const override { return h; }
    float Vertical() const override { return v; }
};

class BehavioursOnBullet : public ::testing::Test {
protected:
    void SetUp() override {
        // The finder is shared by the whole program and captures this fixture, so TearDown has to
        // clear it before the fixture and its stick are gone.
        Scenes::Flarnow::Scripts::Forces::FixedJoystick::SetFinder([this] { return &stick; });
    }
    void TearDown() override { Scenes::Flarnow::Scripts::Forces::FixedJoystick::SetFinder({}); }
    Engine::TestWorld world;
    Stick stick;
};

TEST_F(BehavioursOnBullet, ACentredStickLeavesTheArrowAlone) {
    auto* object = Engine::GameObject::Create("Arrow");
    // A yaw of 30 differs from the heading of 90 expected later, and a pitch of 10 lets the last
    // check see that turning leaves the pitch alone.
    object->transform()->SetEulerAngles(Vector3(10, 30, 0));
    auto* arrow = object->AddComponent<DirArrow>();
    arrow->OnLevelStart();
    // Both values stay inside the stick's dead zone; -0.09 shows that the size counts, not the
    // sign.
    stick.h = 0.05f;
    stick.v = -0.09f;
    world.Step(3);
    EXPECT_NEAR(object->transform()->eulerAngles().y, 30, 1e-3f);
    stick.h = 0;
    stick.v = 1;
    world.Step();
    EXPECT_NEAR(object->transform()->eulerAngles().y, 90, 1e-2f) << "no camera: the stick's own heading";
    EXPECT_NEAR(object->transform()->eulerAngles().x, 10, 1e-2f);
}

TEST_F(BehavioursOnBullet, AHoverWheelHoldsItsBodyUp) {
    // A 1 kg body 1.5 m over ground on layer 12 with force 100: it is pushed up
    // at once (201 N against 9.81 N of weight).
    auto* ground = Engine::GameObject::Create("Ground");
    ground->SetLayer(12);
    ground->AddComponent<Engine::BoxCollider>()->SetSize(Vector3(20, 1, 20));
    // The box is 1 thick, so its centre at -0.5 puts the surface at y 0 and an object's height
    // equals its distance to the ground.
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    auto* object = Engine::GameObject::Create("Hover");
    // (a hit exactly at the origin would count as a miss)
    object->transform()->SetPosition(Vector3(1, 1.5f, 1));
    auto* body = object->AddComponent<Engine::Rigidbody>();
    object->AddComponent<Engine::SphereCollider>();
    auto* wheel = object->AddComponent<HoverWheel>();
    // The 201 N follow from a height of 2, which the wheel keeps from its defaults: 100 * sqrt(8 *
    // (2 - 1.5)) + 1.
    wheel->force = 100;
    world.Step(4);
    EXPECT_GT(body->velocity().y, 0) << "below its height the wheel lifts";
}

TEST(ForceTriggerActivatorTest, TypesStartOnlyAndTemplatesStartOrStop) {
    using namespace Scenes::Flarnow::Scripts;
    using namespace Scenes::Flarnow::Scripts::Parts;
    Engine::TestWorld world{Engine::TestWorld::Assets::Project};
    PartTemplateSO* rocket = nullptr;
    for (PartTemplateSO* t : PartsCollectionSO::Instance()->mainSet->templates)
        if (t && t->name() == "Rocket") rocket = t;
    ASSERT_NE(rocket, nullptr);
    auto* copy = Engine::Instantiate(rocket->TemplateObject());
    // A copy can carry a changed name, as RedContent(Clone) does in the puzzle, so the original
    // name is put back.
    copy->SetName(rocket->TemplateObject()->name());
    auto* piece = copy->GetComponentInChildren<Parts::Part>(true);
    ASSERT_NE(piece, nullptr);
    ASSERT_FALSE(piece->ForcePoints().empty());
    Forces::ForcePoint* point = piece->ForcePoints().front().Get();
    auto* volume = Engine::GameObject::Create("Volume")->AddComponent<ForceTriggerActivator>();

    struct Case {
        bool byType, starting, workingBefore, workingAfter;
    } cases[] = {
        {true, true, false, true},    // its type starts it
        {true, false, true, true},    // a stopping volume that lists types never stops
        {false, true, false, true},   // its template starts it
        {false, false, true, false},  // its template stops it
    };
    for (const Case& c : cases) {
        volume->workingTypes.clear();
        // The volume is shared by the cases, so both lists are rebuilt for each one. The rocket is
        // in workingParts every time, which means the type cases also show that a listed type wins
        // over the template.
        volume->workingParts = {rocket};
        if (c.byType) volume->workingTypes = {piece->PartType()};
        volume->starting = c.starting;
        if (c.workingBefore) point->StartWorking(); else point->StopWorking();
        volume->Apply(*piece);
        EXPECT_EQ(point->IsWorking(), c.workingAfter) << c.byType << c.starting;
    }
    // a volume that lists another type ignores its template list
    volume->workingTypes = {Engine::ScriptableObject::CreateInstance<Parts::PartTypeSO>()};
    // The rocket is still in workingParts from the loop and would be stopped by it; the listed
    // foreign type has to keep that from happening.
    volume->starting = false;
    point->StartWorking();
    volume->Apply(*piece);
    EXPECT_TRUE(point->IsWorking());
}

}  // namespace

namespace {

TEST(HoverWheelOnBullet, AWheelDroppedFromAboveItsHeightSettlesNearIt) {
    Engine::TestWorld world;
    Scenes::Flarnow::Scripts::Forces::FixedJoystick::SetFinder([] { return nullptr; });
    auto* ground = Engine::GameObject::Create("Ground");
    ground->SetLayer(12);
    ground->AddComponent<Engine::BoxCollider>()->SetSize(Vector3(20, 1, 20));
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    auto* object = Engine::GameObject::Create("Hover");
    object->transform()->SetPosition(Vector3(1, 3.5f, 1));
    auto* body = object->AddComponent<Engine::Rigidbody>();
    body->SetMass(4);
    // With rotation frozen the wheel's push stays vertical and cannot tip the body over.
    body->SetConstraints(Engine::RigidbodyConstraints::FreezeRotation);
    object->AddComponent<Engine::SphereCollider>();
    auto* wheel = object->AddComponent<HoverWheel>();
    // The weight is 4 * 9.81, so balance needs k = 1; sqrt(8 (2 - d)) = 1 gives d = 1.875, leaving
    // aside the extra 1 N.
    wheel->force = 4 * 9.81f;  // one wheel carries the whole body: it balances at 1.875
    float peak = 0;
    for (int i = 0; i < 600; ++i) {
        world.Step();
        // The first 61 steps are left out, so the peak measures the later bounces and not the drop
        // from 3.5.
        if (i > 60) peak = std::max(peak, object->transform()->position().y);
    }
    EXPECT_LT(peak, 4.0f) << "it never climbs above where it started";
    EXPECT_GT(object->transform()->position().y, 1.0f) << "held off the ground";
    Scenes::Flarnow::Scripts::Forces::FixedJoystick::SetFinder({});
}

}  // namespace

namespace {

TEST(EasySuspensionOnBullet, TheWheelsTakeTheTuningOfTheirSprungMass) {
    Engine::TestWorld world;
    auto* car = Engine::GameObject::Create("Car");
    car->transform()->SetPosition(Vector3(1, 2, 1));
    auto* body = car->AddComponent<Engine::Rigidbody>();
    body->SetMass(80);
    car->AddComponent<Engine::BoxCollider>()->SetSize(Vector3(1, 0.2f, 2));
    Engine::WheelCollider* wheels[2];
    for (int i = 0; i < 2; ++i) {
        auto* w = Engine::GameObject::Create("Wheel" + std::to_string(i), car->transform());
        w->transform()->SetLocalPosition(Vector3(i ? 0.5f : -0.5f, -0.4f, 0));
        wheels[i] = w->AddComponent<Engine::WheelCollider>();
    }
    // The tuner comes after the wheels so that they are there when it starts, and the three steps
    // give the engine time to report a sprung mass.
    auto* tuner = car->AddComponent<EasySuspension>();
    world.Step(3);
    const float m = wheels[0]->sprungMass();
    ASSERT_GT(m, 0) << "the engine shares the body's mass among its wheels";
    const Engine::JointSpring spring = wheels[0]->suspensionSpring();
    // The tolerance grows with m. If m were 40, the spring would be 4000 and the damper 1.6 *
    // sqrt(4000 * 40) = 640.
    EXPECT_NEAR(spring.spring, m * 100, m * 1e-3f) << "(sqrt(m) 10)^2";
    EXPECT_NEAR(spring.damper, 2 * 0.8f * std::sqrt(spring.spring * m), 1e-2f);
    EXPECT_NEAR(spring.targetPosition, 0.5f, 1e-6f) << "the target stays";
    const float centerY = body->centerOfMass().y;
    EXPECT_NEAR(wheels[1]->forceAppPointDistance(), wheels[1]->radius() + (centerY + 0.4f) - tuner->forceShift, 1e-4f);
    // Wheel 1 is checked against the mass and spring of wheel 0, which works because the two sit
    // symmetrically about the body. The mass cancels out: 9.81 / 50 = 0.1962.
    EXPECT_NEAR(wheels[1]->suspensionDistance(), m * 9.81f / (0.5f * spring.spring), 1e-3f);
}

TEST(CarInputOnBullet, ATouchRightOfTheCentreSteersRight) {
    Engine::TestWorld world;
    // The touch position is judged by the screen width: 600 of 800 steers by 0.125, past the 0.05
    // below which a touch does not steer.
    Engine::Screen::SetResolution(800, 1600);
    auto* ground = Engine::GameObject::Create("Ground");
    ground->SetLayer(12);
    ground->AddComponent<Engine::BoxCollider>()->SetSize(Vector3(200, 1, 200));
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    auto* car = Engine::GameObject::Create("Car");
    car->transform()->SetPosition(Vector3(1, 0.6f, 1));
    auto* body = car->AddComponent<Engine::Rigidbody>();
    body->SetMass(10);
    body->SetConstraints(Engine::RigidbodyConstraints::FreezeRotation);
    car->AddComponent<Engine::BoxCollider>()->SetSize(Vector3(1, 1, 2));
    auto* input = car->AddComponent<CarInput>();
    input->force = 100;
    input->maxSpeed = 50;
    input->OnLevelStart();
    Engine::Input::InjectTouchDown(0, Engine::Vector2(600, 800));
    world.Step(20);
    EXPECT_GT(body->velocity().z, 0.5f) << "forward";
    EXPECT_GT(body->velocity().x, 0.5f) << "and to the right";
    // Input is injected through static calls, so the finger is lifted again rather than left down
    // for a later test.
    Engine::Input::InjectTouchUp(0, Engine::Vector2(600, 800));
}

}  // namespace
