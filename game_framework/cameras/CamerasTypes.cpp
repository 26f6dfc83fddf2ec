#include "game_framework/cameras/CamerasTypes.h"

namespace GameCore {

void RegisterCameraTypes() {}

}  // namespace GameCore
