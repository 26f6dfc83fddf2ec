/*
 * Writes sample records and checks the exact JSON text, then tests the helpers of JsonUtility for
 * numbers, escaping and indentation by themselves. Whole strings are compared, so field order, key
 * names and number form are all part of what is fixed here. A change to the record types or their
 * defaults in TestTypes.h therefore changes the expected text too.
 */
#include <gtest/gtest.h>

#include <vector>

#include <cmath>
#include <limits>

#include "core_services/serialization/Json.h"
#include "engine/testing/TestWorld.h"
#include "TestTypes.h"

using Pelmark::Serialization::Json::Json;
using Pelmark::Serialization::Json::JsonUtility;

namespace CoreTests {
namespace {

Scalars FilledScalars() {
    Scalars s;
    s.flag = true;
    s.letter = 'A';
    s.i8 = -8;
    s.u16 = 65535;
    // The limits of the 32-bit and 64-bit types must come out digit for digit. Passing them
    // through a double, with its 53 bits of precision, would round the largest uint64_t.
    s.i32 = std::numeric_limits<int32_t>::min();
    s.u64 = std::numeric_limits<uint64_t>::max();
    s.i64 = std::numeric_limits<int64_t>::min();
    s.f32 = 0.1f;
    // As a double this sum is slightly more than 0.3; rounded to 15 significant digits it is
    // written as 0.3.
    s.f64 = 0.1 + 0.2;
    s.text = "say \"hi\"\n";
    s.mood = Mood::Angry;
    s.moodByName = Mood::Angry;
    s.when = *Engine::DateTime::FromParts(2024, 2, 29, 13, 5, 9, 250);
    s.appId = "com.x";
    s.hidden = "h";
    s.secret = "s";
    s.kept = "k";
    return s;
}

// mood is written as a number but moodByName as a name, and appId goes under the key app_id.
// hidden and secret are filled above yet do not appear, and neither does the fraction of when.
// baseValue was not set, so its default of 7 stands at the end, after the record's own fields.
constexpr const char* kFilledScalars =
    R"({"flag":true,"letter":65,"i8":-8,"u16":65535,"i32":-2147483648,"u64":18446744073709551615,)"
    R"("i64":-9223372036854775808,"f32":0.1,"f64":0.3,"text":"say \"hi\"\n","mood":3,"moodByName":"Angry",)"
    R"("when":"2024-02-29T13:05:09","app_id":"com.x","kept":"k","baseValue":7})";

TEST(JsonWriter, RecordsWriteOwnFieldsThenBasesWithTheirKeysAndMarkers) {
    EXPECT_EQ(Json::SerializeToString(FilledScalars()), kFilledScalars);
    // Through a base reference the dynamic type is written.
    const BaseRecord& asBase = FilledScalars();
    // The const reference keeps the temporary alive to the end of the test and refers to the whole
    // Scalars object, so nothing is sliced off.
    EXPECT_EQ(Json::SerializeToString(asBase), kFilledScalars);
}

TEST(JsonWriter, EmptyContainersAndMissingValues) {
    EXPECT_EQ(Json::SerializeToString(Containers{}),
              R"({"numbers":[],"inners":[],"names":{},"innerByName":{},"maybe":null,"inner":{"x":1,"label":""},"tree":{}})");
    Containers c;
    c.numbers = {3, -1};
    c.inners = {Inner{2, "a"}};
    c.names = {{"quote", "a\"b"}};
    // An optional holding zero is written as 0, unlike the empty one above, which is written as
    // null.
    c.maybe = 0;
    c.tree.AddProperty("leaf", "v");
    EXPECT_EQ(Json::SerializeToString(c),
              R"({"numbers":[3,-1],"inners":[{"x":2,"label":"a"}],"names":{"quote":"a\"b"},"innerByName":{},)"
              R"("maybe":0,"inner":{"x":1,"label":""},"tree":{"leaf":"v"}})");
}

