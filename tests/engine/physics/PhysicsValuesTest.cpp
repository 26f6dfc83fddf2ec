/*
 * Feeds physics setters NaN, infinite and out-of-range numbers and checks that each bad call
 * leaves the old value in place and logs one error. The fixture's TestWorld supplies the
 * simulation and the log that the tests read. Most tests clear that log before the calls they
 * judge, so a count of 1 belongs to those calls alone. Some tests also step the world afterwards,
 * because a bad number that slipped in would show up in later poses.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/PhysicsChecks.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace Engine;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

class PhysicsValues : public ::testing::Test {
protected:
    TestWorld world;

    // The mass of 2 and drag of 0.5 are what the refusal tests expect to find unchanged
    // afterwards, and the start height of 5 is what the falling check compares against. Angular
    // drag is left unset, so a test reading it sees the body's initial value.
    Rigidbody* Crate() {
        GameObject* o = GameObject::Create("Crate");
        o->transform()->SetPosition({0, 5, 0});
        o->AddComponent<BoxCollider>();
        auto* body = o->AddComponent<Rigidbody>();
        body->SetMass(2);
        body->SetDrag(0.5f);
        return body;
    }
    /// Error lines containing `fragment` since the last Clear.
    int Errors(const std::string& fragment) {
        int n = 0;
        // The comparison and the search are joined before `+=`, so a line adds 1 if it is an error
        // containing the fragment and 0 otherwise, however often the fragment occurs in it.
        for (const auto& line : world.log().Lines())
            n += line.type == LogType::Error && line.message.find(fragment) != std::string::npos;
        return n;
    }
};

TEST_F(PhysicsValues, NonFiniteValuesAreRefusedWithALineNamingTheObject) {
    Rigidbody* body = Crate();
    // `what` is the text expected right after "refused " in the message, so it has to match the
    // engine's wording. Two rows share "force" because AddForce and AddRelativeForce report under
    // the same name.
    struct Case {
        const char* what;
        std::function<void(Rigidbody*)> call;
    } cases[] = {
        {"velocity", [](Rigidbody* b) { b->SetVelocity({kNaN, 0, 0}); }},
        {"angular velocity", [](Rigidbody* b) { b->SetAngularVelocity({0, kInf, 0}); }},
        {"force", [](Rigidbody* b) { b->AddForce({kNaN, 0, 0}, ForceMode::Impulse); }},
        {"torque", [](Rigidbody* b) { b->AddTorque({0, 0, -kInf}); }},
        {"force position", [](Rigidbody* b) { b->AddForceAtPosition({1, 0, 0}, {kNaN, 0, 0}); }},
        {"force", [](Rigidbody* b) { b->AddRelativeForce({0, kNaN, 0}); }},
        {"explosion force", [](Rigidbody* b) { b->AddExplosionForce(kNaN, {0, 0, 0}, 10); }},
        {"position", [](Rigidbody* b) { b->SetPosition({kInf, 0, 0}); }},
        {"rotation", [](Rigidbody* b) { b->SetRotation({kNaN, 0, 0, 1}); }},
        {"centre of mass", [](Rigidbody* b) { b->SetCenterOfMass({0, kNaN, 0}); }},
        {"mass", [](Rigidbody* b) { b->SetMass(kNaN); }},
        {"drag", [](Rigidbody* b) { b->SetDrag(kInf); }},
    };
    for (const auto& c : cases) {
        // Without this the errors of earlier rows would add up, and the second "force" row would
        // count 2.
        world.log().Clear();
        c.call(body);
        EXPECT_EQ(Errors(std::string("Rigidbody of 'Crate': refused ") + c.what), 1) << c.what;
    }
    // The mass and drag rows above tried NaN and infinity, so these must still be the values Crate
    // set.
    EXPECT_FLOAT_EQ(body->mass(), 2);
    EXPECT_FLOAT_EQ(body->drag(), 0.5f);
    // Thirty steps give a NaN that had been stored in velocity, force or pose the time to spread
    // into the position.
    world.Step(30);
    EXPECT_TRUE(PhysicsChecks::Finite(body->position()));
    EXPECT_TRUE(PhysicsChecks::Finite(body->velocity()));
    EXPECT_LT(body->position().y, 5);  // it still falls
}

TEST_F(PhysicsValues, OutOfRangeSettingsAreRefusedInsteadOfClamped) {
    Rigidbody* body = Crate();
    // Here `what` includes the refused number as the log prints it, for example "angular drag
    // -0.1". The lambdas capture the body, so the calls take no argument.
    struct Case {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"mass 0", [body] { body->SetMass(0); }},
        {"mass -1", [body] { body->SetMass(-1); }},
        {"drag -1", [body] { body->SetDrag(-1); }},
        {"angular drag -0.1", [body] { body->SetAngularDrag(-0.1f); }},
    };
    for (const auto& c : cases) {
        world.log().Clear();
        c.call();
        EXPECT_EQ(Errors(std::string("Rigidbody of 'Crate': refused ") + c.what), 1) << c.what;
    }
    EXPECT_FLOAT_EQ(body->mass(), 2);
    EXPECT_FLOAT_EQ(body->drag(), 0.5f);
    // Crate never sets this one, so 0.05 is the value the body started with.
    EXPECT_FLOAT_EQ(body->angularDrag(), 0.05f);

    // The other side of the limits: drag accepts 0 while mass does not, yet a mass as small as
    // 0.001 passes. The log is cleared first because the last refusal above would otherwise be
    // counted below.
    world.log().Clear();
    body->SetMass(0.001f);
    body->SetDrag(0);
    EXPECT_FLOAT_EQ(body->mass(), 0.001f);
    EXPECT_FLOAT_EQ(body->drag(), 0);
    EXPECT_EQ(world.log().Count(LogType::Error), 0u);
}

TEST_F(PhysicsValues, CollidersJointsAndWheelsRefuseBadValuesAndKeepTheirOwn) {
    GameObject* o = GameObject::Create("Rig");
    auto* box = o->AddComponent<BoxCollider>();
    auto* ball = GameObject::Create("Ball")->AddComponent<SphereCollider>();
    o->AddComponent<Rigidbody>();
    auto* joint = o->AddComponent<ConfigurableJoint>();
    auto* wheel = GameObject::Create("Wheel")->AddComponent<WheelCollider>();

    // All five bad calls run before the log is read. That works without clearing in between
    // because every message differs in component, object or setting, so each fragment matches one
    // line.
    box->SetSize({-1, 1, 1});
    ball->SetRadius(kNaN);
    joint->SetBreakForce(-5);
    wheel->SetMotorTorque(kInf);
    wheel->SetRadius(0);
    // Nothing was set before the bad calls, so these are the components' initial values. The joint
    // starts with an infinite break force, which is why infinity has to be valid for that setter
    // although the wheel's motor torque refuses it.
    EXPECT_EQ(box->size(), Vector3(1, 1, 1));
    EXPECT_FLOAT_EQ(ball->radius(), 0.5f);
    EXPECT_EQ(joint->breakForce(), kInf);
    EXPECT_FLOAT_EQ(wheel->motorTorque(), 0);
    EXPECT_FLOAT_EQ(wheel->radius(), 0.5f);
    EXPECT_EQ(Errors("BoxCollider of 'Rig': refused size"), 1);
    EXPECT_EQ(Errors("SphereCollider of 'Ball': refused radius NaN"), 1);
    EXPECT_EQ(Errors("ConfigurableJoint of 'Rig': refused break force -5"), 1);
    EXPECT_EQ(Errors("WheelCollider of 'Wheel': refused motor torque Infinity"), 1);
    EXPECT_EQ(Errors("WheelCollider of 'Wheel': refused radius 0"), 1);

    world.log().Clear();
    joint->SetBreakForce(kInf);  // never breaks: allowed
    joint->SetBreakForce(300);
    EXPECT_FLOAT_EQ(joint->breakForce(), 300);
    EXPECT_EQ(world.log().Count(LogType::Error), 0u);
}

TEST_F(PhysicsValues, ANonFiniteTransformNeverReachesTheBodyAndIsToldOnce) {
    Rigidbody* body = Crate();
    // Stepping first with a finite transform gives the body a good pose to keep once the transform
    // turns bad.
    world.Step(5);
    world.log().Clear();
    body->transform()->SetPosition({kNaN, 1, 0});
    world.Step(5);
    // Five steps follow the one bad assignment, so a count of 1 shows the refusal is not repeated
    // for each step.
    EXPECT_EQ(Errors("Rigidbody of 'Crate': refused a non-finite position or rotation of its transform"), 1);
    EXPECT_TRUE(PhysicsChecks::Finite(body->position()));
    EXPECT_TRUE(PhysicsChecks::Finite(body->transform()->position()));  // the body's pose was written back
}

TEST_F(PhysicsValues, AStaticColliderWithANonFiniteTransformLeavesThePhysicsUntilItIsFinite) {
    GameObject* wall = GameObject::Create("Wall");
    // The box is 1 wide in x and centred on the wall, so with the wall at x = 5 its near face lies
    // at 4.5, in the path of a ray going from the origin along +x.
    wall->AddComponent<BoxCollider>()->SetSize({1, 10, 10});
    wall->transform()->SetPosition({5, 0, 0});
    world.Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 100));

    world.log().Clear();
    wall->transform()->SetPosition({kInf, 0, 0});
    world.Step(5);
    EXPECT_EQ(Errors("Collider of 'Wall': refused a non-finite position"), 1);

    // Returning to a finite position must bring the wall back to where it now is, not to its old
    // place.
    wall->transform()->SetPosition({6, 0, 0});
    world.Step(3);  // at least one physics step
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 100));
    // The centre is at 6 and half the width is 0.5, so the near face is at 5.5. A wall still at
    // its old position would give 4.5.
    EXPECT_NEAR(hit.point.x, 5.5f, 1e-3f);
}

TEST_F(PhysicsValues, GravityAndStepsMustBeFinite) {
    // Gravity is compared with what it was before the call, so the test does not depend on a
    // particular default.
    Vector3 before = Physics::gravity();
    Physics::SetGravity({0, kNaN, 0});
    EXPECT_EQ(Physics::gravity(), before);
    EXPECT_EQ(Errors("Physics: refused a non-finite gravity"), 1);
    Physics::Simulate(kInf);
    EXPECT_EQ(Errors("Physics: refused a simulation step"), 1);
}

}  // namespace
