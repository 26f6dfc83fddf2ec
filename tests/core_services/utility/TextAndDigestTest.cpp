/*
 * Checks three small text tools and a debug timer against fixed expected results. The digest is
 * compared with published MD5 values, and the case and direction helpers with tables that mix
 * cultures, scripts and odd input. Malformed text is a logged error or an exception, depending on
 * a shared setting which its test must put back. The timer test runs only in builds without
 * NDEBUG.
 */
#include <gtest/gtest.h>

#include <string>

#include "core_services/logging/Exceptions.h"
#include "core_services/utility/CryptographyUtility.h"
#include "core_services/utility/TextUtility.h"
#include "engine/testing/TestWorld.h"

using Pelmark::Utility::CryptographyUtility;
using Pelmark::Utility::TextCaseFormat;
using Pelmark::Utility::TextUtility;

namespace CoreTests {
namespace {

TEST(CryptographyUtility, MatchesTheTestSuiteOfRfc1321) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : vectors) EXPECT_EQ(CryptographyUtility::MD5(text), digest) << text;
    // Padding edges: 55, 56 and 64 bytes change the number of final blocks.
    EXPECT_EQ(CryptographyUtility::MD5(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    // MD5 appends a marker byte and an eight-byte length: 55 + 9 = 64 still fits one block, while
    // 56 + 9 = 65 spills into a second.
    EXPECT_EQ(CryptographyUtility::MD5(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
    // The text fills the first block completely, so the padding takes up a block of its own.
    EXPECT_EQ(CryptographyUtility::MD5(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
    // The text overload must hash the raw UTF-8 bytes, without converting the text first.
    EXPECT_EQ(CryptographyUtility::MD5("\xC3\xA9"), CryptographyUtility::MD5(std::vector<std::uint8_t>{0xC3, 0xA9}));
}

TEST(TextUtility, CasesFollowTheirRules) {
    struct Case {
        std::string text;
        TextCaseFormat format;
        std::string culture;
        std::string expected;
    };
    // Sentence case trims the ends, lowers the rest and starts a new sentence after a period, also
    // after two, but text of blanks alone comes back untouched. Upper case can change the number
    // of letters (ß becomes SS) and depends on the culture: Turkish i becomes the dotted capital
    // U+0130. The ß literal is split because the e after \x9F would be read as a hex digit.
    const Case cases[] = {
        {"  hELLO wORLD. sECOND sentence.  ", TextCaseFormat::SentenceCase, "", "Hello world. Second sentence."},
        {"one.. two", TextCaseFormat::SentenceCase, "", "One.. Two"},
        {"   ", TextCaseFormat::SentenceCase, "", "   "},
        {"tHE qUICK bROWN", TextCaseFormat::TitleCase, "", "The Quick Brown"},
        {"stra\xC3\x9F" "e", TextCaseFormat::UpperCase, "de-DE", "STRASSE"},
        {"istanbul", TextCaseFormat::UpperCase, "tr-TR", "\xC4\xB0STANBUL"},
        {"ISTANBUL", TextCaseFormat::LowerCase, "en-US", "istanbul"},
        {"MiXeD", TextCaseFormat::Raw, "", "MiXeD"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextUtility::ToCase(c.text, c.format, c.culture), c.expected) << c.text;
    // An unknown format throws instead of handing the text back unchanged.
    EXPECT_THROW(TextUtility::ToCase("x", static_cast<TextCaseFormat>(42)), std::invalid_argument);
}

TEST(TextUtility, RightToLeftDetection) {
    // One strong right-to-left character anywhere is enough. Arabic digits and combining marks
    // don't count although they belong to the script, and U+10800 takes four bytes, so the text
    // has to be decoded in full.
    const std::pair<std::string, bool> cases[] = {
        {"", false},
        {"Hello \xD7\x90", true},                  // Hebrew alef at the end
        {"\xD9\xA0\xD9\xA1\xD9\xA2", false},      // Arabic-Indic digits
        {"\xD8\xA8", true},                       // Arabic beh
        {"\xE2\x80\x8F", true},                   // U+200F right-to-left mark
        {"\xE2\x80\x8E", false},                  // U+200E left-to-right mark
        {"\xF0\x90\xA0\x80", true},               // U+10800, a supplementary R code point
        {"\xD9\xB0", false},                      // U+0670, a mark
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(TextUtility::IsAnyCharacterRightToLeft(text), expected) << text;
}

TEST(TextUtility, MalformedTextIsASoftFailure) {
    Engine::TestWorld world;
    // Puts the shared error setting into its soft state, whatever an earlier test left behind.
    Pelmark::Exceptions::Reset();
    // ED A0 80 would decode to U+D800, which UTF-8 does not allow. The soft result is false plus a
    // logged dump of the bytes.
    EXPECT_FALSE(TextUtility::IsAnyCharacterRightToLeft("ab\xED\xA0\x80"));  // an encoded lone surrogate
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Error, "Hex string dump:\n61 62 ED A0 80"));
    // From here on the same kind of failure throws instead of being logged.
    Pelmark::Exceptions::Initialize(nullptr);
    EXPECT_THROW(TextUtility::IsAnyCharacterRightToLeft("\xFF"), std::runtime_error);
    // The setting outlives this test, so it must be reset or later tests would get exceptions.
    Pelmark::Exceptions::Reset();
}

}  // namespace
}  // namespace CoreTests

#ifndef NDEBUG
#include "core_services/utility/Stopwatch.h"

namespace {

TEST(ExecutionStopwatch, TimesAKeyInSecondsAndFramesAndRefusesDoubleUse) {
    using Pelmark::Diagnostics::ExecutionStopwatch;
    Engine::TestWorld world;
    ExecutionStopwatch::StartExecution("load");
    ExecutionStopwatch::StartExecution("load");
    EXPECT_TRUE(world.log().Contains("The key load already is measured. ignoring"));
    // Time moves only by hand here, so the measured 0.5 seconds is exact and does not depend on
    // the speed of the machine.
    world.clock().Advance(0.5);
    ExecutionStopwatch::EndExecution("load");
    // Frames are counted against the single-precision 1/60, a hair above the exact value.
    EXPECT_TRUE(world.log().Contains("Execution of load ended. Measured time: 0.5. Approx: 29.99999"));
    // The first end has dropped the key, so a second one finds nothing to measure and only logs.
    ExecutionStopwatch::EndExecution("load");
    EXPECT_TRUE(world.log().Contains("The key load already not being currently measured. ignoring"));
}

}  // namespace
#endif
