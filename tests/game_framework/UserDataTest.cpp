/*
 * Checks typed values stored in PlayerPrefs under string keys, each read and written through a
 * shared data manager. A value object keeps its own cache, so many tests look at the raw
 * preference as well as at the object to tell the two apart. Dates and enums are stored as text
 * and fall back to a defined value when the text cannot be read. The last test covers the
 * manager's subscription to the game controller in both orders of creation.
 */
#include <gtest/gtest.h>

#include "engine/core/TypeRegistry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "game_framework/UserData/DataManager.h"
#include "game_framework/UserData/UserDataValues.h"

namespace {

using namespace GameCore::Utils::UserData;
using Engine::PlayerPrefs;

// The members are out of order and one is negative, so the lowest member (Apple, -2) differs from
// the first declared (Pear) and from zero. A fallback to either of those would fail the enum test.
enum class Fruit { Pear = 3, Apple = -2, Plum = 7 };

class UserData : public ::testing::Test {
protected:
    void SetUp() override {
        // Enums are saved by member name, so the names must be registered before a value of this
        // type is loaded or saved.
        Engine::TypeRegistry::Enum<Fruit>("Tests.Fruit", {{"Pear", Fruit::Pear}, {"Apple", Fruit::Apple}, {"Plum", Fruit::Plum}});
    }
    Engine::TestWorld world;
    UserDataManager& data = UserDataManager::Instance();
};

TEST_F(UserData, BoolEntriesReadAsPositiveInts) {
    struct Case {
        std::optional<int> stored;
        bool defaultValue, expected;
    } cases[] = {{2, false, true}, {1, false, true}, {0, true, false}, {-3, true, false}, {std::nullopt, true, true},
                 {std::nullopt, false, false}};
    for (const auto& c : cases) {
        // The key is removed on each pass; otherwise the cases with nothing stored would read the
        // number left by the case before.
        PlayerPrefs::DeleteKey("flag");
        if (c.stored) PlayerPrefs::SetInt("flag", *c.stored);
        UserDataBool value("flag", data, c.defaultValue);
        // The default counts only when the key is absent: a stored 0 or -3 gives false even with a
        // default of true. In a failure message 999 stands for an absent key.
        EXPECT_EQ(value.Value(), c.expected) << (c.stored ? *c.stored : 999);
    }
}

TEST_F(UserData, IntWritesAndNotifiesOnlyOnChangeWhileOtherKindsAlwaysWrite) {
    UserDataInt coins("coins", data, 100);
    std::vector<int> changes;
    coins.OnValueChanged = [&](int v) { changes.push_back(v); };
    coins.SetValue(100);  // the default: no write, no event
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    coins.SetValue(150);
    // The repeated 150 equals the current value, so the list of changes must still hold a single
    // entry.
    coins.SetValue(150);
    EXPECT_EQ(changes, (std::vector<int>{150}));
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 150);

    UserDataFloat volume("volume", data, 0.5f);
    // Writing a float equal to its default still creates the key, unlike the int above, so HasKey
    // can tell the two behaviours apart.
    volume.SetValue(0.5f);
    EXPECT_TRUE(PlayerPrefs::HasKey("volume"));
}

TEST_F(UserData, ValuesPersistAcrossARestartAndClearKeepsTheCache) {
    UserDataString name("player", data, "");
    name.SetValue("Ada");
    UserDataVector3 spot("spot", data);
    spot.SetValue(Engine::Vector3(1, 2, 3));
    world.Restart();
    // The manager is fetched again because the fixture's `data` reference was taken before the
    // restart.
    auto& fresh = UserDataManager::Instance();
    UserDataString again("player", fresh, "");
    EXPECT_EQ(again.Value(), "Ada");
    // A vector is saved as one float per component, under the key followed by _v_x, _v_y and _v_z.
    EXPECT_EQ(PlayerPrefs::GetFloat("spot_v_y"), 2.0f);
    again.Clear();
    EXPECT_EQ(again.Value(), "Ada");  // cache kept
    // A new object with the same key has no cache, so it falls back to its own default, which
    // proves that Clear removed the stored text.
    EXPECT_EQ(UserDataString("player", fresh, "none").Value(), "none");
    UserDataVector3 partial("spot", fresh);
    // The component is deleted after `partial` is built and still reads as 0, so the store is read
    // at the first Value() call and not in the constructor.
    PlayerPrefs::DeleteKey("spot_v_x");
    EXPECT_EQ(partial.Value(), Engine::Vector3(0, 2, 3));  // a missing component reads 0
}

