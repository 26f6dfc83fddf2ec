/*
 * Checks colours as text, as 8-bit channels and in arithmetic. Parsing and hex output are tested
 * apart and then together, and float results go through ColorNear because scaled channels are
 * seldom exact. Float colours may leave the range 0 to 1; the clamping happens on conversion to
 * hex or Color32.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/math/Color.h"

namespace Engine {
namespace {

::testing::AssertionResult ColorNear(const Color& actual, const Color& expected) {
    const float tolerance = 1e-6f;
    // Written with <= so that a NaN channel fails the check instead of slipping through.
    if (std::fabs(actual.r - expected.r) <= tolerance && std::fabs(actual.g - expected.g) <= tolerance &&
        std::fabs(actual.b - expected.b) <= tolerance && std::fabs(actual.a - expected.a) <= tolerance)
        return ::testing::AssertionSuccess();
    // Six decimals, since the default three would print two colours that differ by 0.00001 alike.
    return ::testing::AssertionFailure() << actual.ToString("F6") << " != " << expected.ToString("F6");
}

// Short forms double each digit, so "#ABC" means AA, BB, CC. Without alpha digits the colour is
// opaque, and 80 as alpha is 128 / 255. Names match in any letter case.
TEST(ColorTest, ParseAcceptsHexFormsAndNames) {
    struct Case {
        const char* text;
        Color expected;
    } cases[] = {
        {"#FF0000", Color::Red()},
        {"#f00", Color::Red()},
        {"#00ff0080", {0, 1, 0, 128 / 255.0f}},
        {"#ABC", {0xAA / 255.0f, 0xBB / 255.0f, 0xCC / 255.0f}},
        {"#aBcD", {0xAA / 255.0f, 0xBB / 255.0f, 0xCC / 255.0f, 0xDD / 255.0f}},
        {"#102030", {16 / 255.0f, 32 / 255.0f, 48 / 255.0f}},
        {"red", Color::Red()},
        {"Green", Color::Green()},
        {"BLUE", Color::Blue()},
        {"white", Color::White()},
        {"black", Color::Black()},
        {"yellow", Color::Yellow()},
        {"orange", {1, 0.5f, 0}},
        {"purple", {0.63f, 0.13f, 0.94f}},
        {"cyan", Color::Cyan()},
        {"magenta", Color::Magenta()},
        {"grey", {0.5f, 0.5f, 0.5f}},
        {"gray", {0.5f, 0.5f, 0.5f}},
        {"clear", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::optional<Color> parsed = Color::Parse(c.text);
        // Must be an ASSERT: the next line dereferences the optional, which is undefined when it
        // is empty.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_TRUE(ColorNear(*parsed, c.expected)) << c.text;
    }
}

TEST(ColorTest, ParseRejectsAnythingElse) {
    // "#-12" and "#+f0" have the length of a short form, so only a check of each character rejects
    // them; a number parser that takes signs would not.
    for (const char* text : {"", "#", "#12", "#12345", "#1234567", "#123456789", "#GG0000", "#-12", "FF0000", "red ",
                             " red", "rouge", "#+f0"})
        EXPECT_FALSE(Color::Parse(text).has_value()) << '"' << text << '"';
}

TEST(ColorTest, ToHexClampsAndRoundsEachChannel) {
    EXPECT_EQ(Color::Red().ToHex(), "FF0000FF");
    EXPECT_EQ(Color(0.5f, 0.5f, 0.5f).ToHex(), "808080FF");  // 127.5 rounds to even 128
    // 2 is cut to FF and -1 to 00, while 0.2 * 255 = 51 is hex 33.
    EXPECT_EQ(Color(2.0f, -1.0f, 0.2f, 0.0f).ToHex(), "FF003300");
    // Compares texts, not colours: the first ToHex rounds to 8 bits, and after that the text must
    // stay the same.
    EXPECT_EQ(Color::Parse("#" + Color(0.1f, 0.2f, 0.3f, 0.4f).ToHex())->ToHex(),
              Color(0.1f, 0.2f, 0.3f, 0.4f).ToHex());
}

TEST(ColorTest, Color32Conversions) {
    EXPECT_EQ(Color32(Color(1.0f, 0.5f, 0.0f, 1.0f)), Color32(255, 128, 0, 255));
    // 0.25 * 255 = 63.75 rounds up to 64, where truncation would give 63.
    EXPECT_EQ(Color32(Color(1.5f, -0.5f, 1.0f / 255.0f, 0.25f)), Color32(255, 0, 1, 64));
    EXPECT_TRUE(ColorNear(Color32(51, 102, 153, 204).ToColor(), Color(0.2f, 0.4f, 0.6f, 0.8f)));
    EXPECT_EQ(Color32().a, 255);
}

TEST(ColorTest, ArithmeticIncludesAlpha) {
    Color c(0.2f, 0.4f, 0.6f, 0.8f);
    EXPECT_TRUE(ColorNear(c * 0.5f, Color(0.1f, 0.2f, 0.3f, 0.4f)));
    EXPECT_TRUE(ColorNear(2.0f * c, Color(0.4f, 0.8f, 1.2f, 1.6f)));
    EXPECT_TRUE(ColorNear(c * Color(0.5f, 1, 0, 0.5f), Color(0.1f, 0.4f, 0, 0.4f)));
    EXPECT_TRUE(ColorNear(c + c - c, c));
    EXPECT_TRUE(ColorNear(Color::Lerp(Color::Black(), Color::White(), 0.25f), Color(0.25f, 0.25f, 0.25f, 1)));
    // Lerp limits the factor to 1, so 4 ends at white; LerpUnclamped below goes on past the end,
    // to 0 + 2 * (1 - 0) = 2.
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 4.0f), Color::White());
    EXPECT_TRUE(ColorNear(Color::LerpUnclamped(Color::Clear(), Color(1, 1, 1, 1), 2.0f), Color(2, 2, 2, 2)));
}

TEST(ColorTest, DefaultsAndToString) {
    EXPECT_EQ(Color(), Color::Black());
    EXPECT_EQ(Color(1, 0, 0).a, 1.0f);
    EXPECT_EQ(Color::Grey(), Color::Gray());
    EXPECT_EQ(Color::Red().ToString(), "RGBA(1.000, 0.000, 0.000, 1.000)");
}

}  // namespace
}  // namespace Engine
