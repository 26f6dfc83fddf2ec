/*
 * Checks sprite indices before the lookup, so negative ones never reach the vector.
 */
#include "engine/ui/UiAssets.h"

namespace Engine {

Sprite* SpriteAsset::Get(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return sprites[index].Get();
}

}  // namespace Engine
