/*
 * Tracks the player's place and progress through worlds, levels and chunks, and loads level
 * scenes. WorldsConfigs::Instance loads the root asset, and Init links each world to its follower
 * and subscribes it to its levels. Completion runs upwards: LevelConfig::CompleteLevel counts the
 * level and raises OnCompleted, and the world answers by loading the main menu, after its last
 * level also unlocking the next world. Scene loads go through LevelsConfig, which runs one at a
 * time per list. Progress is stored in user data under keys built from scene, data and world
 * names, so renaming these detaches saved progress.
 */
#include "gameplay/progression/WorldsConfigs.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/data/DesignerDataErrors.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/progression/ProgressionLinks.h"

namespace Scenes::Flarnow::Scripts::World {

using GameCore::Utils::UserData::UserDataBool;
using GameCore::Utils::UserData::UserDataInt;
using GameCore::Utils::UserData::UserDataManager;

namespace {

/// Clamps a stored index into [0, count - 1] and stores the clamped value back.
/// Returns -1 (storing nothing) when the list is empty.
int ClampInto(UserDataInt& stored, int count) {
    // Checked first, because no index fits an empty list. With count 3, a stored 7 becomes 2 and a
    // stored -1 becomes 0; a value already in range is not written again.
    if (count <= 0) return -1;
    if (stored.Value() >= count) stored.SetValue(count - 1);
    if (stored.Value() < 0) stored.SetValue(0);
    return stored.Value();
}

// Holds the one cached asset. The reset hook is added only once and drops the reference, so the
// next Instance call after a runtime reset goes through Resources::Load again.
Engine::Ref<WorldsConfigs>& CachedInstance() {
    static Engine::Ref<WorldsConfigs> instance;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        Engine::Runtime::OnReset().Add(
            Engine::Delegate<void()>::Keyed(&instance, nullptr, [] { instance.Reset(); }));
    }
    return instance;
}

}  // namespace

// ---- LevelConfig --------------------------------------------------------------

UserDataInt& LevelConfig::CounterValue() {
    // Created on first use, since the key needs sceneName. A scene called Level1 gives the key
    // Level1CompletedCounter, so two level assets with the same sceneName share this count.
    if (!completedCounter) completedCounter.emplace(sceneName + "CompletedCounter", UserDataManager::Instance(), 0);
    return *completedCounter;
}

UserDataBool& LevelConfig::WorldRunValue() {
    if (!isCompletedInWorldRun)
        isCompletedInWorldRun.emplace(sceneName + "isCompletedInWorldRun", UserDataManager::Instance(), false);
    return *isCompletedInWorldRun;
}

int LevelConfig::CompletedCounter() { return CounterValue().Value(); }
void LevelConfig::SetCompletedCounter(int value) { CounterValue().SetValue(value); }
bool LevelConfig::IsCompletedInWorldRun() { return WorldRunValue().Value(); }
void LevelConfig::SetIsCompletedInWorldRun(bool value) { WorldRunValue().SetValue(value); }

bool LevelConfig::WasLoaded() {
    if (!wasLoaded) wasLoaded.emplace(sceneName + "wasLoaded", UserDataManager::Instance(), false);
    return wasLoaded->Value();
}

// Only the first chunk decides: the level is open when that chunk is completed, when its
// predecessor in the world is, or when it has none. A level without chunks cannot be played.
bool LevelConfig::CanPlay() {
    if (chunksSettings.empty()) return false;
    WorldsConfigs* worlds = WorldsConfigs::Instance();
    return worlds && worlds->CanPlay(chunksSettings.front().Get());
}

bool LevelConfig::IsLastChunkCompleted() {
    return !chunksSettings.empty() && chunksSettings.back() && chunksSettings.back()->IsCompleted();
}

