#pragma once

namespace Gameplay {

/// Registers the objectives, their registry, the target arrow and the player's figure marker.
void RegisterAchievementTypes();

}  // namespace Gameplay
