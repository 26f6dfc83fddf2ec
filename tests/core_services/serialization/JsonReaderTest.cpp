/*
 * Reads JSON text into the record types of TestTypes.h and checks the objects that come out. Round
 * trips compare the text the writer gives before and after reading, so the writer serves as
 * yardstick for fields that are not compared one by one. An unreadable value is expected to leave
 * an error in the log and a default in the field, not to fail the call, so the tests look at both
 * the object and the log. gtest builds a new fixture, and with it a new test world, for each test.
 */
#include <gtest/gtest.h>

#include "core_services/logging/LoggerTypes.h"
#include "core_services/serialization/Json.h"
#include "engine/testing/TestWorld.h"
#include "TestTypes.h"

using Pelmark::Serialization::Json::Json;

namespace CoreTests {
namespace {

class JsonReaderTest : public ::testing::Test {
protected:
    Engine::TestWorld world_;
};

TEST_F(JsonReaderTest, WrittenRecordsReadBackToTheSameText) {
    Scalars s;
    s.flag = true;
    s.i32 = -5;
    s.f32 = 3.25f;
    s.f64 = -1e-9;
    // The text holds a newline, quotes and U+2028 (bytes E2 80 A8). The writer escapes all of
    // these, so the reader must turn the escapes back into the same bytes.
    s.text = "multi\nline \"quoted\" \xE2\x80\xA8";
    s.mood = Mood::Angry;
    s.moodByName = Mood::Angry;
    // Whole seconds only: the writer drops fractions of a second, so one given here would be lost
    // and the comparison of when would fail.
    s.when = *Engine::DateTime::FromParts(1999, 12, 31, 23, 59, 58);
    s.kept = "k";
    s.baseValue = 42;
    const std::string text = Json::SerializeToString(s);
    auto back = Json::DeserializeFromString<Scalars>(text);
    ASSERT_NE(back, nullptr);
    // Comparing text covers all written fields at once; a field the writer leaves out would not
    // show up here.
    EXPECT_EQ(Json::SerializeToString(*back), text);
    EXPECT_EQ(back->text, s.text);
    EXPECT_EQ(back->when, s.when);
    EXPECT_EQ(back->baseValue, 42);
    EXPECT_EQ(world_.log().Count(Engine::LogType::Error), 0u);

    Containers c;
    c.numbers = {5, 6};
    c.inners = {Inner{1, "a"}, Inner{2, "b"}};
    c.innerByName = {{"k", Inner{9, "z"}}};
    c.maybe = 3;
    c.tree.AddProperty("x", "1");
    const std::string containers = Json::SerializeToString(c);
    EXPECT_EQ(Json::SerializeToString(*Json::DeserializeFromString<Containers>(containers)), containers);
}

TEST_F(JsonReaderTest, LeavesParseToTheirFieldTypes) {
    struct Case {
        const char* json;
        std::function<bool(const Scalars&)> check;
    };
    // Each case sets only the fields it names. The number 66 and the string "B" give the same
    // letter, numbers may stand in quotes (here up to 2^64 - 1), and null gives an empty text
    // while the quoted "null" stays a word. Keys for hidden and secret, and an unknown key with a
    // nested value, are passed over without an error, as the count after the loop shows.
    const Case cases[] = {
        {R"({"letter":"B"})", [](const Scalars& s) { return s.letter == 'B'; }},
        {R"({"letter":66})", [](const Scalars& s) { return s.letter == 'B'; }},
        {R"({"mood":3})", [](const Scalars& s) { return s.mood == Mood::Angry; }},
        {R"({"mood":"Angry"})", [](const Scalars& s) { return s.mood == Mood::Angry; }},
        {R"({"flag":"True"})", [](const Scalars& s) { return s.flag; }},
        {R"({"u64":"18446744073709551615"})", [](const Scalars& s) { return s.u64 == UINT64_MAX; }},
        {R"({"f32":"1.5E+20"})", [](const Scalars& s) { return s.f32 == 1.5e20f; }},
        {R"({"text":null})", [](const Scalars& s) { return s.text.empty(); }},
        {R"({"text":"null"})", [](const Scalars& s) { return s.text == "null"; }},
        {R"({"when":"2020-01-02T03:04:05"})",
         [](const Scalars& s) { return s.when == *Engine::DateTime::FromParts(2020, 1, 2, 3, 4, 5); }},
        {R"({"app_id":"a"})", [](const Scalars& s) { return s.appId == "a"; }},
        {R"({"appId":"b"})", [](const Scalars& s) { return s.appId == "b"; }},
        {R"({"hidden":"x","secret":"y","kept":"z","unknown":{"deep":[1]}})",
         [](const Scalars& s) { return s.hidden.empty() && s.secret.empty() && s.kept == "z"; }},
        {R"({"baseValue":-3})", [](const Scalars& s) { return s.baseValue == -3; }},
    };
    for (const auto& c : cases) {
        auto s = Json::DeserializeFromString<Scalars>(c.json);
        ASSERT_NE(s, nullptr) << c.json;
        EXPECT_TRUE(c.check(*s)) << c.json;
    }
    EXPECT_EQ(world_.log().Count(Engine::LogType::Error), 0u);
}

TEST_F(JsonReaderTest, UnreadableValuesAreLoggedAndLeftAtTheirDefault) {
    // Each value fails for its own reason: 300 is above the 127 of an int8, -1 is below zero for
    // an unsigned field, February has no 30th, "12abc" has trailing letters, and "AB" is two
    // characters for one letter.
    const char* cases[] = {
        R"({"i8":300})", R"({"mood":2})", R"({"mood":"Sad"})", R"({"flag":"yes"})", R"({"when":"2021-02-30T00:00:00"})",
        R"({"i32":"12abc"})", R"({"letter":"AB"})", R"({"u16":-1})",
    };
    for (const char* json : cases) {
        // Without clearing, an error from an earlier case would satisfy the log check for this
        // one.
        world_.log().Clear();
        auto s = Json::DeserializeFromString<Scalars>(json);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Json::SerializeToString(*s), Json::SerializeToString(Scalars{})) << json;
        EXPECT_TRUE(world_.log().Contains(Engine::LogType::Error, "Can't parse and match type for field: ")) << json;
    }
}

TEST_F(JsonReaderTest, AKeyGoesToTheFieldOfThatNameBeforeAnAlias) {
    // The key is the name of one field, so it must fill second and leave first empty, even where
    // an alias would match as well.
    auto a = Json::DeserializeFromString<Aliased>(R"({"second":"x"})");
    EXPECT_EQ(a->first, "");
    EXPECT_EQ(a->second, "x");
}

TEST_F(JsonReaderTest, ContainersNestedRecordsAndTrees) {
    auto c = Json::DeserializeFromString<Containers>(
        R"({"inner":{"x":5},"inners":[{"x":2},{"label":"b"}],"numbers":[3,"bad",2],)"
        R"("names":{"k":"v","n":null},"innerByName":{"a":{"label":"A"}},"maybe":4,"tree":{"a":{"b":1},"c":"d"}})");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->inner.x, 5);
    ASSERT_EQ(c->inners.size(), 2u);
    EXPECT_EQ(c->inners[0].x, 2);
    // The second element gives no x, so Inner's default of 1 stays.
    EXPECT_EQ(c->inners[1].x, 1);
    EXPECT_EQ(c->inners[1].label, "b");
    // A bad element keeps its place with the default value: [3,"bad",2] becomes {3,0,2}, so later
    // elements don't move up. The error names it by its index from zero, array[1].
    EXPECT_EQ(c->numbers, (std::vector<int>{3, 0, 2}));
    EXPECT_TRUE(world_.log().Contains(Engine::LogType::Error, "array[1]"));
    EXPECT_EQ(c->names.at("k"), "v");
    EXPECT_EQ(c->names.at("n"), "");
    EXPECT_EQ(c->innerByName.at("a").label, "A");
    EXPECT_EQ(c->maybe, 4);
    // Plain properties are written before subtrees, so c comes ahead of a although the input has
    // them the other way round.
    EXPECT_EQ(Json::GetJsonFromPropertyTree(c->tree), R"({"c":"d","a":{"b":1}})");
}

TEST_F(JsonReaderTest, FlagFiltersReadAnyCombination) {
    using Pelmark::FilteredLogger::Config::CategoryConfig;
    // The text is spliced into the JSON as it stands, so a name brings its own quotes. 6 is 4 + 2,
    // a combination of flags and not a single one, and must be read without being rejected.
    for (const auto& [text, value] : {std::pair{"6", 6}, std::pair{"2147483647", 2147483647}, std::pair{"\"Error\"", 4}}) {
        auto c = Json::DeserializeFromString<CategoryConfig>(std::string(R"({"category":"A","logTypeFilter":)") + text + "}");
        EXPECT_EQ(static_cast<int>(c->logTypeFilter), value) << text;
    }
}

TEST_F(JsonReaderTest, MissingTreeOrTypeIsASoftFailure) {
    auto built = Json::DeserializeFromPropertyTree(nullptr, Engine::TypeRegistry::Get<Inner>());
    EXPECT_EQ(built.instance, nullptr);
    EXPECT_TRUE(world_.log().Contains(Engine::LogType::Error, "Property tree cannot be null"));
}

}  // namespace
}  // namespace CoreTests
