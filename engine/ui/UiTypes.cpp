#include "engine/ui/UiTypes.h"

namespace Engine {

void RegisterUiTypes() {}

}  // namespace Engine
