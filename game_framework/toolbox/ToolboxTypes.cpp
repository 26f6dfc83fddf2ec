#include "game_framework/toolbox/ToolboxTypes.h"

namespace GameCore {

void RegisterToolboxTypes() {}

}  // namespace GameCore
