/*
 * Compares animation curves with values worked out by hand: between keys, outside them, and for
 * curves with one key or none. Most tests build a curve and pass pairs of time and expected value
 * to ExpectSamples, which allows a small float error. The last test covers the key list itself,
 * its order and its refusal of a second key at the same time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/AnimationCurve.h"

namespace Engine {
namespace {

struct Sample {
    float time, value;
};

void ExpectSamples(const AnimationCurve& curve, std::initializer_list<Sample> samples) {
    for (const Sample& s : samples) EXPECT_NEAR(curve.Evaluate(s.time), s.value, 1e-6f) << "at " << s.time;
}

TEST(AnimationCurveTest, HermiteWithTheKeysTangents) {
    // Span 2, so the scaled tangents are m0 = 2 * 2 = 4 and m1 = -1 * 2 = -2.
    // At t = 0.5: h10 = 0.125, h01 = 0.5, h11 = -0.125 -> 0.5 + 0.25 + 0.5 = 1.25.
    // At t = 0.25: h10 = 0.140625, h01 = 0.15625, h11 = -0.046875 -> 0.8125.
    AnimationCurve curve{Keyframe(0, 0, 0, 2), Keyframe(2, 1, -1, 0)};
    ExpectSamples(curve, {{0, 0}, {0.5f, 0.8125f}, {1, 1.25f}, {2, 1}});
}

TEST(AnimationCurveTest, EaseInOutIsSmoothStep) {
    // Flat tangents give 3t^2 - 2t^3: at t = 0.25 that is 0.1875 - 0.03125 = 0.15625, times 10.
    AnimationCurve curve = AnimationCurve::EaseInOut(0, 0, 1, 10);
    ExpectSamples(curve, {{0.25f, 1.5625f}, {0.5f, 5}, {0.75f, 8.4375f}});
}

TEST(AnimationCurveTest, LinearIsAStraightLine) {
    AnimationCurve curve = AnimationCurve::Linear(0, 10, 2, 20);
    ExpectSamples(curve, {{0.5f, 12.5f}, {1, 15}, {1.5f, 17.5f}});
}

TEST(AnimationCurveTest, ClampsOutsideTheKeys) {
    AnimationCurve curve = AnimationCurve::Linear(1, 10, 2, 20);
    ExpectSamples(curve, {{-100, 10}, {0.999f, 10}, {2.001f, 20}, {1e30f, 20}});
    // NaN compares false with everything, so the usual range checks do not catch it; the first
    // key's value is expected.
    EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 10.0f);
    EXPECT_EQ(curve.Evaluate(-std::numeric_limits<float>::infinity()), 10.0f);
}

TEST(AnimationCurveTest, PicksTheSegmentAroundTheTime) {
    AnimationCurve curve{Keyframe(0, 0), Keyframe(1, 1), Keyframe(2, 0), Keyframe(4, 4)};
    // The samples are keys or segment middles, where the result is the mean of both keys: at 3, (0
    // + 4) / 2 = 2.
    ExpectSamples(curve, {{0.5f, 0.5f}, {1, 1}, {1.5f, 0.5f}, {2, 0}, {3, 2}});
}

TEST(AnimationCurveTest, DegenerateCurves) {
    EXPECT_EQ(AnimationCurve().Evaluate(3), 0.0f);
    AnimationCurve single{Keyframe(5, 7)};
    ExpectSamples(single, {{0, 7}, {5, 7}, {9, 7}});
    // Equal start and end times leave a single key, which avoids a segment of zero length.
    EXPECT_EQ(AnimationCurve::Linear(1, 2, 1, 3).Length(), 1);
    ExpectSamples(AnimationCurve::Constant(0, 1, 5), {{-1, 5}, {0.3f, 5}, {2, 5}});
}

TEST(AnimationCurveTest, InfiniteTangentHoldsTheStartValue) {
    // An infinite tangent cannot go through the Hermite sum; it marks a step that jumps only at
    // the next key.
    const float step = std::numeric_limits<float>::infinity();
    AnimationCurve curve{Keyframe(0, 1, 0, step), Keyframe(1, 5)};
    ExpectSamples(curve, {{0.5f, 1}, {0.99f, 1}, {1, 5}});
}

TEST(AnimationCurveTest, KeysStaySortedByTime) {
    AnimationCurve curve{Keyframe(2, 20), Keyframe(0, 0)};
    EXPECT_EQ(curve.Keys().front().time, 0.0f);
    // AddKey returns the index where the key landed, or -1 if its time is taken.
    EXPECT_EQ(curve.AddKey(Keyframe(1, 10)), 1);
    EXPECT_EQ(curve.AddKey(Keyframe(3, 30)), 3);
    EXPECT_EQ(curve.AddKey(Keyframe(-1, -10)), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(1, 99)), -1);
    EXPECT_EQ(curve.Length(), 5);
    // The order is now -1, 0, 1, 2, 3, and the refused key has not replaced the value 10.
    EXPECT_EQ(curve.Keys()[2], Keyframe(1, 10));
    EXPECT_EQ(curve.Evaluate(1), 10.0f);
}

}  // namespace
}  // namespace Engine
