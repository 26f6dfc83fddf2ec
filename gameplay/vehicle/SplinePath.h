#pragma once
// The level's path: a closed loop through the positions of the object's
// children, in sibling order, walked at constant speed per segment. Path time
// runs over [0, 1); times outside wrap around. Main thread only.

#include "engine/runtime/MonoBehaviour.h"
#include "engine/math/Math.h"

namespace Scenes::Flarnow::Scripts {

class SplinePath : public Engine::MonoBehaviour {
public:
    /// The point at path time `t` (wrapped into [0, 1)); the object's position without children.
    Engine::Vector3 GetPoint(float t) const;
    /// The path time of the point of the loop closest to `position`.
    float GetClosestTime(const Engine::Vector3& position) const;
};

}  // namespace Scenes::Flarnow::Scripts