TEST_F(UserData, DateTimesMustBeSixIntegersOfARealDate) {
    // The valid cases include 29 February in a leap year. The others fail for one reason each: 30
    // February, five parts, seven parts, a letter, and empty text.
    struct Case {
        const char* stored;
        bool valid;
    } cases[] = {{"2026,2,28,23,59,59", true}, {"2024,2,29,0,0,0", true}, {"2026,2,30,1,2,3", false},
                 {"2026,2,3,4,5", false},      {"2026,2,3,4,5,6,7", false}, {"2026,x,3,4,5,6", false}, {"", false}};
    for (const auto& c : cases) {
        PlayerPrefs::SetString("when", c.stored);
        EXPECT_EQ(data.LoadDateTime("when").has_value(), c.valid) << c.stored;
    }
    // The clock is fixed so that the fallback to the current time has a known result; its day, 4,
    // cannot be confused with the 30 in the stored text.
    world.clock().SetLocalNow(*Engine::DateTime::FromParts(2026, 7, 4, 8, 9, 10));
    PlayerPrefs::SetString("when", "2026,2,30,1,2,3");
    UserDataDateTime when("when", data);
    EXPECT_EQ(when.Value().Day(), 4);  // unreadable: now, and now is stored
    EXPECT_EQ(PlayerPrefs::GetString("when"), "2026,7,4,8,9,10");
}

TEST_F(UserData, EnumsStoreMemberNamesAndUnknownNamesReadAsTheLowestMember) {
    UserDataEnum<Fruit> fruit("fruit", data);
    EXPECT_EQ(fruit.Value(), Fruit::Apple);  // absent: the lowest value
    fruit.SetValue(Fruit::Plum);
    EXPECT_EQ(PlayerPrefs::GetString("fruit"), "Plum");
    PlayerPrefs::SetString("fruit", "plum");  // names are case-sensitive
    // The manager is asked directly because `fruit` was last set to Plum and could answer from its
    // cache.
    EXPECT_EQ(data.LoadEnum<Fruit>("fruit"), Fruit::Apple);
}

// The whole preference store is wiped, including keys that the manager never wrote, so calling
// ClearData also loses settings saved by other code.
TEST_F(UserData, ClearDataEmptiesTheWholeStore) {
    PlayerPrefs::SetInt("somebody_elses_key", 1);
    data.Save("ours", 2);
    data.ClearData();
    EXPECT_FALSE(PlayerPrefs::HasKey("somebody_elses_key"));
    EXPECT_FALSE(data.HasKey("ours"));
}

}  // namespace

namespace {

// Each block has its own world, so the singletons start afresh and the order of creation can be
// reversed. In the second block the store exists first, and the controller must connect it when it
// is made later.
TEST(UserDataStore, SubscribesToTheGameControllerWhetherMadeBeforeOrAfterIt) {
    {
        Engine::TestWorld world;
        // the controller makes the store while being made itself
        GameCore::GameController::Instance();
        EXPECT_TRUE(GameCore::Utils::UserData::UserDataManager::Instance().IsSubscribedToGame());
    }
    {
        Engine::TestWorld world;
        auto& store = GameCore::Utils::UserData::UserDataManager::Instance();
        EXPECT_FALSE(store.IsSubscribedToGame()) << "no controller yet";
        GameCore::GameController::Instance();
        EXPECT_TRUE(store.IsSubscribedToGame());
    }
}

}  // namespace
