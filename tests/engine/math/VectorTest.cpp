/*
 * Pins down the numeric contract of the vector types: operators, products, angles, projections,
 * interpolation, damping and text. Inputs are picked so that results can be worked out by hand,
 * and the comparison used shows how exact a result must be: EXPECT_EQ where no rounding is
 * accepted, Near, EXPECT_NEAR or EXPECT_FLOAT_EQ where roots, division or trigonometry may round.
 * Zero vectors, zero times and out-of-range indices have defined outcomes too. SmoothDamp keeps
 * its state in a velocity owned by the caller, so a run over many frames must pass the same
 * variable back in.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "tests/engine/math/MathTestUtil.h"

namespace Engine {
namespace {

using test::IsFinite;
using test::Near;

// Evaluated while compiling: if the constructor, operator+, One() or operator== stops being
// constexpr, the build breaks before a test can run.
static_assert(Vector3(1, 2, 3) + Vector3::One() == Vector3(2, 3, 4), "vector arithmetic is constexpr");
// A scalar on the left cannot call a member of the vector, so this needs a free operator.
static_assert(2.0f * Vector2(1, -1) == Vector2(2, -2));

TEST(VectorTest, ArithmeticIsComponentwise) {
    Vector3 v(1, 2, 3);
    EXPECT_EQ(v - Vector3(1, 1, 1), Vector3(0, 1, 2));
    EXPECT_EQ(-v, Vector3(-1, -2, -3));
    EXPECT_EQ(v * 2.0f, Vector3(2, 4, 6));
    EXPECT_EQ(v / 2.0f, Vector3(0.5f, 1, 1.5f));
    v += Vector3::One();
    v *= 2.0f;
    EXPECT_EQ(v, Vector3(4, 6, 8));
    v -= Vector3(4, 6, 8);
    EXPECT_EQ(v, Vector3::Zero());
    // The last components differ by 0.0001, so a tolerance that wide inside the comparison would
    // fail here.
    EXPECT_NE(Vector4(1, 2, 3, 4), Vector4(1, 2, 3, 4.0001f));
}

TEST(VectorTest, IndexingReachesEachComponentAndRejectsOthers) {
    Vector4 v(1, 2, 3, 4);
    v[3] = 9;
    EXPECT_EQ(v.w, 9.0f);
    EXPECT_EQ(Vector3(5, 6, 7)[1], 6.0f);
    // Index 3 is the first one past z, and -1 covers the negative side; both must throw instead of
    // reading neighbouring memory.
    EXPECT_THROW(Vector3()[3], std::out_of_range);
    EXPECT_THROW(Vector2()[-1], std::out_of_range);
}

TEST(VectorTest, LeftHandedAxes) {
    // Crossing follows the cycle right, up, forward: (1,0,0) x (0,1,0) = (0,0,1). Swapping the
    // operands would give the opposite sign.
    EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
    EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
    EXPECT_EQ(Vector3::Left(), -Vector3::Right());
    EXPECT_EQ(Vector3::Back(), -Vector3::Forward());
    EXPECT_EQ(Vector2::Down(), -Vector2::Up());
}

TEST(VectorTest, NormalizeGivesUnitLengthOrZero) {
    EXPECT_TRUE(Near(Vector3(3, 0, 4).Normalized(), Vector3(0.6f, 0, 0.8f)));
    EXPECT_FLOAT_EQ(Vector3(1, 2, 3).Normalized().Magnitude(), 1.0f);
    EXPECT_EQ(Vector3::Zero().Normalized(), Vector3::Zero());
    // A length of 1e-6 counts as zero, so a vector made of rounding noise does not become a unit
    // direction.
    EXPECT_EQ(Vector3(1e-6f, 0, 0).Normalized(), Vector3::Zero());
    Vector2 v(0, -5);
    v.Normalize();
    EXPECT_EQ(v, Vector2(0, -1));
    EXPECT_EQ(Vector4(3, 4, 0, 0).SqrMagnitude(), 25.0f);
}

TEST(VectorTest, AngleIsUnsignedAndZeroForZeroVectors) {
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::Right(), Vector3::Up()), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::Angle(Vector3::Right(), Vector3::Left()), 180.0f);
    // (1, 1) points at 45 degrees and (0, -3) at -90, which leaves 135 between them; the lengths
    // play no part.
    EXPECT_FLOAT_EQ(Vector2::Angle(Vector2(1, 1), Vector2(0, -3)), 135.0f);
    EXPECT_EQ(Vector3::Angle(Vector3::Zero(), Vector3::Up()), 0.0f);
    // Rounding can push the cosine past 1; the clamp keeps acos finite.
    Vector3 v(0.1f, 0.7f, 0.3f);
    // acos is steep near 1: a cosine off by 6e-8 already gives about 0.02 degrees, hence the wide
    // tolerance.
    EXPECT_NEAR(Vector3::Angle(v, v * 3.0f), 0.0f, 0.1f);
}

TEST(VectorTest, SignedAngleFollowsTheAxis) {
    // The sign tells whether the cross product of the two vectors points along the axis. Forward x
    // Right is Up, so the turn is +90 about Up and -90 about Down.
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Up()), 90.0f);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Forward(), Vector3::Right(), Vector3::Down()), -90.0f);
    EXPECT_FLOAT_EQ(Vector3::SignedAngle(Vector3::Right(), Vector3::Forward(), Vector3::Up()), -90.0f);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::Right(), Vector2::Up()), 90.0f);
    EXPECT_FLOAT_EQ(Vector2::SignedAngle(Vector2::Up(), Vector2::Right()), -90.0f);
}

TEST(VectorTest, Projections) {
    // dot / squared length = 6 / 4 = 1.5, times (0, 2, 0) gives (0, 3, 0); the axis need not be a
    // unit vector.
    EXPECT_EQ(Vector3::Project(Vector3(2, 3, 4), Vector3(0, 2, 0)), Vector3(0, 3, 0));
    EXPECT_EQ(Vector3::Project(Vector3(2, 3, 4), Vector3::Zero()), Vector3::Zero());
    EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(2, 3, 4), Vector3(0, 5, 0)), Vector3(2, 0, 4));
    EXPECT_EQ(Vector3::ProjectOnPlane(Vector3(2, 3, 4), Vector3::Zero()), Vector3(2, 3, 4));
    EXPECT_EQ(Vector3::Reflect(Vector3(1, -1, 0), Vector3::Up()), Vector3(1, 1, 0));
    EXPECT_EQ(Vector2::Reflect(Vector2(1, -2), Vector2::Up()), Vector2(1, 2));
    EXPECT_EQ(Vector2::Perpendicular(Vector2(2, 1)), Vector2(-1, 2));
}

TEST(VectorTest, LerpAndComponentwiseHelpers) {
    Vector3 a(0, 0, 0), b(10, 20, 30);
    EXPECT_EQ(Vector3::Lerp(a, b, 0.5f), Vector3(5, 10, 15));
    // Lerp holds t to 1 and returns b, while LerpUnclamped carries on along the line: 10 x 2 = 20.
    EXPECT_EQ(Vector3::Lerp(a, b, 2.0f), b);
    EXPECT_EQ(Vector3::LerpUnclamped(a, b, 2.0f), Vector3(20, 40, 60));
    EXPECT_EQ(Vector3::Scale(Vector3(1, 2, 3), Vector3(4, 5, 6)), Vector3(4, 10, 18));
    EXPECT_EQ(Vector2::Min(Vector2(1, 5), Vector2(3, 2)), Vector2(1, 2));
    EXPECT_EQ(Vector4::Max(Vector4(1, 5, 0, -1), Vector4(3, 2, 0, -2)), Vector4(3, 5, 0, -1));
    EXPECT_FLOAT_EQ(Vector3::Distance(Vector3(1, 1, 1), Vector3(1, 4, 5)), 5.0f);
}

TEST(VectorTest, MoveTowardsAndClampMagnitudeNeverOvershoot) {
    EXPECT_EQ(Vector3::MoveTowards(Vector3::Zero(), Vector3(0, 0, 10), 3.0f), Vector3(0, 0, 3));
    EXPECT_EQ(Vector3::MoveTowards(Vector3::Zero(), Vector3(0, 0, 2), 3.0f), Vector3(0, 0, 2));
    // Start and target coincide, so there is no direction to divide out; the point must come back
    // unchanged.
    EXPECT_EQ(Vector3::MoveTowards(Vector3::One(), Vector3::One(), 0.0f), Vector3::One());
    // A negative step moves away from the target, here from 0 to -1.
    EXPECT_EQ(Vector2::MoveTowards(Vector2::Zero(), Vector2(10, 0), -1.0f), Vector2(-1, 0));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude(Vector3(0, 30, 40), 5.0f), Vector3(0, 3, 4)));
    EXPECT_EQ(Vector3::ClampMagnitude(Vector3(0, 3, 4), 10.0f), Vector3(0, 3, 4));
}

TEST(VectorTest, SmoothDampArrivesWithoutOvershoot) {
    Vector3 target(3, -4, 12);
    Vector3 position;
    Vector3 velocity;
    // 300 frames of 1/60 s are 5 s, or 20 smooth times, ample for settling within 1e-3.
    for (int frame = 0; frame < 300; ++frame) {
        position = Vector3::SmoothDamp(position, target, velocity, 0.25f, Mathf::Infinity, 1.0f / 60.0f);
        // The dot product starts at -169 (the target is 13 long) and turns positive once the
        // position lies beyond the target along its direction.
        ASSERT_LE(Vector3::Dot(position - target, target), 1e-4f) << "passed the target at frame " << frame;
    }
    EXPECT_TRUE(Near(position, target, 1e-3f));
}

TEST(VectorTest, SmoothDampStopsAtTheTargetInsteadOfPassingIt) {
    // Unclamped, this fast approach would land near (16.8, 0), past the target.
    Vector2 velocity(300, 0);
    Vector2 result = Vector2::SmoothDamp(Vector2::Zero(), Vector2(10, 0), velocity, 0.3f, Mathf::Infinity, 0.1f);
    EXPECT_EQ(result, Vector2(10, 0));
    // The velocity must be cleared along with the stop, or the next call would start with the old
    // speed of 300.
    EXPECT_EQ(velocity, Vector2::Zero());
}

TEST(VectorTest, SmoothDampDegenerateInputsStayFinite) {
    struct Case {
        Vector2 current, target;
        float smoothTime, deltaTime;
    } cases[] = {
        {{1, 1}, {1, 1}, 0.3f, 0.0f},
        {{0, 0}, {5, 5}, 0.3f, 0.0f},
        {{0, 0}, {5, 5}, 0.0f, 0.016f},
        {{1, 1}, {1, 1}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        Vector2 velocity;
        Vector2 result = Vector2::SmoothDamp(c.current, c.target, velocity, c.smoothTime, Mathf::Infinity, c.deltaTime);
        EXPECT_TRUE(IsFinite(result) && IsFinite(velocity)) << result.ToString() << " " << velocity.ToString();
        // With no time passed the position may not move, even when the smooth time is zero as
        // well.
        if (c.deltaTime == 0.0f) {
            EXPECT_EQ(result, c.current);
        }
    }
}

TEST(VectorTest, ConversionsBetweenTwoAndThreeDimensions) {
    EXPECT_EQ(Vector2(Vector3(1, 2, 3)), Vector2(1, 2));
    EXPECT_EQ(Vector2(1, 2).ToVector3(), Vector3(1, 2, 0));
    EXPECT_EQ(Vector4(Vector3(1, 2, 3), 1.0f).ToVector3(), Vector3(1, 2, 3));
}

TEST(VectorTest, ToStringUsesTwoDecimalsByDefault) {
    EXPECT_EQ(Vector3(1, 2, 3).ToString(), "(1.00, 2.00, 3.00)");
    EXPECT_EQ(Vector2(-0.5f, 1.0f / 3.0f).ToString("F3"), "(-0.500, 0.333)");
    EXPECT_EQ(Vector4(1, 2, 3, 4).ToString("0"), "(1, 2, 3, 4)");
}

}  // namespace
}  // namespace Engine
