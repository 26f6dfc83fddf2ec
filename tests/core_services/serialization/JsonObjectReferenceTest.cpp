// Engine object references in framework JSON: the referenced object's record form,
// designer assets made again when read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_services/serialization/Json.h"
#include "engine/scene/GameObject.h"
#include "engine/data/Resources.h"
#include "engine/scene/Transform.h"
#include "engine/testing/TestWorld.h"
#include "TestTypes.h"

using Pelmark::Serialization::Json::Json;

namespace CoreTests {
namespace {

// The reference to its own type lets the tests build chains and cycles of assets.
class Palette : public Engine::ScriptableObject {
public:
    std::string title;
    Engine::Color main;
    Engine::Ref<Palette> next;
};

// A derived asset with one field of its own, used to see which type is written and made again when
// the declared type is the base.
class WarmPalette : public Palette {
public:
    float warmth = 0;
};

// The declared types differ in what a reader can do with them: Palette can be made as it stands,
// ScriptableObject is abstract and needs a type name in the text, and Transform is a component,
// which is not made from text.
struct Holder {
    Engine::Ref<Palette> palette;
    Engine::Ref<Engine::ScriptableObject> anyAsset;
    std::vector<Engine::Ref<Palette>> palettes;
    Engine::Ref<Engine::Transform> place;
    int after = 0;
};

void RegisterReferenceTypes() {
    using Engine::TypeRegistry;
    TypeRegistry::Class<Palette>("CoreTests.Palette")
        .Base<Engine::ScriptableObject>()
        .Field<&Palette::title>("title")
        .Field<&Palette::main>("main")
        .Field<&Palette::next>("next");
    // Naming the base brings in the fields of Palette. They are written after the type's own, so
    // warmth comes before title.
    TypeRegistry::Class<WarmPalette>("CoreTests.WarmPalette").Base<Palette>().Field<&WarmPalette::warmth>("warmth");
    TypeRegistry::Class<Holder>("CoreTests.Holder")
        .Field<&Holder::palette>("palette")
        .Field<&Holder::anyAsset>("anyAsset")
        .Field<&Holder::palettes>("palettes")
        .Field<&Holder::place>("place")
        .Field<&Holder::after>("after");
}

class JsonObjectReferenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterReferenceTypes();
        StartWithEmptyConfig(world_);
    }
    // Sets the title, which is a serialized field, and the object name, which is not written but
    // appears in error messages. The test does not delete the returned asset.
    template <typename T = Palette>
    static T* Make(const std::string& title) {
        T* p = Engine::ScriptableObject::CreateInstance<T>();
        p->title = title;
        p->SetName(title);
        return p;
    }
    Engine::TestWorld world_;
};

TEST_F(JsonObjectReferenceTest, ReferencesAreWrittenAsTheRecordOfTheObject) {
    Engine::Ref<Palette> gone = Make("gone");
    // The reference outlives its object. It must be written as null, just like one that was never
    // set.
    Engine::Object::DestroyImmediate(gone.Get());
    WarmPalette* warm = Make<WarmPalette>("warm");
    warm->warmth = 0.5f;
    Palette* first = Make("first");
    // A chain of two: the second record is nested in the first and ends with a null next.
    first->next = Make("second");

    struct Case {
        Holder holder;
        std::string expected;
    };
    std::vector<Case> cases;
    cases.push_back({Holder{}, R"({"palette":null,"anyAsset":null,"palettes":[],"place":null,"after":0})"});
    {
        Holder h;
        h.palette = gone;
        cases.push_back({h, R"({"palette":null,"anyAsset":null,"palettes":[],"place":null,"after":0})"});
    }
    {
        Holder h;
        h.palette = first;
        cases.push_back({h, R"({"palette":{"title":"first","main":{"r":0,"g":0,"b":0,"a":1},"next":{"title":"second",)"
                            R"("main":{"r":0,"g":0,"b":0,"a":1},"next":null}},"anyAsset":null,"palettes":[],"place":null,"after":0})"});
    }
    {
        Holder h;
        h.palette = warm;  // the object's own type; the declared one can make it, so it is not named
        h.anyAsset = warm;  // abstract declared type: named
        cases.push_back({h, R"({"palette":{"warmth":0.5,"title":"warm","main":{"r":0,"g":0,"b":0,"a":1},"next":null},)"
                            R"("anyAsset":{"core_InstanceType":"CoreTests.WarmPalette","warmth":0.5,"title":"warm",)"
                            R"("main":{"r":0,"g":0,"b":0,"a":1},"next":null},"palettes":[],"place":null,"after":0})"});
    }
    for (const auto& c : cases) EXPECT_EQ(Json::SerializeToString(c.holder), c.expected);
    EXPECT_EQ(world_.log().Count(Engine::LogType::Error), 0u);
}

