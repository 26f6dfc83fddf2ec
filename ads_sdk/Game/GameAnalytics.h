#pragma once
// The game's own analytics events, sent through the SDK facade.
//
// EventSender sends a named event (spaces in the name become "_").
// AdsAnalytics names the rewarded-video events by reward type.
// GameEvents sends the level, checkpoint and upgrade events; they are tracked
// only for the first world, its levels 0 to 10, and while the level has never
// been completed ("the tracked range"). The level-completed event goes out at
// a level's first completion, in any world and at any index. Every event
// carries the world index, the level's index in its world and the chunk index,
// all counted from 0:
//   "world_{w}_level_{l}_start", "world_{w}_level_{l}_completed",
//   "world_{w}_level_{l}_checkpoint_{c}_start", "..._complete", "..._upgr_video",
//   "..._upgr_currency".
// GameEvents::Install hooks the level road's progression events and the
// upgrade button's video purchase to these operations (once per process).
//
// Threading: main thread only. State: static, cleared when the runtime resets.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "game_framework/upgrades/AdvertAccess.h"

namespace Scenes::Flarnow::Scripts::World {
class LevelConfig;
}

namespace GamePlay::Analitics {

class EventSender {
public:
    using Properties = std::vector<std::pair<std::string, std::string>>;
    /// A debugging switch: logs every event sent ("[EVENT SENDER] " and the name).
    static bool logEvents;
    static void Track(const std::string& eventName);
    static void Track(const std::string& eventName, const Properties& properties);
};

}  // namespace GamePlay::Analitics

namespace GamePlay::Analytics {

class AdsAnalytics {
public:
    using VideoAdEnum = GameCore::Ads::VideoAdType;
    /// "rewarded_started_upgrade_1" ... "rewarded_started_continue"; nothing for other types.
    static void SendRewardedVideoStartedEvent(VideoAdEnum type);
    static void SendRewardedVideoCompletedEvent(VideoAdEnum type);
    /// The name pattern of a type with {0} for the moment ("" for types without events).
    static std::string NamePattern(VideoAdEnum type);
};

class GameEvents {
public:
    static int currentWorldIndex;
    static int currentLevelIndex;
    static int currentChunkIndex;
    static bool worldOutOfBounds;
    static bool levelOutOfBounds;
    static Engine::Ref<Scenes::Flarnow::Scripts::World::LevelConfig> currentLevel;

    static void LevelStart();
    static void LevelComplete();
    static void CheckpointStart();
    static void CheckpointComplete();
    static void UpgradeByAd();
    static void RewardMultiplierByAd();
    static void GameOver(int chunk, float distance, bool won);
    static void MainMenuButtonClicked();
    static void UpgradeEngineButtonClicked();
    static void UpgradedEngine();
    static void NoThanksClicked();

    /// Reads the current world, level and chunk and whether they are tracked.
    static void UpdateEventData();
    static bool IsOutOfBounds() { return worldOutOfBounds || levelOutOfBounds; }

    /// Subscribes the operations to the level road's events; later calls do nothing.
    static void Install();
    static void Reset();
};

class GameStatistics {
public:
    static constexpr const char* TotalLevelsCompleteCountKey = "total_levels_complete_count";
    static int TotalLevelsCompleteCount();
    static void SetTotalLevelsCompleteCount(int value);
};

}  // namespace GamePlay::Analytics
