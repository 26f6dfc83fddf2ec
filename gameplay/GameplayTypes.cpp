#include "gameplay/GameplayTypes.h"

#include "gameplay/progression/ProgressionTypes.h"
#include "gameplay/vehicle/VehicleTypes.h"

namespace Gameplay {

void RegisterTypes() {
    RegisterVehicleTypes();
    RegisterProgressionTypes();
}

}  // namespace Gameplay
