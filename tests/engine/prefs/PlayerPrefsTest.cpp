/*
 * Checks that the static PlayerPrefs calls reach whichever store is bound, and a memory-only store
 * when none is. The binding is shared by the whole process, so the fixture unbinds before and
 * after each test.
 */
#include "engine/prefs/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <memory>

#include "tests/engine/prefs/PrefsTestSupport.h"

namespace Engine {
namespace {

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Unbinding comes first so that DeleteAll empties the memory store, whose keys would
        // otherwise carry over from earlier tests.
        PlayerPrefs::Use(nullptr);
        PlayerPrefs::DeleteAll();
    }
    void TearDown() override { PlayerPrefs::Use(nullptr); }
};

TEST_F(PlayerPrefsTest, WithoutARuntimeCallsGoToAMemoryOnlyStore) {
    EXPECT_FALSE(PlayerPrefs::Current().IsPersistent());
    PlayerPrefs::SetInt("level", 3);
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::SetString("name", "Flarn");
    PlayerPrefs::Save();
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 3);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Flarn");
    // The key holds a string, so reading it as an int gives the passed default.
    EXPECT_EQ(PlayerPrefs::GetInt("name", -1), -1);
    PlayerPrefs::DeleteKey("level");
    EXPECT_FALSE(PlayerPrefs::HasKey("level"));
    EXPECT_TRUE(PlayerPrefs::HasKey("name"));
}

TEST_F(PlayerPrefsTest, CallsForwardToTheBoundStoreUntilUnbound) {
    PrefsTest::TempDir dir;
    PreferenceStore store(dir / "player.db");
    // Written before binding, so it belongs to the memory store: hidden while `store` is bound and
    // found again after unbinding.
    PlayerPrefs::SetInt("memory", 1);

    PlayerPrefs::Use(&store);
    EXPECT_EQ(&PlayerPrefs::Current(), &store);
    EXPECT_FALSE(PlayerPrefs::HasKey("memory"));
    PlayerPrefs::SetInt("coins", 40);
    EXPECT_EQ(store.GetInt("coins"), 40);
    EXPECT_EQ(store.PendingCount(), 1u);
    PlayerPrefs::Save();
    EXPECT_EQ(store.PendingCount(), 0u);
    // Reads the file itself, to show that Save wrote the value to disk.
    EXPECT_EQ(PrefsTest::Db(dir / "player.db").Entry("coins")->integer, 40);

    PlayerPrefs::Use(nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("memory"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
}

TEST_F(PlayerPrefsTest, DestroyedStoreUnbindsItself) {
    auto store = std::make_unique<PreferenceStore>(std::filesystem::path{});
    PlayerPrefs::Use(store.get());
    PlayerPrefs::SetInt("x", 1);
    store.reset();
    // Would read freed memory if the facade still pointed at the store.
    EXPECT_FALSE(PlayerPrefs::HasKey("x"));
    EXPECT_FALSE(PlayerPrefs::Current().IsPersistent());
}

}  // namespace
}  // namespace Engine
