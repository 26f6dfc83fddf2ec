#pragma once
// Level chunks (checkpoints) and the statistics of the current run.
//
// A level scene holds one LevelChunksController with its LevelChunk children;
// exactly one chunk is active at a time and the vehicle is built and launched
// at its start. Every stop of the level counts a pass of the active chunk (its
// best score, at least 2, kept under asset name + "_score"). A run's finishing
// place comes from play: reaching the chunk's goal (its MetaTrigger raising
// onCompleted during GAMEPLAY) gives place 1; otherwise the progress toward the
// goal when the run stops (1 - remaining distance / full distance from the
// build site to the goal, clamped to [0, 1]; none remains once the vehicle is
// past the goal along the ground) gives place 2 from 2/3 on, 3 from
// 1/3 on, and 0 (lost) below. The chunk keeps its best place under asset name
// + "_place" (a lost run writes nothing, nor does the stop at the start of a
// restart). Passes over all levels are counted under "totalChunkCompleteCount";
// the level's active chunk is stored under world dataName + scene name +
// controller object name. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "engine/data/DesignerEvent.h"
#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/data/Resources.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"
#include "game_framework/UserData/UserDataValues.h"
#include "game_framework/toolbox/Singletons.h"
#include "gameplay/vehicle/LevelElements.h"

namespace Scenes::Flarnow::Scripts::LevelChunks {

/// One chunk's designer asset: its title and its stored result.
class ChunkSettings : public Engine::ScriptableObject {
public:
    static constexpr int PassScore = 2;

    std::string title = "Who Dares Wins - test";

    /// The title with the word "level" (any case) replaced by its translation,
    /// then in lower case; a title without the word unchanged.
    std::string LocalizedTitle() const;
    /// The stored finishing place (0: none).
    int Place() const;
    /// 4 - Place for the places 1, 2 and 3, else 0.
    int Score() const;
    /// Place is 1, 2 or 3.
    bool IsCompleted() const;
    /// The stored best score.
    int BestScore();
    /// Keeps `score` when it beats the stored best.
    void Complete(int score);
    /// Keeps `place` (1, 2 or 3) when no place is stored or it beats the stored
    /// one; any other value stores nothing.
    void RecordPlace(int place);

private:
    std::optional<GameCore::Utils::UserData::UserDataInt> currentScore;
};

/// Camera tuning of a chunk (designer data).
struct ChunkCameraSettings {
    Engine::Vector3 camPosOffset;
    Engine::Vector3 camRotOffset;
    float LookAtSpeed = 0;
    float PosSpeed = 0;
    float RotSpeed = 0;
    float ScaleSpeed = 0;
    Engine::AnimationCurve DistanceScale;
    Engine::Ref<Engine::Component> PrevievCameraPath;
};

/// Marks the end point of a chunk (a child of the chunk).
class ChunkEndPoint : public Engine::MonoBehaviour {};

/// The parent of the content that follows the active chunk.
class ContentContainer : public GameCore::Utils::Singletons::SceneSingleton<ContentContainer> {};

/// One chunk of a level scene; its transform is the chunk's start.
class LevelChunk : public Engine::MonoBehaviour {
public:
    ChunkCameraSettings cameraSettings;
    Engine::Ref<ChunkSettings> settings;
    /// Raised when the chunk is won.
    Engine::DesignerEvent completed;

