/*
 * Checks the conversion of values to text and back, independent of locale. Format splits a pattern
 * into literal text and items, and FormatValue turns one value into text by a specifier such as F2
 * or by a custom pattern such as #,##0. Most tests are tables run through ExpectFormats. The last
 * tests cover the strict parsers and feed them printed doubles, so that printing and parsing are
 * held to each other.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "engine/math/Format.h"
#include "engine/math/Random.h"
#include "engine/math/Vector3.h"

namespace Engine {
namespace {

// FormatArg converts from many types, which lets one table mix integers, floats, text and vectors.
struct SpecifierCase {
    FormatArg value;
    const char* format;
    const char* expected;
};

void ExpectFormats(std::initializer_list<SpecifierCase> cases) {
    for (const SpecifierCase& c : cases)
        EXPECT_EQ(FormatValue(c.value, c.format), c.expected) << "format \"" << c.format << "\"";
}

TEST(FormatTest, CompositePatterns) {
    EXPECT_EQ(Format("{0} + {0} = {1}", 2, 4), "2 + 2 = 4");
    EXPECT_EQ(Format("{1}{0}", "a", "b"), "ba");
    // A negative width aligns to the left and a positive one to the right: "3.14" gets two spaces
    // to fill 6.
    EXPECT_EQ(Format("{0,-8}|{1,6:F2}|{2:N0}", "Ann", 3.14159f, 1234567), "Ann     |  3.14|1,234,567");
    // The width is a minimum, so "abc" is not cut to 2.
    EXPECT_EQ(Format("{0,5}|{0,-5}|{0,2}", "abc"), "  abc|abc  |abc");
    // Spaces are accepted around the width but not before the index; "{ 0}" is an error in the
    // next test.
    EXPECT_EQ(Format("{0 , 4 :D3}", 7), " 007");
    // Doubled braces are literals, so "{{{0}}}" reads as a brace, the item and a brace.
    EXPECT_EQ(Format("{{0}} {{{0}}} }}{{", 5), "{0} {5} }{");
    EXPECT_EQ(Format("no items"), "no items");
    EXPECT_EQ(Format("{0}", std::vector<FormatArg>{FormatArg(1.5)}), "1.5");
}

TEST(FormatTest, BadPatternsThrowWithTheReason) {
    struct Case {
        const char* pattern;
        const char* reason;
    } cases[] = {
        {"{", "unclosed"},    {"abc {0", "unclosed"},  {"{0,5", "unclosed"},        {"{0:F2", "unclosed"},
        {"}", "unmatched"},   {"a } b", "unmatched"},  {"{1}", "out of range"},     {"{x}", "expected"},
        {"{ 0}", "expected"}, {"{-1}", "expected"},    {"{0,}", "expected"},        {"{0,a}", "expected"},
        {"{0:{}", "'{'"},     {"{0 x}", "unexpected"}, {"{99999999}", "too large"},
    };
    for (const Case& c : cases) {
        try {
            // Just one argument is passed, which is what makes "{1}" out of range.
            Format(c.pattern, 1);
            ADD_FAILURE() << "no exception for " << c.pattern;
        } catch (const std::invalid_argument& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.reason)) << c.pattern;
            // The message has to quote the pattern, so that a bad text can be found from the error
            // alone.
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.pattern));
        }
    }
}

// Text ignores a specifier such as F2. A char prints as a character, but an unsigned char is a
// number: 200 in hex is C8. The largest unsigned 64-bit value would come out as -1 if it were
// stored as signed.
TEST(FormatTest, DefaultTextOfEachType) {
    ExpectFormats({
        {true, "", "True"},
        {false, "", "False"},
        {"text", "F2", "text"},
        {std::string("owned"), "", "owned"},
        {std::string_view("view"), "", "view"},
        {'x', "", "x"},
        {static_cast<unsigned char>(200), "X", "C8"},
        {-42, "", "-42"},
        {42u, "", "42"},
        {std::numeric_limits<std::uint64_t>::max(), "", "18446744073709551615"},
        {std::numeric_limits<std::int64_t>::min(), "", "-9223372036854775808"},
        {Vector3(1, 2, 3), "", "(1.00, 2.00, 3.00)"},
    });
}

// 1234567 has seven digits and stays plain, while 123456789 is rounded to seven and needs an
// exponent. Small values switch to one below 0.0001, and negative zero prints without its sign.
TEST(FormatTest, FloatDefaultIsSevenSignificantDigits) {
    ExpectFormats({
        {1.5f, "", "1.5"},
        {0.1f, "", "0.1"},
        {1e-7f, "", "1E-07"},
        {1e-5f, "", "1E-05"},
        {0.0001f, "", "0.0001"},
        {123456789.0f, "", "1.234568E+08"},
        {1234567.0f, "", "1234567"},
        {1.0f / 3.0f, "", "0.3333333"},
        {100.0f, "", "100"},
        {-0.0f, "", "0"},
        {std::numeric_limits<float>::max(), "", "3.402823E+38"},
    });
    EXPECT_EQ(ToInvariantString(2.5f), "2.5");
}

// Uses as many digits as it takes to read the same double back: 0.1 needs one, 0.1 + 0.2 needs
// seventeen. Plain digits go up to 1e16, further than for float.
TEST(FormatTest, DoubleDefaultIsShortestRoundTrip) {
    ExpectFormats({
        {0.1, "", "0.1"},
        {0.1 + 0.2, "", "0.30000000000000004"},
        {1.0 / 3.0, "", "0.3333333333333333"},
        {1e-7, "", "1E-07"},
        {1e16, "", "10000000000000000"},
        {1e17, "", "1E+17"},
        {1.2345678901234567e20, "", "1.2345678901234567E+20"},
        {-60.0, "", "-60"},
        {5e-324, "", "5E-324"},
    });
    EXPECT_EQ(ToInvariantString(std::numeric_limits<double>::infinity()), "Infinity");
    EXPECT_EQ(ToInvariantString(-std::numeric_limits<double>::infinity()), "-Infinity");
    EXPECT_EQ(ToInvariantString(std::nan("")), "NaN");
    // NaN has no digits to round, so the specifier has no effect.
    EXPECT_EQ(FormatValue(std::nanf(""), "F2"), "NaN");
}

// The D precision counts digits without the sign, so -42 with d4 is "-0042". Hex shows two's
// complement in the width of the argument's type: 8 digits for int, 16 for long long. P multiplies
// by 100, and N without a precision has two decimals.
TEST(FormatTest, IntegerSpecifiers) {
    ExpectFormats({
        {42, "D5", "00042"},
        {-42, "D", "-42"},
        {-42, "d4", "-0042"},
        {255, "X", "FF"},
        {255, "x4", "00ff"},
        {-1, "X", "FFFFFFFF"},
        {-1LL, "X", "FFFFFFFFFFFFFFFF"},
        {1234567, "N0", "1,234,567"},
        {1234567, "N", "1,234,567.00"},
        {-999, "N0", "-999"},
        {7, "F3", "7.000"},
        {12, "P0", "1,200 %"},
        {123456, "G", "123456"},
        {123456, "G2", "1.2E+05"},
        {1234, "E2", "1.23E+003"},
    });
}

// The case of the specifier sets the case of the exponent letter. E writes at least three exponent
// digits and G at least two. R gives the shortest digits that read back as the same float, here
// 123456790, where the default text has an exponent.
TEST(FormatTest, FloatingSpecifiers) {
    ExpectFormats({
        {3.14159, "F2", "3.14"},
        {3.14159, "F0", "3"},
        {-1234.5, "N", "-1,234.50"},
        {1234567.891, "N1", "1,234,567.9"},
        {0.256, "P", "25.60 %"},
        {0.5f, "P0", "50 %"},
        {-0.125, "P1", "-12.5 %"},
        {1234.5, "E", "1.234500E+003"},
        {1234.5, "e2", "1.23e+003"},
        {0.00012345, "E3", "1.234E-004"},  // E rounds the binary value, 1.2344999...E-004
        {0.125, "E1", "1.2E-001"},         // an exact tie goes to even
        {0.0, "E", "0.000000E+000"},
        {1234.5, "G3", "1.23E+03"},
        {0.000123456, "G3", "0.000123"},
        {0.00001, "G", "1E-05"},
        {1234.5, "g2", "1.2e+03"},
        {0.1f, "R", "0.1"},
        {123456789.0f, "R", "123456790"},
        {1.0 / 3.0, "R", "0.3333333333333333"},
    });
}

// Rounding works on the decimal digits, not the binary value, so 1.005 becomes 1.01 although the
// double lies slightly below it. A carry may lengthen the number, as from 9.995 to 10.00.
TEST(FormatTest, RoundingIsHalfAwayFromZeroOnTheShortestDigits) {
    ExpectFormats({
        {2.5, "F0", "3"},
        {-2.5, "F0", "-3"},
        {0.5f, "F0", "1"},
        {0.125, "F2", "0.13"},
        {2.675, "F2", "2.68"},  // shortest digits are "2.675", though the binary value is below
        {1.005, "F2", "1.01"},
        {9.995, "F2", "10.00"},
        {999999.5, "N0", "1,000,000"},
        {0.0005, "F3", "0.001"},
        {0.00049, "F3", "0.000"},
    });
}

// The sign can be settled only after rounding, in the standard specifiers as well as in custom
// patterns.
TEST(FormatTest, ValuesThatRoundToZeroHaveNoMinusSign) {
    ExpectFormats({
        {-0.001, "F2", "0.00"},
        {-0.001, "N1", "0.0"},
        {-0.0001, "P0", "0 %"},
        {-0.001, "0.00", "0.00"},
        {-0.0, "", "0"},
    });
}

// A 0 prints a digit in any case, a # drops needless zeros, so 0 with "#" is empty. A comma after
// the last digit place divides by 1000: "0,K" turns 12345 into 12K, and two commas turn 1234567890
// into 1,235. Quotes and backslashes make the next characters literal. Whole digits fill their
// places from the right, which is how the phone number falls into its groups.
TEST(FormatTest, CustomPatterns) {
    ExpectFormats({
        {3.14159, "0.00", "3.14"},
        {1234567, "#,##0", "1,234,567"},
        {0, "#,##0", "0"},
        {5, "00", "05"},
        {123, "00", "123"},
        {0.5, "#.##", ".5"},
        {0, "#", ""},
        {2.0, "0.###", "2"},
        {2.5, "0.0#", "2.5"},
        {2.0, "0.0#", "2.0"},
        {-1234.567, "#,##0.00", "-1,234.57"},
        {0.25, "0%", "25%"},
        {12345, "0,K", "12K"},
        {1234567890, "#,##0,,", "1,235"},
        {7, "'#'0", "#7"},
        {7, "\\#0", "#7"},
        {7, "\"x\"0", "x7"},
        {5551234567LL, "(###) ###-####", "(555) 123-4567"},
        {1.5f, "0.00", "1.50"},
    });
}

// Sections stand for positive, negative and zero. The negative section gets the value without its
// sign, so "(0.0)" prints -1.25 as (1.3). The choice of section depends on the rounded value.
TEST(FormatTest, CustomSections) {
    ExpectFormats({
        {5, "+0;-0;zero", "+5"},
        {-5, "+0;-0;zero", "-5"},
        {0, "+0;-0;zero", "zero"},
        {-0.001, "+0;-0;zero", "zero"},  // rounds to zero: the zero section
        {-1.25, "0.0;(0.0)", "(1.3)"},
        {-0.4, "0;neg", "0"},   // rounds to zero and no zero section: the first
        {-3, "0;;zero", "-3"},  // empty negative section: the first, with a sign
    });
}

// X and D take only integers and R only floating values; Q and C are unknown here, and F100 asks
// for too many decimals.
TEST(FormatTest, UnsupportedSpecifiersThrow) {
    struct Case {
        FormatArg value;
        const char* format;
    } cases[] = {{1.5, "X"}, {1.5f, "D2"}, {7, "R"}, {7, "Q"}, {7, "C"}, {7, "F100"}};
    for (const Case& c : cases) EXPECT_THROW(FormatValue(c.value, c.format), std::invalid_argument) << c.format;
    EXPECT_THROW(Format("{0:X}", 2.5), std::invalid_argument);
}

TEST(FormatTest, DefaultDoubleTextReadsBackExactly) {
    // A fixed seed repeats the same values in each run, so a failure can be reproduced.
    Rng rng(2024);
    for (int i = 0; i < 5000; ++i) {
        // Random bits, unlike random numbers from a range, reach very large, very small and
        // negative doubles.
        std::uint64_t bits = (std::uint64_t{rng.NextUInt()} << 32) | rng.NextUInt();
        double value;
        std::memcpy(&value, &bits, sizeof(value));
        // NaN would fail the comparison below, because it is not equal to itself.
        if (!std::isfinite(value)) continue;
        std::optional<double> back = ParseInvariantDouble(ToInvariantString(value));
        ASSERT_TRUE(back.has_value()) << ToInvariantString(value);
        // Exact equality is meant here. Negative zero passes although it prints as "0", since both
        // zeros compare equal.
        ASSERT_EQ(*back, value) << ToInvariantString(value);
    }
}

TEST(FormatTest, ParseInvariantDoubleIsStrict) {
    struct Case {
        const char* text;
        double value;
    } valid[] = {{"1.5", 1.5},
                 {"-2", -2},
                 {"+3.25", 3.25},
                 {"1e3", 1000},
                 {"1E-07", 1e-7},
                 {".5", 0.5},
                 {"5.", 5},
                 {"-0", 0},
                 {"Infinity", std::numeric_limits<double>::infinity()},
                 {"-infinity", -std::numeric_limits<double>::infinity()}};
    for (const Case& c : valid) EXPECT_EQ(ParseInvariantDouble(c.text), c.value) << c.text;
    // NaN cannot be in the table above, as EXPECT_EQ would reject it even when it is right.
    EXPECT_TRUE(std::isnan(ParseInvariantDouble("NaN").value()));
    EXPECT_TRUE(std::isnan(ParseInvariantDouble("nan").value()));
    // Hex, "inf" and "nan(1)" are forms that strtod accepts, so they must be refused here. "1e400"
    // is too large for a double and fails instead of becoming infinity.
    for (const char* text :
         {"", " 1", "1 ", "1,5", "1.2.3", "abc", "0x10", "inf", "nan(1)", "--1", "+-1", "-", "1e", "1e400", "."})
        EXPECT_FALSE(ParseInvariantDouble(text).has_value()) << '"' << text << '"';
}

TEST(FormatTest, ParseInvariantIntIsStrict) {
    struct Case {
        const char* text;
        int value;
    } valid[] = {{"42", 42}, {"-42", -42}, {"+7", 7}, {"007", 7}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}};
    // INT_MIN must work although 2147483648 does not fit in an int, so the digits cannot be
    // gathered as a positive int and negated at the end.
    for (const Case& c : valid) EXPECT_EQ(ParseInvariantInt(c.text), c.value) << c.text;
    // 2147483648 is one above INT_MAX and has to be refused, not wrapped round to a negative
    // number.
    for (const char* text : {"", "+", "-", "+-1", "--1", "1.0", " 1", "1 ", "1e3", "0x1", "2147483648", "1,000"})
        EXPECT_FALSE(ParseInvariantInt(text).has_value()) << '"' << text << '"';
}

}  // namespace
}  // namespace Engine
