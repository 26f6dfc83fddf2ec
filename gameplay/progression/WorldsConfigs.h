#pragma once
// Worlds and levels: the designer assets that describe the game's content (an
// ordered list of worlds, each an ordered list of levels, each a scene with an
// ordered list of chunks) and the player's persisted position in it.
//
// Persisted keys (plain concatenation of the designer text and the suffix):
//   "CurrentWorldIndex"                   current world
//   name + "unlocked" / "isCompleted" / "completeCount"          per world
//   dataName + "LevelsConfigIndex" / "LevelsConfigFirstLoad"     per world's levels
//   sceneName + "wasLoaded" / "CompletedCounter" / "isCompletedInWorldRun"  per level
// A stored world or level index outside its list is clamped (and stored back)
// before it is used to pick an entry. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "engine/data/DesignerEvent.h"
#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/data/Resources.h"
#include "game_framework/UserData/UserDataValues.h"

namespace Scenes::Flarnow::Scripts::LevelChunks {
class ChunkSettings;
}

namespace Scenes::Flarnow::Scripts::World {

using LevelChunks::ChunkSettings;
class WorldConfig;

/// One level: its scene and its chunks, with its persisted history.
class LevelConfig : public Engine::ScriptableObject {
public:
    /// The scene to load, also the prefix of the level's keys.
    std::string sceneName;
    /// The level's chunks, in the order of the scene's chunk components.
    std::vector<Engine::Ref<ChunkSettings>> chunksSettings;
    /// Raised at the end of CompleteLevel.
    Engine::Event<LevelConfig*> OnCompleted;
    /// Requests for the level map (memory only).
    bool showCompleteAnimation = false;
    bool showUnlockAnimation = false;

    int CompletedCounter();
    void SetCompletedCounter(int value);
    bool IsCompletedInWorldRun();
    void SetIsCompletedInWorldRun(bool value);
    void ResetCompletedWorldRun() { SetIsCompletedInWorldRun(false); }
    /// Whether the level scene was loaded at least once.
    bool WasLoaded();

    /// The first chunk may be played (false without chunks).
    bool CanPlay();
    /// The level has chunks and its last one is completed.
    bool IsLastChunkCompleted();
    /// Every chunk is completed (true without chunks).
    bool IsAllChunksCompleted();
    /// Walking from the first chunk while each may be played, the last that may;
    /// the first chunk when none may; null without chunks.
    ChunkSettings* LastNotCompletedChunk();

    /// Counts a completion of the level and raises OnCompleted (which leads to
    /// the main menu, or for a world's last level to the world's completion).
    void CompleteLevel();
    /// The level scene has loaded: the level-start notification goes out on the
    /// first load over the life of the stored data.
    void ConfigLoaded();

private:
    std::optional<GameCore::Utils::UserData::UserDataBool> wasLoaded;
    std::optional<GameCore::Utils::UserData::UserDataInt> completedCounter;
    std::optional<GameCore::Utils::UserData::UserDataBool> isCompletedInWorldRun;
    GameCore::Utils::UserData::UserDataInt& CounterValue();
    GameCore::Utils::UserData::UserDataBool& WorldRunValue();
};

/// One world's levels and the world's current level.
class LevelsConfig : public Engine::ScriptableObject {
public:
    std::vector<Engine::Ref<LevelConfig>> configs;
    /// Raised just before a level scene is loaded.
    Engine::Event<> BeforeLevelLoad;

    /// Binds the persisted values to keys built from the world's dataName.
    void Init(WorldConfig* world);

    const std::vector<Engine::Ref<LevelConfig>>& Configs() const { return configs; }
    int LevelsCount() const { return static_cast<int>(configs.size()); }
    /// The stored index, as stored.
    int CurrentConfigIndex();
    /// The level at the stored index, clamped into range and stored back; null
    /// (logged) when the world has no levels.
    LevelConfig* CurrentConfig();
    /// Stores the index of the first level equal to `level` (-1 when absent).
    void SetCurrentConfig(LevelConfig* level);
    /// The level after the stored index; null on the last level or beyond.
    LevelConfig* NextConfig();
    bool IsLastLevel();
    void SetNextLevel(const std::string& sceneName);
    void SetNextLevel(int index);
    /// The scene name of the level at the stored index; "" when out of range.
    std::string GetNextLevel();
    int GetLevelIndex(const LevelConfig* level) const;

    void LoadLevel(LevelConfig* level);
    /// Stores `index`, then LoadCurrentLevel.
    void LoadLevel(int index);
    /// The main menu after the last level, else the following level.
    void LoadNextLevel();
    /// Loads the current level's scene behind the loading screen. A request
    /// while a load is under way is ignored; an unknown scene is reported and
    /// the loading screen hidden again.
    void LoadCurrentLevel();
    bool IsLoading() const { return loading; }
    void HandleVehicleLoaded();

    int CompletedLevelsCount();
    /// Level index 0, first load true, every level's world-run flag false.
    void ResetProgress();

private:
    void OnLoadingShown();
    void SceneManagerOnSceneLoaded(const std::string& sceneName);
    void FinishLoad(bool success);
    int ClampStoredIndex();

