#include "gameplay/progression/ProgressionTypes.h"

#include "engine/TypeRegistry.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "gameplay/vehicle/LevelBase.h"

namespace Gameplay {

namespace {

using Engine::TypeRegistry;

void RegisterWorldTypes() {
    using namespace Scenes::Flarnow::Scripts::World;
    TypeRegistry::Class<LevelConfig>("Scenes.Flarnow.Scripts.World.LevelConfig")
        .Base<Engine::ScriptableObject>()
        .Field<&LevelConfig::sceneName>("sceneName")
        .Field<&LevelConfig::chunksSettings>("chunksSettings");
    TypeRegistry::Class<LevelsConfig>("Scenes.Flarnow.Scripts.World.LevelsConfig")
        .Base<Engine::ScriptableObject>()
        .Field<&LevelsConfig::configs>("configs");
    TypeRegistry::Class<WorldConfig>("Scenes.Flarnow.Scripts.World.WorldConfig")
        .Base<Engine::ScriptableObject>()
        .Field<&WorldConfig::icon>("icon")
        .Field<&WorldConfig::dataName>("dataName")
        .Field<&WorldConfig::worldName>("name")
        .Field<&WorldConfig::levelsConfig>("levelsConfig")
        .Field<&WorldConfig::incomeMultiplier>("incomeMultiplier")
        .Field<&WorldConfig::unlockPrice>("unlockPrice")
        .Field<&WorldConfig::defaultUnlocked>("defaultUnlocked");
    TypeRegistry::Class<EmptyWorldConfig>("Scenes.Flarnow.Scripts.World.EmptyWorldConfig").Base<WorldConfig>();
    TypeRegistry::Class<WorldsConfigs>("Scenes.Flarnow.Scripts.World.WorldsConfigs")
        .Base<Engine::ScriptableObject>()
        .Field<&WorldsConfigs::worlds>("worlds");
    TypeRegistry::Class<LevelChangeListener>("Scenes.Flarnow.Scripts.World.LevelChangeListener")
        .Base<Engine::MonoBehaviour>()
        .Field<&LevelChangeListener::beforeLevelChange>("beforeLevelChange");
}

void RegisterChunkTypes() {
    using namespace Scenes::Flarnow::Scripts::LevelChunks;
    using namespace Game::Elements;
    TypeRegistry::Class<ChunkSettings>("Scenes.Flarnow.Scripts.LevelChunks.ChunkSettings")
        .Base<Engine::ScriptableObject>()
        .Field<&ChunkSettings::title>("title");
    TypeRegistry::Class<ChunkCameraSettings>("Scenes.Flarnow.Scripts.LevelChunks.ChunkCameraSettings")
        .Field<&ChunkCameraSettings::camPosOffset>("camPosOffset")
        .Field<&ChunkCameraSettings::camRotOffset>("camRotOffset")
        .Field<&ChunkCameraSettings::LookAtSpeed>("LookAtSpeed")
        .Field<&ChunkCameraSettings::PosSpeed>("PosSpeed")
        .Field<&ChunkCameraSettings::RotSpeed>("RotSpeed")
        .Field<&ChunkCameraSettings::ScaleSpeed>("ScaleSpeed")
        .Field<&ChunkCameraSettings::DistanceScale>("DistanceScale")
        .Field<&ChunkCameraSettings::PrevievCameraPath>("PrevievCameraPath");
    TypeRegistry::Class<ChunkEndPoint>("Scenes.Flarnow.Scripts.LevelChunks.ChunkEndPoint").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<ContentContainer>("Scenes.Flarnow.Scripts.LevelChunks.ContentContainer")
        .Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<LevelChunk>("Scenes.Flarnow.Scripts.LevelChunks.LevelChunk")
        .Base<Engine::MonoBehaviour>()
        .Field<&LevelChunk::cameraSettings>("cameraSettings")
        .Field<&LevelChunk::settings>("settings")
        .Field<&LevelChunk::completed>("completed");
    TypeRegistry::Class<LevelChunksController>("Scenes.Flarnow.Scripts.LevelChunks.LevelChunksController")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelInit>()
        .Implements<ILevelStart>()
        .Implements<ILevelReset>()
        .Implements<ILevelStop>();
}

void LinkLevelFlow() {
    using namespace Scenes::Flarnow::Scripts::World;
    Game::LevelFlow::CompleteLevel = [] {
        WorldsConfigs* worlds = WorldsConfigs::Instance();
        WorldConfig* world = worlds ? worlds->CurrentWorld() : nullptr;
        LevelsConfig* levels = world ? world->GetLevelsConfig() : nullptr;
        if (LevelConfig* level = levels ? levels->CurrentConfig() : nullptr) level->CompleteLevel();
    };
}

}  // namespace

void RegisterProgressionTypes() {
    RegisterWorldTypes();
    RegisterChunkTypes();
    LinkLevelFlow();
    // Hooks the run statistics to the runtime's reset (each app start begins afresh).
    Scenes::Flarnow::Scripts::LevelChunks::LevelStatistics::BeginRun();
}

}  // namespace Gameplay
