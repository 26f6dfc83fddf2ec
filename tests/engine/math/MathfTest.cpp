/*
 * Pins down the scalar helpers of Mathf at the points where implementations tend to differ: ties,
 * signed zero, NaN, infinities, wrap-around and empty ranges. Most tests walk a local table of
 * inputs and expected results and stream the input into the failure message. The damping tests
 * instead feed a value and its velocity through SmoothDamp and check bounds on the outcome.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/math/Mathf.h"

namespace Engine {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(MathfTest, ApproximatelyUsesRelativeToleranceWithTinyFloor) {
    struct Case {
        float a, b;
        bool equal;
    } cases[] = {
        {1.0f, 1.0f + 1e-7f, true}, {1.0f, 1.00001f, false},      {1e6f, 1e6f + 0.5f, true},
        {1e6f, 1e6f + 2.0f, false}, {0.0f, Mathf::Epsilon, true}, {0.0f, 1e-44f, true},
        {0.0f, 1e-40f, false},      {0.0f, 1e-7f, false},         {-1.0f, 1.0f, false},
        {-2.0f, -2.0000002f, true}, {kNaN, kNaN, false},          {Mathf::Infinity, Mathf::Infinity, false},
    };
    // Each pair is tried in both orders, so the tolerance may not depend on which argument comes
    // first. At 1e6 a gap of 0.5 passes and 2 fails, while near zero only denormal-sized gaps
    // pass. Infinity is expected to differ even from itself, unlike with ==.
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(Mathf::Approximately(c.b, c.a), c.equal) << c.b << " vs " << c.a;
    }
}

TEST(MathfTest, EpsilonIsTheSmallestDenormal) {
    EXPECT_FLOAT_EQ(Mathf::Epsilon, 1.401298e-45f);
    // EXPECT_FLOAT_EQ accepts neighbouring denormals, so this line settles it: half of the
    // smallest one is a tie that rounds to even, which is zero, whereas half of any larger one
    // stays above zero.
    EXPECT_EQ(Mathf::Epsilon / 2.0f, 0.0f);
}

TEST(MathfTest, RoundingHalvesGoToEven) {
    struct Case {
        float value;
        int rounded;
    } cases[] = {
        {0.5f, 0},   {1.5f, 2},        {2.5f, 2},       {3.5f, 4}, {-0.5f, 0},  {-1.5f, -2},
        {-2.5f, -2}, {0.49999997f, 0}, {2.5000002f, 3}, {3.7f, 4}, {-3.7f, -4}, {1e9f, 1000000000},
    };
    // 0.49999997f is the float just below 0.5; adding 0.5 and flooring would round the sum up to 1
    // and return 1 instead of 0. The expected 0 for -0.5 also matches a negative zero, since the
    // two compare equal.
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::Round(c.value), static_cast<float>(c.rounded)) << c.value;
        EXPECT_EQ(Mathf::RoundToInt(c.value), c.rounded) << c.value;
    }
}

TEST(MathfTest, IntConversionsOfUnrepresentableValuesGiveIntMin) {
    // C++ leaves a cast to int undefined when the value does not fit, so the helpers need a result
    // of their own here. 3e9 is finite but above INT_MAX, about 2.147e9.
    for (float value : {kNaN, Mathf::Infinity, Mathf::NegativeInfinity, 3e9f, -3e9f}) {
        EXPECT_EQ(Mathf::RoundToInt(value), INT_MIN) << value;
        EXPECT_EQ(Mathf::FloorToInt(value), INT_MIN) << value;
        EXPECT_EQ(Mathf::CeilToInt(value), INT_MIN) << value;
    }
    EXPECT_EQ(Mathf::FloorToInt(-1.5f), -2);
    EXPECT_EQ(Mathf::CeilToInt(-1.5f), -1);
}

TEST(MathfTest, RoundHalfEvenJudgesTheStoredBinaryValue) {
    struct Case {
        double value;
        int digits;
        double rounded;
    } cases[] = {
        {2.675, 2, 2.67},                      // stored as 2.67499999...
        {-2.675, 2, -2.67},  {1.005, 2, 1.0},  // stored as 1.00499999...
        {0.125, 2, 0.12},                      // exact tie: to even
        {0.375, 2, 0.38},                      // exact tie: to even
        {2.5, 0, 2.0},       {3.5, 0, 4.0},        {-0.5, 0, 0.0}, {1.23456, 3, 1.235},
        {123.456, 0, 123.0}, {0.1 + 0.2, 15, 0.3}, {7.0, 15, 7.0},
    };
    // The comparison is exact: the result must be the very double that the expected literal stands
    // for. 0.1 + 0.2 is slightly above 0.3 and has to land on 0.3 itself at 15 digits.
    for (const Case& c : cases)
        EXPECT_EQ(Mathf::RoundHalfEven(c.value, c.digits), c.rounded) << c.value << " to " << c.digits;
    // Neighbouring doubles are 16 apart at this size, so there are no decimals to round and the
    // value must come back unchanged.
    EXPECT_EQ(Mathf::RoundHalfEven(1e17 + 0.0, 2), 1e17);
    EXPECT_TRUE(std::isnan(Mathf::RoundHalfEven(std::nan(""), 2)));
    // Digits from 0 to 15 are accepted, as the table shows; the values just outside both ends
    // throw.
    EXPECT_THROW(Mathf::RoundHalfEven(1.0, -1), std::out_of_range);
    EXPECT_THROW(Mathf::RoundHalfEven(1.0, 16), std::out_of_range);
}

TEST(MathfTest, SignTreatsZeroAsPositive) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-1e-30f), -1.0f);
}

TEST(MathfTest, InterpolationClampsWhereTheNameSaysSo) {
    EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, 1.5f), 20.0f);
    EXPECT_EQ(Mathf::Lerp(10.0f, 20.0f, -1.0f), 10.0f);
    // Without the clamp the result runs past the end: 10 + (20 - 10) * 1.5 = 25.
    EXPECT_EQ(Mathf::LerpUnclamped(10.0f, 20.0f, 1.5f), 25.0f);
    EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 15.0f), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(10.0f, 20.0f, 30.0f), 1.0f);
    // A range of zero length would mean dividing by zero; the expected answer is 0.
    EXPECT_EQ(Mathf::InverseLerp(5.0f, 5.0f, 5.0f), 0.0f);
    EXPECT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 0.5f), 5.0f);
    EXPECT_EQ(Mathf::SmoothStep(0.0f, 10.0f, 2.0f), 10.0f);
    EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
}

TEST(MathfTest, MoveTowardsStopsAtTarget) {
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    // A full step would reach 12, so the result has to stop at 10.
    EXPECT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
}

TEST(MathfTest, RepeatAndPingPongWrap) {
    struct Case {
        float t, length, repeat, pingPong;
    } cases[] = {
        {0.5f, 2.0f, 0.5f, 0.5f},  {2.5f, 2.0f, 0.5f, 1.5f}, {4.5f, 2.0f, 0.5f, 0.5f},
        {-0.5f, 2.0f, 1.5f, 0.5f}, {3.0f, 3.0f, 0.0f, 3.0f}, {1.0f, 0.0f, 0.0f, 0.0f},
    };
    // PingPong folds with a period of twice the length: 2.5 in 2 has passed the top by 0.5 and
    // comes back to 1.5, where Repeat restarts at 0.5. At t equal to the length Repeat is already
    // back at 0 while PingPong is at its peak, and a zero length gives 0 for both.
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Mathf::Repeat(c.t, c.length), c.repeat) << c.t << " in " << c.length;
        EXPECT_FLOAT_EQ(Mathf::PingPong(c.t, c.length), c.pingPong) << c.t << " in " << c.length;
    }
}

TEST(MathfTest, AnglesWrapTheShortWayRound) {
    struct Case {
        float from, to, delta;
    } cases[] = {
        {0.0f, 90.0f, 90.0f},   {350.0f, 10.0f, 20.0f}, {10.0f, 350.0f, -20.0f},
        {0.0f, 180.0f, 180.0f}, {0.0f, 540.0f, 180.0f}, {720.0f, 45.0f, 45.0f},
    };
    // From 350 to 10 the raw difference is -340, which wraps to 20. An exact half turn is reported
    // as +180, not -180.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Mathf::DeltaAngle(c.from, c.to), c.delta) << c.from << " to " << c.to;
    // The result is not wrapped: 350 + 20 * 0.5 = 360 rather than 0.
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f);
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f);
    // The step of 50 exceeds the 20 degrees left, so the target comes back as it was passed, 10
    // and not 370.
    EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 50.0f), 10.0f);
}

TEST(MathfTest, SmoothDampApproachesWithoutOvershoot) {
    float value = 0.0f;
    float velocity = 0.0f;
    float previous = value;
    for (int frame = 0; frame < 200; ++frame) {
        // The velocity is carried from frame to frame, so it must live outside the loop. 200
        // frames of 1/60 s are about 3.3 s, some eleven smoothing times, enough to settle within
        // 1e-3.
        value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, Mathf::Infinity, 1.0f / 60.0f);
        ASSERT_LE(value, 10.0f);
        ASSERT_GE(value, previous);
        previous = value;
    }
    EXPECT_NEAR(value, 10.0f, 1e-3f);
}

TEST(MathfTest, SmoothDampRespectsMaxSpeed) {
    float velocity = 0.0f;
    // The remaining distance of 100 is cut to 2 * 0.1 = 0.2 for the step, although a speed of 2
    // over one second would by itself allow 2.
    float value = Mathf::SmoothDamp(0.0f, 100.0f, velocity, 0.1f, 2.0f, 1.0f);
    EXPECT_LE(value, 2.0f * 0.1f + 1e-4f);  // at most maxSpeed * smoothTime per step
}

TEST(MathfTest, SmoothDampDegenerateInputsStayFinite) {
    struct Case {
        float current, target, smoothTime, deltaTime;
    } cases[] = {
        {5.0f, 5.0f, 0.3f, 0.0f}, {0.0f, 5.0f, 0.3f, 0.0f}, {0.0f, 5.0f, 0.0f, 0.016f},
        {0.0f, 5.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float velocity = 0.0f;
        float value = Mathf::SmoothDamp(c.current, c.target, velocity, c.smoothTime, Mathf::Infinity, c.deltaTime);
        EXPECT_TRUE(std::isfinite(value) && std::isfinite(velocity)) << c.current << "->" << c.target;
        // When no time passes the value must not move at all, even with a zero smoothing time.
        if (c.deltaTime == 0.0f) {
            EXPECT_EQ(value, c.current);
        }
    }
}

}  // namespace
}  // namespace Engine