    std::optional<GameCore::Utils::UserData::UserDataInt> levelIndex;
    std::optional<GameCore::Utils::UserData::UserDataBool> firstLoad;
    std::string pendingScene;
    bool loading = false;
};

/// One world: its levels and its persisted unlock and completion.
class WorldConfig : public Engine::ScriptableObject {
public:
    /// Position in the worlds list, written at initialisation.
    int index = 0;
    Engine::Ref<Engine::Object> icon;
    /// Prefix of the keys of the world's level progress.
    std::string dataName;
    /// Prefix of the keys of the world's own flags (the designer field "name").
    std::string worldName;
    Engine::Ref<LevelsConfig> levelsConfig;
    int incomeMultiplier = 1;
    int unlockPrice = 0;
    bool defaultUnlocked = false;

    const std::string& Name() const { return worldName; }
    const std::string& DataName() const { return dataName; }
    Engine::Object* Icon() const { return icon.Get(); }
    int IncomeMultiplier() const { return incomeMultiplier; }
    int UnlockPrice() const { return unlockPrice; }
    LevelsConfig* GetLevelsConfig() const { return levelsConfig.Get(); }
    WorldConfig* Next() const { return next.Get(); }

    virtual bool IsUnlocked();
    bool IsCompleted();
    int CompleteCount();
    /// The levels asset's stored index (-1 without levels).
    int CurrentLevelIndex();

    /// Links the next world, binds the persisted values and the level handlers.
    void Init(WorldConfig* nextWorld);
    void Unlock();
    /// Handler of every level's completion but the last: back to the main menu.
    void OnLevelCompleted(LevelConfig* level);
    /// Handler of the last level's completion: completes the world.
    void OnLastLevelCompleted(LevelConfig* level);
    /// When completed: clears the flag and starts the levels over.
    void ResetProgress();

    /// Index of the first level whose chunks are not all completed; the last when all are.
    int LastNotCompletedLevelIndex();
    LevelConfig* LastNotCompletedLevel();
    ChunkSettings* LastNotCompletedChunk();

private:
    Engine::Ref<WorldConfig> next;
    std::optional<GameCore::Utils::UserData::UserDataBool> isUnlocked;
    std::optional<GameCore::Utils::UserData::UserDataBool> isCompleted;
    std::optional<GameCore::Utils::UserData::UserDataInt> completeCount;
    void BindUnlocked();
};

/// A placeholder entry of the worlds list: never unlocked, and the world
/// before it has no next world.
class EmptyWorldConfig : public WorldConfig {
public:
    bool IsUnlocked() override { return false; }
};

/// The game's content and the current world ("Configs/Worlds/WorldsConfigs").
class WorldsConfigs : public Engine::ScriptableObject {
public:
    static constexpr const char* ResourcePath = "Configs/Worlds/WorldsConfigs";
    static constexpr const char* CurrentWorldIndexKey = "CurrentWorldIndex";

    struct LevelInfo {
        int world = 0;
        int level = 0;
        int chunk = 0;
    };

    std::vector<Engine::Ref<WorldConfig>> worlds;
    /// Raised by SetWorld with the new current world.
    Engine::Event<WorldConfig*> WorldChanged;

    /// The asset, loaded and initialised on first use; null (logged) when the
    /// resource is missing or of another type.
    static WorldsConfigs* Instance();
    /// One-time initialisation: numbers and links the worlds, binds the values.
    void Init();

    const std::vector<Engine::Ref<WorldConfig>>& Worlds() const { return worlds; }
    /// The stored world index, clamped into the list (and stored back).
    int CurrentWorldIndex();
    /// The world at CurrentWorldIndex; null when there are no worlds.
    WorldConfig* CurrentWorld();
    /// The current world's stored level index (-1 without a world).
    int CurrentLevelIndex();
    bool IsEmptyWorldSelected();
    /// Stores `index` and raises WorldChanged; an index outside the list is ignored.
    void SetWorld(int index);
    void SetWorld(WorldConfig* world);
    /// Makes the last level (searching from the last world) whose scene is
    /// `sceneName` current, with its world; false when none matches.
    bool SetWorldAndLevelBySceneName(const std::string& sceneName);
    /// The level after `level` in the current world; null when last or absent.
    LevelConfig* GetNextLevel(const LevelConfig* level);

    /// Neighbours in the current world's chunk sequence (every level's chunks in order).
    ChunkSettings* GetPrevChunk(const ChunkSettings* chunk);
    ChunkSettings* GetNextChunk(const ChunkSettings* chunk);
    /// Completed, or first in the sequence, or its previous chunk is completed.
    bool CanPlay(const ChunkSettings* chunk);
    bool IsChunkCompleted(const ChunkSettings* chunk);
    /// Positions of the chunk's first occurrence in the current world (all 0 when absent).
    LevelInfo GetIndexInfoForChunk(const ChunkSettings* chunk);
    /// Makes the level holding `chunk` current, starts it at that chunk and loads it.
    void Play(ChunkSettings* chunk);
    void Play(LevelConfig* level, ChunkSettings* chunk);

private:
    std::vector<ChunkSettings*> ChunkSequence();
    std::optional<GameCore::Utils::UserData::UserDataInt> currentWorldIndex;
    bool inited = false;
};

/// Raises beforeLevelChange just before a level of the current world loads.
class LevelChangeListener : public Engine::MonoBehaviour {
public:
    Engine::DesignerEvent beforeLevelChange;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Handler();
    Engine::Ref<LevelsConfig> subscribed;
};

}  // namespace Scenes::Flarnow::Scripts::World
