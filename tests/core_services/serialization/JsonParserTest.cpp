/*
 * Checks the JSON parser from both ends: what a text becomes as a property tree, and what that
 * tree is written back as. Most tests parse a table of texts and compare either the rewritten
 * text, the leaves of the tree or the message of the exception. The writer puts the leaves of a
 * node before its branches, so expected texts often differ in order from their input. Tests that
 * count warnings start a world with an empty configuration first and read its log. The last part
 * covers scan offsets, blanks, repeated keys and random edits.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core_services/serialization/Json.h"
#include "core_services/serialization/JsonProperty.h"
#include "engine/testing/TestWorld.h"
#include "TestTypes.h"

using Pelmark::PropertyTree;
using Pelmark::Serialization::Json::InvalidJsonFormatException;
using Pelmark::Serialization::Json::Json;
using Pelmark::Serialization::Json::JsonObjectType;
using Pelmark::Serialization::Json::JsonProperty;
using Pelmark::Serialization::Json::JsonUtility;

namespace CoreTests {
namespace {

// Reads the kind the parser gave a leaf. A missing leaf fails the test and returns Object, which
// none of the expected kinds below is.
JsonObjectType KindOf(const PropertyTree& tree, const std::string& key) {
    auto leaf = std::dynamic_pointer_cast<JsonProperty>(tree.GetProperty(key));
    EXPECT_NE(leaf, nullptr) << key;
    return leaf ? leaf->ObjectType() : JsonObjectType::Object;
}

// Returns the parser's message, or "(parsed)" when the text was accepted. Only the parser's own
// exception is caught, so any other one fails the calling test.
std::string ErrorOf(const std::string& text) {
    try {
        Json::GetPropertyTreeFromJson(text);
    } catch (const InvalidJsonFormatException& e) {
        return e.what();
    }
    return "(parsed)";
}

TEST(JsonParser, BareValuesAreKeywordsNumbersOrWarnedStrings) {
    Engine::TestWorld world;
    StartWithEmptyConfig(world);
    // A number needs a digit after its point and its exponent, and takes no leading zero or plus
    // sign. Thus "1.", "1e+", "01" and "+1" fall back to strings, and so does "True", since
    // keywords match by case.
    const std::pair<const char*, JsonObjectType> cases[] = {
        {"-0.5e+3", JsonObjectType::Number}, {"0", JsonObjectType::Number},     {"12.25E-2", JsonObjectType::Number},
        {"true", JsonObjectType::Boolean},   {"false", JsonObjectType::Boolean}, {"null", JsonObjectType::Null},
        {"1e+", JsonObjectType::String},     {"01", JsonObjectType::String},     {"+1", JsonObjectType::String},
        {"1.", JsonObjectType::String},      {".", JsonObjectType::String},      {"True", JsonObjectType::String},
    };
    for (const auto& [bare, kind] : cases) {
        world.log().Clear();
        auto tree = Json::GetPropertyTreeFromJson(std::string("{\"v\": ") + bare + " }");
        EXPECT_EQ(KindOf(*tree, "v"), kind) << bare;
        // The leaf keeps the spelling from the text, so "-0.5e+3" is not turned into -500. The
        // blank after it is not part of the value.
        EXPECT_EQ(tree->GetProperty("v")->Value(), bare);
        EXPECT_EQ(world.log().Contains(Engine::LogType::Warning, "is not a proper unescaped value in JSON"),
                  kind == JsonObjectType::String)
            << bare;
    }
    // Quotes decide the kind: a quoted 1 is a string, with no look at its content.
    EXPECT_EQ(KindOf(*Json::GetPropertyTreeFromJson(R"({"v":"1"})"), "v"), JsonObjectType::String);
}

TEST(JsonParser, ArraysAreSequentialAndLeavesAreWrittenBeforeBranches) {
    // Leaves and branches are kept apart, so [{},1] is written as [1,{}] and mixed arrays can
    // change their order. Empty or blank text gives an empty tree, written as {}, while [] stays
    // an array.
    const std::pair<const char*, const char*> cases[] = {
        {"[1,{}]", "[1,{}]"},
        {"[{},1]", "[1,{}]"},
        {R"( { "a" : [ true , null , "s" ] , "b" : { } } )", R"({"a":[true,null,"s"],"b":{}})"},
        {R"({"x":{"y":1},"z":2})", R"({"z":2,"x":{"y":1}})"},
        {"[]", "[]"},
        {"", "{}"},
        {"  \n ", "{}"},
    };
    for (const auto& [text, written] : cases)
        EXPECT_EQ(Json::GetJsonFromPropertyTree(*Json::GetPropertyTreeFromJson(text)), written) << text;
    // Array entries are keyed by their position, counted over leaves and branches together: 1 is
    // the leaf "0" and {} is the branch "1".
    auto tree = Json::GetPropertyTreeFromJson("[1,{}]");
    EXPECT_TRUE(tree->HasSequentialLayout());
    EXPECT_TRUE(tree->ContainsPropertyKey("0"));
    EXPECT_TRUE(tree->ContainsPropertyTreeKey("1"));
}

TEST(JsonParser, EscapesDecodeToUtf8) {
    // A surrogate pair is joined into one character: d83d and de00 give 0x10000 + 0xF400 + 0x200 =
    // 0x1F600, which takes four bytes in UTF-8. Half a pair becomes the replacement character EF
    // BF BD, and the character after it is kept.
    const std::pair<const char*, std::string> cases[] = {
        {R"(["\"\\\/\b\f\n\r\t"])", "\"\\/\b\f\n\r\t"},
        {R"(["\u00e9\u20AC"])", "\xC3\xA9\xE2\x82\xAC"},
        {R"(["\ud83d\ude00"])", "\xF0\x9F\x98\x80"},
        {R"(["\ud800x"])", "\xEF\xBF\xBDx"},        // a lone high surrogate
        {R"(["\udc00"])", "\xEF\xBF\xBD"},          // a lone low surrogate
        {R"(["\ud800\u0041"])", "\xEF\xBF\xBD" "A"},
        {"[\"\xC3\xA9 raw\"]", "\xC3\xA9 raw"},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(Json::GetPropertyTreeFromJson(text)->GetProperty("0")->Value(), value) << text;
}

TEST(JsonParser, MalformedTextRaisesTheMessageOfItsFault) {
    // The position in a message counts from zero: in {"abc":1,:2} the second colon is character 9.
    // Entries that give only the start of a message leave the rest unchecked.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"abc":1,:2})",
         R"(JSON error at '9' '{"abc":1,:2}': Read a ':' character, but there is no key before it.)"},
        {R"({"a":1}})",
         R"(JSON error at '7' '{"a":1}}': Read a '}' character, but because currently not parsing neither key, nor value, this is not allowed.)"},
        {R"({"a":tr"ue"})",
         R"(JSON error at '7' '{"a":tr"ue"}': Read a '"' character, but currently parsing unenquoted value, this is not allowed!)"},
        {R"({"a":"\q"})", "The incoming character 'q' (113) is not a valid escaped character!"},
        {R"({"a":"\u12G4"})", "The incoming unicode sequence '0x12G4' can not be parsed to an integer!"},
        {R"([1,,2])", "Read a ',' character"},
        {R"({"a" 1})", "Read a '1' character"},
        {"[1]]", "Read a ']' character"},
        {R"({"a":[1}})", "Read a '}' character"},
        {"abc", "Read a 'a' character"},
    };
    // Looks for the expected text anywhere in the message, so the position in front of it need not
    // be spelled out.
    for (const auto& [text, message] : cases)
        EXPECT_NE(ErrorOf(text).find(message), std::string::npos) << text << " gave " << ErrorOf(text);
}

TEST(JsonParser, ACommaEndsAMemberAndTheCloserEndsTheTree) {
    // A trailing comma before the closer therefore reads as if it were absent.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"a":1,})", R"({"a":1})"},
        {R"({"a":{"b":[1,2,],},})", R"({"a":{"b":[1,2]}})"},
        {"[1,]", "[1]"},
        {R"({"a":"x" , })", R"({"a":"x"})"},
    };
    for (const auto& [text, written] : cases)
        EXPECT_EQ(Json::GetJsonFromPropertyTree(*Json::GetPropertyTreeFromJson(text)), written) << text;
}

TEST(JsonParser, TruncatedTextIsAnErrorNotAPartialTree) {
    // Holds an array, a nested object, an escape and a keyword, so the cuts fall inside each of
    // these.
    const std::string whole = R"({"a":[1,{"b":"t\u00e9xt"}],"c":true})";
    // Starts at 1 because the empty text is valid and gives an empty tree, and stops before the
    // full length, which would parse.
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
        const std::string message = ErrorOf(whole.substr(0, cut));
        EXPECT_NE(message, "(parsed)") << cut;
    }
    EXPECT_NE(ErrorOf(R"({"a":"x)").find("Unexpected end of the text."), std::string::npos);
}

TEST(JsonParser, NestingIsLimited) {
    const int limit = Pelmark::Serialization::Json::JsonParser::kMaxDepth;
    const auto nested = [](int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); };
    // The limit itself is still allowed, and one level more is refused.
    EXPECT_NO_THROW(Json::GetPropertyTreeFromJson(nested(limit)));
    EXPECT_NE(ErrorOf(nested(limit + 1)).find("Nesting deeper than 256 levels"), std::string::npos);
    // None of these brackets is closed, yet the complaint is about depth. The parser gives up at
    // the limit instead of descending through all of them.
    EXPECT_NE(ErrorOf(std::string(100000, '[')).find("Nesting deeper"), std::string::npos);
}

// Quoted text is scanned in words: quotes and escapes at every offset of longer
// keys and values read back the same.
TEST(JsonParser, QuotedTextReadsTheSameAtEveryOffset) {
    // Each pair holds the escape as written and the text it stands for. The empty pair is the
    // control without any escape.
    const std::pair<std::string, std::string> pieces[] = {{"\\\"", "\""}, {"\\\\", "\\"}, {"\\n", "\n"},
                                                          {"\\u00e9", "\xC3\xA9"}, {"", ""}};
    for (const auto& [written, read] : pieces)
        for (std::size_t before = 0; before < 18; ++before) {
            // The padding and the tail always add up to 17 characters, so the escape moves from
            // offset 0 to 17 and crosses the 8 and 16 byte borders of the scan.
            const std::string pad(before, 'p'), tail(17 - before, 't');
            const std::string text = pad + written + tail;
            // The same text serves as key and value, so both ways of reading are tested at the
            // same offset.
            auto tree = Json::GetPropertyTreeFromJson("{\"" + text + "\":\"" + text + "\"}");
            ASSERT_EQ(tree->Leaves().size(), 1u) << text;
            EXPECT_EQ(tree->Leaves()[0].Key(), pad + read + tail);
            EXPECT_EQ(tree->Leaves()[0].Value(), pad + read + tail);
        }
}

// Blanks of every kind and length between tokens (short ones and runs longer
// than the scan's sixteen-byte steps) read as nothing.
TEST(JsonParser, BlanksOfAnyLengthBetweenTokensReadAsNothing) {
    const std::string compact = R"({"a":[1,"x",{"b":true}],"c":null})";
    // Lengths of 15, 16 and 18 lie just around one sixteen-byte step, and the last run of 43 needs
    // several.
    const std::string blanks[] = {" ", "\t", "\r\n", std::string(15, ' '), std::string(16, '\t'),
                                  std::string(17, ' ') + "\n", std::string(40, '\n') + "\r \t"};
    for (const std::string& blank : blanks) {
        std::string text = blank;
        bool quoted = false;
        for (char c : compact) {
            text += c;
            // Flipped before the next line looks at it, so an opening quote counts as inside the
            // string and only the closing one ends a token.
            if (c == '"') quoted = !quoted;
            // Characters of bare values such as 1, true and null do not end a token, so no blank
            // is put inside them.
            const bool tokenEnds = c == '"' ? !quoted : std::string_view("{}[],:").find(c) != std::string_view::npos;
            if (!quoted && tokenEnds) text += blank;  // between tokens only
        }
        auto tree = Json::GetPropertyTreeFromJson(text);
        // The leaf c comes before the branch a, although the text has them the other way round.
        EXPECT_EQ(Json::GetJsonFromPropertyTree(*tree), R"({"c":null,"a":[1,"x",{"b":true}]})") << text;
    }
}

TEST(JsonParser, RepeatedKeysKeepTheLastValueWithAWarning) {
    Engine::TestWorld world;
    StartWithEmptyConfig(world);
    auto tree = Json::GetPropertyTreeFromJson(R"({"k":1,"k":{"x":2},"j":{},"j":"s"})");
    // The later value wins even when it is of another sort: k changes from a leaf to a branch, and
    // j from a branch to a leaf. Neither leaves its old entry behind.
    EXPECT_EQ(Json::GetJsonFromPropertyTree(*tree), R"({"j":"s","k":{"x":2}})");
    EXPECT_EQ(world.log().Count(Engine::LogType::Warning), 2u);
}

// Keys are compared by their text: keys alike in length and at both ends are
// different keys, and an escaped key is the same key as its plain spelling, in
// small objects and in objects large enough to be indexed while they are read.
TEST(JsonParser, KeysAreTheSameExactlyWhenTheirTextsAre) {
    Engine::TestWorld world;
    StartWithEmptyConfig(world);
    // Without fillers the object is small; with 40 it is large enough to be indexed. Both must
    // give the same result.
    for (const int filler : {0, 40}) {
        world.log().Clear();
        std::string text = "{";
        for (int i = 0; i < filler; ++i) text += "\"f" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        // The long keys differ only in the middle or by one trailing character, and ab and ba only
        // in order, so comparing length or ends alone would mix them up.
        text += R"("prefix__A__suffix":1,"prefix__B__suffix":2,"prefix__A__suffix_":{},"ab":3,"ba":4,)";
        text += R"("a\u0062":"escaped","prefix__\u0041__suffix":"again"})";
        auto tree = Json::GetPropertyTreeFromJson(text);
        EXPECT_EQ(world.log().Count(Engine::LogType::Warning), 2u) << filler;
        // Four leaves remain beside the fillers, because the two repeats replace older ones and
        // prefix__A__suffix_ is a branch.
        EXPECT_EQ(tree->Leaves().size(), static_cast<std::size_t>(filler) + 4u) << filler;
        EXPECT_EQ(tree->FindLeaf("prefix__A__suffix")->Value(), "again") << filler;
        EXPECT_EQ(tree->FindLeaf("prefix__B__suffix")->Value(), "2") << filler;
        EXPECT_NE(tree->FindBranch("prefix__A__suffix_"), nullptr) << filler;
        EXPECT_EQ(tree->FindLeaf("ab")->Value(), "escaped") << filler;
        EXPECT_EQ(tree->FindLeaf("ba")->Value(), "4") << filler;
    }
}

// Mutations of valid documents: every outcome is a tree or InvalidJsonFormatException,
// and whatever parses writes out text that parses to the same text again.
TEST(JsonParser, MutatedDocumentsNeverCrash) {
    Engine::Debug::SetEcho(false);
    const std::string seeds[] = {
        R"({"servicesFacade":{"initializeCoreAutomatically":false,"list":[1,2.5e3,-0,"x\"y"]},"n":null})",
        R"([{"a":"\ud83d\ude00"},[[]],{"b":{"c":[true,false]}},"\u0041"])",
        R"({"logger":{"customCategories":[{"category":"Pelmark","logTypeFilter":6}]},"k":"v\\"})",
    };
    // Mostly characters with a meaning in JSON, so edits often hit the structure. The last two
    // bytes are not valid UTF-8 on their own.
    const char alphabet[] = "{}[]\",:\\u0aE-+.tfn \n\x80\xC3";
    // The fixed seed gives the same sequence on each run, so a failing text can be produced again.
    std::mt19937 random(20240229);
    int parsed = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = seeds[static_cast<std::size_t>(round) % std::size(seeds)];
        const int edits = 1 + static_cast<int>(random() % 4);
        // An edit can empty the text, and the loop must then stop, since the next line would
        // divide by a size of zero.
        for (int e = 0; e < edits && !text.empty(); ++e) {
            const std::size_t at = random() % text.size();
            // The size of the array includes the closing zero, which is left out of the choice.
            const char c = alphabet[random() % (sizeof alphabet - 1)];
            // The four edits are to remove, insert or replace one character, or to cut the text
            // off at that place.
            switch (random() % 4) {
                case 0: text.erase(at, 1); break;
                case 1: text.insert(text.begin() + static_cast<std::ptrdiff_t>(at), c); break;
                case 2: text[at] = c; break;
                default: text.resize(at); break;
            }
        }
        try {
            const std::string once = Json::GetJsonFromPropertyTree(*Json::GetPropertyTreeFromJson(text));
            // Compared with the first rewriting and not with the mutated text, since writing drops
            // blanks and puts leaves first. After one pass the text must no longer change.
            EXPECT_EQ(Json::GetJsonFromPropertyTree(*Json::GetPropertyTreeFromJson(once)), once) << text;
            ++parsed;
        } catch (const InvalidJsonFormatException&) {
        }
    }
    // If each mutant were rejected, the comparison above would never have run.
    EXPECT_GT(parsed, 0);
}

}  // namespace
}  // namespace CoreTests
