/*
 * Runs the physics helpers inside a small simulated world and checks them against recorded values
 * or hand-computed motion. Time moves only when a test steps the world or calls the simulation, so
 * what is set up before a step decides what that step can show. The snapshot tests register a
 * body, disturb it and restore it, and the trigger tests sweep a sphere through a volume and count
 * events. The joint test lets a joint break before asking for it again, and the remaining tests
 * compare formulas and layer lookups.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/physics/ConfigurableJointCopy.h"
#include "game_framework/physics/LayerConfig.h"
#include "game_framework/physics/PhysicsTriggers.h"
#include "game_framework/physics/PhysicsUtils.h"

namespace {

using namespace Engine;
using GameCore::LayerConfig;
using GameCore::Utils::LayerTrigger;
using GameCore::Utils::PhysicsTrigger;
using GameCore::Utils::PhysicsUtils;
using GameCore::Utils::VectorPid;
using GameCore::Utils::Copies::ConfigurableJointCopy;

// The object is placed before its components are added, so collider and body start at the given
// position. The body is left non-kinematic, so a test that steps the world sees it fall unless it
// freezes the body or makes it kinematic.
Rigidbody* Body(const std::string& name, const Vector3& at) {
    GameObject* o = GameObject::Create(name);
    o->transform()->SetPosition(at);
    o->AddComponent<BoxCollider>();
    return o->AddComponent<Rigidbody>();
}

// ---- freeze and snapshots ------------------------------------------------------------------

class Snapshots : public ::testing::Test {
protected:
    TestWorld world;
};

TEST_F(Snapshots, FreezeStopsTheSimulationAndRestoreBringsVelocitiesBack) {
    Rigidbody* body = Body("Piece", {0, 10, 0});
    body->SetVelocity({1, 2, 3});
    body->SetDrag(0.25f);
    // Registration takes the snapshot, so velocity and drag have to be set before it. The restore
    // further down expects exactly these values, (1, 2, 3) and 0.25.
    PhysicsUtils::RegisterRigidBody(body);

    PhysicsUtils::SetFrozen(true);
    EXPECT_FALSE(Physics::autoSimulation());
    // A full second with velocity (1, 2, 3) and gravity would move the body far away. The exact
    // comparison that follows passes only if no simulation step ran at all.
    world.StepSeconds(1);
    EXPECT_EQ(body->transform()->position(), Vector3(0, 10, 0));

    PhysicsUtils::SetFrozen(false);
    world.StepSeconds(0.5);
    EXPECT_NE(body->transform()->position(), Vector3(0, 10, 0));

    // Drag and the kinematic flag are moved away from the recorded values so that the restore has
    // something visible to undo. The position has changed already, through the half second of
    // simulation.
    body->SetDrag(3);
    body->SetIsKinematic(true);
    Vector3 moved = body->transform()->position();
    ASSERT_TRUE(PhysicsUtils::RestoreRigidBody(body, false));
    EXPECT_FALSE(body->isKinematic());
    EXPECT_EQ(body->velocity(), Vector3(1, 2, 3));
    EXPECT_EQ(body->drag(), 0.25f);
    EXPECT_EQ(body->transform()->position(), moved);  // Load(false) keeps the pose
    // With true the pose is restored as well, so the height returns to the 10 it had at
    // registration.
    PhysicsUtils::RestoreAllRigidbodies(true);
    EXPECT_NEAR(body->transform()->position().y, 10.0f, 1e-5f);
}

TEST_F(Snapshots, TheRegistryKeepsTheFirstSnapshotAndForgetsWhatIsGone) {
    Rigidbody* body = Body("Piece", {0, 0, 0});
    body->SetDrag(1);
    // The list overload has to accept a null entry next to a real body. The snapshot taken here
    // holds drag 1.
    PhysicsUtils::RegisterRigidBody(std::vector<Rigidbody*>{body, nullptr});
    body->SetDrag(2);
    // Registering again must not refresh the snapshot. The body has drag 2 by now, but the saved
    // data still has to say 1.
    PhysicsUtils::RegisterRigidBody(body);
    ASSERT_NE(PhysicsUtils::GetSavedData(body), nullptr);
    EXPECT_EQ(PhysicsUtils::GetSavedData(body)->Drag(), 1.0f);

    Rigidbody* stranger = Body("Stranger", {0, 0, 0});
    EXPECT_EQ(PhysicsUtils::GetSavedData(stranger), nullptr);
    EXPECT_EQ(PhysicsUtils::GetSavedData(nullptr), nullptr);
    // Restoring an unregistered body reports failure through the return value and the log, while
    // the plain lookups above just give null.
    EXPECT_FALSE(PhysicsUtils::RestoreRigidBody(stranger, true));
    EXPECT_TRUE(world.log().Contains("never registered"));

    // The body is destroyed while its registry entry still exists, which is the state the next
    // call has to cope with.
    Object::DestroyImmediate(body->gameObject());
    PhysicsUtils::RestoreAllRigidbodies(true);  // the dead entry is skipped, not touched
    // This body has no entry to remove. There is no expectation here, as the call only has to
    // return normally.
    PhysicsUtils::UnregisterRigidBody(stranger);
}

TEST_F(Snapshots, FreezeRigidBodyStopsAndPinsTheBody) {
    Rigidbody* body = Body("Piece", {0, 5, 0});
    body->SetVelocity({0, 3, 0});
    PhysicsUtils::FreezeRigidBody(body);
    EXPECT_TRUE(body->isKinematic());
    EXPECT_EQ(body->velocity(), Vector3::Zero());
    // Gravity does not move a kinematic body, so half a second later the position is still exactly
    // the starting one.
    world.StepSeconds(0.5);
    EXPECT_EQ(body->transform()->position(), Vector3(0, 5, 0));
}

// ---- trajectories ----------------------------------------------------------------------------

TEST(Trajectories, JumpToLandsOnTheTarget) {
    TestWorld world;
    struct Case {
        Vector3 from, to;
        float angle;
    } cases[] = {{{0, 0, 0}, {0, 0, 10}, 45}, {{0, 2, 0}, {6, 0, 8}, 30}, {{5, 0, 5}, {-5, 1, 0}, 60}};
    // Only the magnitude is used, so the height formula below relies on gravity pointing straight
    // down the y axis.
    float g = Physics::gravity().Magnitude();
    for (const Case& c : cases) {
        // The first case is level, 10 units at 45 degrees, so the squared speed must be 10g. The
        // squared flight time is then 20/g, the upward part gains 10, gravity takes 10, and the
        // height ends at 0. The second case lands 2 lower and the third 1 higher.
        Vector3 v = PhysicsUtils::JumpTo(c.from, c.to, c.angle);
        Vector3 flat(c.to.x - c.from.x, 0, c.to.z - c.from.z);
        Vector3 horizontal(v.x, 0, v.z);
        EXPECT_NEAR(Vector3::Angle(horizontal, flat), 0.0f, 0.1f);
        // Horizontal speed is constant without drag, so the flight time is the flat distance
        // divided by it. Putting that time into the height equation tells whether the arc passes
        // through the target.
        float t = flat.Magnitude() / horizontal.Magnitude();
        EXPECT_NEAR(c.from.y + v.y * t - 0.5f * g * t * t, c.to.y, 1e-2f);
    }
    // No jump reaches a target far above at a shallow angle, nor at 90°.
    EXPECT_EQ(PhysicsUtils::JumpTo({0, 0, 0}, {0, 50, 1}, 10), Vector3::Zero());
    // A vertical jump has no horizontal speed to cover even one unit. The expected answer is
    // exactly zero, not a huge or infinite velocity.
    EXPECT_EQ(PhysicsUtils::JumpTo({0, 0, 0}, {0, 0, 1}, 90), Vector3::Zero());
}

TEST(Trajectories, PredictionFollowsGravityAndDragStepByStep) {
    TestWorld world;
    auto points = PhysicsUtils::GetPrediction(0.5f, {0, 0, 0}, {1, 0, 0}, 2);
    ASSERT_EQ(points.size(), 2u);
    // The expected points hold only if the prediction advances by the same 0.02 seconds.
    float dt = 0.02f;
    // One step adds gravity to the displacement and then damps the sum. Drag 0.5 gives the factor
    // 1 - 0.02 * 0.5 = 0.99, so x becomes 0.02 * 0.99 = 0.0198. The first point is therefore
    // already one step away from the start.
    Vector3 step = (Vector3(dt, 0, 0) + Physics::gravity() * dt * dt) * (1 - dt * 0.5f);
    EXPECT_NEAR(points[0].x, step.x, 1e-6f);
    EXPECT_NEAR(points[0].y, step.y, 1e-6f);
    // The damped displacement carries over into the next step, and the points are running
    // positions. The second height is the first one plus this new displacement.
    step = (step + Physics::gravity() * dt * dt) * (1 - dt * 0.5f);
    EXPECT_NEAR(points[1].y, points[0].y + step.y, 1e-6f);
    EXPECT_TRUE(PhysicsUtils::GetPrediction(0, {}, {}, 0).empty());
}

TEST(Trajectories, PidSumsItsTermsAndStaysFiniteWithoutTime) {
    VectorPid pid(2, 1, 0.5f);
    Vector3 out = pid.Update({1, 0, 0}, 0.5f);  // 2·1 + 1·0.5 + 0.5·(1/0.5)
    EXPECT_NEAR(out.x, 3.5f, 1e-6f);
    // With no time elapsed the derivative would be 0/0. It has to count as 0 while the integral
    // stays at 0.5, which leaves 2 * 1 + 1 * 0.5 = 2.5.
    out = pid.Update({1, 0, 0}, 0);
    EXPECT_TRUE(std::isfinite(out.x));
    EXPECT_NEAR(out.x, 2.5f, 1e-6f);
}

// ---- the joint copy ----------------------------------------------------------------------------

TEST(JointCopy, RebuildsABrokenJointWithTheRecordedSettings) {
    TestWorld world;
    Rigidbody* anchor = Body("Anchor", {0, 5, 0});
    // A kinematic anchor stays put, so the piece hangs from it and its weight loads the joint.
    anchor->SetIsKinematic(true);
    Rigidbody* piece = Body("Piece", {0, 4, 0});
    auto* joint = piece->gameObject()->AddComponent<ConfigurableJoint>();
    joint->SetConnectedBody(anchor);
    joint->SetXMotion(ConfigurableJointMotion::Locked);
    joint->SetYMotion(ConfigurableJointMotion::Locked);
    joint->SetZMotion(ConfigurableJointMotion::Locked);
    joint->SetAngularYMotion(ConfigurableJointMotion::Limited);
    joint->SetAngularYLimit({30, 0, 0});
    joint->SetAnchor({0, 0.5f, 0});
    joint->SetMassScale(2);
    joint->SetBreakForce(1);  // breaks under its own weight
    // The copy records the settings at this moment, so all of them have to be set beforehand. The
    // later change of the mass scale to 3 is not part of the record.
    ConfigurableJointCopy copy(joint);

    EXPECT_EQ(copy.Joint(), joint);  // alive: returned as it is
    joint->SetMassScale(3);
    EXPECT_EQ(copy.Joint()->massScale(), 3.0f);  // and not overwritten

    // Long enough for the load to exceed the break force of 1. Afterwards the old pointer serves
    // only for comparison with the new joint and is not dereferenced.
    world.StepSeconds(0.2);
    ASSERT_EQ(piece->GetComponent<ConfigurableJoint>(), nullptr);  // broken and destroyed
    ConfigurableJoint* rebuilt = copy.Joint();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, joint);
    EXPECT_EQ(rebuilt->gameObject(), piece->gameObject());
    EXPECT_EQ(rebuilt->connectedBody(), anchor);
    EXPECT_EQ(rebuilt->yMotion(), ConfigurableJointMotion::Locked);
    EXPECT_EQ(rebuilt->angularYMotion(), ConfigurableJointMotion::Limited);
    EXPECT_EQ(rebuilt->angularYLimit().limit, 30.0f);
    EXPECT_EQ(rebuilt->anchor(), Vector3(0, 0.5f, 0));
    EXPECT_EQ(rebuilt->breakForce(), 1.0f);
    EXPECT_EQ(rebuilt->massScale(), 2.0f);  // the recorded value
    EXPECT_TRUE(rebuilt->autoConfigureConnectedAnchor());

    copy.DisposeJoint();
    // The step lets a deferred destruction take effect before the lookup.
    world.Step();
    EXPECT_EQ(piece->GetComponent<ConfigurableJoint>(), nullptr);
}

// ---- triggers and layers -----------------------------------------------------------------------

class Triggers : public ::testing::Test {
protected:
    TestWorld world;
    int enters = 0, exits = 0;

    /// A small sphere (on a kinematic body unless withBody is false) to sweep through the volume at x = 0.
    GameObject* Mover(int layer, bool withBody = true) {
        GameObject* mover = GameObject::Create("Mover");
        mover->SetLayer(layer);
        mover->transform()->SetPosition({-3, 0, 0});
        mover->AddComponent<SphereCollider>()->SetRadius(0.25f);
        if (withBody) mover->AddComponent<Rigidbody>()->SetIsKinematic(true);
        return mover;
    }
    // Moves the sphere from x = -3 to x = 3 in 31 placements 0.2 apart, less than its radius of
    // 0.25, so it cannot jump over the volume. Each placement is simulated because overlaps are
    // noticed only by a simulation step. At the end the sphere is parked outside again.
    void SweepThrough(GameObject* mover) {
        for (int i = 0; i <= 30; ++i) {
            mover->transform()->SetPosition({-3 + i * 0.2f, 0, 0});
            Physics::Simulate(0.02f);
        }
        mover->transform()->SetPosition({-3, 0, 0});
        Physics::Simulate(0.02f);
    }
    template <typename T>
    T* Volume() {
        GameObject* volume = GameObject::Create("Volume");
        volume->AddComponent<BoxCollider>()->SetIsTrigger(true);
        return volume->AddComponent<T>();
    }
};

TEST_F(Triggers, APhysicsTriggerFiresOncePerRunAndExitsWhileStarted) {
    auto* trigger = Volume<PhysicsTrigger>();
    trigger->useLayerMask = true;
    trigger->layerMask.value = 1 << 8;
    trigger->TriggerEnterEvent.AddListener([this] { ++enters; });
    trigger->TriggerExitEvent.AddListener([this] { ++exits; });
    GameObject* part = Mover(8);
    GameObject* other = Mover(3);

    SweepThrough(part);  // before the start: nothing
    EXPECT_EQ(enters + exits, 0);
    trigger->OnLevelStart();
    SweepThrough(other);  // wrong layer
    EXPECT_EQ(enters + exits, 0);
    SweepThrough(part);
    // The enter event is spent for this run, but the exit event is not, which gives 1 enter and 2
    // exits after two passes.
    SweepThrough(part);  // second pass in the same run: exit only
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 2);
    EXPECT_TRUE(trigger->Triggered());
    // Stop, reset and start together begin a new run and arm the enter event again, so the next
    // pass raises the count to 2.
    trigger->OnLevelStop();
    trigger->OnLevelReset();
    trigger->OnLevelStart();
    SweepThrough(part);
    EXPECT_EQ(enters, 2);
}

TEST_F(Triggers, ALayerTriggerNeedsTheLayerAndABody) {
    auto* trigger = Volume<LayerTrigger>();
    // A body on the volume lets a bodiless collider raise trigger messages at all.
    trigger->gameObject()->AddComponent<Rigidbody>()->SetIsKinematic(true);
    trigger->layerMask.value = 1 << 12;
    trigger->onEnter.AddListener([this] { ++enters; });
    trigger->onExit.AddListener([this] { ++exits; });
    // Each of these two movers fails one condition: the first has the right layer but no body, the
    // second has a body but the wrong layer.
    SweepThrough(Mover(12, false));
    SweepThrough(Mover(4));
    EXPECT_EQ(enters + exits, 0);
    GameObject* part = Mover(12);
    SweepThrough(part);
    // Unlike the level-bound trigger above, this one has no run state, so both passes count in
    // full.
    SweepThrough(part);
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(exits, 2);
}

TEST(Layers, TheSampleConfigNamesTheGameLayers) {
    TestWorld world(TestWorld::Assets::Project);
    LayerConfig* config = LayerConfig::Instance();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GroundLayerIndex(), 12);
    EXPECT_EQ(config->GroundLayer().value, 4096);
    EXPECT_EQ(config->PartLayer().value, 1 << config->PartLayerIndex());
    EXPECT_EQ(config->BaseLayer().value, 1 << config->BaseLayerIndex());
    // The names have to be applied before the lookups by name below can give the configured
    // indices.
    config->ApplyLayerNames();
    EXPECT_EQ(LayerMask::NameToLayer("Part"), config->PartLayerIndex());
    EXPECT_EQ(LayerMask::NameToLayer("BasePart"), config->BaseLayerIndex());

    GameObject* ground = GameObject::Create("Ground");
    ground->SetLayer(12);
    EXPECT_TRUE(LayerConfig::IsInLayer(ground, config->GroundLayer()));
    EXPECT_FALSE(LayerConfig::IsInLayer(ground, config->PartLayer()));
    // The mask -1 has every bit set and accepts any layer, so only the null object can make this
    // false.
    EXPECT_FALSE(LayerConfig::IsInLayer(nullptr, -1));
}

TEST(Layers, AMissingConfigIsNullAndRetried) {
    TestWorld world;  // an empty assets folder
    EXPECT_EQ(LayerConfig::Instance(), nullptr);
    // The asset is written after a lookup has already failed. If that null were remembered, the
    // next lookup would still return it.
    world.WriteAsset("Resources/Configs/LayerConfig.json",
                     R"({ "type": "GameCore.LayerConfig", "name": "LayerConfig", "fields": { "groundIndex": 3 } })");
    ASSERT_NE(LayerConfig::Instance(), nullptr);
    EXPECT_EQ(LayerConfig::Instance()->GroundLayerIndex(), 3);
}

}  // namespace
