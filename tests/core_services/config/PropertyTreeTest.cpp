#include <gtest/gtest.h>

#include <algorithm>

#include "core_services/config/PropertyTree.h"
#include "core_services/logging/Exceptions.h"
#include "core_services/serialization/Json.h"
#include "engine/testing/TestWorld.h"
#include "TestTypes.h"

using Pelmark::PropertyTree;
using Pelmark::Serialization::Json::Json;

namespace CoreTests {
namespace {

class PropertyTreeTest : public ::testing::Test {
protected:
    void SetUp() override { StartWithEmptyConfig(world_); }
    std::shared_ptr<PropertyTree> Parse(const char* text) { return Json::GetPropertyTreeFromJson(text); }
    Engine::TestWorld world_;
};

TEST_F(PropertyTreeTest, PathsTryTheWholeKeyBeforeSplitting) {
    auto tree = Parse(R"({"a/b":"whole","a":{"b":"split","c":{"d":"deep"}}})");
    EXPECT_EQ(tree->GetProperty("a/b")->Value(), "whole");
    EXPECT_EQ(tree->GetProperty("a/c/d")->Value(), "deep");
    EXPECT_TRUE(tree->ContainsPropertyTreeKey("a/c"));
    EXPECT_FALSE(tree->ContainsKey("a/x/y"));
    EXPECT_EQ(world_.log().Count(Engine::LogType::Warning), 0u);  // tests are silent

    EXPECT_EQ(tree->GetPropertyTree("a/x/y"), nullptr);
    EXPECT_EQ(world_.log().Count(Engine::LogType::Warning), 1u);
    EXPECT_TRUE(world_.log().Contains(Engine::LogType::Warning, "Requested path a/x/y cannot be resolved"));
    EXPECT_EQ(tree->GetProperty("nothing"), nullptr);  // no "/" : no message
    EXPECT_EQ(world_.log().Count(Engine::LogType::Warning), 1u);

    auto made = tree->GetProperty("n/m/leaf", true);
    made->SetValue("v");
    EXPECT_EQ(Json::GetJsonFromPropertyTree(*tree->GetPropertyTree("n")), R"({"m":{"leaf":"v"}})");
}

TEST_F(PropertyTreeTest, AddingATakenKeyIsASoftFailure) {
    Pelmark::Exceptions::Reset();
    PropertyTree tree;
    tree.AddProperty("k", "1");
    tree.AddPropertyTree("t", std::make_shared<PropertyTree>());
    tree.AddProperty("k", "2");
    tree.AddProperty("t", "3");
    tree.AddPropertyTree("k", std::make_shared<PropertyTree>());
    EXPECT_EQ(tree.GetProperty("k")->Value(), "1");
    EXPECT_EQ(world_.log().Count(Engine::LogType::Error), 3u);
    EXPECT_TRUE(world_.log().Contains("Consider using AddOrUpdateProperty"));
    tree.AddOrUpdateProperty("k", "4");
    EXPECT_EQ(tree.GetProperty("k")->Value(), "4");
    Pelmark::Exceptions::Initialize(nullptr);
    EXPECT_THROW(tree.AddProperty("k", "5"), std::invalid_argument);
    Pelmark::Exceptions::Reset();
}

TEST_F(PropertyTreeTest, SmartPropertiesAnnounceOnlyRealChanges) {
    Pelmark::SmartProperty<std::string> p("a");
    std::vector<std::string> seen;
    p.ValueChanged.Add([&](const std::string& v) { seen.push_back("new " + v); });
    p.ValueChangedFrom.Add([&](const std::string& o, const std::string& v) { seen.push_back(o + "->" + v); });
    p.Changed.Add([&](Pelmark::ISmartProperty*) { seen.push_back("any"); });
    p.SetValue("a");
    p.SetValue("b");
    p.SetSilently("c");
    p.SetSilently("d");
    p.SendChange();
    p.SetSilently("d");
    p.SendChange();
    EXPECT_EQ(seen, (std::vector<std::string>{"new b", "a->b", "any", "new d", "b->d", "any"}));
}

TEST_F(PropertyTreeTest, UpdateMergesAndAnnouncesAfterAllChanges) {
    auto tree = Parse(R"({"keep":"1","change":"old","branch":{"x":"1"},"gone":{"y":1},"leaf":"v","stays":{"s":1}})");
    auto patch =
        Parse(R"({"change":"new","added":"a","branch":{"x":"2","z":"3"},"gone":null,"leaf":{"now":"tree"},"stays":"5"})");
    std::vector<std::string> order;
    auto change = tree->GetProperty("change");
    change->ValueChangedFrom.Add([&](const std::string& o, const std::string& v) {
        order.push_back(o + "->" + v + (tree->ContainsPropertyKey("added") ? " after all" : " too early"));
    });
    tree->ObjectChanged.Add([&] { order.push_back("tree"); });
    tree->Update(*patch);
    EXPECT_EQ(order, (std::vector<std::string>{"old->new after all", "tree"}));
    EXPECT_EQ(Json::GetJsonFromPropertyTree(*tree),
              R"({"keep":"1","change":"new","added":"a","gone":null,"branch":{"x":"2","z":"3"},"stays":{"s":1},"leaf":{"now":"tree"}})");
    EXPECT_TRUE(world_.log().Contains(Engine::LogType::Warning,
                                      "The change from PropertyTree to Property is not supported for values other than 'null'!"));
}

// Leaves are stored as plain values; the observable property of a leaf is made
// when somebody asks for it and from then on is the leaf's value for the tree.
TEST_F(PropertyTreeTest, ALeafPropertyIsMadeOnRequestAndStaysTheLeafsValue) {
    auto tree = Parse(R"({"n":5,"s":"text","b":{"x":"1"}})");
    auto n = tree->GetProperty("n");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(tree->GetProperty("n"), n);  // the same property every time
    n->SetValue("6");
    EXPECT_EQ(Json::GetJsonFromPropertyTree(*tree), R"({"n":6,"s":"text","b":{"x":"1"}})");  // still a bare number

    std::vector<std::string> seen;
    auto x = tree->GetProperty("b/x");
    x->ValueChangedFrom.Add([&](const std::string& o, const std::string& v) { seen.push_back(o + "->" + v); });
    tree->Update(*Parse(R"({"b":{"x":"2"},"s":"other"})"));
    EXPECT_EQ(seen, std::vector<std::string>{"1->2"});
    EXPECT_EQ(tree->GetLeaf("s")->Value(), "other");
    EXPECT_EQ(tree->GetLeaf("b/x")->Value(), "2");

    // A copy has the values, not the properties or their listeners.
    PropertyTree copy(*tree);
    copy.GetProperty("b/x")->SetValue("3");
    EXPECT_EQ(x->Value(), "2");
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_NE(copy.GetProperty("n"), n);

    // A property kept after its leaf was replaced keeps its own value.
    tree->SetProperty("n", "7", Pelmark::Serialization::Json::JsonObjectType::Number);
    EXPECT_EQ(n->Value(), "6");
    EXPECT_EQ(tree->GetProperty("n")->Value(), "7");
}

// Objects past a few members find their keys through an index; it must follow
// every later change of the members.
TEST_F(PropertyTreeTest, LargeObjectsFindEveryKeyAfterAddsRemovesAndReplacements) {
    std::string text = "{";
    for (int i = 0; i < 40; ++i) text += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\":" + std::to_string(i);
    text += R"(,"k5":"again","k30":{"t":1}})";
    auto tree = Parse(text.c_str());
    EXPECT_EQ(world_.log().Count(Engine::LogType::Warning), 2u);  // the two repeated keys
    EXPECT_EQ(tree->GetLeaf("k5")->Value(), "again");
    EXPECT_TRUE(tree->ContainsPropertyTreeKey("k30"));
    EXPECT_FALSE(tree->ContainsPropertyKey("k30"));
    EXPECT_EQ(tree->Leaves().size(), 39u);
    EXPECT_EQ(tree->Leaves()[5].Key(), "k5");  // a repeated leaf keeps its place

    EXPECT_TRUE(tree->RemoveProperty("k10"));
    EXPECT_FALSE(tree->ContainsKey("k10"));
    tree->AddProperty("new", "v");
    tree->SetPropertyTree("k20", std::make_shared<PropertyTree>());
    tree->RemovePropertyTree("k30");
    for (int i = 0; i < 40; ++i) {
        const std::string key = "k" + std::to_string(i);
        if (i == 10 || i == 30) {
            EXPECT_FALSE(tree->ContainsKey(key)) << key;
        } else if (i == 20) {
            EXPECT_TRUE(tree->ContainsPropertyTreeKey(key)) << key;
        } else {
            ASSERT_NE(tree->GetLeaf(key), nullptr) << key;
            EXPECT_EQ(tree->GetLeaf(key)->Value(), i == 5 ? "again" : std::to_string(i)) << key;
        }
    }
    EXPECT_EQ(tree->GetLeaf("new")->Value(), "v");
    EXPECT_EQ(world_.log().Count(Engine::LogType::Error), 0u);
    tree->AddProperty("k1", "taken");  // still refused through the index
    EXPECT_EQ(world_.log().Count(Engine::LogType::Error), 1u);
}

// The parser finds repeated keys of a large object through its own index while
// the object is read: every kind of repeat, before and after the index grew and
// after a repeat moved members, leaves the last value in the right place.
TEST_F(PropertyTreeTest, RepeatedKeysOfALargeObjectAreFoundWhileItIsRead) {
    std::string text = "{";
    for (int i = 0; i < 300; ++i) {
        text += (i ? "," : "") + std::string("\"k") + std::to_string(i) + "\":";
        text += i % 3 == 0 ? "{\"n\":" + std::to_string(i) + "}" : std::to_string(i);
    }
    // Repeats: leaf over leaf, branch over branch, leaf over branch, branch over
    // leaf, then more new keys and a repeat of a key that moved.
    text += R"(,"k1":"leaf again","k3":{"n":"branch again"},"k6":"now a leaf","k7":{"n":"now a branch"})";
    for (int i = 300; i < 320; ++i) text += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
    text += R"(,"k6":"leaf once more","k8":"last"})";
    auto tree = Parse(text.c_str());
    EXPECT_EQ(world_.log().Count(Engine::LogType::Warning), 6u);

    struct Case {
        const char* key;
        bool leaf;
        const char* value;  // a leaf's value, or a branch's "n"
    };
    const Case cases[] = {{"k1", true, "leaf again"},   {"k3", false, "branch again"}, {"k6", true, "leaf once more"},
                          {"k7", false, "now a branch"}, {"k8", true, "last"},          {"k0", false, "0"},
                          {"k299", true, "299"},         {"k310", true, "310"}};
    for (const Case& c : cases) {
        if (c.leaf) {
            ASSERT_NE(tree->FindLeaf(c.key), nullptr) << c.key;
            EXPECT_EQ(tree->FindLeaf(c.key)->Value(), c.value) << c.key;
            EXPECT_EQ(tree->FindBranch(c.key), nullptr) << c.key;
        } else {
            ASSERT_NE(tree->FindBranch(c.key), nullptr) << c.key;
            EXPECT_EQ(tree->FindBranch(c.key)->FindLeaf("n")->Value(), c.value) << c.key;
            EXPECT_EQ(tree->FindLeaf(c.key), nullptr) << c.key;
        }
    }
    // 320 keys, each once; a replaced leaf keeps its place, a changed kind goes last among its kind.
    EXPECT_EQ(tree->Leaves().size() + tree->Branches().size(), 320u);
    EXPECT_EQ(tree->Leaves()[0].Key(), "k1");
    const auto leaves = tree->Leaves();
    const auto k300 = std::find_if(leaves.begin(), leaves.end(), [](const auto& l) { return l.Key() == "k300"; });
    ASSERT_NE(k300, leaves.begin());
    EXPECT_EQ((k300 - 1)->Key(), "k6");  // made a leaf before k300 came
    EXPECT_EQ(leaves.back().Key(), "k319");
    EXPECT_EQ(tree->Branches().back().Key(), "k7");
    for (int i = 0; i < 320; ++i) EXPECT_TRUE(tree->ContainsKey("k" + std::to_string(i))) << i;
}

// Arrays keep no key map: members are found by the position their key names,
// also when leaves and branches are mixed.
TEST_F(PropertyTreeTest, ArrayMembersAreFoundByTheirIndex) {
    std::string text = "[";
    for (int i = 0; i < 30; ++i) text += (i ? "," : "") + (i % 3 == 0 ? std::string(R"({"i":)") + std::to_string(i) + "}" : std::to_string(i));
    text += "]";
    auto tree = Parse(text.c_str());
    for (int i = 0; i < 30; ++i) {
        const std::string key = std::to_string(i);
        if (i % 3 == 0) EXPECT_EQ(tree->GetLeaf(key + "/i")->Value(), key);
        else EXPECT_EQ(tree->GetLeaf(key)->Value(), key);
    }
    EXPECT_FALSE(tree->ContainsKey("30"));
    EXPECT_FALSE(tree->ContainsKey("01"));
    EXPECT_FALSE(tree->ContainsKey("-1"));
    auto plain = Parse("[5,6,7]");
    EXPECT_EQ(plain->GetLeaf("2")->Value(), "7");
    EXPECT_EQ(plain->GetLeaf("3"), nullptr);
}

}  // namespace
}  // namespace CoreTests
