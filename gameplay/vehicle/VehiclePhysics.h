#pragma once
// The framework's physics settings as the vehicle pieces read them: the global
// freeze and the ground mask. Body snapshots live in the framework's registry
// (GameCore::Utils::PhysicsUtils) and joint snapshots in its
// GameCore::Utils::Copies::ConfigurableJointCopy. Main thread only.

namespace Scenes::Flarnow::Scripts::Parts {

/// Whether the global physics freeze is set.
bool PhysicsFrozen();
/// The ground mask of "Configs/LayerConfig" (layer 12 alone when the asset is missing).
int GroundLayerMask();

}  // namespace Scenes::Flarnow::Scripts::Parts