// A level with no chunks counts as completed here, as all_of is true for an empty range, whereas
// IsLastChunkCompleted is false for it. An empty chunk entry makes the result false.
bool LevelConfig::IsAllChunksCompleted() {
    return std::all_of(chunksSettings.begin(), chunksSettings.end(),
                       [](const Engine::Ref<ChunkSettings>& c) { return c && c->IsCompleted(); });
}

// Returns the furthest chunk reachable in an unbroken run from the start, which need not be an
// unfinished one. With A and B completed and C and D not, CanPlay accepts A, B and C and refuses
// D, so C is returned. When all are completed the result is the last chunk; when even the first is
// closed, it is the first.
ChunkSettings* LevelConfig::LastNotCompletedChunk() {
    if (chunksSettings.empty()) return nullptr;
    WorldsConfigs* worlds = WorldsConfigs::Instance();
    ChunkSettings* last = nullptr;
    for (const auto& chunk : chunksSettings) {
        if (!worlds || !worlds->CanPlay(chunk.Get())) break;
        last = chunk.Get();
    }
    return last ? last : chunksSettings.front().Get();
}

void LevelConfig::CompleteLevel() {
    ProgressionEvents::LevelComplete().Invoke(*this);
    SetCompletedCounter(CompletedCounter() + 1);
    if (auto* chunks = LevelChunks::LevelChunksController::Instance()) chunks->ClearData();
    // True for the first completion, when the counter has just gone from 0 to 1; a replay makes it
    // 2 or more. GetNextLevel looks in the current world and gives null for its last level, so no
    // unlock animation is marked then.
    if (CompletedCounter() == 1) {
        showCompleteAnimation = true;
        if (WorldsConfigs* worlds = WorldsConfigs::Instance())
            if (LevelConfig* following = worlds->GetNextLevel(this)) following->showUnlockAnimation = true;
    }
    // Must precede OnCompleted: the last level's handler resets the world's progress inside that
    // call, and a flag set afterwards would be left standing for the next run.
    SetIsCompletedInWorldRun(true);
    OnCompleted.Invoke(this);
}

void LevelConfig::ConfigLoaded() {
    wasLoaded.emplace(sceneName + "wasLoaded", UserDataManager::Instance(), false);
    // The flag is read before it is set, so LevelStart is raised on the first load and not on
    // later ones.
    if (!wasLoaded->Value()) ProgressionEvents::LevelStart().Invoke(*this);
    wasLoaded->SetValue(true);
}

// ---- LevelsConfig -------------------------------------------------------------

void LevelsConfig::Init(WorldConfig* world) {
    const std::string& prefix = world ? world->DataName() : std::string();
    levelIndex.emplace(prefix + "LevelsConfigIndex", UserDataManager::Instance(), 0);
    firstLoad.emplace(prefix + "LevelsConfigFirstLoad", UserDataManager::Instance(), true);
}

// Gives the stored index as it is, possibly out of range; CurrentConfig is the one that clamps it.
int LevelsConfig::CurrentConfigIndex() { return levelIndex ? levelIndex->Value() : 0; }

int LevelsConfig::ClampStoredIndex() {
    if (!levelIndex) Init(nullptr);
    return ClampInto(*levelIndex, LevelsCount());
}

LevelConfig* LevelsConfig::CurrentConfig() {
    int index = ClampStoredIndex();
    if (index < 0) {
        Engine::Debug::LogError("LevelsConfig '" + name() + "' has no levels");
        return nullptr;
    }
    return configs[static_cast<size_t>(index)].Get();
}

void LevelsConfig::SetCurrentConfig(LevelConfig* level) { SetNextLevel(GetLevelIndex(level)); }

LevelConfig* LevelsConfig::NextConfig() {
    int next = CurrentConfigIndex() + 1;
    if (next < 1 || next >= LevelsCount()) return nullptr;
    return configs[static_cast<size_t>(next)].Get();
}

bool LevelsConfig::IsLastLevel() { return CurrentConfigIndex() + 1 >= LevelsCount(); }

