#include "engine/tween/TweenTypes.h"

namespace Engine {

void RegisterTweenTypes() {}

}  // namespace Engine
