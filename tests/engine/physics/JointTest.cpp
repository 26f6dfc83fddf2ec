#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace Engine;

constexpr float kStep = 0.02f;
constexpr float kPi = 3.14159265f;

class JointScene : public ::testing::Test {
protected:
    TestWorld world;

    void SetUp() override { Physics::SetGravity(Vector3::Zero()); }

    /// A unit box (inertia m/6 about every axis through its centre), without drag.
    static Rigidbody* Box(const std::string& name, const Vector3& at, float mass = 1) {
        GameObject* o = GameObject::Create(name);
        o->transform()->SetPosition(at);
        o->AddComponent<BoxCollider>();
        auto* body = o->AddComponent<Rigidbody>();
        body->SetMass(mass);
        body->SetDrag(0);
        body->SetAngularDrag(0);
        return body;
    }
    /// A joint on `body` at its centre with every axis locked; tests free or limit the ones they need.
    static ConfigurableJoint* LockedJoint(Rigidbody* body) {
        auto* joint = body->gameObject()->AddComponent<ConfigurableJoint>();
        joint->SetXMotion(ConfigurableJointMotion::Locked);
        joint->SetYMotion(ConfigurableJointMotion::Locked);
        joint->SetZMotion(ConfigurableJointMotion::Locked);
        joint->SetAngularXMotion(ConfigurableJointMotion::Locked);
        joint->SetAngularYMotion(ConfigurableJointMotion::Locked);
        joint->SetAngularZMotion(ConfigurableJointMotion::Locked);
        return joint;
    }
    static void Simulate(int steps) {
        for (int i = 0; i < steps; ++i) Physics::Simulate(kStep);
    }
};

// ---- limits ------------------------------------------------------------------------------------

/// One limited axis of a joint, its position and speed read from the body.
struct LimitedAxis {
    const char* name;
    bool angular;
    float limit;  // metres, or radians for the angular axis (both sides)

    void Limit(ConfigurableJoint* joint, float bounciness, const SoftJointLimitSpring& spring) const {
        if (angular) {
            joint->SetAngularXMotion(ConfigurableJointMotion::Limited);
            const float degrees = limit * 180 / kPi;
            joint->SetLowAngularXLimit({-degrees, bounciness, 0});
            joint->SetHighAngularXLimit({degrees, bounciness, 0});
            joint->SetAngularXLimitSpring(spring);
        } else {
            joint->SetYMotion(ConfigurableJointMotion::Limited);
            joint->SetLinearLimit({limit, bounciness, 0});
            joint->SetLinearLimitSpring(spring);
        }
    }
    void Launch(Rigidbody* body, float speed) const {
        if (angular) body->SetAngularVelocity({speed, 0, 0});
        else body->SetVelocity({0, speed, 0});
    }
    float Position(Rigidbody* body) const {
        if (!angular) return body->position().y;
        // The turn about x, signed.
        const Vector3 up = body->rotation() * Vector3::Up();
        return std::atan2(up.z, up.y);
    }
    float Speed(Rigidbody* body) const { return angular ? body->angularVelocity().x : body->velocity().y; }
};

const LimitedAxis kAxes[] = {{"linear", false, 0.5f}, {"angular", true, 0.6f}};

