#include "engine/media/MediaTypes.h"

namespace Engine {

void RegisterMediaTypes() {}

}  // namespace Engine