void LevelsConfig::SetNextLevel(const std::string& scene) {
    auto found = std::find_if(configs.begin(), configs.end(),
                              [&](const Engine::Ref<LevelConfig>& c) { return c && c->sceneName == scene; });
    SetNextLevel(found == configs.end() ? -1 : static_cast<int>(found - configs.begin()));
}

// Stores the index unchecked. Lookups pass -1 for a level or scene they did not find;
// CurrentConfig later clamps that to 0, so LoadLevel with an unknown level loads the first one.
void LevelsConfig::SetNextLevel(int index) {
    if (!levelIndex) Init(nullptr);
    levelIndex->SetValue(index);
}

std::string LevelsConfig::GetNextLevel() {
    int index = CurrentConfigIndex();
    if (index < 0 || index >= LevelsCount() || !configs[static_cast<size_t>(index)]) return {};
    return configs[static_cast<size_t>(index)]->sceneName;
}

int LevelsConfig::GetLevelIndex(const LevelConfig* level) const {
    for (size_t i = 0; i < configs.size(); ++i)
        if (level && configs[i].Get() == level) return static_cast<int>(i);
    return -1;
}

void LevelsConfig::LoadLevel(LevelConfig* level) { LoadLevel(GetLevelIndex(level)); }

void LevelsConfig::LoadLevel(int index) {
    SetNextLevel(index);
    LoadCurrentLevel();
}

void LevelsConfig::LoadNextLevel() {
    if (IsLastLevel()) {
        ProgressionLinks::LoadMainMenu();
        return;
    }
    LoadLevel(CurrentConfigIndex() + 1);
}

void LevelsConfig::LoadCurrentLevel() {
    if (loading) {
        Engine::Debug::LogWarning("A level of '" + name() + "' is already loading; the request is ignored");
        return;
    }
    // Set before Show, which may call back at once and run OnLoadingShown, and on a failure
    // FinishLoad, before returning. Set afterwards, the flag would stay true and block later
    // loads.
    loading = true;
    if (ILoadingScreen* screen = ProgressionLinks::LoadingScreen()) {
        Engine::Ref<LevelsConfig> self(this);
        screen->Show([self] {
            if (self) self->OnLoadingShown();
        });
    } else {
        OnLoadingShown();
    }
}

void LevelsConfig::OnLoadingShown() {
    LevelConfig* level = CurrentConfig();
    if (!level) {
        FinishLoad(false);
        return;
    }
    BeforeLevelLoad.Invoke();
    pendingScene = level->sceneName;
    if (!Engine::SceneManager::SceneExists(pendingScene)) {
        // Broken designer data (the level names a scene that is not there): reported like
        // any other, which stops the headless game instead of retrying the load.
        Engine::ReportDesignerDataError("Level scene '" + pendingScene + "' does not exist (no file " +
                                        Engine::SceneManager::SceneFile(pendingScene).string() + ")");
        FinishLoad(false);
        return;
    }
    // Both handlers are added before LoadScene, so a result raised from within that call is not
    // missed. They share a key made of this object and the address of pendingScene, by which
    // FinishLoad can remove them without keeping the lambdas.
    Engine::SceneManager::sceneLoaded().Add(Engine::Delegate<void(Engine::Scene, Engine::LoadSceneMode)>::Keyed(
        this, &pendingScene, [this](Engine::Scene scene, Engine::LoadSceneMode) { SceneManagerOnSceneLoaded(scene.name()); }));
    Engine::SceneManager::sceneLoadFailed().Add(
        Engine::Delegate<void(const std::string&, const std::string&)>::Keyed(
            this, &pendingScene, [this](const std::string& scene, const std::string&) {
                if (scene == pendingScene) FinishLoad(false);
            }));
    Engine::SceneManager::LoadScene(pendingScene, Engine::LoadSceneMode::Single);
}

