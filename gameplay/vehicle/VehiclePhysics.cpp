/*
 * Looks up the freeze flag and the ground mask on each call, keeping no copy of either.
 */
#include "gameplay/vehicle/VehiclePhysics.h"

#include "game_framework/physics/LayerConfig.h"
#include "game_framework/physics/PhysicsUtils.h"

namespace Scenes::Flarnow::Scripts::Parts {

bool PhysicsFrozen() { return GameCore::Utils::PhysicsUtils::Frozen(); }

int GroundLayerMask() {
    const GameCore::LayerConfig* config = GameCore::LayerConfig::Instance();
    // The fallback is a bit mask, 4096, not the layer number.
    return config ? config->GroundLayer().value : 1 << 12;
}

}  // namespace Scenes::Flarnow::Scripts::Parts
