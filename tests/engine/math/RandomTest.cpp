/*
 * Checks that Rng produces a fixed sequence for each seed and that its derived draws keep to their
 * ranges and shapes. Seeds are constants, so the statistical checks give the same outcome on each
 * run. The last test compares the shared Random generator with a local Rng given the same seed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>

#include "engine/math/Random.h"
#include "tests/engine/math/MathTestUtil.h"

namespace Engine {
namespace {

TEST(RandomTest, SeedsGiveFixedSequences) {
    // xoshiro128** after SplitMix64 seeding, computed independently.
    struct Case {
        std::uint64_t seed;
        std::uint32_t first[4];
    } cases[] = {
        {0, {0xdec9045d, 0x9a089d75, 0xab77d362, 0xc3e16405}},
        {42, {0x69e85a2a, 0xf843fad0, 0x0105185f, 0x8a1f1ea6}},
    };
    for (const Case& c : cases) {
        Rng rng(c.seed);
        for (std::uint32_t expected : c.first) EXPECT_EQ(rng.NextUInt(), expected) << "seed " << c.seed;
    }
}

TEST(RandomTest, CopiesAndReseedsRepeatTheSequence) {
    Rng rng(123);
    rng.Value();
    // One value is drawn first so that the copy has to take over a state in mid-sequence, not just
    // the seed.
    Rng copy = rng;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(rng.Range(0, 1000), copy.Range(0, 1000));
    rng.Seed(123);
    Rng fresh(123);
    EXPECT_EQ(rng, fresh);
    EXPECT_NE(Rng(1).NextUInt(), Rng(2).NextUInt());
}

TEST(RandomTest, ValueStaysInTheClosedUnitInterval) {
    Rng rng(9);
    double sum = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        float v = rng.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sum += v;
    }
    // The mean of 20000 uniform draws has a standard error of about 0.289 / 141 = 0.002, so 0.01
    // leaves roughly five of them.
    EXPECT_NEAR(sum / draws, 0.5, 0.01);
}

TEST(RandomTest, FloatRangeIsInclusiveInEitherOrder) {
    Rng rng(5);
    for (int i = 0; i < 1000; ++i) {
        float a = rng.Range(-2.0f, 3.0f);
        ASSERT_TRUE(a >= -2.0f && a <= 3.0f) << a;
        float b = rng.Range(3.0f, -2.0f);
        ASSERT_TRUE(b >= -2.0f && b <= 3.0f) << b;
    }
    EXPECT_EQ(rng.Range(4.0f, 4.0f), 4.0f);
}

TEST(RandomTest, IntRangeExcludesMaxAndCoversEveryValue) {
    Rng rng(11);
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) {
        int v = rng.Range(-1, 3);
        ASSERT_TRUE(v >= -1 && v < 3) << v;
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-1, 0, 1, 2}));
    EXPECT_EQ(rng.Range(5, 5), 5);
    // With the maximum at or below the minimum there is nothing to choose from, and the first
    // argument is returned.
    EXPECT_EQ(rng.Range(5, 2), 5);
    for (int i = 0; i < 100; ++i) {
        // The width of this range does not fit in an int, so computing it in signed arithmetic
        // would overflow.
        int v = rng.Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(RandomTest, GeometricSamplesLieWhereTheirNamesSay) {
    Rng rng(3);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_LE(rng.InsideUnitSphere().SqrMagnitude(), 1.0f);
        ASSERT_LE(rng.InsideUnitCircle().SqrMagnitude(), 1.0f);
        ASSERT_NEAR(rng.OnUnitSphere().Magnitude(), 1.0f, 1e-6f);
        Quaternion q = rng.RotationUniform();
        ASSERT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-6f);
    }
}

TEST(RandomTest, SharedGeneratorFollowsInitState) {
    // Both generators must make the same kinds of draw in the same order from here on, as each
    // draw moves the state along.
    Random::InitState(77);
    Rng expected(77);
    EXPECT_EQ(Random::Value(), expected.Value());
    EXPECT_EQ(Random::Range(0, 100), expected.Range(0, 100));
    EXPECT_EQ(Random::Range(-1.0f, 1.0f), expected.Range(-1.0f, 1.0f));
    // A tolerance of zero demands identical components.
    EXPECT_TRUE(test::Near(Random::OnUnitSphere(), expected.OnUnitSphere(), 0.0f));

    // The state is saved before the draw; restoring it afterwards must yield that same value
    // again.
    Rng saved = Random::State();
    float next = Random::Value();
    Random::SetState(saved);
    EXPECT_EQ(Random::Value(), next);
}

}  // namespace
}  // namespace Engine