TEST_F(JointScene, AHardLimitStopsTheBodyAtTheLimitOrSendsItBackAtBouncinessTimesItsSpeed) {
    const float speed = 3;
    for (const LimitedAxis& axis : kAxes) {
        for (float bounciness : {0.0f, 0.5f, 1.0f}) {
            SCOPED_TRACE(std::string(axis.name) + " bounciness " + std::to_string(bounciness));
            Rigidbody* body = Box("Slider", {0, 0, 0});
            axis.Limit(LockedJoint(body), bounciness, {});
            axis.Launch(body, speed);
            float farthest = 0;
            int steps = 0;
            // Up to the step that meets the limit, the body keeps its speed: it does not slow on the way.
            while (axis.Speed(body) > speed * 0.99f && steps < 100) {
                if (axis.Position(body) < axis.limit - speed * kStep) {
                    EXPECT_NEAR(axis.Speed(body), speed, 0.01f) << "at " << axis.Position(body);
                }
                Simulate(1);
                ++steps;
                farthest = std::max(farthest, axis.Position(body));
            }
            Simulate(2);
            farthest = std::max(farthest, axis.Position(body));
            EXPECT_NEAR(axis.Speed(body), -bounciness * speed, 0.05f * speed);
            EXPECT_LT(farthest, axis.limit + 0.02f) << "a hard limit lets nothing through";
            if (bounciness == 0) {
                EXPECT_NEAR(axis.Position(body), axis.limit, 0.02f) << "it stops at the limit";
            } else {
                EXPECT_GT(farthest, axis.limit - speed * kStep) << "it turns at the limit";
            }
            Object::DestroyImmediate(body->gameObject());
        }
    }
}

TEST_F(JointScene, ALimitSpringLetsTheBodyPassTheLimitAndPullsItBack) {
    // A mass on a spring meets the limit at speed v: undamped, it goes v / w past it
    // (w = sqrt(k / m)) and comes back at v; with damping ratio z it comes back at
    // v exp(-z pi / sqrt(1 - z^2)) and goes less far. The joint's implicit spring
    // loses a little more when undamped (about pi w h / 4 of the reach, pi w h / 2
    // of the speed) and damps a little less.
    const float mass = 4, speed = 3;
    struct Case {
        float spring, damper;
    } const cases[] = {{100, 0}, {100, 10}, {400, 0}};
    for (const LimitedAxis& axis : kAxes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(axis.name) + " spring " + std::to_string(c.spring) + " damper " +
                         std::to_string(c.damper));
            Rigidbody* body = Box("Sprung", {0, 0, 0}, mass);
            // The angular axis turns a box of inertia m/6: the same response at 6x the stiffness.
            const float inertia = axis.angular ? mass / 6 : mass;
            const float scale = axis.angular ? 1.0f / 6 : 1.0f;
            axis.Limit(LockedJoint(body), 0, {c.spring * scale, c.damper * scale});
            axis.Launch(body, speed);
            const float w = std::sqrt(c.spring * scale / inertia);
            const float z = c.damper * scale / (2 * std::sqrt(c.spring * scale * inertia));
            const float wd = w * std::sqrt(1 - z * z);
            const float peakTime = std::atan2(wd, z * w) / wd;
            const float reach = speed / wd * std::exp(-z * w * peakTime) * std::sin(wd * peakTime);
            const float back = speed * std::exp(-z * kPi / std::sqrt(1 - z * z));
            const float loss = kPi * w * kStep;

            float farthest = 0;
            int steps = 0;
            bool passed = false;
            while (!(passed && axis.Position(body) < axis.limit) && steps < 200) {
                Simulate(1);
                ++steps;
                farthest = std::max(farthest, axis.Position(body));
                passed = passed || axis.Position(body) > axis.limit;
            }
            ASSERT_TRUE(passed) << "a soft limit lets the body through";
            const float past = farthest - axis.limit;
            EXPECT_LT(past, reach * 1.05f);
            EXPECT_GT(past, reach * (1 - loss / 4 - 0.05f));
            EXPECT_LT(axis.Speed(body), 0) << "pulled back";
            EXPECT_LT(-axis.Speed(body), back * 1.1f);
            EXPECT_GT(-axis.Speed(body), back * (1 - loss / 2 - 0.05f));
            Object::DestroyImmediate(body->gameObject());
        }
    }
}

