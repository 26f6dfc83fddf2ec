#include "game_framework/physics/PhysicsTypes.h"

namespace GameCore {

void RegisterPhysicsTypes() {}

}  // namespace GameCore
