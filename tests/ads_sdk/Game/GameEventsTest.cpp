// The game's analytics events: names, the tracked range (first world, levels
// 0 to 10, never completed), the level road's hooks, and the event sender.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads_sdk/Firebase/FirebaseBinding.h"
#include "ads_sdk/Game/GameAnalytics.h"
#include "gameplay/progression/ProgressionLinks.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "platform/testing/PlatformHarness.h"
#include "tests/gameplay/progression/ProgressionContent.h"

namespace {

using GamePlay::Analytics::AdsAnalytics;
using GamePlay::Analytics::GameEvents;
using Scenes::Flarnow::Scripts::World::LevelConfig;
using Scenes::Flarnow::Scripts::World::WorldsConfigs;
using VideoType = AdsAnalytics::VideoAdEnum;

// Fixture with two worlds: A with 12 levels, indices 0 to 11, so that it has one level beyond the
// tracked 10, and B with one. Tests pick a level with Select(), trigger events and compare the
// names that reached the analytics journal.
class GameEventsTest : public ::testing::Test {
protected:
    Platform::PlatformHarness h;

    void SetUp() override {
        std::vector<ProgressionTest::LevelSpec> first;
        for (int i = 0; i < 12; ++i) first.push_back({"A_L" + std::to_string(i), 2});
        ProgressionTest::WriteContent(h.world(), {{"A", first, true}, {"B", {{"B_L0", 1}}, true}});
        Tollane::Quilbo::FirebaseBinding::SetConsent(true);
    }

    /// Makes level `level` of world `world` current; returns it.
    LevelConfig* Select(int world, int level) {
        WorldsConfigs* worlds = WorldsConfigs::Instance();
        worlds->SetWorld(world);
        auto* levels = worlds->CurrentWorld()->GetLevelsConfig();
        levels->SetNextLevel(level);
        return levels->CurrentConfig();
    }

    /// The analytics events sent so far, in order (then forgotten).
    std::vector<std::string> Sent() {
        std::vector<std::string> names;
        for (const auto& call : h.journal().Calls("com.tollane.sdk.firebase.core.Analytics", "logEvent"))
            names.push_back(call.args.at(0).get<std::string>());
        names.erase(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(std::min(seen, names.size())));
        seen += names.size();
        return names;
    }
    void SendAll() {
        GameEvents::LevelStart();
        GameEvents::CheckpointStart();
        GameEvents::CheckpointComplete();
        GameEvents::UpgradeByAd();
        GameEvents::RewardMultiplierByAd();
    }

private:
    size_t seen = 0;
};

// The names follow the call order in SendAll(): UpgradeByAd() gives the "upgr_video" name and
// RewardMultiplierByAd() the "upgr_currency" one. Level 10 is checked as the last index still
// inside the range.
TEST_F(GameEventsTest, InsideTheTrackedRangeEveryEventIsSentWithItsIndices) {
    Select(0, 3);
    SendAll();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"world_0_level_3_start", "world_0_level_3_checkpoint_0_start",
                                                "world_0_level_3_checkpoint_0_complete",
                                                "world_0_level_3_checkpoint_0_upgr_video",
                                                "world_0_level_3_checkpoint_0_upgr_currency"}));
    Select(0, 10);
    GameEvents::LevelStart();
    EXPECT_EQ(Sent(), std::vector<std::string>{"world_0_level_10_start"});
}

// Two rows leave the range by position and one by its completed counter, and in all three
// SendAll() must send nothing. LevelComplete() looks only at the counter here: at 0 it sends even
// for level 11 or the second world, at 1 it stays silent.
TEST_F(GameEventsTest, OutsideTheTrackedRangeOnlyAFirstCompletionIsSent) {
    struct Case {
        const char* name;
        int world;
        int level;
        int completed;
        std::vector<std::string> onComplete;
    };
    for (const Case& c : std::vector<Case>{{"level 11 of the first world", 0, 11, 0, {"world_0_level_11_completed"}},
                                           {"the second world", 1, 0, 0, {"world_1_level_0_completed"}},
                                           {"a level completed before", 0, 2, 1, {}}}) {
        SCOPED_TRACE(c.name);
        LevelConfig* level = Select(c.world, c.level);
        // Set before any event is triggered, because the counter decides both whether the level is
        // tracked and whether its completion is the first.
        level->SetCompletedCounter(c.completed);
        SendAll();
        EXPECT_TRUE(Sent().empty());
        GameEvents::LevelComplete();
        EXPECT_EQ(Sent(), c.onComplete);
    }
}

// Drives the level objects instead of calling GameEvents directly. Every hook is provoked twice
// except the checkpoint, so a second Install() that registered again would show up as repeated
// names, as would a repeated start or completion.
TEST_F(GameEventsTest, TheLevelRoadSendsItsEventsThroughTheHooks) {
    GameEvents::Install();
    GameEvents::Install();  // once, however often
    LevelConfig* level = Select(0, 0);
    level->ConfigLoaded();
    level->ConfigLoaded();  // a level starts once over the life of the stored data
    Scenes::Flarnow::Scripts::World::ProgressionEvents::CheckpointComplete().Invoke(0);
    level->CompleteLevel();
    level->CompleteLevel();
    EXPECT_EQ(Sent(), (std::vector<std::string>{"world_0_level_0_start", "world_0_level_0_checkpoint_0_complete",
                                                "world_0_level_0_completed"}));
}

// RandomCar has no event name, so its call leaves no gap or empty entry in the list. Track() turns
// the spaces of its text into underscores.
TEST_F(GameEventsTest, RewardedVideoEventsAreNamedByTypeAndTypesWithoutANameSendNothing) {
    AdsAnalytics::SendRewardedVideoStartedEvent(VideoType::Upgrade2);
    AdsAnalytics::SendRewardedVideoCompletedEvent(VideoType::RewardMultiplier);
    AdsAnalytics::SendRewardedVideoStartedEvent(VideoType::RandomCar);
    GamePlay::Analitics::EventSender::Track("main menu button");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"rewarded_started_upgrade_2", "rewarded_completed_continue",
                                                "main_menu_button"}));
}

}  // namespace
