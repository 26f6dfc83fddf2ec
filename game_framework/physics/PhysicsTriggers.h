#pragma once
// Trigger volumes of the level. Both react to OnTriggerEnter/Exit of the
// engine (so they need a trigger collider on their object). Main thread only.

#include "engine/data/DesignerEvent.h"
#include "engine/scene/LayerMask.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/physics/Collider.h"
#include "game_framework/toolbox/LevelElements.h"

namespace GameCore::Utils {

/// Fires once per run: enter counts only between the level's start and stop
/// and only until the next reset; exit fires on every qualifying exit while
/// started. With useLayerMask, only objects in layerMask count. A level
/// element: the level runner calls OnLevelStart, OnLevelStop and OnLevelReset.
class PhysicsTrigger : public Engine::MonoBehaviour,
                       public Game::Elements::ILevelStart,
                       public Game::Elements::ILevelStop,
                       public Game::Elements::ILevelReset {
public:
    bool Triggered() const { return triggered; }
    virtual void InternalTrigger() {}
    void OnLevelStart() override { started = true; }
    void OnLevelStop() override { started = false; }
    void OnLevelReset() override { triggered = false; }
    void OnDisable() override {}

    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;

    Engine::DesignerEvent TriggerEnterEvent;
    Engine::DesignerEvent TriggerExitEvent;
    bool useLayerMask = false;
    Engine::LayerMask layerMask;
    bool triggered = false;
    bool started = false;

private:
    bool Qualifies(const Engine::Collider* other) const;
};

/// Fires on every enter and exit of a collider that has a body and whose
/// object is in layerMask.
class LayerTrigger : public Engine::MonoBehaviour {
public:
    virtual void InternalTriggerEnter(Engine::Collider* /*collider*/) {}
    virtual void InternalTriggerExit() {}

    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;

    Engine::LayerMask layerMask;
    Engine::DesignerEvent onEnter;
    Engine::DesignerEvent onExit;

private:
    bool Qualifies(Engine::Collider* other) const;
};

}  // namespace GameCore::Utils
