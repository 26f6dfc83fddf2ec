#pragma once
// Level chunks (checkpoints) and the statistics of the current run.
//
// A level scene holds one LevelChunksController with its LevelChunk children;
// exactly one chunk is active at a time and the vehicle is built and launched
// at its start. Every stop of the level counts a pass of the active chunk: the
// chunk's best score (at least 2) is kept under asset name + "_score" and its
// finishing place (4 - best score) under asset name + "_place", so a passed
// chunk counts as completed. Passes over all levels are counted under
// "totalChunkCompleteCount"; the level's active chunk is stored under
// world dataName + scene name + controller object name. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "engine/DesignerEvent.h"
#include "engine/Event.h"
#include "engine/MonoBehaviour.h"
#include "engine/Resources.h"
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
    /// Keeps `score` when it beats the stored best, and stores the place that
    /// matches the best score.
    void Complete(int score);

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

private:
    std::string ChunkKey() const;
    GameCore::Utils::UserData::UserDataInt& ChunkValue();
    int ClampStoredIndex();
    void GatherChunks();

    std::optional<GameCore::Utils::UserData::UserDataInt> currentChunk;
    std::vector<Engine::Ref<LevelChunk>> chunks;
    std::optional<int> chunkAtNextReset;
};

/// The statistics of the current run. CollectedCoins returns to 0 at each
/// launch; the coin reward is credited at most once per run.
class LevelStatistics {
public:
    static constexpr int CoinsMultiplier = 50;

    static int CollectedCoins;
    static int PlayerPlace;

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
