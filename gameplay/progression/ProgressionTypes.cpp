#include "gameplay/progression/ProgressionTypes.h"

namespace Gameplay {

void RegisterProgressionTypes() {}

}  // namespace Gameplay