void LevelsConfig::SceneManagerOnSceneLoaded(const std::string& scene) {
    if (scene != pendingScene) return;
    // Ends the load first: listeners of LevelStart, raised by ConfigLoaded, can then start another
    // load without being turned away by the loading flag.
    FinishLoad(true);
    if (firstLoad) firstLoad->SetValue(false);
    if (LevelConfig* level = CurrentConfig()) level->ConfigLoaded();
}

// Ends a load on success and on failure, including failures that come before the two handlers are
// added. A loaded scene is uncovered with a fade, a failed load without delay.
void LevelsConfig::FinishLoad(bool success) {
    auto key = Engine::DelegateKey::Make(this, static_cast<const void*>(&pendingScene));
    Engine::SceneManager::sceneLoaded().RemoveKey(key);
    Engine::SceneManager::sceneLoadFailed().RemoveKey(key);
    loading = false;
    if (ILoadingScreen* screen = ProgressionLinks::LoadingScreen()) {
        if (success) screen->Hide(0.5f, 0.5f);
        else screen->Hide(0, 0);
    }
}

// Marks the current level as loaded just as SceneManagerOnSceneLoaded does, but without ending a
// load: the loading flag and the screen are untouched.
void LevelsConfig::HandleVehicleLoaded() {
    if (firstLoad) firstLoad->SetValue(false);
    if (LevelConfig* level = CurrentConfig()) level->ConfigLoaded();
}

int LevelsConfig::CompletedLevelsCount() {
    return static_cast<int>(std::count_if(configs.begin(), configs.end(), [](const Engine::Ref<LevelConfig>& c) {
        return c && c->IsCompletedInWorldRun();
    }));
}

void LevelsConfig::ResetProgress() {
    SetNextLevel(0);
    if (firstLoad) firstLoad->SetValue(true);
    for (auto& level : configs)
        if (level) level->ResetCompletedWorldRun();
}

// ---- WorldConfig --------------------------------------------------------------

void WorldConfig::BindUnlocked() {
    if (!isUnlocked) isUnlocked.emplace(worldName + "unlocked", UserDataManager::Instance(), defaultUnlocked);
}

bool WorldConfig::IsUnlocked() {
    BindUnlocked();
    return isUnlocked->Value();
}

bool WorldConfig::IsCompleted() {
    if (!isCompleted) isCompleted.emplace(worldName + "isCompleted", UserDataManager::Instance(), false);
    return isCompleted->Value();
}

int WorldConfig::CompleteCount() {
    if (!completeCount) completeCount.emplace(worldName + "completeCount", UserDataManager::Instance(), 0);
    return completeCount->Value();
}

int WorldConfig::CurrentLevelIndex() { return levelsConfig ? levelsConfig->CurrentConfigIndex() : -1; }

void WorldConfig::Init(WorldConfig* nextWorld) {
    next = nextWorld;
    isUnlocked.emplace(worldName + "unlocked", UserDataManager::Instance(), defaultUnlocked);
    isCompleted.emplace(worldName + "isCompleted", UserDataManager::Instance(), false);
    completeCount.emplace(worldName + "completeCount", UserDataManager::Instance(), 0);
    if (LevelsConfig* levels = levelsConfig.Get()) {
        levels->Init(this);
        const auto& configs = levels->Configs();
        for (size_t i = 0; i < configs.size(); ++i) {
            LevelConfig* level = configs[i].Get();
            if (!level) continue;
            // The last entry gets its own handler, which ends the world. With three levels, 0 and
            // 1 use OnLevelCompleted and 2 uses OnLastLevelCompleted.
            if (i + 1 < configs.size()) level->OnCompleted.Add(this, &WorldConfig::OnLevelCompleted);
            else level->OnCompleted.Add(this, &WorldConfig::OnLastLevelCompleted);
        }
    }
    // ResetProgress clears isCompleted after each pass through the world, so the lasting evidence
    // is completeCount. A world finished once therefore unlocks its follower again on each
    // initialisation, which also covers a follower added to the data later.
    if ((CompleteCount() > 0 || IsCompleted()) && next) next->Unlock();
}

