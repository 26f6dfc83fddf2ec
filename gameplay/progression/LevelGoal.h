#pragma once
// The goal at a chunk's end: a trigger that reports the vehicle reaching it
// during play, and the crate that plays its collect animation then. Reaching
// the goal neither stops the run nor changes the active chunk. Main thread only.

#include "engine/data/DesignerEvent.h"
#include "engine/scene/GameObject.h"
#include "engine/media/Media.h"
#include "game_framework/physics/PhysicsTriggers.h"
#include "gameplay/progression/LevelChunks.h"

namespace Scenes::Flarnow::Scripts::LevelChunks {

/// A layer trigger that raises onCompleted when entered in the GAMEPLAY state
/// (its onEnter follows in any state).
class MetaTrigger : public GameCore::Utils::LayerTrigger {
public:
    Engine::DesignerEvent onCompleted;
    void InternalTriggerEnter(Engine::Collider* collider) override;
};

/// The goal crate under a MetaTrigger: sets its animator's "Collect" trigger
/// when the goal is reached.
class MetaCrate : public Engine::MonoBehaviour {
public:
    static constexpr const char* Collect = "Collect";

    Engine::Ref<Engine::GameObject> crateContainer;
    Engine::Ref<LevelChunk> parentChunk;
    Engine::Ref<ChunkSettings> nextChunkSettings;
    Engine::Ref<Engine::Animator> animator;
    Engine::Ref<MetaTrigger> metaTrigger;

    void Awake() override;
    void OnDestroy() override;

private:
    void OnGoalReached();
};

}  // namespace Scenes::Flarnow::Scripts::LevelChunks