TEST(JsonWriter, NumbersUseTheGeneralInvariantForm) {
    // Floats get at most seven significant digits. 1234567 fits and stays plain, while 12345678 is
    // rounded to 1.234568E+07. 0.0001 is still plain but 1e-7 takes an exponent, which has a sign
    // and at least two digits.
    const std::pair<float, const char*> floats[] = {
        {0.1f, "0.1"},           {1.0f, "1"},         {-2.5f, "-2.5"},         {1234567.0f, "1234567"},
        {12345678.0f, "1.234568E+07"}, {123456789.0f, "1.234568E+08"}, {1e-7f, "1E-07"},   {0.0001f, "0.0001"},
        {3.4028235e38f, "3.402823E+38"}, {0.0f, "0"},     {16777216.0f, "1.677722E+07"}, {1.5e-6f, "1.5E-06"},
    };
    for (const auto& [value, text] : floats) EXPECT_EQ(JsonUtility::FormatFloat(value), text) << value;
    // Doubles follow the same pattern with 15 digits: 123456789012345 is plain, while 1e15 has 16
    // digits and becomes 1E+15.
    const std::pair<double, const char*> doubles[] = {
        {0.1 + 0.2, "0.3"},  {1.0 / 3.0, "0.333333333333333"}, {1e15, "1E+15"}, {123456789012345.0, "123456789012345"},
        {1e-6, "1E-06"},     {-1234.5678, "-1234.5678"},        {2.0, "2"},      {0.000123, "0.000123"},
        {std::numeric_limits<double>::infinity(), "Infinity"},
    };
    for (const auto& [value, text] : doubles) EXPECT_EQ(JsonUtility::FormatDouble(value), text) << value;
}

TEST(JsonWriter, EscapingFollowsItsTable) {
    // Strings holding control bytes are built with an explicit length where needed; without it
    // "\0" would make an empty string and the case would test nothing.
    const std::pair<std::string, std::string> cases[] = {
        {"a\"b\\c", "a\\\"b\\\\c"},
        {"\b\f\n\r\t", "\\b\\f\\n\\r\\t"},
        {std::string("\x01\x1f", 2), "\\u0001\\u001f"},
        {std::string("\0", 1), "\\u0000"},
        {"\x7f", "\\u007f"},
        {"\xC2\x9F", "\\u009f"},                  // U+009F
        {"\xC2\xAD", "\\u00ad"},                  // soft hyphen
        {"\xD8\x80", "\\u0600"},
        {"\xE2\x80\xA8", "\\u2028"},
        {"\xE2\x80\x8C", "\\u200c"},
        {"\xEF\xBB\xBF", "\\ufeff"},
        {"\xEF\xBF\xBF", "\\uffff"},
        {"a/b \xC3\xA9 \xF0\x9F\x98\x80", "a/b \xC3\xA9 \xF0\x9F\x98\x80"},  // solidus, e-acute and emoji stay
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(JsonUtility::Escape(text), escaped);
    // Enquote only puts quotes around the text. The inner quote stays as it is, so callers have to
    // escape first.
    EXPECT_EQ(Json::Enquote("a\"b"), "\"a\"b\"");
    // Plain text is copied in words: every case at every offset of a longer text,
    // and a malformed byte, are escaped alike.
    std::vector<std::pair<std::string, std::string>> all(std::begin(cases), std::end(cases));
    // Sequences that break off too early pass through unchanged, and the bytes after them must not
    // be swallowed as their continuation.
    all.emplace_back("\xC2", "\xC2");
    all.emplace_back("\xE2\x80", "\xE2\x80");
    for (const auto& [text, escaped] : all)
        for (std::size_t before = 0; before < 18; ++before) {
            // Pad and tail add up to 17 bytes, so the case starts at each offset from 0 to 17 and
            // its bytes fall on both sides of word boundaries.
            const std::string pad(before, 'p'), tail(17 - before, 't');
            EXPECT_EQ(JsonUtility::Escape(pad + text + tail), pad + escaped + tail) << before << " " << escaped;
        }
}

TEST(JsonWriter, PrettyPrintIndentsOutsideStrings) {
    // The commas, braces and colon inside the string value must not cause a break or a space, and
    // the escaped quote must not be taken for the end of the string.
    EXPECT_EQ(JsonUtility::PrettyPrintJson(R"({"a":[1,2],"b":"x,{y}\"z:"})"),
              "{\n\t\"a\": [\n\t\t1,\n\t\t2\n\t],\n\t\"b\": \"x,{y}\\\"z:\"\n}");
    Inner inner{4, "q"};
    EXPECT_EQ(Json::SerializeToString(inner, true), "{\n\t\"x\": 4,\n\t\"label\": \"q\"\n}");
}

}  // namespace
}  // namespace CoreTests