void WorldConfig::Unlock() {
    // Worlds are initialised in list order and may unlock their follower before its own Init, so
    // the value may not exist yet.
    BindUnlocked();
    isUnlocked->SetValue(true);
}

void WorldConfig::OnLevelCompleted(LevelConfig*) { ProgressionLinks::LoadMainMenu(); }

void WorldConfig::OnLastLevelCompleted(LevelConfig*) {
    // Called for its side effect: it creates the stored value if needed, so the dereference below
    // is valid. CompleteCount does the same two lines down.
    IsCompleted();
    isCompleted->SetValue(true);
    CompleteCount();
    completeCount->SetValue(completeCount->Value() + 1);
    if (next) next->Unlock();
    ProgressionEvents::WorldComplete().Invoke(*this);
    // Comes after WorldComplete, so listeners still see the finished state, and needs isCompleted
    // set above, as ResetProgress returns early without it. The level index goes back to 0 before
    // the menu is loaded.
    ResetProgress();
    ProgressionLinks::LoadMainMenu();
}

void WorldConfig::ResetProgress() {
    if (!IsCompleted()) return;
    isCompleted->SetValue(false);
    if (levelsConfig) levelsConfig->ResetProgress();
}

int WorldConfig::LastNotCompletedLevelIndex() {
    if (!levelsConfig || levelsConfig->LevelsCount() == 0) return 0;
    const auto& configs = levelsConfig->Configs();
    for (size_t i = 0; i < configs.size(); ++i)
        if (configs[i] && !configs[i]->IsAllChunksCompleted()) return static_cast<int>(i);
    return static_cast<int>(configs.size()) - 1;
}

LevelConfig* WorldConfig::LastNotCompletedLevel() {
    if (!levelsConfig || levelsConfig->LevelsCount() == 0) return nullptr;
    return levelsConfig->Configs()[static_cast<size_t>(LastNotCompletedLevelIndex())].Get();
}

ChunkSettings* WorldConfig::LastNotCompletedChunk() {
    LevelConfig* level = LastNotCompletedLevel();
    return level ? level->LastNotCompletedChunk() : nullptr;
}

// ---- WorldsConfigs ------------------------------------------------------------

WorldsConfigs* WorldsConfigs::Instance() {
    auto& cached = CachedInstance();
    if (!cached) {
        auto* loaded = Engine::Resources::Load<WorldsConfigs>(ResourcePath);
        if (!loaded) {
            Engine::Debug::LogError(std::string("The worlds asset '") + ResourcePath + "' is missing or of another type");
            return nullptr;
        }
        // Cached before Init, so that an Instance call made during initialisation returns this
        // asset instead of loading again. A failed load is not cached, and the next call tries and
        // logs again.
        cached = loaded;
        loaded->Init();
    }
    return cached.Get();
}

void WorldsConfigs::Init() {
    if (inited) return;
    inited = true;
    auto& cached = CachedInstance();
    if (!cached) cached = this;
    currentWorldIndex.emplace(CurrentWorldIndexKey, UserDataManager::Instance(), 0);
    for (size_t i = 0; i < worlds.size(); ++i) {
        WorldConfig* world = worlds[i].Get();
        if (!world) {
            Engine::Debug::LogError("WorldsConfigs: world entry " + std::to_string(i) + " is empty");
            continue;
        }
        world->index = static_cast<int>(i);
        WorldConfig* following = i + 1 < worlds.size() ? worlds[i + 1].Get() : nullptr;
        // An empty world is not to be unlocked, so the world before it is treated as having no
        // follower.
        if (dynamic_cast<EmptyWorldConfig*>(following)) following = nullptr;
        world->Init(following);
    }
}

