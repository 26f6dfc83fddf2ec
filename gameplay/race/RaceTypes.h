#pragma once

namespace Gameplay {

/// Registers the part behaviours, the car inputs, the water and the race elements.
void RegisterRaceTypes();

}  // namespace Gameplay
