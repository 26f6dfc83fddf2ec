// Fields marked GenericObject: kept in the root record's generic data, or in place without one.
#include <gtest/gtest.h>

#include "core_services/serialization/GenericData.h"
#include "core_services/serialization/Json.h"
#include "engine/testing/TestWorld.h"
#include "TestTypes.h"

using Pelmark::PropertyTree;
using Pelmark::Serialization::Json::Json;

namespace CoreTests {
namespace {

// The world's log records what the serializer reports, and a new fixture per test lets a test
// count errors from zero.
class JsonGenericDataTest : public ::testing::Test {
protected:
    // One slot has a value and the other has none, so a single record covers both a stored node
    // and an absent one.
    static Crate Sample() {
        Crate crate;
        crate.name = "box";
        crate.payload = Reward{25, "coins"};
        crate.slots = {Slot{"a", 5}, Slot{"b", std::nullopt}};
        return crate;
    }
    static std::string Text(const PropertyTree* node, const char* key) {
        const auto* leaf = node ? node->FindLeaf(key) : nullptr;
        return leaf ? leaf->Value() : "<none>";
    }
    Engine::TestWorld world_;
};

TEST_F(JsonGenericDataTest, GenericFieldsGoToTheProviderAtTheirPathsAndTheTextKeepsThePaths) {
    Crate crate = Sample();
    int updates = 0;
    crate.Updated.Add([&](const PropertyTree&) { ++updates; });
    const std::string text = Json::SerializeToString(crate);
    // Each marked field is written as the path of its node. The path joins field names and list
    // indices with slashes, so the extra of the first slot becomes slots/0/extra. An empty
    // optional is written as null and gets no path.
    EXPECT_EQ(text, R"({"name":"box","payload":"payload","slots":[{"id":"a","extra":"slots/0/extra"},{"id":"b","extra":null}]})");
    EXPECT_EQ(updates, 1) << "told once, after the write";
    EXPECT_FALSE(crate.IsDirty());

    const PropertyTree* payload = crate.GetGenericData("payload");
    ASSERT_NE(payload, nullptr);
    // A node has two parts, the type name and the value. A record's value is a branch that repeats
    // the type name beside its fields.
    EXPECT_EQ(Text(payload, "core_InstanceType"), "CoreTests.Reward");
    const PropertyTree* value = payload->FindBranch("core_InstanceValue");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(Text(value, "amount"), "25");
    EXPECT_EQ(Text(value, "core_InstanceType"), "CoreTests.Reward");
    const PropertyTree* extra = crate.GetGenericData("slots/0/extra");
    ASSERT_NE(extra, nullptr);
    // A plain number has no fields, so its value is a leaf directly under the node.
    EXPECT_EQ(Text(extra, "core_InstanceValue"), "5");
    EXPECT_EQ(crate.GetGenericData("slots/1/extra"), nullptr) << "no value, no node";

    // Another crate holding the same generic data reads the values back from it.
    Crate copy;
    // The generic data must be in place before the text is read, because the text holds only paths
    // and the values are looked up through them.
    copy.GenericData() = crate.GenericData();
    Json::PopulateFromPropertyTree(*Json::GetPropertyTreeFromJson(text), *Engine::TypeRegistry::Get<Crate>(), &copy);
    EXPECT_EQ(copy.name, "box");
    EXPECT_EQ(copy.payload.amount, 25);
    EXPECT_EQ(copy.payload.kind, "coins");
    ASSERT_EQ(copy.slots.size(), 2u);
    EXPECT_EQ(copy.slots[0].extra, 5);
    EXPECT_FALSE(copy.slots[1].extra.has_value());
    EXPECT_EQ(world_.log().Count(Engine::LogType::Error), 0u);
}

TEST_F(JsonGenericDataTest, AValueGoneSinceTheLastWriteRemovesItsNode) {
    Crate crate = Sample();
    // The first write creates the node that the second write has to remove.
    Json::SerializeToString(crate);
    ASSERT_NE(crate.GetGenericData("slots/0/extra"), nullptr);
    crate.slots[0].extra.reset();
    // Counting starts after the first write, so the one update expected below belongs to the
    // removal.
    int updates = 0;
    crate.Updated.Add([&](const PropertyTree&) { ++updates; });
    EXPECT_NE(Json::SerializeToString(crate).find(R"("extra":null)"), std::string::npos);
    EXPECT_EQ(crate.GetGenericData("slots/0/extra"), nullptr);
    EXPECT_EQ(updates, 1);
}

// LooseCrate offers no generic data to write into, so the value stays in the text. Its type name
// comes first, followed by its own fields, and the text alone is enough to read it back.
TEST_F(JsonGenericDataTest, WithoutAProviderTheValueIsWrittenInPlaceWithItsTypeAndReadsBack) {
    LooseCrate loose;
    loose.payload = Reward{3, "gems"};
    const std::string text = Json::SerializeToString(loose);
    EXPECT_EQ(text, R"({"payload":{"core_InstanceType":"CoreTests.Reward","amount":3,"kind":"gems"}})");
    auto back = Json::DeserializeFromString<LooseCrate>(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->payload.amount, 3);
    EXPECT_EQ(back->payload.kind, "gems");
}

TEST_F(JsonGenericDataTest, AMissingNodeIsAnErrorAndLeavesTheFieldAtItsDefault) {
    Crate empty;
    // The text points to the path payload, but this crate holds no node there. The read logs one
    // error, still fills name and leaves payload.amount at 0.
    Json::PopulateFromPropertyTree(*Json::GetPropertyTreeFromJson(R"({"name":"x","payload":"payload"})"),
                                   *Engine::TypeRegistry::Get<Crate>(), &empty);
    EXPECT_EQ(empty.name, "x");
    EXPECT_EQ(empty.payload.amount, 0);
    EXPECT_EQ(world_.log().Count(Engine::LogType::Error), 1u);
    EXPECT_TRUE(world_.log().Contains(Engine::LogType::Error, "No generic data at 'payload' for field payload"));
}

TEST_F(JsonGenericDataTest, OlderGenericDataIsReadAndConvertedToTheCurrentForm) {
    // The older form: the value's own fields right at its path.
    Crate crate;
    // The amount is stored as the text "9" and still reads into the integer field as 9.
    crate.GetOrCreateGenericData("payload") = *Json::GetPropertyTreeFromJson(R"({"amount":"9","kind":"keys"})");
    int updates = 0;
    crate.Updated.Add([&](const PropertyTree&) { ++updates; });
    // Reading is what converts: the node is rewritten as a type name plus a value, and Updated
    // fires once, although nothing was serialized.
    Json::PopulateFromPropertyTree(*Json::GetPropertyTreeFromJson(R"({"payload":"payload"})"),
                                   *Engine::TypeRegistry::Get<Crate>(), &crate);
    EXPECT_EQ(crate.payload.amount, 9);
    EXPECT_EQ(crate.payload.kind, "keys");
    EXPECT_EQ(updates, 1) << "the converted data are announced";
    const PropertyTree* node = crate.GetGenericData("payload");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(Text(node, "core_InstanceType"), "CoreTests.Reward");
    ASSERT_NE(node->FindBranch("core_InstanceValue"), nullptr);
    EXPECT_EQ(Text(node->FindBranch("core_InstanceValue"), "amount"), "9");

    // Read again, the current form needs no conversion.
    Json::PopulateFromPropertyTree(*Json::GetPropertyTreeFromJson(R"({"payload":"payload"})"),
                                   *Engine::TypeRegistry::Get<Crate>(), &crate);
    // The counter still holds the 1 from the first read, so reading a node in the current form
    // neither rewrites nor announces it.
    EXPECT_EQ(updates, 1);
}

TEST_F(JsonGenericDataTest, TheStoreAddressesNodesByPathAndMakesMissingOnes) {
    Pelmark::Serialization::Json::GenericDataStore store;
    // Looking up a path creates nothing and returns null when a step is missing. The empty path
    // stands for the root.
    EXPECT_EQ(store.GetGenericData("a/b"), nullptr);
    EXPECT_EQ(store.GetGenericData(""), &store.GenericData());
    store.GenericData().AddProperty("a", "leaf");  // a leaf in the way gives way to a node
    PropertyTree& node = store.GetOrCreateGenericData("a/b");
    node.AddProperty("x", "1");
    // Lookup returns the very node that was made, so changes through the reference are seen by
    // later readers.
    EXPECT_EQ(store.GetGenericData("a/b"), &node);
    EXPECT_EQ(store.GenericData().FindLeaf("a"), nullptr);
    // Making or filling nodes does not mark the store dirty. A writer has to call MarkDirty, or
    // UpdateIfDirty stays silent.
    EXPECT_FALSE(store.IsDirty());
    int updates = 0;
    store.Updated.Add([&](const PropertyTree&) { ++updates; });
    store.UpdateIfDirty();
    EXPECT_EQ(updates, 0) << "nothing to update";
    store.MarkDirty();
    store.UpdateIfDirty();
    // The first call clears the dirty mark, so this second one announces nothing and the count
    // stays at 1.
    store.UpdateIfDirty();
    EXPECT_EQ(updates, 1);
}

}  // namespace
}  // namespace CoreTests