int WorldsConfigs::CurrentWorldIndex() {
    if (!currentWorldIndex) currentWorldIndex.emplace(CurrentWorldIndexKey, UserDataManager::Instance(), 0);
    int stored = currentWorldIndex->Value();
    int index = ClampInto(*currentWorldIndex, static_cast<int>(worlds.size()));
    if (index != stored && index >= 0)
        Engine::Debug::LogWarning("Stored world index " + std::to_string(stored) + " is out of range; using " +
                                  std::to_string(index));
    return index;
}

WorldConfig* WorldsConfigs::CurrentWorld() {
    int index = CurrentWorldIndex();
    return index < 0 ? nullptr : worlds[static_cast<size_t>(index)].Get();
}

int WorldsConfigs::CurrentLevelIndex() {
    WorldConfig* world = CurrentWorld();
    return world ? world->CurrentLevelIndex() : -1;
}

bool WorldsConfigs::IsEmptyWorldSelected() { return dynamic_cast<EmptyWorldConfig*>(CurrentWorld()) != nullptr; }

void WorldsConfigs::SetWorld(int index) {
    if (index < 0 || index >= static_cast<int>(worlds.size())) return;
    // Called to make sure currentWorldIndex exists before it is written.
    CurrentWorldIndex();
    currentWorldIndex->SetValue(index);
    WorldChanged.Invoke(worlds[static_cast<size_t>(index)].Get());
}

void WorldsConfigs::SetWorld(WorldConfig* world) {
    auto found = std::find_if(worlds.begin(), worlds.end(),
                              [&](const Engine::Ref<WorldConfig>& w) { return world && w.Get() == world; });
    SetWorld(found == worlds.end() ? -1 : static_cast<int>(found - worlds.begin()));
}

bool WorldsConfigs::SetWorldAndLevelBySceneName(const std::string& scene) {
    // Searches from the end, so a scene used by several levels resolves to the last of them.
    // Testing and then decrementing suits the unsigned counter: with two worlds the body sees 1,
    // then 0.
    for (size_t w = worlds.size(); w-- > 0;) {
        WorldConfig* world = worlds[w].Get();
        if (!world || dynamic_cast<EmptyWorldConfig*>(world) || !world->GetLevelsConfig()) continue;
        LevelsConfig* levels = world->GetLevelsConfig();
        const auto& configs = levels->Configs();
        for (size_t l = configs.size(); l-- > 0;) {
            if (configs[l] && configs[l]->sceneName == scene) {
                SetWorld(static_cast<int>(w));
                levels->SetNextLevel(static_cast<int>(l));
                return true;
            }
        }
    }
    return false;
}

LevelConfig* WorldsConfigs::GetNextLevel(const LevelConfig* level) {
    WorldConfig* world = CurrentWorld();
    if (!world || !world->GetLevelsConfig()) return nullptr;
    LevelsConfig* levels = world->GetLevelsConfig();
    int index = levels->GetLevelIndex(level);
    if (index < 0 || index + 1 >= levels->LevelsCount()) return nullptr;
    return levels->Configs()[static_cast<size_t>(index + 1)].Get();
}

// Flattens the current world's chunks across level borders, so a level's last chunk is followed by
// the first of the next level. Levels [A, B] and [C] give A, B, C, and GetNextChunk of B is C.
// Empty level entries are skipped, while empty chunk entries stay in the sequence as nulls.
std::vector<ChunkSettings*> WorldsConfigs::ChunkSequence() {
    std::vector<ChunkSettings*> sequence;
    sequence.reserve(50);
    WorldConfig* world = CurrentWorld();
    if (!world || !world->GetLevelsConfig()) return sequence;
    for (const auto& level : world->GetLevelsConfig()->Configs())
        if (level)
            for (const auto& chunk : level->chunksSettings) sequence.push_back(chunk.Get());
    return sequence;
}

ChunkSettings* WorldsConfigs::GetPrevChunk(const ChunkSettings* chunk) {
    auto sequence = ChunkSequence();
    for (size_t i = 1; i < sequence.size(); ++i)
        if (chunk && sequence[i] == chunk) return sequence[i - 1];
    return nullptr;
}

