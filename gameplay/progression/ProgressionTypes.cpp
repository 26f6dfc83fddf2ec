/*
 * Describes the progression types to the engine's registry and connects the level flow to
 * progression. Each Register function covers one group of types and gives the registry their
 * names, bases and interfaces, and the fields and methods to be known by name.
 * RegisterProgressionTypes runs the groups and then installs two level-flow callbacks. These look
 * up their targets when they are called, so installing them does not load the worlds asset.
 */
#include "gameplay/progression/ProgressionTypes.h"

#include "engine/core/TypeRegistry.h"
#include "gameplay/progression/Collectables.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/progression/LevelGoal.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "gameplay/vehicle/LevelBase.h"

namespace Gameplay {

namespace {

using Engine::TypeRegistry;

// The strings are names separate from the C++ identifiers, and the compiler checks the member
// pointers but not the strings. After a member is renamed the code still builds with the old
// string, so changing a string is a separate decision that affects whatever uses that name.
void RegisterWorldTypes() {
    using namespace Scenes::Flarnow::Scripts::World;
    TypeRegistry::Class<LevelConfig>("Scenes.Flarnow.Scripts.World.LevelConfig")
        .Base<Engine::ScriptableObject>()
        .Field<&LevelConfig::sceneName>("sceneName")
        .Field<&LevelConfig::chunksSettings>("chunksSettings");
    TypeRegistry::Class<LevelsConfig>("Scenes.Flarnow.Scripts.World.LevelsConfig")
        .Base<Engine::ScriptableObject>()
        .Field<&LevelsConfig::configs>("configs");
    // The member worldName is registered as "name". Its value also prefixes the stored unlock and
    // completion keys in WorldConfig, so changing it in the data starts those values under new
    // keys.
    TypeRegistry::Class<WorldConfig>("Scenes.Flarnow.Scripts.World.WorldConfig")
        .Base<Engine::ScriptableObject>()
        .Field<&WorldConfig::icon>("icon")
        .Field<&WorldConfig::dataName>("dataName")
        .Field<&WorldConfig::worldName>("name")
        .Field<&WorldConfig::levelsConfig>("levelsConfig")
        .Field<&WorldConfig::incomeMultiplier>("incomeMultiplier")
        .Field<&WorldConfig::unlockPrice>("unlockPrice")
        .Field<&WorldConfig::defaultUnlocked>("defaultUnlocked");
    // Adds no fields of its own; the separate type is what matters, because WorldsConfigs
    // recognises an empty world by a dynamic_cast to it.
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
    // Has no registered fields. Its four interfaces are listed one by one, since the registry is
    // told of interfaces separately from the base.
    TypeRegistry::Class<LevelChunksController>("Scenes.Flarnow.Scripts.LevelChunks.LevelChunksController")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelInit>()
        .Implements<ILevelStart>()
        .Implements<ILevelReset>()
        .Implements<ILevelStop>();
}

void RegisterGoalTypes() {
    using namespace Scenes::Flarnow::Scripts::LevelChunks;
    TypeRegistry::Class<MetaTrigger>("Scenes.Flarnow.Scripts.LevelChunks.MetaTrigger")
        .Base<GameCore::Utils::LayerTrigger>()
        .Field<&MetaTrigger::onCompleted>("onCompleted");
    // Only crateContainer is registered. The animator, trigger, parent chunk and next chunk
    // settings are looked up by MetaCrate::Awake and so need no entry.
    TypeRegistry::Class<MetaCrate>("Scenes.Flarnow.Scripts.LevelChunks.MetaCrate")
        .Base<Engine::MonoBehaviour>()
        .Field<&MetaCrate::crateContainer>("crateContainer");
}

void RegisterPickUpTypes() {
    using namespace Game::Scripts;
    using namespace Game::Elements;
    // LevelCoin and CollectableCrate below name Collectable as their base and list just what they
    // add.
    TypeRegistry::Class<Collectable>("Game.Scripts.Collectable")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelReset>()
        .Field<&Collectable::OnReseted>("OnReseted")
        .Field<&Collectable::parent>("parent")
        .Field<&Collectable::collect>("collect")
        .Field<&Collectable::isCollected>("isCollected")
        .Method<&Collectable::Collect>("Collect");
    TypeRegistry::Class<LevelCoin>("Game.Scripts.LevelCoin")
        .Base<Collectable>()
        .Field<&LevelCoin::coinCollectSound>("coinCollectSound");
    TypeRegistry::Class<CoinsContainer>("Game.Scripts.CoinsContainer")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelInit>()
        .Field<&CoinsContainer::coin>("coin");

    using namespace Scenes::Flarnow::Scripts::Crates;
    // The registered name carries a Crate segment before Reward that the C++ name used here does
    // not show, so do not derive one from the other.
    TypeRegistry::Class<Reward>("Scenes.Flarnow.Scripts.Crates.Crate.Reward")
        .Field<&Reward::part>("part")
        .Field<&Reward::currencyNode>("currencyNode")
        .Field<&Reward::currencyAmount>("currencyAmount");
    TypeRegistry::Class<CollectableCrate>("Scenes.Flarnow.Scripts.Crates.CollectableCrate")
        .Base<Collectable>()
        .Implements<ILevelInit>()
        .Field<&CollectableCrate::reward>("reward")
        .Field<&CollectableCrate::coinCollectSound>("coinCollectSound")
        .Method<&CollectableCrate::SetAsGiven>("SetAsGiven");
}

void LinkLevelFlow() {
    // After a run, the crates collected on the road open first (while their
    // level is still loaded), then a new part is presented.
    Game::LevelFlow::PresentNewPart = [](std::function<void()> done) {
        using namespace Scenes::Flarnow::Scripts::Crates;
        // Without crates there is nothing to open first, so the random part is given at once and
        // done goes straight to it.
        if (!CratesDepot::IsAnyCrate()) {
            RewardGiver::GiveRandomPart(std::move(done));
            return;
        }
        // The lambda is mutable because it moves done out of its own capture, so it can pass on a
        // usable done only once. GiveRandomPart comes last in the chain and receives done.
        CratesDepot::GiveAllToPlayer([done = std::move(done)]() mutable { RewardGiver::GiveRandomPart(std::move(done)); });
    };
    using namespace Scenes::Flarnow::Scripts::World;
    // The target is looked up at each call, so a change of world or level after registration is
    // respected. If the worlds asset, the world, its level list or the level is missing, nothing
    // is completed.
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
    RegisterGoalTypes();
    RegisterPickUpTypes();
    LinkLevelFlow();
    // Hooks the run statistics to the runtime's reset (each app start begins afresh).
    Scenes::Flarnow::Scripts::LevelChunks::LevelStatistics::BeginRun();
}

}  // namespace Gameplay
