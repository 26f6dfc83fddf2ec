/*
 * Fixes the conventions of Quaternion: the sense of each Euler axis, the order in which rotations
 * combine, and the results for input that has no direction or length. Rotations are checked either
 * by turning a known vector and comparing where it lands, or through SameRotation, which accepts q
 * and -q as equal. Exact equality is kept for cases with one prescribed result, such as falling
 * back to the identity. Several tests go on to use Euler or AngleAxis as the reference for other
 * methods, so a failure there can spread.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "tests/engine/math/MathTestUtil.h"

namespace Engine {
namespace {

using test::Near;
using test::SameRotation;

TEST(QuaternionTest, SingleAxisEulerRotations) {
    struct Case {
        Vector3 euler, input, expected;
    } cases[] = {
        {{90, 0, 0}, Vector3::Forward(), Vector3::Down()},  // pitch down
        {{90, 0, 0}, Vector3::Up(), Vector3::Forward()},
        {{0, 90, 0}, Vector3::Forward(), Vector3::Right()},  // turn right
        {{0, 90, 0}, Vector3::Right(), Vector3::Back()},
        {{0, 0, 90}, Vector3::Right(), Vector3::Up()},  // roll left
        {{0, 0, 90}, Vector3::Up(), Vector3::Left()},
        {{0, -90, 0}, Vector3::Forward(), Vector3::Left()},
        {{180, 0, 0}, Vector3::Up(), Vector3::Down()},
    };
    // Each axis is tried on its own, with vectors that land on another axis, so a wrong sign shows
    // up as the opposite direction. Positive yaw takes Forward to Right.
    for (const Case& c : cases)
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected)) << "Euler" << c.euler.ToString();
}

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
    struct Case {
        Vector3 euler, input, expected;
    } cases[] = {
        // X before Y: Forward pitches to Down, which the yaw leaves alone.
        {{90, 90, 0}, Vector3::Forward(), Vector3::Down()},
        // Z before Y: Right rolls to Up, which the yaw leaves alone.
        {{0, 90, 90}, Vector3::Right(), Vector3::Up()},
        // Z before X: Right rolls to Up, which the pitch turns Forward.
        {{90, 0, 90}, Vector3::Right(), Vector3::Forward()},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected)) << "Euler" << c.euler.ToString();
}

TEST(QuaternionTest, EulerAnglesRoundTripIntoZeroTo360) {
    struct Case {
        Vector3 euler, expected;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},           {{10, 20, 30}, {10, 20, 30}},  {{-10, 0, 0}, {350, 0, 0}},
        {{45, -30, 170}, {45, 330, 170}}, {{0, 370, -45}, {0, 10, 315}}, {{300, 200, 100}, {300, 200, 100}},
        {{100, 0, 0}, {80, 180, 180}},  // pitch past vertical reads as flipped yaw and roll
        {{90, 30, 0}, {90, 30, 0}},     // gimbal lock: all of the turn in Y
        {{-90, 0, 0}, {270, 0, 0}},
    };
    // One rotation has many Euler triples, and the angles returned need not be the ones put in.
    // Negative angles gain a full turn, so -10 reads as 350, and 370 reads as 10.
    for (const Case& c : cases) {
        Vector3 angles = Quaternion::Euler(c.euler).EulerAngles();
        EXPECT_TRUE(Near(angles, c.expected, 2e-3f)) << "Euler" << c.euler.ToString();
    }
}

TEST(QuaternionTest, EulerAnglesOfRandomRotationsRebuildThem) {
    // The fixed seed repeats the same 2000 rotations on each run, so a failure can be reproduced.
    Rng rng(7);
    for (int i = 0; i < 2000; ++i) {
        Quaternion q = rng.RotationUniform();
        Vector3 angles = q.EulerAngles();
        for (int axis = 0; axis < 3; ++axis) {
            ASSERT_GE(angles[axis], 0.0f) << q.ToString();
            // 360 itself is excluded; a tiny negative angle to which 360 is added in float can
            // round up to exactly 360.
            ASSERT_LT(angles[axis], 360.0f) << q.ToString();
        }
        // Rotations are compared rather than components, since the rebuilt quaternion may come out
        // with the opposite sign.
        ASSERT_TRUE(SameRotation(Quaternion::Euler(angles), q, 0.01f));
    }
}

TEST(QuaternionTest, LookRotationPointsForwardAndKeepsUpUp) {
    struct Case {
        Vector3 forward, up, expectedEuler;
    } cases[] = {
        {Vector3::Forward(), Vector3::Up(), {0, 0, 0}},
        {Vector3::Right(), Vector3::Up(), {0, 90, 0}},
        {Vector3::Back(), Vector3::Up(), {0, 180, 0}},
        {Vector3(0, -1, 1), Vector3::Up(), {45, 0, 0}},
        {Vector3::Forward(), Vector3::Right(), {0, 0, 270}},
        {Vector3::Up(), Vector3::Up(), {270, 0, 0}},  // parallel to up: shortest turn from Forward
    };
    // The forward vectors need not have unit length, so the expected direction is normalized. With
    // Right as the up vector the roll is 270: a roll of 90 takes Up to Left, and three of them
    // take it to Right.
    for (const Case& c : cases) {
        Quaternion q = Quaternion::LookRotation(c.forward, c.up);
        EXPECT_TRUE(Near(q * Vector3::Forward(), c.forward.Normalized())) << c.forward.ToString();
        EXPECT_TRUE(Near(q.EulerAngles(), c.expectedEuler, 1e-3f)) << c.forward.ToString();
    }
    // A zero vector gives no direction to look in.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
}

TEST(QuaternionTest, LookRotationUpVectorIsOrthogonalized) {
    // Up is the part of (0, 1, 0.5) perpendicular to forward: (-0.25, 1, 0.25), normalized.
    Quaternion q = Quaternion::LookRotation(Vector3(1, 0, 1), Vector3(0, 1, 0.5f));
    // The up hint dotted with (1, 0, 1) is 0.5 and that vector's squared length is 2, so 0.25 of
    // it is subtracted from (0, 1, 0.5).
    EXPECT_TRUE(Near(q * Vector3::Up(), Vector3(-0.25f, 1.0f, 0.25f).Normalized()));
    EXPECT_FLOAT_EQ(Quaternion::Dot(q, q), 1.0f);
}

TEST(QuaternionTest, FromToRotationTurnsFromOntoTo) {
    struct Case {
        Vector3 from, to;
    } cases[] = {
        {Vector3::Forward(), Vector3::Right()},
        {Vector3(1, 2, 3), Vector3(-3, 0, 1)},
        {Vector3::Up(), Vector3::Up()},
        {Vector3::Forward(), Vector3::Back()},  // opposite: a half turn about some perpendicular axis
        {Vector3(0.3f, -0.2f, 0.9f), Vector3(-0.3f, 0.2f, -0.9f)},
    };
    // Only directions are compared, as a rotation cannot change length. For opposite vectors the
    // axis is left open, so the test looks at where the vector lands and not at the quaternion.
    for (const Case& c : cases) {
        Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized())) << c.from.ToString() << c.to.ToString();
    }
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()), Quaternion::Identity());
}

TEST(QuaternionTest, AngleAxisRoundTrip) {
    Vector3 axis = Vector3(1, 2, 3).Normalized();
    float degrees = 0;
    Vector3 back;
    // The axis is passed at five times unit length; the same angle and a unit axis must still come
    // back.
    Quaternion::AngleAxis(70, axis * 5.0f).ToAngleAxis(degrees, back);
    EXPECT_NEAR(degrees, 70.0f, 1e-4f);
    EXPECT_TRUE(Near(back, axis));
    Quaternion::Identity().ToAngleAxis(degrees, back);
    EXPECT_EQ(degrees, 0.0f);
    EXPECT_EQ(back, Vector3::Right());
    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::Zero()), Quaternion::Identity());
}

TEST(QuaternionTest, InverseUndoesTheRotation) {
    Quaternion q = Quaternion::Euler(30, -60, 15);
    Vector3 v(1, 2, 3);
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * v), v));
    EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::Identity()));
}

TEST(QuaternionTest, ProductAppliesTheRightOperandFirst) {
    Quaternion yaw = Quaternion::AngleAxis(90, Vector3::Up());
    Quaternion pitch = Quaternion::AngleAxis(90, Vector3::Right());
    Vector3 v(0.2f, 0.5f, 1.0f);
    EXPECT_TRUE(Near((yaw * pitch) * v, yaw * (pitch * v)));
    // Pitch takes Forward to Down, which the yaw leaves alone. In the other order yaw would give
    // Right, and the pitch about Right would keep it there.
    EXPECT_TRUE(Near((yaw * pitch) * Vector3::Forward(), Vector3::Down()));
}

TEST(QuaternionTest, AngleAndEqualsIgnoreTheSignOfTheQuaternion) {
    Quaternion q = Quaternion::AngleAxis(90, Vector3::Up());
    Quaternion negated(-q.x, -q.y, -q.z, -q.w);
    EXPECT_FLOAT_EQ(Quaternion::Angle(Quaternion::Identity(), q), 90.0f);
    EXPECT_EQ(Quaternion::Angle(q, negated), 0.0f);
    EXPECT_TRUE(Quaternion::Equals(q, negated));
    // The operator compares components, so it tells q from -q although both turn vectors alike.
    // Use Equals to ask about the rotation.
    EXPECT_FALSE(q == negated);
    EXPECT_FALSE(Quaternion::Equals(q, Quaternion::AngleAxis(91, Vector3::Up())));
}

TEST(QuaternionTest, InterpolationTakesTheShorterArc) {
    Quaternion to = Quaternion::AngleAxis(90, Vector3::Up());
    Quaternion negatedTo(-to.x, -to.y, -to.z, -to.w);  // same rotation, opposite hemisphere
    Quaternion halfway = Quaternion::AngleAxis(45, Vector3::Up());
    // Without flipping the sign the path would go the long way, 270 degrees, and its middle would
    // be a turn of -135 rather than 45.
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(Quaternion::Identity(), negatedTo, 0.5f), halfway));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::Identity(), negatedTo, 0.5f), halfway));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(Quaternion::Identity(), to, 3.0f), to));
    // A plain blend of unit quaternions is too short: here the squared length would be 0.49 + 0.09
    // + 0.42 * 0.7071, about 0.877, so Lerp has to normalize.
    EXPECT_FLOAT_EQ(Quaternion::Dot(Quaternion::Lerp(Quaternion::Identity(), to, 0.3f),
                                    Quaternion::Lerp(Quaternion::Identity(), to, 0.3f)),
                    1.0f);
}

TEST(QuaternionTest, SlerpMovesAtConstantAngularSpeed) {
    Quaternion to = Quaternion::AngleAxis(120, Vector3(1, 1, 0));
    // At t = 0.25 the turn must be 30 degrees; a normalized linear blend would give only about
    // 27.8.
    for (float t : {0.1f, 0.25f, 0.5f, 0.9f})
        EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::Slerp(Quaternion::Identity(), to, t)),
                    120.0f * t, 0.05f);
    EXPECT_TRUE(
        SameRotation(Quaternion::SlerpUnclamped(Quaternion::Identity(), Quaternion::AngleAxis(40, Vector3::Up()), 1.5f),
                     Quaternion::AngleAxis(60, Vector3::Up())));
    // Between equal rotations the sine that the usual slerp formula divides by is zero, so this
    // must not produce NaN.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(to, to, 0.5f), to));
    EXPECT_EQ(Quaternion::Slerp(Quaternion::Identity(), Quaternion::Identity(), 0.5f), Quaternion::Identity());
    // The cosine of half this angle rounds to exactly 1 in float, so the two ends look equal to a
    // dot product. The midpoint must still be 0.001 degrees, within 1e-4.
    Quaternion tiny = Quaternion::AngleAxis(0.002f, Vector3::Up());
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::Identity(), tiny, 0.5f),
                             Quaternion::AngleAxis(0.001f, Vector3::Up()), 1e-4f));
}

TEST(QuaternionTest, RotateTowardsStepsByAtMostMaxDegrees) {
    Quaternion to = Quaternion::AngleAxis(90, Vector3::Forward());
    Quaternion step = Quaternion::RotateTowards(Quaternion::Identity(), to, 10);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), step), 10.0f, 0.05f);
    EXPECT_NEAR(Quaternion::Angle(step, to), 80.0f, 0.05f);
    // The limit of 100 exceeds the 90 degrees to go, so the step ends on the target without
    // passing it.
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::Identity(), to, 100), to));
}

TEST(QuaternionTest, NormalizeOfZeroIsIdentity) {
    // Length zero cannot be divided out, so the identity stands in and the Euler angles below come
    // out as zero.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).Normalized(), Quaternion::Identity());
    EXPECT_EQ(Quaternion(0, 0, 0, 2).Normalized(), Quaternion::Identity());
    EXPECT_EQ(Quaternion(0, 0, 0, 0).EulerAngles(), Vector3::Zero());
}

TEST(QuaternionTest, ToStringUsesFiveDecimals) {
    EXPECT_EQ(Quaternion::Identity().ToString(), "(0.00000, 0.00000, 0.00000, 1.00000)");
}

}  // namespace
}  // namespace Engine
