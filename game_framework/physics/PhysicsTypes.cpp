/*
 * Describes one asset type and two trigger components to the engine's type registry, pairing text
 * names with C++ member pointers. All of it happens in one function. The names are separate
 * literals, so renaming a C++ member leaves its registered name unchanged.
 */
#include "game_framework/physics/PhysicsTypes.h"

#include "engine/runtime/MonoBehaviour.h"
#include "engine/core/TypeRegistry.h"
#include "game_framework/physics/LayerConfig.h"
#include "game_framework/physics/PhysicsTriggers.h"

namespace GameCore {

void RegisterPhysicsTypes() {
    using Engine::TypeRegistry;
    // Based on ScriptableObject, unlike the two components below. Each of the four layers is
    // registered as a Layer and Index pair, so a new one needs two entries here.
    TypeRegistry::Class<LayerConfig>("GameCore.LayerConfig")
        .Base<Engine::ScriptableObject>()
        .Field<&LayerConfig::groundLayer>("groundLayer")
        .Field<&LayerConfig::groundIndex>("groundIndex")
        .Field<&LayerConfig::baseLayer>("baseLayer")
        .Field<&LayerConfig::baseIndex>("baseIndex")
        .Field<&LayerConfig::partLayer>("partLayer")
        .Field<&LayerConfig::partIndex>("partIndex")
        .Field<&LayerConfig::inputLayer>("inputLayer")
        .Field<&LayerConfig::inputIndex>("inputIndex");
    using Utils::LayerTrigger;
    using Utils::PhysicsTrigger;
    // Besides its fields, this type registers three level methods by name; LayerTrigger below
    // registers fields only.
    TypeRegistry::Class<PhysicsTrigger>("GameCore.Utils.PhysicsTrigger")
        .Base<Engine::MonoBehaviour>()
        .Field<&PhysicsTrigger::TriggerEnterEvent>("TriggerEnterEvent")
        .Field<&PhysicsTrigger::TriggerExitEvent>("TriggerExitEvent")
        .Field<&PhysicsTrigger::useLayerMask>("useLayerMask")
        .Field<&PhysicsTrigger::layerMask>("layerMask")
        .Field<&PhysicsTrigger::triggered>("triggered")
        .Field<&PhysicsTrigger::started>("started")
        .Method<&PhysicsTrigger::OnLevelStart>("OnLevelStart")
        .Method<&PhysicsTrigger::OnLevelStop>("OnLevelStop")
        .Method<&PhysicsTrigger::OnLevelReset>("OnLevelReset");
    TypeRegistry::Class<LayerTrigger>("GameCore.Utils.LayerTrigger")
        .Base<Engine::MonoBehaviour>()
        .Field<&LayerTrigger::layerMask>("layerMask")
        .Field<&LayerTrigger::onEnter>("onEnter")
        .Field<&LayerTrigger::onExit>("onExit");
}

}  // namespace GameCore
