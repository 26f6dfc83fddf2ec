/*
 * Builds the names of the game's analytics events and sends them through EventSender to QBSDK.
 * Level, checkpoint and upgrade events first call UpdateEventData, which refreshes the static
 * indices and range flags; the name is then put together from those statics, so the refresh has to
 * come first. Button events and game_over skip that step and are sent whatever the range. Install
 * connects the progression events and the video purchase to these methods, and Reset clears the
 * cached state.
 */
#include "ads_sdk/Game/GameAnalytics.h"

#include <sstream>

#include "ads_sdk/QBSDK.h"
#include "engine/core/Debug.h"
#include "game_framework/UserData/DataManager.h"
#include "game_framework/upgrades/Upgrades.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/progression/ProgressionLinks.h"
#include "gameplay/progression/WorldsConfigs.h"

namespace GamePlay::Analitics {

bool EventSender::logEvents = false;

namespace {
// Takes its argument by value and edits that copy: "level up now" becomes "level_up_now".
std::string Underscored(std::string name) {
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
}
}  // namespace

void EventSender::Track(const std::string& eventName) {
    std::string name = Underscored(eventName);
    if (logEvents) Engine::Debug::Log("[EVENT SENDER] " + name);
    Tollane::Quilbo::QBSDK::SendEvent(name);
}

// Only the event name has its spaces replaced; property keys and values go out as given, in the
// order of the list.
void EventSender::Track(const std::string& eventName, const Properties& properties) {
    std::string name = Underscored(eventName);
    if (logEvents) {
        std::string text = "[EVENT SENDER] " + name + " ";
        for (const auto& [key, value] : properties) text += key + "=" + value + "\n";
        Engine::Debug::Log(text);
    }
    Tollane::Quilbo::AnalyticsParameters parameters;
    for (const auto& [key, value] : properties) parameters.emplace_back(key, value);
    Tollane::Quilbo::QBSDK::SendEvent(name, parameters);
}

}  // namespace GamePlay::Analitics

