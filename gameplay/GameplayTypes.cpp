#include "gameplay/GameplayTypes.h"

#include "gameplay/debug/DebugPanels.h"
#include "gameplay/progression/ProgressionTypes.h"
#include "gameplay/vehicle/VehicleTypes.h"

namespace Gameplay {

void RegisterTypes() {
    RegisterVehicleTypes();
    RegisterProgressionTypes();
    RegisterDebugTypes();
}

}  // namespace Gameplay
