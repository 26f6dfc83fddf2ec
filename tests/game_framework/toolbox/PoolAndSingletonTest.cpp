/*
 * Covers pools of scene objects, pools of plain values, singletons found in the scene, and two
 * small property wrappers. A scene pool gathers the items under a parent and parks them inactive;
 * GetItem hands them out and clones the first item when none is free. Items come back through
 * their own ReturnObjectToPool, through AddItem or through Clear, and the action given to the pool
 * records the returns. Some tests empty that record after building the pool, so that it holds just
 * the returns they cause.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/toolbox/Pool.h"
#include "game_framework/toolbox/Properties.h"
#include "game_framework/toolbox/Singletons.h"

namespace {

using namespace GameCore::Utils;
using Engine::GameObject;
using Pool::SceneObjectPool;
using Pool::SceneObjectPoolItem;

class Item : public SceneObjectPoolItem {
public:
    int handOuts = 0;
    void OnGetFromPool() override { ++handOuts; }
};

class PoolTest : public ::testing::Test {
protected:
    // Declared before the base object, whose initialiser already creates something in the world.
    Engine::TestWorld world;
    GameObject* base = GameObject::Create("Pool");
    std::vector<std::string> returned;

    Item* AddItem(const std::string& name, Engine::Transform* parent = nullptr) {
        return GameObject::Create(name, parent ? parent : base->transform())->AddComponent<Item>();
    }
    SceneObjectPool<Item> MakePool() {
        return SceneObjectPool<Item>(base->transform(), [this](Item* item) { returned.push_back(item->ObjectName()); });
    }
    static std::vector<std::string> Names(const std::vector<Item*>& items) {
        std::vector<std::string> names;
        for (Item* item : items) names.push_back(item->ObjectName());
        return names;
    }
};

TEST_F(PoolTest, HandsOutLastParkedFirstThenClonesTheFirstItem) {
    Item* a = AddItem("A");
    AddItem("Group");
    // Sits below Group, which is an item itself, so the pool has to search the whole tree under
    // its parent and not just the direct children.
    AddItem("C", base->transform()->Find("Group"));  // depth first: A, Group, C
    auto pool = MakePool();
    EXPECT_EQ(pool.Origin(), a);
    EXPECT_EQ(pool.FreeItems(), 3);
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_FALSE(a->enabled());

    std::vector<std::string> order;
    // The first three calls empty the pool from the last parked item back to the first: C, Group,
    // A. The fourth finds nothing free and clones the origin.
    for (int i = 0; i < 4; ++i) order.push_back(pool.GetItem()->ObjectName());
    EXPECT_EQ(order, (std::vector<std::string>{"C", "Group", "A", "A"}));

    // Handed-out items are listed in hand-out order, so the last one is the clone. It reports the
    // name "A" too, hence the comparison by pointer below.
    Item* clone = pool.ReleasedItems().back();
    EXPECT_NE(clone, a);
    EXPECT_EQ(clone->transform()->parent(), base->transform());
    EXPECT_TRUE(clone->gameObject()->activeInHierarchy());
    EXPECT_TRUE(clone->enabled());
    // A had been handed out once before it was cloned, so a clone that took over its count would
    // show 2.
    EXPECT_EQ(clone->handOuts, 1);
    EXPECT_EQ(pool.FreeItems(), 0);
}

TEST_F(PoolTest, AnItemReturnsThroughItsHandlerOnceAndOnlyOnce) {
    AddItem("A");
    AddItem("B");
    auto pool = MakePool();
    returned.clear();
    Item* item = pool.GetItem();
    // Takes the item out of the pool's parent and away from the origin, so the return has to
    // restore both.
    item->transform()->SetParent(nullptr);
    item->transform()->SetPosition({3, 4, 5});

    item->ReturnObjectToPool();
    EXPECT_EQ(returned, std::vector<std::string>{"B"});
    EXPECT_EQ(pool.FreeItems(), 2);
    EXPECT_TRUE(pool.ReleasedItems().empty());
    EXPECT_EQ(item->transform()->parent(), base->transform());
    EXPECT_EQ(item->transform()->position(), Engine::Vector3::Zero());

    item->ReturnObjectToPool();  // already parked: nothing, no action
    EXPECT_EQ(returned.size(), 1u);
    EXPECT_EQ(pool.FreeItems(), 2);
}

TEST_F(PoolTest, AnItemAdoptedByASecondPoolReturnsOnlyToThatPool) {
    AddItem("A");
    auto first = MakePool();
    first.GetItem();           // handed out by the first pool...
    // The first pool still counts A as handed out when the second one takes it over.
    auto second = MakePool();  // ...then adopted by a second one over the same parent
    returned.clear();
    second.GetItem()->ReturnObjectToPool();
    // Both pools log to the same record, so a return reaching both would leave two entries.
    EXPECT_EQ(returned.size(), 1u) << "an item parks into one pool, once";
    EXPECT_EQ(second.FreeItems(), 1);
    EXPECT_EQ(first.FreeItems(), 0);
}

TEST_F(PoolTest, ClearReturnsHandedOutItemsInHandOutOrder) {
    AddItem("A");
    AddItem("B");
    AddItem("C");
    auto pool = MakePool();
    returned.clear();
    for (int i = 0; i < 3; ++i) pool.GetItem();
    pool.Clear();
    // Hand-outs go C, B, A, and Clear returns the items in that same order, not in the order they
    // were first parked.
    EXPECT_EQ(returned, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(pool.FreeItems(), 3);
    EXPECT_EQ(Names(pool.AllItems()), (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(PoolTest, APoolOfTheBaseItemKindHandsOutAndTakesBack) {
    GameObject::Create("Plain", base->transform())->AddComponent<SceneObjectPoolItem>();
    SceneObjectPool<SceneObjectPoolItem> pool(base->transform());
    ASSERT_EQ(pool.FreeItems(), 1);
    SceneObjectPoolItem* item = pool.GetItem();
    // The single item is already out, so this one is a clone.
    SceneObjectPoolItem* clone = pool.GetItem();
    EXPECT_NE(item, clone);
    EXPECT_EQ(pool.FreeItems(), 0);
    clone->ReturnObjectToPool();
    // The second way back: the item is given to the pool directly instead of returning itself.
    pool.AddItem(item);
    EXPECT_EQ(pool.FreeItems(), 2);
    EXPECT_FALSE(item->gameObject()->activeSelf());
}

TEST_F(PoolTest, FailuresAreDefinedErrors) {
    // The parent has no children, so there is neither a free item nor an origin to clone.
    SceneObjectPool<Item> empty(base->transform());
    EXPECT_THROW(empty.GetItem(), std::logic_error);

    Pool::ObjectPool<int> plain;
    plain.InitPool(std::vector<int>{1, 2});
    // A plain pool hands out from the front, 1 before 2, unlike the scene pool, which starts with
    // the last parked item.
    EXPECT_EQ(plain.Pop(), 1);
    EXPECT_EQ(plain.Pop(), 2);
    EXPECT_THROW(plain.Pop(), std::out_of_range);

    Pool::SceneObjectPoolsGroup<Item> group(base->transform(), 7);
    EXPECT_THROW(group.GetItem(), std::logic_error);
}

TEST(ObjectPoolTest, LoopsOnEmptyByRecyclingTheOldestTakenItem) {
    Pool::ObjectPool<int> pool;
    // The flag makes an empty pool take back the item that has been out longest, so the third Pop
    // gives 10 again instead of throwing.
    pool.InitPool({10, 20}, true);
    EXPECT_EQ(pool.Pop(), 10);
    EXPECT_EQ(pool.Pop(), 20);
    EXPECT_EQ(pool.Pop(), 10);
    pool.Clear();
    // Taking 10 again made it the most recent, so the items out are 20, then 10, and Clear puts
    // them back in that order.
    EXPECT_EQ(pool.PoolItems(), (std::vector<int>{20, 10}));
}

class Director : public Singletons::SceneSingleton<Director> {};

TEST(SceneSingletonTest, IsFoundRegisteredAndFoundAgainAfterItsObjectIsGone) {
    Engine::TestWorld world;
    EXPECT_EQ(Director::Instance(), nullptr);

    GameObject* firstObject = GameObject::Create("First");
    Director* first = firstObject->AddComponent<Director>();
    EXPECT_EQ(Director::Instance(), first);

    // Held by a reference that turns false on destruction; a raw pointer could not be tested after
    // the step.
    Engine::Ref<GameObject> duplicate = GameObject::Create("Second");
    duplicate->AddComponent<Director>();
    world.Step();
    EXPECT_FALSE(duplicate) << "a second instance destroys its whole object";
    EXPECT_EQ(Director::Instance(), first);

    Engine::Object::Destroy(firstObject);
    world.Step();
    EXPECT_FALSE(Director::InstanceExists());

    // One placed while none was registered is found by the search.
    GameObject* inactive = GameObject::Create("Inactive");
    // Switched off before the component is added, so the component never becomes active and cannot
    // register on the way.
    inactive->SetActive(false);
    Director* dormant = inactive->AddComponent<Director>();
    EXPECT_EQ(Director::Instance(), nullptr) << "inactive components are not found";
    inactive->SetActive(true);
    // Found right after activation, without a step in between.
    EXPECT_EQ(Director::Instance(), dormant);
}

TEST(PropertiesTest, ConditionalKeepsWritesOnlyWhileEnabledAndCachedValueComputesOnce) {
    Properties::ConditionalInt value;
    // Writes the field directly, past the check on Enabled. SetValue(9) is dropped while Enabled
    // has its default, so 3 stays.
    value.property = 3;
    value.SetValue(9);
    EXPECT_EQ(value.Value(), 3);
    value.Enabled = true;
    value.SetValue(9);
    EXPECT_EQ(value.Value(), 9);

    int calls = 0;
    // Every computation gives a new number, 10 and then 20, so a second read that still yields 10
    // proves the value was kept. After the refresh, 20 means exactly one more computation.
    Properties::CachedValue<int> cached([&calls] { return ++calls * 10; });
    EXPECT_EQ(static_cast<int>(cached), 10);
    EXPECT_EQ(static_cast<int>(cached), 10);
    cached.Refresh(true);
    EXPECT_EQ(static_cast<int>(cached), 20);
}

}  // namespace