ChunkSettings* WorldsConfigs::GetNextChunk(const ChunkSettings* chunk) {
    auto sequence = ChunkSequence();
    for (size_t i = 0; i + 1 < sequence.size(); ++i)
        if (chunk && sequence[i] == chunk) return sequence[i + 1];
    return nullptr;
}

// A completed chunk stays playable whatever precedes it. A chunk with no predecessor, which
// includes one not found in the current world, is playable too.
bool WorldsConfigs::CanPlay(const ChunkSettings* chunk) {
    if (!chunk) return false;
    if (chunk->IsCompleted()) return true;
    ChunkSettings* previous = GetPrevChunk(chunk);
    return !previous || previous->IsCompleted();
}

bool WorldsConfigs::IsChunkCompleted(const ChunkSettings* chunk) { return chunk && chunk->IsCompleted(); }

WorldsConfigs::LevelInfo WorldsConfigs::GetIndexInfoForChunk(const ChunkSettings* chunk) {
    LevelInfo info;
    WorldConfig* world = CurrentWorld();
    if (!chunk || !world || !world->GetLevelsConfig()) return info;
    const auto& configs = world->GetLevelsConfig()->Configs();
    for (size_t l = 0; l < configs.size(); ++l) {
        if (!configs[l]) continue;
        const auto& chunks = configs[l]->chunksSettings;
        for (size_t c = 0; c < chunks.size(); ++c)
            if (chunks[c].Get() == chunk) {
                info.world = CurrentWorldIndex();
                info.level = static_cast<int>(l);
                info.chunk = static_cast<int>(c);
                return info;
            }
    }
    return info;
}

void WorldsConfigs::Play(ChunkSettings* chunk) {
    WorldConfig* world = CurrentWorld();
    if (!chunk || !world || !world->GetLevelsConfig()) return;
    LevelsConfig* levels = world->GetLevelsConfig();
    for (const auto& level : levels->Configs()) {
        if (!level) continue;
        const auto& chunks = level->chunksSettings;
        auto found = std::find_if(chunks.begin(), chunks.end(),
                                  [&](const Engine::Ref<ChunkSettings>& c) { return c.Get() == chunk; });
        if (found == chunks.end()) continue;
        // The level and chunk are stored before the load, which without a loading screen goes on
        // to request the scene within this call.
        levels->SetCurrentConfig(level.Get());
        LevelChunks::LevelChunksController::SetCurrentChunk(static_cast<int>(found - chunks.begin()));
        levels->LoadCurrentLevel();
        return;
    }
}

void WorldsConfigs::Play(LevelConfig*, ChunkSettings*) {
    WorldConfig* world = CurrentWorld();
    if (world && world->GetLevelsConfig()) world->GetLevelsConfig()->SetNextLevel(-1);
    LevelChunks::LevelChunksController::SetCurrentChunk(0);
}

// ---- LevelChangeListener ------------------------------------------------------

void LevelChangeListener::OnEnable() {
    WorldsConfigs* worlds = WorldsConfigs::Instance();
    WorldConfig* world = worlds ? worlds->CurrentWorld() : nullptr;
    // Remembered so that OnDisable unsubscribes from the same list even if the current world has
    // changed meanwhile. A listener that stays enabled does not follow such a change.
    subscribed = world ? world->GetLevelsConfig() : nullptr;
    if (subscribed) subscribed->BeforeLevelLoad.Add(this, &LevelChangeListener::Handler);
}

void LevelChangeListener::OnDisable() {
    if (subscribed) subscribed->BeforeLevelLoad.Remove(this, &LevelChangeListener::Handler);
    subscribed.Reset();
}

void LevelChangeListener::Handler() { beforeLevelChange.Invoke(); }

}  // namespace Scenes::Flarnow::Scripts::World
