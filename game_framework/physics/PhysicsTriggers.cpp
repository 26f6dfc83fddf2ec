/*
 * Filters the engine's trigger callbacks by layer, then calls the subclass hook before the
 * designer event on entry, so listeners see the subclass's work already done.
 */
#include "game_framework/physics/PhysicsTriggers.h"

#include "engine/scene/GameObject.h"
#include "game_framework/physics/LayerConfig.h"

namespace GameCore::Utils {

bool PhysicsTrigger::Qualifies(const Engine::Collider* other) const {
    return !useLayerMask || (other && LayerConfig::IsInLayer(other->gameObject(), layerMask.value));
}

void PhysicsTrigger::OnTriggerEnter(Engine::Collider* other) {
    if (!started || triggered || !Qualifies(other)) return;
    // Set before the hook and the event, so an entry caused by either of them cannot fire the
    // trigger again.
    triggered = true;
    InternalTrigger();
    TriggerEnterEvent.Invoke();
}

void PhysicsTrigger::OnTriggerExit(Engine::Collider* other) {
    if (!started || !Qualifies(other)) return;
    TriggerExitEvent.Invoke();
}

bool LayerTrigger::Qualifies(Engine::Collider* other) const {
    // The null check must come first, because the later conditions dereference other.
    return other && LayerConfig::IsInLayer(other->gameObject(), layerMask.value) && other->attachedRigidbody();
}

void LayerTrigger::OnTriggerEnter(Engine::Collider* other) {
    if (!Qualifies(other)) return;
    InternalTriggerEnter(other);
    onEnter.Invoke();
}

void LayerTrigger::OnTriggerExit(Engine::Collider* other) {
    if (!Qualifies(other)) return;
    InternalTriggerExit();
    onExit.Invoke();
}

}  // namespace GameCore::Utils
