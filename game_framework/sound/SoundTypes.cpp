#include "game_framework/sound/SoundTypes.h"

namespace GameCore {

void RegisterSoundTypes() {}

}  // namespace GameCore