// A cycle would nest without end, so the reference that leads back to an object still being
// written becomes null and is logged.
TEST_F(JsonObjectReferenceTest, ACycleOfReferencesIsCutWithAnError) {
    Palette* a = Make("a");
    Palette* b = Make("b");
    a->next = b;
    b->next = a;
    Holder h;
    // The same asset twice side by side is no cycle, so both entries are written in full.
    h.palettes = {a, a};
    const std::string text = Json::SerializeToString(h);
    // Written from a, the text goes on to b, whose next is a again, and stops there with null.
    const std::string once = R"({"title":"a","main":{"r":0,"g":0,"b":0,"a":1},"next":{"title":"b",)"
                             R"("main":{"r":0,"g":0,"b":0,"a":1},"next":null}})";
    EXPECT_EQ(text, R"({"palette":null,"anyAsset":null,"palettes":[)" + once + "," + once +
                        R"(],"place":null,"after":0})");
    // Each of the two list entries walks the cycle separately, so each logs one error.
    EXPECT_EQ(world_.log().Count(Engine::LogType::Error), 2u);
    EXPECT_TRUE(world_.log().Contains(Engine::LogType::Error, "Unable to parse object a of type CoreTests.Palette with key next"));
}

TEST_F(JsonObjectReferenceTest, DesignerAssetsAreMadeAgainWhenRead) {
    Palette* first = Make("first");
    first->main = {1, 0.5f, 0, 1};
    // A WarmPalette behind a Palette reference. The text does not name its type, so it comes back
    // as a plain Palette and its warmth is lost.
    first->next = Make<WarmPalette>("second");
    Holder h;
    h.palette = first;
    h.anyAsset = Make<WarmPalette>("any");
    // The null entry must keep its position, so the list still has two entries after reading.
    h.palettes = {Make("p0"), nullptr};
    h.after = 4;
    const std::string text = Json::SerializeToString(h);
    auto back = Json::DeserializeFromString<Holder>(text);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->palette.Get(), nullptr);
    EXPECT_NE(back->palette.Get(), first);  // a new asset, filled from the text
    EXPECT_EQ(back->palette->title, "first");
    EXPECT_EQ(back->palette->main.g, 0.5f);
    ASSERT_NE(back->palette->next.Get(), nullptr);
    // Not named in the text, so made as the declared type.
    EXPECT_EQ(Engine::TypeRegistry::TypeOf(*back->palette->next.Get())->fullName, "CoreTests.Palette");
    // The declared type here is abstract, so the text names the real one and the reader makes a
    // WarmPalette again.
    auto* any = dynamic_cast<WarmPalette*>(back->anyAsset.Get());
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->title, "any");
    ASSERT_EQ(back->palettes.size(), 2u);
    EXPECT_EQ(back->palettes[0]->title, "p0");
    EXPECT_EQ(back->palettes[1].Get(), nullptr);
    EXPECT_EQ(back->after, 4);
    EXPECT_EQ(world_.log().Count(Engine::LogType::Error), 0u);
}

TEST_F(JsonObjectReferenceTest, WhatCannotBeMadeIsLoggedAndLeftEmpty) {
    struct Case {
        const char* json;
        std::size_t errors;
    };
    // Null is a valid empty reference, and unknown keys are skipped, so the last two cases log
    // nothing. Each of the others logs exactly one error.
    const Case cases[] = {
        {R"({"place":{"x":1},"after":1})", 1},                                   // a component: no asset
        {R"({"anyAsset":{"title":"t"},"after":1})", 1},                          // abstract, not named
        {R"({"anyAsset":{"core_InstanceType":"CoreTests.Holder"},"after":1})", 1},  // named type is no asset
        {R"({"palette":"first","after":1})", 1},                                 // a text is no object
        {R"({"palette":null,"place":null,"after":1})", 0},
        {R"({"palette":{"unknown":[1,2],"title":"t"},"after":1})", 0},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the count below belongs to this case alone.
        world_.log().Clear();
        auto back = Json::DeserializeFromString<Holder>(c.json);
        ASSERT_NE(back, nullptr) << c.json;
        // The field after the bad reference is still read, so one failure does not stop the
        // record.
        EXPECT_EQ(back->after, 1) << c.json;
        EXPECT_EQ(back->place.Get(), nullptr) << c.json;
        EXPECT_EQ(back->anyAsset.Get(), nullptr) << c.json;
        EXPECT_EQ(world_.log().Count(Engine::LogType::Error), c.errors) << c.json;
    }
}

}  // namespace
}  // namespace CoreTests