TEST_F(JointScene, ALimitHoldsABodyPushedAgainstItByAConstantForce) {
    Physics::SetGravity({0, -9.81f, 0});
    struct Case {
        const char* name;
        SoftJointLimitSpring spring;
        float restsAt;  // below the lower limit of -0.5
    } const cases[] = {{"hard", {}, -0.5f}, {"soft", {100, 20}, -0.5f - 9.81f / 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rigidbody* body = Box("Hanging", {0, 0, 0});
        kAxes[0].Limit(LockedJoint(body), 0.5f, c.spring);
        Simulate(150);
        EXPECT_NEAR(body->position().y, c.restsAt, 0.01f);
        EXPECT_NEAR(body->velocity().y, 0, 0.2f);
        Object::DestroyImmediate(body->gameObject());
    }
}

// ---- drives ------------------------------------------------------------------------------------

TEST_F(JointScene, ADrivePushesWithItsSpringButNeverHarderThanItsMaximumForce) {
    // A stiff spring 1 m from its target: capped, the force stays at the cap, so after
    // t seconds a 1 kg body moves at cap * t.
    const float time = 0.2f;
    struct Case {
        float maximumForce;
        float speed;  // after `time`; negative: faster than this
    } const cases[] = {{5, 5 * time}, {20, 20 * time}, {0, 0}, {Mathf::Infinity, -20 * time * 1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("maximum force " + std::to_string(c.maximumForce));
        Rigidbody* body = Box("Driven", {0, 0, 0});
        ConfigurableJoint* joint = LockedJoint(body);
        joint->SetXMotion(ConfigurableJointMotion::Free);
        joint->SetXDrive({1000, 0, c.maximumForce});
        joint->SetTargetPosition({1, 0, 0});
        Simulate(static_cast<int>(std::lround(time / kStep)));
        const float speed = std::fabs(body->velocity().x);
        if (c.speed >= 0) {
            EXPECT_NEAR(speed, c.speed, 0.02f * c.speed + 1e-4f);
        } else {
            EXPECT_GT(speed, -c.speed) << "no cap: the spring's own force";
        }
        Object::DestroyImmediate(body->gameObject());
    }
}

TEST_F(JointScene, ACappedDrivePushesBothBodiesEquallyAndOppositely) {
    Rigidbody* own = Box("Own", {0, 0, 0}, 1);
    Rigidbody* other = Box("Other", {3, 0, 0}, 3);
    ConfigurableJoint* joint = LockedJoint(own);
    joint->SetConnectedBody(other);
    joint->SetXMotion(ConfigurableJointMotion::Free);
    joint->SetXDrive({1000, 0, 6});
    joint->SetTargetPosition({2, 0, 0});
    Simulate(10);
    const float impulse = 6 * 10 * kStep;
    EXPECT_NEAR(std::fabs(own->velocity().x) * 1, impulse, 0.02f * impulse);
    EXPECT_NEAR(std::fabs(other->velocity().x) * 3, impulse, 0.02f * impulse);
    EXPECT_LT(own->velocity().x * other->velocity().x, 0) << "opposite ways";
}

TEST_F(JointScene, AnAngularDriveTurnsWithAtMostItsMaximumTorqueAsAWhole) {
    // The unit box of 1 kg has an inertia of 1/6 about any axis: a torque capped
    // at 0.5 N·m turns it at 3 rad/s² whatever the axis. The swing drive moves two
    // axes; its cap holds for the torque vector, not for each axis.
    struct Case {
        const char* name;
        RotationDriveMode mode;
        Vector3 target;  // degrees
    } const cases[] = {{"twist", RotationDriveMode::XYAndZ, {60, 0, 0}},
                       {"swing", RotationDriveMode::XYAndZ, {0, 30, 30}},
                       {"slerp", RotationDriveMode::Slerp, {30, 30, 30}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rigidbody* body = Box("Turned", {0, 0, 0});
        ConfigurableJoint* joint = LockedJoint(body);
        joint->SetAngularXMotion(ConfigurableJointMotion::Free);
        joint->SetAngularYMotion(ConfigurableJointMotion::Free);
        joint->SetAngularZMotion(ConfigurableJointMotion::Free);
        joint->SetRotationDriveMode(c.mode);
        const JointDrive drive{1000, 0, 0.5f};
        joint->SetAngularXDrive(drive);
        joint->SetAngularYZDrive(drive);
        joint->SetSlerpDrive(drive);
        joint->SetTargetRotation(Quaternion::Euler(c.target.x, c.target.y, c.target.z));
        Simulate(10);
        EXPECT_NEAR(body->angularVelocity().Magnitude(), 3 * 10 * kStep, 0.03f * 3 * 10 * kStep);
        Object::DestroyImmediate(body->gameObject());
    }
}

// ---- mass scales --------------------------------------------------------------------------------

TEST_F(JointScene, MassScalesShareTheJointsImpulseAsIfTheBodiesWeighedWhatTheScalesSay) {
    // Two 1 kg boxes held together, one launched at 2 m/s (or spun at 2 rad/s about
    // the line through both): the joint brings them to one speed. With the inverse
    // masses and inertias scaled to wA and wB, that speed is 2 - 2 wA / (wA + wB).
    struct Case {
        float massScale, connectedMassScale, speed;
    } const cases[] = {{1, 1, 1.0f}, {3, 1, 0.5f}, {1, 3, 1.5f}, {2, 2, 1.0f}};
    for (bool spin : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(spin ? "spun" : "pushed") + ", scales " + std::to_string(c.massScale) + " and " +
                         std::to_string(c.connectedMassScale));
            Rigidbody* own = Box("Launched", {0, 0, 0});
            Rigidbody* other = Box("Resting", {1.5f, 0, 0});
            ConfigurableJoint* joint = LockedJoint(own);
            joint->SetConnectedBody(other);
            joint->SetMassScale(c.massScale);
            joint->SetConnectedMassScale(c.connectedMassScale);
            if (spin) own->SetAngularVelocity({2, 0, 0});
            else own->SetVelocity({2, 0, 0});
            Simulate(20);
            auto speed = [spin](Rigidbody* body) { return spin ? body->angularVelocity().x : body->velocity().x; };
            EXPECT_NEAR(speed(own), c.speed, 0.02f);
            EXPECT_NEAR(speed(other), c.speed, 0.02f);
            EXPECT_NEAR(other->position().x - own->position().x, 1.5f, 0.02f) << "still held together";
            Object::DestroyImmediate(own->gameObject());
            Object::DestroyImmediate(other->gameObject());
        }
    }
}

TEST_F(JointScene, AMassScaleActsOnItsOwnJointOnlyAndFollowsChangesWithoutARebuild) {
    // Two pairs solved together, only one of them scaled, and scaled only after the joints were built.
    struct Pair {
        Rigidbody* own;
        Rigidbody* other;
        ConfigurableJoint* joint;
    };
    Pair pairs[2];
    for (int i = 0; i < 2; ++i) {
        const float z = 3.0f * i;
        pairs[i].own = Box("Launched", {0, 0, z});
        pairs[i].other = Box("Resting", {1.5f, 0, z});
        pairs[i].joint = LockedJoint(pairs[i].own);
        pairs[i].joint->SetConnectedBody(pairs[i].other);
    }
    Simulate(1);
    pairs[1].joint->SetMassScale(3);
    for (Pair& p : pairs) p.own->SetVelocity({2, 0, 0});
    Simulate(20);
    EXPECT_NEAR(pairs[0].own->velocity().x, 1.0f, 0.02f) << "the plain pair shares the speed by mass";
    EXPECT_NEAR(pairs[0].other->velocity().x, 1.0f, 0.02f);
    EXPECT_NEAR(pairs[1].own->velocity().x, 0.5f, 0.02f) << "the scaled pair as its scales say";
    EXPECT_NEAR(pairs[1].other->velocity().x, 0.5f, 0.02f);
}

}  // namespace