    void Init() {}
    /// Moves the content container to the chunk's start, then activates the chunk.
    void OnEnter();
    /// Deactivates the chunk.
    void OnExit();
    /// Stores the pass score, then raises completed.
    void OnWin();
    /// The chunk's end point child, looked up once; null when it has none.
    ChunkEndPoint* endPoint();
    bool haveEndPoint();

private:
    Engine::Ref<ChunkEndPoint> endPoint_;
    std::optional<bool> haveEndPoint_;
};

/// The level scene's chunks and its active chunk.
class MetaTrigger;

class LevelChunksController : public GameCore::Utils::Singletons::SceneSingleton<LevelChunksController>,
                              public Game::Elements::ILevelInit,
                              public Game::Elements::ILevelStart,
                              public Game::Elements::ILevelReset,
                              public Game::Elements::ILevelStop {
public:
    static constexpr const char* TotalChunkCompleteCountKey = "totalChunkCompleteCount";

    /// Raised with the new stored chunk index whenever it changes.
    static Engine::Event<int> OnChunkChanged;
    /// Raised with the chunk index after a chunk was set up.
    static Engine::Event<int> OnChunkSetup;

    static int TotalChunkCompleteCount();
    static void SetTotalChunkCompleteCount(int value);
    /// The chunk the next level scene starts at (-1: its stored chunk).
    static void SetCurrentChunk(int index);
    static int PendingChunkOverride();

    /// Raised after each chunk pass.
    Engine::Event<> OnChunkSuccessfulPassed;

    /// The level's stored chunk index, as stored.
    int CurrentChunk();
    void SetStoredChunk(int index);
    /// The chunk at the stored index, clamped into range and stored back; null
    /// (logged) when the level has no chunks.
    LevelChunk* GetCurrentChunk();
    const std::vector<Engine::Ref<LevelChunk>>& Chunks() const { return chunks; }
    int ChunksCount();
    bool IsAnyChunk() { return ChunksCount() > 0; }
    bool IsLastChunk() { return ChunksCount() == CurrentChunk() + 1; }
    bool IsAllChunksCompleted() { return CurrentChunk() >= ChunksCount(); }

    /// Activates the current chunk and puts the build site at its start.
    void SetupCurrentChunk();
    /// Counts a pass of the current chunk.
    void ChunkCompleted();
    /// Stores 0 as the level's chunk index.
    void ClearData();
    /// Stores `index` as the level's chunk index at the next reset, after the
    /// stop hooks of a restart counted the pass of the chunk the level was on.
    void SetChunkAtNextReset(int index) { chunkAtNextReset = index; }

    void OnInit() override;
    void OnLevelStart() override;
    void OnLevelReset() override;
    void OnLevelStop() override;
    void OnDestroy() override;

    /// The current chunk's goal: its first MetaTrigger (inactive ones too), else null.
    MetaTrigger* CurrentGoal();
    /// The progress of the vehicle toward the current goal now, in [0, 1]
    /// (0 without a run, a goal or a vehicle).
    float RunProgress();

private:
    void GoalReached();
    void Unsubscribe();
    /// Where the vehicle is now: its root piece's body, else the build site.
    static std::optional<Engine::Vector3> VehiclePosition();

    std::string ChunkKey() const;
    GameCore::Utils::UserData::UserDataInt& ChunkValue();
    int ClampStoredIndex();
    void GatherChunks();

    std::optional<GameCore::Utils::UserData::UserDataInt> currentChunk;
    std::vector<Engine::Ref<LevelChunk>> chunks;
    std::optional<int> chunkAtNextReset;
    // The run in progress: its start, its goal and whether the goal was reached.
    bool runOn = false;
    bool goalReached = false;
    Engine::Vector3 runStart;
    Engine::Ref<MetaTrigger> goal;
};

/// The statistics of the current run. CollectedCoins returns to 0 at each
/// launch; the coin reward is credited at most once per run.
class LevelStatistics {
public:
    static constexpr int CoinsMultiplier = 50;

    static int CollectedCoins;
    static int PlayerPlace;
    /// Of the last run that stopped: its progress toward the goal in [0, 1]
    /// and whether it reached the goal.
    static float Progress;
    static bool GoalReached;
    /// The star score the chunk had stored before the last run's place was kept.
    static int ScoreBeforeRun;

    /// The finishing place of a run: 1 when it reached the goal, else 2 from a
    /// progress of 2/3 on, 3 from 1/3 on, 0 (lost) below.
    static int PlaceFor(bool goalReached, float progress);
    /// Progress in [0, 1] from `start` toward `goal` of a vehicle at `at`:
    /// 1 - remaining distance / full distance, where a vehicle that has gone
    /// past the goal along the ground (over or beside it) has none remaining.
    static float CourseProgress(const Engine::Vector3& start, const Engine::Vector3& goal, const Engine::Vector3& at);

    /// Seconds of the current (or last) run of the scene's level runner.
    static float RaceTime();
    /// 4 - PlayerPlace for the places 1, 2 and 3, else 0.
    static int Score();
    static bool IsPlayerWon();
    static int TotalReward() { return CollectedCoins * CoinsMultiplier; }
    /// Credits TotalReward() x `multiplier` to the main currency, once per run;
    /// returns the amount credited (0 when already credited or nothing to credit).
    static int Consume(int multiplier = 1);
    static bool IsConsumed() { return consumed; }
    /// A run launches: no coins yet, reward not credited.
    static void BeginRun();

private:
    static bool consumed;
};

}  // namespace Scenes::Flarnow::Scripts::LevelChunks
