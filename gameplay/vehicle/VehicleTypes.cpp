#include "gameplay/vehicle/VehicleTypes.h"

namespace Gameplay {

void RegisterVehicleTypes() {}

}  // namespace Gameplay