namespace GamePlay::Analytics {

namespace {
using Analitics::EventSender;
using Scenes::Flarnow::Scripts::LevelChunks::LevelChunksController;
using Scenes::Flarnow::Scripts::World::LevelConfig;
using Scenes::Flarnow::Scripts::World::ProgressionEvents;
using Scenes::Flarnow::Scripts::World::WorldsConfigs;

// The last index still tracked: level 10 is in range, level 11 is not.
constexpr int kLastTrackedLevel = 10;

std::string Replace(std::string pattern, const std::string& marker, const std::string& value) {
    // The search goes on behind the inserted text, so a value that contains the marker is not
    // replaced again. "rewarded_{0}_continue" with "started" gives "rewarded_started_continue".
    for (size_t at = pattern.find(marker); at != std::string::npos; at = pattern.find(marker, at + value.size()))
        pattern.replace(at, marker.size(), value);
    return pattern;
}

std::string LevelName(const std::string& suffix) {
    return "world_" + std::to_string(GameEvents::currentWorldIndex) + "_level_" +
           std::to_string(GameEvents::currentLevelIndex) + suffix;
}

// Puts the chunk part in front of the suffix and lets LevelName add the rest. World 0, level 3,
// chunk 2 with "_start" gives "world_0_level_3_checkpoint_2_start".
std::string CheckpointName(const std::string& suffix) {
    return LevelName("_checkpoint_" + std::to_string(GameEvents::currentChunkIndex) + suffix);
}

// Relies on flags set by the last UpdateEventData, so callers refresh them first.
void TrackInRange(const std::string& name) {
    if (!GameEvents::IsOutOfBounds()) EventSender::Track(name);
}

const char kHookTag = 0;
// The same key for each hook is enough, because every event is searched separately. It must match
// the pair given to Keyed in Install, or RemoveKey finds nothing and handlers pile up.
Engine::DelegateKey HookKey() { return Engine::DelegateKey::Make(&kHookTag, &kHookTag); }
}  // namespace

std::string AdsAnalytics::NamePattern(VideoAdEnum type) {
    switch (type) {
        case VideoAdEnum::Upgrade1: return "rewarded_{0}_upgrade_1";
        case VideoAdEnum::Upgrade2: return "rewarded_{0}_upgrade_2";
        case VideoAdEnum::Upgrade3: return "rewarded_{0}_upgrade_3";
        case VideoAdEnum::RewardMultiplier: return "rewarded_{0}_continue";
        // The empty pattern tells the senders below that this type has no event.
        default: return "";
    }
}

// A type without a name pattern sends nothing: an event needs a name.
void AdsAnalytics::SendRewardedVideoStartedEvent(VideoAdEnum type) {
    std::string pattern = NamePattern(type);
    if (!pattern.empty()) EventSender::Track(Replace(pattern, "{0}", "started"));
}

void AdsAnalytics::SendRewardedVideoCompletedEvent(VideoAdEnum type) {
    std::string pattern = NamePattern(type);
    if (!pattern.empty()) EventSender::Track(Replace(pattern, "{0}", "completed"));
}

int GameEvents::currentWorldIndex = 0;
int GameEvents::currentLevelIndex = 0;
int GameEvents::currentChunkIndex = 0;
bool GameEvents::worldOutOfBounds = false;
bool GameEvents::levelOutOfBounds = false;
Engine::Ref<LevelConfig> GameEvents::currentLevel;

// Walks from the worlds to the current world, its levels and the current level, and any of these
// may be missing; the indices then fall back to 0. Both flags are computed afresh on each call, so
// nothing carries over from the previous level.
void GameEvents::UpdateEventData() {
    WorldsConfigs* worlds = WorldsConfigs::Instance();
    currentWorldIndex = worlds ? worlds->CurrentWorldIndex() : 0;
    worldOutOfBounds = currentWorldIndex != 0;
    auto* world = worlds ? worlds->CurrentWorld() : nullptr;
    auto* levels = world ? world->GetLevelsConfig() : nullptr;
    currentLevel = levels ? levels->CurrentConfig() : nullptr;
    currentLevelIndex = levels && currentLevel ? levels->GetLevelIndex(currentLevel.Get()) : 0;
    // A level that has been completed once is out of range for good, whatever its index. The null
    // test comes first because there may be no current level.
    levelOutOfBounds = (currentLevel && currentLevel->CompletedCounter() > 0) || currentLevelIndex > kLastTrackedLevel;
    LevelChunksController* chunks = LevelChunksController::Instance();
    currentChunkIndex = chunks ? chunks->CurrentChunk() : 0;
}

void GameEvents::LevelStart() {
    UpdateEventData();
    TrackInRange(LevelName("_start"));
}

void GameEvents::LevelComplete() {
    UpdateEventData();
    // Tests the counter directly instead of the range, so first completions in later worlds are
    // sent too. The progression event has to arrive before the counter goes up, otherwise the
    // first completion would already read as 1 and be skipped.
    if (currentLevel && currentLevel->CompletedCounter() == 0) EventSender::Track(LevelName("_completed"));
}

void GameEvents::CheckpointStart() {
    UpdateEventData();
    TrackInRange(CheckpointName("_start"));
}

void GameEvents::CheckpointComplete() {
    UpdateEventData();
    TrackInRange(CheckpointName("_complete"));
}

void GameEvents::UpgradeByAd() {
    UpdateEventData();
    TrackInRange(CheckpointName("_upgr_video"));
}

void GameEvents::RewardMultiplierByAd() {
    UpdateEventData();
    TrackInRange(CheckpointName("_upgr_currency"));
}

// Reads the level itself and leaves the cached statics alone. With scene "Road" and chunk 2 the
// chunk property is "Road_2"; without a level the scene is empty and it is "_2".
void GameEvents::GameOver(int chunk, float distance, bool won) {
    WorldsConfigs* worlds = WorldsConfigs::Instance();
    auto* world = worlds ? worlds->CurrentWorld() : nullptr;
    auto* levels = world ? world->GetLevelsConfig() : nullptr;
    LevelConfig* level = levels ? levels->CurrentConfig() : nullptr;
    std::string scene = level ? level->sceneName : std::string();
    std::ostringstream distanceText;
    // Default stream formatting keeps six significant digits, so 1234.5678 is sent as "1234.57".
    distanceText << distance;
    EventSender::Track("game_over", {{"level", scene},
                                     {"chunk", scene + "_" + std::to_string(chunk)},
                                     {"distance", distanceText.str()},
                                     {"won", won ? "True" : "False"}});
}

void GameEvents::MainMenuButtonClicked() { EventSender::Track("main_menu_button_clicked"); }
void GameEvents::UpgradeEngineButtonClicked() { EventSender::Track("enter_garage_by_upgrade_engine_button"); }
void GameEvents::UpgradedEngine() { EventSender::Track("engine_upgraded"); }
void GameEvents::NoThanksClicked() { EventSender::Track("upgrades_no_thanks"); }

void GameEvents::Install() {
    // Removing first keeps one subscription each, however often this runs.
    ProgressionEvents::LevelStart().RemoveKey(HookKey());
    ProgressionEvents::LevelComplete().RemoveKey(HookKey());
    ProgressionEvents::CheckpointStart().RemoveKey(HookKey());
    ProgressionEvents::CheckpointComplete().RemoveKey(HookKey());
    GameCore::Upgrades::UpgradeButton::BoughtByVideo().RemoveKey(HookKey());
    using LevelHandler = Engine::Delegate<void(LevelConfig&)>;
    using ChunkHandler = Engine::Delegate<void(int)>;
    // The handlers ignore the level or chunk they are given, because the methods read the current
    // state again through UpdateEventData.
    ProgressionEvents::LevelStart().Add(LevelHandler::Keyed(&kHookTag, &kHookTag, [](LevelConfig&) { LevelStart(); }));
    ProgressionEvents::LevelComplete().Add(
        LevelHandler::Keyed(&kHookTag, &kHookTag, [](LevelConfig&) { LevelComplete(); }));
    ProgressionEvents::CheckpointStart().Add(ChunkHandler::Keyed(&kHookTag, &kHookTag, [](int) { CheckpointStart(); }));
    ProgressionEvents::CheckpointComplete().Add(
        ChunkHandler::Keyed(&kHookTag, &kHookTag, [](int) { CheckpointComplete(); }));
    GameCore::Upgrades::UpgradeButton::BoughtByVideo().Add(Engine::Delegate<void(GameCore::Upgrades::UpgradeNode*)>::Keyed(
        &kHookTag, &kHookTag, [](GameCore::Upgrades::UpgradeNode*) { UpgradeByAd(); }));
}

// Lets go of the level reference as well as the numbers. The hooks made by Install are not
// touched.
void GameEvents::Reset() {
    currentWorldIndex = currentLevelIndex = currentChunkIndex = 0;
    worldOutOfBounds = levelOutOfBounds = false;
    currentLevel = nullptr;
}

int GameStatistics::TotalLevelsCompleteCount() {
    // Reads 0 until a total has been saved under the key.
    return GameCore::Utils::UserData::UserDataManager::Instance().LoadInt(TotalLevelsCompleteCountKey, 0);
}

void GameStatistics::SetTotalLevelsCompleteCount(int value) {
    GameCore::Utils::UserData::UserDataManager::Instance().Save(TotalLevelsCompleteCountKey, value);
}

}  // namespace GamePlay::Analytics
