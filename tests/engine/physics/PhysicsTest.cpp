/*
 * Checks rigid bodies, forces, raycasts, contacts, joints, wheels and scene loading against values
 * worked out by hand. A test builds objects in the fixture's world, lets time pass and compares
 * positions, velocities or recorded messages with tolerances. Time passes in two ways: the world's
 * step calls run whole frames, while the fixture's own helper runs bare physics steps, so a test
 * about deferred destruction or automatic simulation needs the former. Contact and joint messages
 * reach the tests through a probe component that stores them in arrival order. Tests that loop
 * over cases destroy each body at once, because the next one is often built in the same place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/scene/Scene.h"
#include "engine/runtime/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace Engine;

/// Records the physics messages its object receives.
class ContactProbe : public MonoBehaviour {
public:
    // One received message. The pointers are only borrowed, so compare them with live objects
    // before the test destroys those. For triggers the impulse keeps its default value, as only
    // collisions carry one.
    struct Message {
        std::string what;
        Collider* other;
        Rigidbody* otherBody;
        Vector3 impulse;
    };
    std::vector<Message> messages;
    // One entry per break, holding the force passed to the message, so the size tells how often a
    // joint broke.
    std::vector<float> jointBreaks;

    // Adds up the comparison results, each counting as 0 or 1. The text must match the names used
    // by the handlers exactly; a misspelt name gives 0 rather than an error.
    int Count(const std::string& what) const {
        int n = 0;
        for (auto& m : messages) n += m.what == what;
        return n;
    }
    void OnTriggerEnter(Collider* other) override { Note("TriggerEnter", other); }
    void OnTriggerExit(Collider* other) override { Note("TriggerExit", other); }
    // Takes the body from the collision itself, whereas the trigger handlers have to ask the other
    // collider for it.
    void OnCollisionEnter(const Collision& c) override { messages.push_back({"CollisionEnter", c.collider, c.rigidbody, c.impulse}); }
    void OnCollisionExit(const Collision& c) override { messages.push_back({"CollisionExit", c.collider, c.rigidbody, c.impulse}); }
    void OnJointBreak(float force) override { jointBreaks.push_back(force); }

private:
    // Looks up the body when the message arrives, so the record shows the attachment at that
    // moment. The collider is dereferenced and must not be null.
    void Note(const char* what, Collider* other) { messages.push_back({what, other, other->attachedRigidbody(), {}}); }
};

// Fixture shared by all the tests here. GoogleTest builds a new one for each test, so objects and
// the world are never handed from one test to the next.
class PhysicsScene : public ::testing::Test {
protected:
    TestWorld world;
    // At 0.02 s a step, 50 steps make one simulated second; the step counts below follow from
    // that.
    static constexpr float kStep = 0.02f;

    // Places a slab 1 m thick so that its upper face lies at `top`: with the default 0 the centre
    // is at -0.5 and the slab spans -1 to 0. It has no body, so it stays put.
    GameObject* Ground(float top = 0) {
        GameObject* g = GameObject::Create("Ground");
        g->transform()->SetPosition({0, top - 0.5f, 0});
        g->AddComponent<BoxCollider>()->SetSize({100, 1, 100});
        return g;
    }
    // Builds a dynamic body whose collider keeps its default size. The expected values below rely
    // on that being a unit cube, for example a rest height of 0.5 on ground at 0. The position is
    // set before the body is added, so the body starts there.
    Rigidbody* Box(const std::string& name, const Vector3& at, float mass = 1) {
        GameObject* o = GameObject::Create(name);
        o->transform()->SetPosition(at);
        o->AddComponent<BoxCollider>();
        auto* body = o->AddComponent<Rigidbody>();
        body->SetMass(mass);
        return body;
    }
    /// Runs `steps` physics steps by hand (nothing else of the frame).
    static void Simulate(int steps) {
        for (int i = 0; i < steps; ++i) Physics::Simulate(kStep);
    }
};

// ---- bodies on the ground ------------------------------------------------------------------

TEST_F(PhysicsScene, ABoxFallsThenFrictionBringsItToRestOnTheGround) {
    Ground();
    Rigidbody* box = Box("Box", {0, 3, 0});
    // Falling 2.5 m takes about 0.71 s, so at 4 m/s the box is some 2.9 m along when it lands.
    // Unhindered it would be 24 m away after 6 s, which is why the 4 m bound below proves that
    // friction acted.
    box->SetVelocity({4, 0, 0});
    world.StepSeconds(6);  // through the frame loop's fixed steps
    EXPECT_NEAR(box->transform()->position().y, 0.5f, 0.05f);
    EXPECT_LT(box->velocity().Magnitude(), 0.05f);
    float stoppedAt = box->transform()->position().x;
    EXPECT_GT(stoppedAt, 0.1f);  // it slid...
    EXPECT_LT(stoppedAt, 4.0f);  // ...and friction stopped it well short of free flight
    // One more second shows that the box really rests and does not creep at a speed below the
    // threshold above.
    world.StepSeconds(1);
    EXPECT_NEAR(box->transform()->position().x, stoppedAt, 0.01f);
}

TEST_F(PhysicsScene, ChildCollidersShapeTheBodyAndMoveTheCentreOfMass) {
    GameObject* root = GameObject::Create("Root");
    auto* body = root->AddComponent<Rigidbody>();
    root->AddComponent<BoxCollider>();
    GameObject* arm = GameObject::Create("Arm", root->transform());
    arm->transform()->SetLocalPosition({2, 0, 0});
    arm->AddComponent<BoxCollider>();
    // Two equal boxes at x 0 and x 2 balance at x 1. No step has run yet, so the mass properties
    // must already reflect colliders added after the body.
    EXPECT_NEAR(body->centerOfMass().x, 1.0f, 1e-4f);
    // The arm has no body of its own, so its collider belongs to the one on its parent.
    EXPECT_EQ(arm->GetComponent<Collider>()->attachedRigidbody(), body);
    // Destroyed at once rather than at the frame's end, because the next line expects the centre
    // to have moved back already.
    Object::DestroyImmediate(arm);
    EXPECT_NEAR(body->centerOfMass().x, 0.0f, 1e-4f);
}

TEST_F(PhysicsScene, KinematicBodiesFollowTheirTransformAndIgnoreForces) {
    Rigidbody* body = Box("Kinematic", {0, 5, 0});
    body->SetIsKinematic(true);
    // The push must be dropped, not stored. Kept until the body turns dynamic below, 100 m/s
    // upwards would lift it about 20 m in ten steps and fail the last check.
    body->AddForce({0, 100, 0}, ForceMode::VelocityChange);
    Simulate(10);
    EXPECT_EQ(body->transform()->position(), Vector3(0, 5, 0));
    body->transform()->SetPosition({3, 5, 0});
    // A single step is enough for the body to take over a position written to its transform.
    Simulate(1);
    EXPECT_NEAR(body->position().x, 3.0f, 1e-5f);
    body->SetIsKinematic(false);
    Simulate(10);
    EXPECT_LT(body->transform()->position().y, 5.0f);  // gravity takes over
}

TEST_F(PhysicsScene, AutoSimulationOffStopsTheFrameLoopButNotManualSteps) {
    Rigidbody* body = Box("Box", {0, 10, 0});
    Physics::SetAutoSimulation(false);
    world.StepSeconds(1);
    // Compared exactly: not even one step may have run during that second of frames.
    EXPECT_EQ(body->transform()->position().y, 10.0f);
    Physics::Simulate(kStep);
    EXPECT_LT(body->transform()->position().y, 10.0f);
}

// ---- forces --------------------------------------------------------------------------------

TEST_F(PhysicsScene, ForceModesChangeVelocityAsComputedByHand) {
    // Without gravity the velocity after one step comes from the case's own force alone.
    Physics::SetGravity(Vector3::Zero());
    const float m = 2, dt = kStep;
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture anything. Their inputs are
        // therefore literals, and only the expected values use m and dt.
        void (*add)(Rigidbody&);
        float drag;
        // With mass 2 and a 0.02 s step, a push of 10 gives 0.1 as Force, 0.2 as Acceleration, 5
        // as Impulse and 10 as VelocityChange. A yaw of 90 degrees turns the body's z axis onto
        // world x. At offset (1, 0, 0) a push (0, 0, 1) gives r × F = (0, -1, 0). Drag 5 leaves 10
        // · 0.9 = 9; drag 1000 would give a factor of -19, so it has to stop at zero.
        Vector3 linear, angular;  // expected after one step
    } cases[] = {
        {"Force", [](Rigidbody& b) { b.AddForce({10, 0, 0}, ForceMode::Force); }, 0, {10 / m * dt, 0, 0}, {}},
        {"Acceleration", [](Rigidbody& b) { b.AddForce({10, 0, 0}, ForceMode::Acceleration); }, 0, {10 * dt, 0, 0}, {}},
        {"Impulse", [](Rigidbody& b) { b.AddForce({10, 0, 0}, ForceMode::Impulse); }, 0, {10 / m, 0, 0}, {}},
        {"VelocityChange", [](Rigidbody& b) { b.AddForce({10, 0, 0}, ForceMode::VelocityChange); }, 0, {10, 0, 0}, {}},
        {"TwoForcesAdd", [](Rigidbody& b) { b.AddForce({1, 0, 0}, ForceMode::VelocityChange); b.AddForce({0, 2, 0}, ForceMode::VelocityChange); }, 0, {1, 2, 0}, {}},
        {"RelativeForceUsesBodyAxes", [](Rigidbody& b) { b.SetRotation(Quaternion::Euler(0, 90, 0)); b.AddRelativeForce({0, 0, 3}, ForceMode::VelocityChange); }, 0, {3, 0, 0}, {}},
        // Velocity change at an offset: the torque part ignores inertia, Δω = r × F.
        {"VelocityChangeAtPosition", [](Rigidbody& b) { b.AddForceAtPosition({0, 0, 1}, {1, 0, 0}, ForceMode::VelocityChange); }, 0, {0, 0, 1}, {0, -1, 0}},
        {"AngularAcceleration", [](Rigidbody& b) { b.AddTorque({0, 5, 0}, ForceMode::Acceleration); }, 0, {}, {0, 5 * dt, 0}},
        // Drag: v · (1 − drag · dt).
        {"Drag", [](Rigidbody& b) { b.AddForce({10, 0, 0}, ForceMode::VelocityChange); }, 5, {10 * (1 - 5 * dt), 0, 0}, {}},
        {"DragNeverReverses", [](Rigidbody& b) { b.AddForce({10, 0, 0}, ForceMode::VelocityChange); }, 1000, {}, {}},
    };
    for (const Case& c : cases) {
        Rigidbody* body = Box(c.name, {0, 0, 0}, m);
        body->SetDrag(c.drag);
        // Angular drag would eat into the spin within the same step and spoil the expected values.
        body->SetAngularDrag(0);
        c.add(*body);
        // Forces are gathered until the next step, so the velocity must still be exactly zero
        // here.
        EXPECT_EQ(body->velocity(), Vector3::Zero()) << c.name << ": forces wait for the step";
        Physics::Simulate(dt);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(body->velocity()[axis], c.linear[axis], 1e-4f) << c.name;
            EXPECT_NEAR(body->angularVelocity()[axis], c.angular[axis], 1e-4f) << c.name;
        }
        // Each case uses the origin, so a body left behind would overlap the next one and the
        // contact would add velocity of its own.
        Object::DestroyImmediate(body->gameObject());
    }
}

TEST_F(PhysicsScene, ForceTorqueIsScaledByTheInertiaTensor) {
    Physics::SetGravity(Vector3::Zero());
    Rigidbody* body = Box("Cube", {0, 0, 0}, 6);  // unit cube: I = m/6 = 1 about each axis
    body->SetAngularDrag(0);
    EXPECT_NEAR(body->inertiaTensor().y, 1.0f, 1e-3f);
    // An impulse is divided by the inertia: 2 / 1 = 2 rad/s. The case of a velocity change at an
    // offset, in the table above, skips that division.
    body->AddTorque({0, 2, 0}, ForceMode::Impulse);
    Physics::Simulate(kStep);
    EXPECT_NEAR(body->angularVelocity().y, 2.0f, 1e-2f);
}

TEST_F(PhysicsScene, ExplosionPushesAwayWithLinearFalloffWithinTheRadius) {
    Physics::SetGravity(Vector3::Zero());
    Rigidbody* near = Box("Near", {1, 0, 0});
    Rigidbody* far = Box("Far", {20, 0, 0});
    near->SetDrag(0);
    // The blast is at the origin with radius 4 and the near face is 0.5 away, so the push is 10 ·
    // (1 - 0.125) = 8.75.
    near->AddExplosionForce(10, Vector3::Zero(), 4, 0, ForceMode::VelocityChange);
    // The nearest face is 19.5 m away, far outside the radius. The linear formula would turn
    // negative there, so the exact zero below also shows that nothing is pulled inwards.
    far->AddExplosionForce(10, Vector3::Zero(), 4, 0, ForceMode::VelocityChange);
    Physics::Simulate(kStep);
    // The fall-off counts from the nearest point of the box (its face at x 0.5).
    EXPECT_NEAR(near->velocity().x, 10 * (1 - 0.5f / 4), 1e-3f);
    EXPECT_NEAR(near->angularVelocity().Magnitude(), 0, 1e-4f) << "a push through the centre does not spin";
    EXPECT_EQ(far->velocity(), Vector3::Zero());
}

TEST_F(PhysicsScene, ExplosionPushesAtTheNearestPointOfTheCollidersSoAnOffCentreBlastSpins) {
    Physics::SetGravity(Vector3::Zero());
    struct Case {
        const char* name;
        Vector3 at;
        Vector3 explosion;
        // For the corner case the unit box centred at (2, 1, 0) starts at x 1.5 and y 0.5, which
        // makes (1.5, 0.5, 0) its closest point to the origin. A blast inside the box has no such
        // surface point and falls back to the centre of mass.
        Vector3 point;  // where the push acts
        bool spins;
    };
    const Case cases[] = {
        {"corner", {2, 1, 0}, {0, 0, 0}, {1.5f, 0.5f, 0}, true},
        {"face", {2, 0, 0}, {0, 0, 0}, {1.5f, 0, 0}, false},
        {"inside", {0, 0, 0}, {0.2f, 0.3f, 0}, {0, 0, 0}, false},  // the centre of mass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rigidbody* body = Box(c.name, c.at);
        body->SetDrag(0);
        body->SetAngularDrag(0);
        const Vector3 point = body->ExplosionPoint(c.explosion);
        EXPECT_NEAR(Vector3::Distance(point, c.point), 0, 1e-4f);
        body->AddExplosionForce(6, c.explosion, 10, 0, ForceMode::Impulse);
        Physics::Simulate(kStep);
        EXPECT_GT(body->velocity().Magnitude(), 0.1f);
        // Spin appears only when the line of the push misses the centre. The face case pushes
        // straight along x through it, and the inside case acts on the centre itself.
        EXPECT_EQ(body->angularVelocity().Magnitude() > 1e-3f, c.spins) << body->angularVelocity().z;
        if (c.spins) {
            // The corner lies at (-0.5, -0.5) from the centre and the push points mostly along +x,
            // so the z part of r × F is positive.
            EXPECT_GT(body->angularVelocity().z, 0) << "turned away from the blast";
        }
        Object::DestroyImmediate(body->gameObject());
    }
    // A body without colliders is pushed at its centre of mass; upwards lifts the push.
    GameObject* bare = GameObject::Create("Bare");
    bare->transform()->SetPosition({3, 0, 0});
    auto* body = bare->AddComponent<Rigidbody>();
    body->SetDrag(0);
    EXPECT_EQ(body->ExplosionPoint(Vector3::Zero()), Vector3(3, 0, 0));
    // Radius 0 means no fall-off, so the full 5 applies although the body is 3 m away. The upwards
    // value 3 acts as if the blast were 3 m lower, at (0, -3, 0); the direction to the body is
    // then 45 degrees, giving 5 / √2 ≈ 3.54 on each axis.
    body->AddExplosionForce(5, Vector3::Zero(), 0, 3, ForceMode::VelocityChange);
    Physics::Simulate(kStep);
    EXPECT_NEAR(body->velocity().x, 5 / std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR(body->velocity().y, 5 / std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR(body->angularVelocity().Magnitude(), 0, 1e-5f);
}

// ---- queries and layers ----------------------------------------------------------------------

TEST_F(PhysicsScene, RaycastReturnsTheClosestHitOnTheMaskedLayers) {
    GameObject* wall = GameObject::Create("Wall");
    wall->SetLayer(8);
    wall->transform()->SetPosition({0, 0, 5});
    wall->AddComponent<BoxCollider>();
    Rigidbody* box = Box("Box", {0, 0, 10});
    box->SetIsKinematic(true);
    box->gameObject()->SetLayer(12);

    RaycastHit hit;
    // No step has run since the objects were made, so queries must see new colliders straight
    // away. The wall centred at z 5 is hit on its front face at 4.5, and the normal points back at
    // the ray.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, wall->GetComponent<Collider>());
    // The wall has no Rigidbody, so a hit on it reports a null body; callers must allow for that.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

    // The mask holds one bit per layer. With only layer 12 set, the ray passes the wall on layer 8
    // and reaches the box's face at 9.5.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1 << 12));
    EXPECT_EQ(hit.rigidbody, box);
    EXPECT_EQ(hit.collider, box->GetComponent<Collider>());
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);

    // Three ways to miss: no collider on the masked layer, a reach of 4 that ends before the face
    // at 4.5, and a zero direction, which counts as a miss.
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, 1 << 3));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 4.0f));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::Zero(), hit));
}

TEST_F(PhysicsScene, TriggersAreHitByRaysUnlessAskedOtherwise) {
    GameObject* volume = GameObject::Create("Volume");
    volume->transform()->SetPosition({0, 0, 5});
    volume->AddComponent<BoxCollider>()->SetIsTrigger(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, Physics::AllLayers, QueryTriggerInteraction::Ignore));
}

TEST_F(PhysicsScene, IgnoredLayerPairsPassThroughEachOther) {
    GameObject* ground = Ground();
    ground->SetLayer(12);
    Rigidbody* box = Box("Box", {0, 2, 0});
    box->gameObject()->SetLayer(9);
    Physics::IgnoreLayerCollision(9, 12);
    // Asked with the layers swapped, because ignoring a pair has to hold in both orders.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(12, 9));
    Simulate(100);
    // The slab's underside is at -1, so a centre below that means the box went through it. Two
    // seconds of free fall take it much further down.
    EXPECT_LT(box->transform()->position().y, -1.0f);
}

// ---- contacts --------------------------------------------------------------------------------

TEST_F(PhysicsScene, TriggerEnterAndExitFireOnceEachWithTheAttachedBody) {
    GameObject* volume = GameObject::Create("Volume");
    volume->AddComponent<BoxCollider>()->SetIsTrigger(true);
    auto* volumeProbe = volume->AddComponent<ContactProbe>();

    // The mover's collider sits on a child; its body is on the parent.
    GameObject* mover = GameObject::Create("Mover");
    mover->transform()->SetPosition({-3, 0, 0});
    auto* body = mover->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    auto* moverProbe = mover->AddComponent<ContactProbe>();
    GameObject* hull = GameObject::Create("Hull", mover->transform());
    auto* hullCollider = hull->AddComponent<SphereCollider>();

    // Moves in steps of 0.1 m from x -3 to 3, starting and ending clear of the volume. That gives
    // exactly one entry and one exit, and any repeated message while inside would show in the
    // counts.
    for (int i = 0; i <= 60; ++i) {
        mover->transform()->SetPosition({-3 + i * 0.1f, 0, 0});
        Simulate(1);
    }
    // A fatal check, because the lines below index the first message. That one is the entry, since
    // an exit cannot come before it.
    ASSERT_EQ(volumeProbe->Count("TriggerEnter"), 1);
    EXPECT_EQ(volumeProbe->Count("TriggerExit"), 1);
    EXPECT_EQ(volumeProbe->messages[0].other, hullCollider);
    EXPECT_EQ(volumeProbe->messages[0].otherBody, body);
    // The body's object hears it too, with the trigger as the other side.
    ASSERT_EQ(moverProbe->Count("TriggerEnter"), 1);
    EXPECT_EQ(moverProbe->messages[0].other, volume->GetComponent<Collider>());
    EXPECT_EQ(moverProbe->Count("TriggerExit"), 1);
}

TEST_F(PhysicsScene, StaticCollidersInsideTriggersReportNothing) {
    GameObject* volume = GameObject::Create("Volume");
    volume->AddComponent<BoxCollider>()->SetIsTrigger(true);
    auto* probe = volume->AddComponent<ContactProbe>();
    // Overlaps the volume at the origin from the start, but neither side has a body, so no pair is
    // reported.
    GameObject::Create("Rock")->AddComponent<SphereCollider>();
    Simulate(5);
    EXPECT_TRUE(probe->messages.empty());
}

TEST_F(PhysicsScene, CollisionEnterCarriesTheOtherSideAndTheImpulse) {
    GameObject* ground = Ground();
    auto* groundProbe = ground->AddComponent<ContactProbe>();
    Rigidbody* box = Box("Box", {0, 1, 0});
    // The box starts with its underside 0.5 m up and lands after about 0.3 s, well within this
    // second. It hits at roughly 3 m/s, so the impulse is far above the 0.1 asked for.
    Simulate(50);
    ASSERT_EQ(groundProbe->Count("CollisionEnter"), 1);
    EXPECT_EQ(groundProbe->messages[0].otherBody, box);
    EXPECT_GT(groundProbe->messages[0].impulse.Magnitude(), 0.1f);
    Object::DestroyImmediate(box->gameObject());
    Simulate(5);
    EXPECT_EQ(groundProbe->Count("CollisionExit"), 0);  // a destroyed collider just leaves
}

// ---- joints ----------------------------------------------------------------------------------

TEST_F(PhysicsScene, AJointBreaksOnlyUnderALoadAboveItsBreakForce) {
    const float mass = 2, weight = mass * 9.81f;
    struct Case {
        // The weight is 2 · 9.81 = 19.62 N. A limit of 39.24 holds it, 9.81 gives way, and an
        // infinite one can never be exceeded.
        float breakForce;
        bool breaks;
    } cases[] = {{weight * 2.0f, false}, {weight * 0.5f, true}, {Mathf::Infinity, false}};
    for (const Case& c : cases) {
        Rigidbody* body = Box("Hanging", {0, 5, 0}, mass);
        auto* probe = body->gameObject()->AddComponent<ContactProbe>();
        // No connected body is set, so the joint ties the box to a fixed point in the world.
        auto* joint = body->gameObject()->AddComponent<ConfigurableJoint>();
        joint->SetXMotion(ConfigurableJointMotion::Locked);
        joint->SetYMotion(ConfigurableJointMotion::Locked);
        joint->SetZMotion(ConfigurableJointMotion::Locked);
        joint->SetAnchor({0, 0.5f, 0});
        joint->SetBreakForce(c.breakForce);
        // The joint is destroyed when it breaks, which would leave the plain pointer dangling. The
        // handle tests false from then on, so use it, not `joint`, after the simulation.
        Ref<ConfigurableJoint> handle = joint;
        Simulate(50);
        EXPECT_EQ(!handle, c.breaks) << c.breakForce;
        if (c.breaks) {
            ASSERT_EQ(probe->jointBreaks.size(), 1u);
            EXPECT_GT(probe->jointBreaks[0], c.breakForce);
            EXPECT_LT(body->transform()->position().y, 4.0f);  // free fall after the break
            EXPECT_EQ(body->GetComponent<Joint>(), nullptr);
        } else {
            EXPECT_TRUE(probe->jointBreaks.empty());
            EXPECT_NEAR(body->transform()->position().y, 5.0f, 0.05f);
            // At rest the joint carries just the weight; the 10% margin leaves room for the
            // solver.
            EXPECT_NEAR(handle->currentForce().Magnitude(), weight, weight * 0.1f);
        }
        Object::DestroyImmediate(body->gameObject());
    }
}

TEST_F(PhysicsScene, JointsBetweenTwoBodiesHoldThemTogether) {
    Rigidbody* top = Box("Top", {0, 2, 0});
    top->SetIsKinematic(true);
    Rigidbody* bottom = Box("Bottom", {0, 1, 0});
    auto* joint = bottom->gameObject()->AddComponent<ConfigurableJoint>();
    joint->SetConnectedBody(top);
    joint->SetXMotion(ConfigurableJointMotion::Locked);
    joint->SetYMotion(ConfigurableJointMotion::Locked);
    joint->SetZMotion(ConfigurableJointMotion::Locked);
    Simulate(50);
    EXPECT_NEAR(bottom->transform()->position().y, 1.0f, 0.05f);
    // The bottom body's origin is at y 1 and the top's at y 2, so the anchor lies at 1 - 2 = -1
    // seen from the top.
    EXPECT_NEAR(joint->connectedAnchor().y, -1.0f, 1e-4f);  // computed automatically, in the top's space
}

TEST_F(PhysicsScene, DestroyingBodiesCollidersAndJointsLeavesNothingBehind) {
    Ground();
    Rigidbody* a = Box("A", {0, 1, 0});
    Rigidbody* b = Box("B", {0, 2.5f, 0});
    auto* joint = b->gameObject()->AddComponent<ConfigurableJoint>();
    joint->SetConnectedBody(a);
    joint->SetYMotion(ConfigurableJointMotion::Locked);
    Simulate(10);
    // Takes away the joint's connected body while the joint itself lives on, so the frames that
    // follow step a joint whose partner is gone.
    Object::Destroy(a->gameObject());  // the connected body goes at the frame's end
    world.Step();
    world.StepSeconds(0.5f);
    // Next the body loses its only collider but stays simulated, and after that the whole object
    // goes. Time passes after each removal so that stale references would come to light.
    Object::DestroyImmediate(b->GetComponent<BoxCollider>());
    world.StepSeconds(0.5f);
    Object::DestroyImmediate(b->gameObject());
    world.StepSeconds(0.5f);
    RaycastHit hit;
    // Only the ground may be left for the ray to hit.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::Down(), hit));
    EXPECT_EQ(hit.collider->ObjectName(), "Ground");
    EXPECT_TRUE(Physics::AllBodies().empty());
}

TEST_F(PhysicsScene, DisabledObjectsLeaveTheSimulationAndComeBack) {
    Rigidbody* body = Box("Box", {0, 10, 0});
    body->gameObject()->SetActive(false);
    Simulate(20);
    // Exact, since a disabled body may not take part in any step. The ray below must miss it as
    // well.
    EXPECT_EQ(body->transform()->position().y, 10.0f);
    EXPECT_FALSE(Physics::Raycast({0, 20, 0}, Vector3::Down()));
    body->gameObject()->SetActive(true);
    Simulate(20);
    EXPECT_LT(body->transform()->position().y, 10.0f);
}

// ---- wheels ----------------------------------------------------------------------------------

TEST_F(PhysicsScene, WheelsHoldABodyOnTheirSuspensionAndTheMotorDrivesIt) {
    Ground();
    GameObject* car = GameObject::Create("Car");
    car->transform()->SetPosition({0, 0.8f, 0});
    auto* body = car->AddComponent<Rigidbody>();
    body->SetMass(1000);
    auto* chassis = car->AddComponent<BoxCollider>();
    chassis->SetSize({1, 0.2f, 2});
    std::vector<WheelCollider*> wheels;
    // The wheels sit symmetrically around the centre of mass, so each carries a quarter of the
    // 1000 kg. That is the 250 expected from sprungMass.
    for (Vector3 at : {Vector3(-0.6f, 0, 0.8f), Vector3(0.6f, 0, 0.8f), Vector3(-0.6f, 0, -0.8f), Vector3(0.6f, 0, -0.8f)}) {
        GameObject* w = GameObject::Create("Wheel", car->transform());
        w->transform()->SetLocalPosition(at);
        auto* wheel = w->AddComponent<WheelCollider>();
        wheel->SetRadius(0.3f);
        // The first number is the stiffness used in the rest height below; 0.5 sets the rest point
        // at half the travel.
        wheel->SetSuspensionSpring({20000, 2000, 0.5f});
        wheels.push_back(wheel);
    }
    world.StepSeconds(2);
    WheelHit hit;
    ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
    EXPECT_NEAR(hit.point.y, 0.0f, 0.01f);
    EXPECT_NEAR(wheels[0]->sprungMass(), 250.0f, 1e-3f);
    float restHeight = car->transform()->position().y;
    // Rest: the spring carries the sprung weight beyond its rest point (half the travel).
    float compression = 0.15f + 250 * 9.81f / 20000;
    // Fully extended, a wheel reaches 0.6 m below its mount: 0.3 of radius and 0.3 of travel. The
    // compression is 0.15 + 2452.5 / 20000 ≈ 0.273, so the car rests at about 0.327.
    EXPECT_NEAR(restHeight, 0.6f - compression, 0.01f);
    // The force at the ground is torque over radius, 150 / 0.3 = 500 N for each wheel.
    for (auto* w : wheels) w->SetMotorTorque(150);  // 4 × 500 N on 1000 kg: about 2 m/s after 1 s
    world.StepSeconds(1);
    EXPECT_GT(body->velocity().z, 1.5f);
    EXPECT_LT(body->velocity().z, 2.5f);
}

// ---- designer data ---------------------------------------------------------------------------

TEST_F(PhysicsScene, ScenesDeclareBodiesCollidersAndJoints) {
    world.WriteAsset("Scenes/Rig.json", R"({ "objects": [
        { "name": "Floor", "layer": 12, "transform": { "position": [0, -0.5, 0] },
          "components": [ { "type": "Engine.BoxCollider", "fields": { "size": [50, 1, 50] } } ] },
        { "name": "Anchor", "transform": { "position": [0, 3, 0] },
          "components": [ { "type": "Engine.Rigidbody", "fields": { "isKinematic": true } },
                          { "type": "Engine.SphereCollider", "fields": { "radius": 0.25 } } ] },
        { "name": "Weight", "transform": { "position": [0, 2, 0] },
          "components": [
            { "type": "Engine.Rigidbody", "fields": { "mass": 3, "drag": 0.5 } },
            { "type": "Engine.CapsuleCollider", "fields": { "radius": 0.2, "height": 0.8 } },
            { "type": "Engine.ConfigurableJoint", "fields": {
                "connectedBody": { "ref": "Anchor", "component": "Engine.Rigidbody" },
                "xMotion": "Locked", "yMotion": "Limited", "zMotion": "Locked",
                "linearLimit": { "limit": 0.5 }, "breakForce": 1000 } } ] },
        { "name": "Ramp", "components": [ { "type": "Engine.MeshCollider", "fields": {
            "vertices": [[5, 0, 0], [7, 0, 0], [7, 1, 0]], "triangles": [0, 1, 2] } } ] } ] })");
    SceneManager::LoadScene("Rig");
    // The scene's objects are looked up only after a full frame has followed the load.
    world.Step();
    GameObject* weight = GameObject::Find("Weight");
    ASSERT_NE(weight, nullptr);
    auto* body = weight->GetComponent<Rigidbody>();
    auto* joint = weight->GetComponent<ConfigurableJoint>();
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(body->mass(), 3.0f);
    // The file names the connected body by object and component type, so this proves that the
    // reference was resolved to the live component.
    EXPECT_EQ(joint->connectedBody(), GameObject::Find("Anchor")->GetComponent<Rigidbody>());
    world.StepSeconds(2);
    // The weight drops to the end of its limited travel and hangs there.
    EXPECT_NEAR(weight->transform()->position().y, 1.5f, 0.06f);
    // Only the floor is on layer 12, so the mask keeps the anchor and the weight above it out of
    // the way.
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::Down(), 20, 1 << 12));
    // The ramp is a single triangle in the plane z 0. At x 6.5 its sloping edge is 0.75 high, so a
    // ray at 0.2 passes through its inside.
    EXPECT_TRUE(Physics::Raycast({6.5f, 0.2f, -1}, Vector3::Forward(), 2));
}

}  // namespace

// ---- joint limits and projection -----------------------------------------------------------

namespace {
/// A body joined to the world at its own position: y limited to +-`limit`, every other axis locked.
ConfigurableJoint* SliderJoint(Rigidbody* body, float limit) {
    // Without a connected body the joint holds to the world. Call this while the body is still at
    // its intended zero point, before any test displaces it.
    auto* joint = body->gameObject()->AddComponent<ConfigurableJoint>();
    joint->SetXMotion(ConfigurableJointMotion::Locked);
    joint->SetYMotion(ConfigurableJointMotion::Limited);
    joint->SetZMotion(ConfigurableJointMotion::Locked);
    joint->SetAngularXMotion(ConfigurableJointMotion::Locked);
    joint->SetAngularYMotion(ConfigurableJointMotion::Locked);
    joint->SetAngularZMotion(ConfigurableJointMotion::Locked);
    SoftJointLimit l;
    l.limit = limit;
    joint->SetLinearLimit(l);
    return joint;
}
}  // namespace

TEST_F(PhysicsScene, ProjectionPutsAStrayBodyBackOnItsJointAfterTheStep) {
    Physics::SetGravity(Vector3::Zero());
    struct Case {
        const char* name;
        JointProjectionMode mode;
        bool snapped;
    };
    const Case cases[] = {{"projected", JointProjectionMode::PositionAndRotation, true},
                          {"free", JointProjectionMode::None, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rigidbody* body = Box(c.name, {0, 0, 0});
        ConfigurableJoint* joint = SliderJoint(body, 0.5f);
        joint->SetProjectionMode(c.mode);
        joint->SetProjectionDistance(0.01f);
        joint->SetProjectionAngle(1);
        // Lets the joint take effect at the undisturbed pose, so that the move below counts as a
        // departure from it.
        Simulate(1);
        // Knocked off its line and turned: 2 m sideways, 1 m past the limit, 40 degrees.
        body->transform()->SetPositionAndRotation({2, 1.5f, 0}, Quaternion::Euler(0, 0, 40));
        Simulate(1);
        const Vector3 at = body->position();
        if (c.snapped) {
            EXPECT_NEAR(at.x, 0, 0.02f);
            // From y 1.5 the nearest allowed place is the upper limit 0.5. x is locked and returns
            // to 0; the margins of 0.02 m and 1.5 degrees sit just above the tolerances of 0.01 m
            // and 1 degree.
            EXPECT_NEAR(at.y, 0.5f, 0.02f) << "back to the limit, not to the centre";
            EXPECT_LT(Quaternion::Angle(body->rotation(), Quaternion::Identity()), 1.5f);
        } else {
            // Without projection, one step must leave more than half of the 2 m error.
            EXPECT_GT(at.x, 1.0f) << "only the solver pulls, a little each step";
        }
        Object::DestroyImmediate(body->gameObject());
    }
}

TEST_F(PhysicsScene, ProjectionLeavesABodyWithinItsToleranceAlone) {
    Physics::SetGravity(Vector3::Zero());
    Rigidbody* body = Box("Near", {0, 0, 0});
    ConfigurableJoint* joint = SliderJoint(body, 0.5f);
    joint->SetProjectionMode(JointProjectionMode::PositionAndRotation);
    // Both tolerances are wider than the displacement below, so projection has no reason to act
    // even though it is switched on.
    joint->SetProjectionDistance(0.5f);
    joint->SetProjectionAngle(30);
    Simulate(1);
    body->transform()->SetPositionAndRotation({0.3f, 0, 0}, Quaternion::Euler(0, 0, 20));
    Simulate(1);
    // The bounds are looser than the starting pose of 0.3 m and 20 degrees because the solver may
    // still pull a little during the step. A projected body would be back near zero.
    EXPECT_GT(body->position().x, 0.2f) << "0.3 m off is within the 0.5 m allowed";
    EXPECT_GT(Quaternion::Angle(body->rotation(), Quaternion::Identity()), 15.0f) << "20 degrees is within 30";
}
