#include <gtest/gtest.h>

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

}  // namespace
}  // namespace CoreTests
