#pragma once

namespace Gameplay {

/// Registers the hero, its inverse-kinematics stand-in and the vehicle effects.
void RegisterHeroAndEffectsTypes();

}  // namespace Gameplay
