/*
 * Connects a crate to the trigger above it: Awake finds the trigger and subscribes, an entry
 * during play raises onCompleted, and the crate's handler starts the animation.
 */
#include "gameplay/progression/LevelGoal.h"

#include "game_framework/GameController.h"
#include "gameplay/progression/WorldsConfigs.h"

namespace Scenes::Flarnow::Scripts::LevelChunks {

void MetaTrigger::InternalTriggerEnter(Engine::Collider*) {
    if (GameCore::GameController::Instance().CurrentGameState() == GameCore::GameState::GAMEPLAY)
        onCompleted.Invoke();
}

void MetaCrate::Awake() {
    animator = GetComponentInChildren<Engine::Animator>(true);
    metaTrigger = GetComponentInParent<MetaTrigger>(true);
    if (metaTrigger) metaTrigger->onCompleted.AddListener(Engine::Delegate<void()>(this, &MetaCrate::OnGoalReached));
    parentChunk = GetComponentInParent<LevelChunk>(true);
    World::WorldsConfigs* worlds = World::WorldsConfigs::Instance();
    // Stays null when the chunk is the last of the current world, since GetNextChunk does not look
    // into the next world.
    if (worlds && parentChunk && parentChunk->settings) nextChunkSettings = worlds->GetNextChunk(parentChunk->settings.Get());
}

void MetaCrate::OnDestroy() {
    // An equal delegate, built from the same object and method, removes the one added in Awake.
    if (metaTrigger) metaTrigger->onCompleted.RemoveListener(Engine::Delegate<void()>(this, &MetaCrate::OnGoalReached));
}

void MetaCrate::OnGoalReached() {
    if (animator) animator->SetTrigger(Collect);
}

}  // namespace Scenes::Flarnow::Scripts::LevelChunks
