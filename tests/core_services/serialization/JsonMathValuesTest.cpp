// The engine's math values in framework JSON: plain records of their float fields.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core_services/serialization/Json.h"
#include "engine/testing/TestWorld.h"

using Pelmark::Serialization::Json::Json;

namespace CoreTests {
namespace {

// Holds one field of each math kind, then the same kinds inside a list, an optional and a map. The
// last field, after, shows whether reading went on past the ones before it.
struct MathValues {
    Engine::Vector2 v2;
    Engine::Vector3 v3;
    Engine::Vector4 v4;
    Engine::Quaternion rotation;
    Engine::Color tint;
    Engine::Rect area;
    std::vector<Engine::Vector3> path;
    std::optional<Engine::Color> maybeTint;
    std::map<std::string, Engine::Vector2> anchors;
    int after = 0;
};

// The order of the Field calls is the order in which the fields are written, so the expected texts
// below depend on it. The fixture calls this before each test, which registers the same type name
// repeatedly.
void RegisterMathValues() {
    Engine::TypeRegistry::Class<MathValues>("CoreTests.MathValues")
        .Field<&MathValues::v2>("v2")
        .Field<&MathValues::v3>("v3")
        .Field<&MathValues::v4>("v4")
        .Field<&MathValues::rotation>("rotation")
        .Field<&MathValues::tint>("tint")
        .Field<&MathValues::area>("area")
        .Field<&MathValues::path>("path")
        .Field<&MathValues::maybeTint>("maybeTint")
        .Field<&MathValues::anchors>("anchors")
        .Field<&MathValues::after>("after");
}

// Compares floats exactly, with no tolerance, because a value that was written and read back must
// be the same number. Since == treats -0.0f and 0 as equal, the sign of a zero is not told apart
// here.
bool Same(const MathValues& a, const MathValues& b) {
    const auto v3 = [](const Engine::Vector3& p, const Engine::Vector3& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    const auto color = [](const Engine::Color& p, const Engine::Color& q) {
        return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
    };
    // Checked first, because the loop indexes b.path with positions from a.path, and the tint
    // comparison dereferences b.maybeTint after testing only a's.
    if (a.path.size() != b.path.size() || a.maybeTint.has_value() != b.maybeTint.has_value()) return false;
    for (std::size_t i = 0; i < a.path.size(); ++i)
        if (!v3(a.path[i], b.path[i])) return false;
    if (a.maybeTint && !color(*a.maybeTint, *b.maybeTint)) return false;
    // With equal sizes, finding each key of a in b proves that the key sets are the same, so b
    // need not be walked as well.
    if (a.anchors.size() != b.anchors.size()) return false;
    for (const auto& [key, value] : a.anchors) {
        auto it = b.anchors.find(key);
        if (it == b.anchors.end() || it->second.x != value.x || it->second.y != value.y) return false;
    }
    return a.v2.x == b.v2.x && a.v2.y == b.v2.y && v3(a.v3, b.v3) && a.v4.x == b.v4.x && a.v4.y == b.v4.y &&
           a.v4.z == b.v4.z && a.v4.w == b.v4.w && a.rotation.x == b.rotation.x && a.rotation.y == b.rotation.y &&
           a.rotation.z == b.rotation.z && a.rotation.w == b.rotation.w && color(a.tint, b.tint) &&
           a.area.x == b.area.x && a.area.y == b.area.y && a.area.width == b.area.width &&
           a.area.height == b.area.height && a.after == b.after;
}

class JsonMathValuesTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterMathValues(); }
    Engine::TestWorld world_;
};

TEST_F(JsonMathValuesTest, EachKindIsWrittenAsTheRecordOfItsFieldsInOrder) {
    struct Case {
        std::string json;
        std::string expected;
    };
    // Floats are written with at most seven significant digits, so 12345678 becomes 1.234568E+07
    // and 0.1f stays 0.1. Exponents have a sign and at least two digits, as in 1E-07. A default
    // quaternion has w = 1, and an optional without a value is the bare word null.
    const Case cases[] = {
        {Json::SerializeToString(Engine::Vector2{1.5f, -2}), R"({"x":1.5,"y":-2})"},
        {Json::SerializeToString(Engine::Vector3{0.1f, 0, 12345678}), R"({"x":0.1,"y":0,"z":1.234568E+07})"},
        {Json::SerializeToString(Engine::Vector4{1, 2, 3, 4}), R"({"x":1,"y":2,"z":3,"w":4})"},
        {Json::SerializeToString(Engine::Quaternion{}), R"({"x":0,"y":0,"z":0,"w":1})"},
        {Json::SerializeToString(Engine::Color{1, 0.5f, 0.25f, 1e-7f}), R"({"r":1,"g":0.5,"b":0.25,"a":1E-07})"},
        {Json::SerializeToString(Engine::Rect{-1, 2, 30, 40.5f}), R"({"x":-1,"y":2,"width":30,"height":40.5})"},
        {Json::SerializeToString(std::vector<Engine::Vector2>{{1, 2}, {3, 4}}), R"([{"x":1,"y":2},{"x":3,"y":4}])"},
        {Json::SerializeToString(std::optional<Engine::Vector2>{}), "null"},
        {Json::SerializeToString(std::optional<Engine::Vector2>{Engine::Vector2{5, 6}}), R"({"x":5,"y":6})"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.json, c.expected);

    // An untouched record is written in full: empty lists and maps keep their brackets, and the
    // default tint has a = 1 with the other channels at 0.
    EXPECT_EQ(Json::SerializeToString(MathValues{}),
              R"({"v2":{"x":0,"y":0},"v3":{"x":0,"y":0,"z":0},"v4":{"x":0,"y":0,"z":0,"w":0},)"
              R"("rotation":{"x":0,"y":0,"z":0,"w":1},"tint":{"r":0,"g":0,"b":0,"a":1},)"
              R"("area":{"x":0,"y":0,"width":0,"height":0},"path":[],"maybeTint":null,"anchors":{},"after":0})");
    EXPECT_EQ(world_.log().Count(Engine::LogType::Error), 0u);
}

TEST_F(JsonMathValuesTest, WrittenValuesReadBackTheSame) {
    // Case 0 stays all default, case 1 holds very large, very small and fractional floats, case 2
    // a list with an optional, and case 3 a map.
    std::vector<MathValues> cases(4);
    // The values chosen need no more than seven significant digits. A number such as 12345678
    // would lose its last digits in the text and not compare equal.
    cases[1].v2 = {0.1f, -3.402823e38f};
    cases[1].v3 = {1e-7f, 1.5e-6f, 1234567};
    cases[1].v4 = {-0.0f, 7, 8, 9};
    cases[1].rotation = {0.5f, -0.5f, 0.5f, -0.5f};
    cases[1].tint = {0.2f, 0.4f, 0.6f, 0.8f};
    cases[1].area = {10, 20, 300.25f, 400.125f};
    // The empty braces make a zero vector, so a default element in the middle must keep its place
    // in the list.
    cases[2].path = {{1, 2, 3}, {}, {-4, 5.5f, 6}};
    cases[2].maybeTint = Engine::Color{1, 1, 1, 0};
    cases[3].anchors = {{"left", {0, 0.5f}}, {"top", {0.5f, 1}}};
    cases[3].maybeTint = Engine::Color{};
    cases[3].after = 3;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string text = Json::SerializeToString(cases[i]);
        auto back = Json::DeserializeFromString<MathValues>(text);
        ASSERT_NE(back, nullptr) << text;
        EXPECT_TRUE(Same(*back, cases[i])) << "case " << i << ": " << text;
        // Writing the copy again must give the same text, which also covers the order of keys and
        // the form of numbers.
        EXPECT_EQ(Json::SerializeToString(*back), text);
    }
    EXPECT_EQ(world_.log().Count(Engine::LogType::Error), 0u);
}

TEST_F(JsonMathValuesTest, UnknownKeysAreIgnoredAndMissingFieldsKeepTheDefault) {
    struct Case {
        const char* json;
        std::function<bool(const MathValues&)> check;
    };
    // Field names match exactly and by case: "alpha" does not set a, "w" does not set width, and
    // "X" does not set x. A number in quotes is still read, so "7" gives a height of 7. Fields
    // left out keep the default of their type, which is 1 for a quaternion's w and a colour's a.
    const Case cases[] = {
        {R"({"v3":{"y":2}})", [](const MathValues& m) { return m.v3.x == 0 && m.v3.y == 2 && m.v3.z == 0; }},
        {R"({"rotation":{"x":1}})",
         [](const MathValues& m) { return m.rotation.x == 1 && m.rotation.y == 0 && m.rotation.w == 1; }},
        {R"({"tint":{"r":0.5,"alpha":0,"magnitude":{"deep":[1]}}})",
         [](const MathValues& m) { return m.tint.r == 0.5f && m.tint.g == 0 && m.tint.a == 1; }},
        {R"({"area":{"w":5,"width":6,"height":"7"}})",
         [](const MathValues& m) { return m.area.x == 0 && m.area.width == 6 && m.area.height == 7; }},
        {R"({"v2":{},"after":1})", [](const MathValues& m) { return m.v2.x == 0 && m.v2.y == 0 && m.after == 1; }},
        {R"({"v2":null})", [](const MathValues& m) { return m.v2.x == 0 && m.v2.y == 0; }},
        {R"({"path":[{"z":1},{"x":2,"q":9}]})",
         [](const MathValues& m) {
             return m.path.size() == 2 && m.path[0].x == 0 && m.path[0].z == 1 && m.path[1].x == 2 && m.path[1].z == 0;
         }},
        {R"({"maybeTint":{"g":1}})",
         [](const MathValues& m) { return m.maybeTint && m.maybeTint->g == 1 && m.maybeTint->r == 0 && m.maybeTint->a == 1; }},
        {R"({"maybeTint":null})", [](const MathValues& m) { return !m.maybeTint; }},
        {R"({"anchors":{"a":{"y":3}}})",
         [](const MathValues& m) { return m.anchors.size() == 1 && m.anchors.at("a").x == 0 && m.anchors.at("a").y == 3; }},
        {R"({"v4":{"X":1,"W":2}})", [](const MathValues& m) { return m.v4.x == 0 && m.v4.w == 0; }},
    };
    for (const auto& c : cases) {
        auto m = Json::DeserializeFromString<MathValues>(c.json);
        ASSERT_NE(m, nullptr) << c.json;
        EXPECT_TRUE(c.check(*m)) << c.json;
    }
    // One check after the loop is enough, since none of the cases, including null for a plain
    // vector and nested values under unknown keys, may log an error.
    EXPECT_EQ(world_.log().Count(Engine::LogType::Error), 0u);
}

TEST_F(JsonMathValuesTest, UnreadableFieldsAreLoggedAndKeepTheDefault) {
    // The first two cases spoil one number inside the vector, with a word and with an object. The
    // third gives text where the whole vector should be a record.
    const char* cases[] = {
        R"({"v3":{"x":"far","y":2}})",
        R"({"v3":{"x":{"nested":1},"y":2}})",
        R"({"v3":"somewhere","after":2})",
    };
    for (const char* json : cases) {
        // The log keeps growing over the loop, so each case is measured against the count before
        // it. One bad value must add exactly one error.
        const std::size_t before = world_.log().Count(Engine::LogType::Error);
        auto m = Json::DeserializeFromString<MathValues>(json);
        // A bad field does not fail the whole read: the record is still returned.
        ASSERT_NE(m, nullptr) << json;
        EXPECT_EQ(m->v3.x, 0) << json;
        EXPECT_EQ(world_.log().Count(Engine::LogType::Error), before + 1) << json;
    }
}

}  // namespace
}  // namespace CoreTests
