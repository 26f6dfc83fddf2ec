/*
 * Checks the colour Gradient::Evaluate returns at a given time. One parameterised body builds the
 * same two colour keys for each case, adds alpha keys on request and compares the four channels,
 * and a separate test covers a gradient without colour keys.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/math/Gradient.h"

namespace {

using Engine::Color;
using Engine::Gradient;
using Engine::GradientMode;

struct GradientCase {
    // Becomes part of the GoogleTest name, so it must be unique in the suite and hold only
    // letters, digits or underscores.
    const char* title;
    GradientMode mode;
    bool withAlphaKeys;
    float time;
    Color expected;
};

class GradientEvaluate : public ::testing::TestWithParam<GradientCase> {};

TEST_P(GradientEvaluate, BlendsOrHoldsBetweenItsKeys) {
    const GradientCase& c = GetParam();
    Gradient g;
    g.mode = c.mode;
    g.colorKeys = {{Color(1, 0, 0, 0.5f), 0.25f}, {Color(0, 0, 1, 1), 0.75f}};
    // Alpha falls from 1 at time 0 to 0 at time 1, giving 0.5 midway; without these keys the
    // colour keys' own alphas, 0.5 and 1, blend to 0.75.
    if (c.withAlphaKeys) g.alphaKeys = {{1, 0}, {0, 1}};
    const Color got = g.Evaluate(c.time);
    EXPECT_NEAR(got.r, c.expected.r, 1e-5f);
    EXPECT_NEAR(got.g, c.expected.g, 1e-5f);
    EXPECT_NEAR(got.b, c.expected.b, 1e-5f);
    EXPECT_NEAR(got.a, c.expected.a, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GradientEvaluate,
    ::testing::Values(GradientCase{"BeforeTheFirstKey", GradientMode::Blend, true, 0.0f, Color(1, 0, 0, 1)},
                      GradientCase{"Midway", GradientMode::Blend, true, 0.5f, Color(0.5f, 0, 0.5f, 0.5f)},
                      GradientCase{"AfterTheLastKey", GradientMode::Blend, true, 1.0f, Color(0, 0, 1, 0)},
                      GradientCase{"AlphaFromTheColourKeys", GradientMode::Blend, false, 0.5f,
                                   Color(0.5f, 0, 0.5f, 0.75f)},
                      GradientCase{"FixedHoldsTheLaterKey", GradientMode::Fixed, true, 0.5f, Color(0, 0, 1, 0)},
                      GradientCase{"TimeBeyondOne", GradientMode::Blend, false, 7.0f, Color(0, 0, 1, 1)}),
    [](const auto& info) { return std::string(info.param.title); });

TEST(Gradient, WithoutKeysIsWhiteAndAlphaKeysAloneShadeIt) {
    Gradient g;
    EXPECT_EQ(g.Evaluate(0.3f), Color::White());
    g.alphaKeys = {{0, 0}, {1, 1}};
    EXPECT_NEAR(g.Evaluate(0.3f).a, 0.3f, 1e-5f);
    EXPECT_EQ(g.Evaluate(0.3f).r, 1.0f);
}

}  // namespace
