/*
 * Loads and keeps the shared layer asset, tests objects against layer masks and passes the vehicle
 * layer names to the engine.
 */
#include "game_framework/physics/LayerConfig.h"

#include "engine/runtime/Runtime.h"

namespace GameCore {

namespace {
Engine::Ref<LayerConfig>& Kept() {
    static Engine::Ref<LayerConfig> instance;
    return instance;
}
}  // namespace

LayerConfig* LayerConfig::Instance() {
    Engine::Ref<LayerConfig>& kept = Kept();
    if (!kept) kept = Engine::Resources::Load<LayerConfig>("Configs/LayerConfig");
    return kept.Get();
}

bool LayerConfig::IsInLayer(const Engine::GameObject* object, int mask) {
    if (!object) return false;
    // The unsigned shift keeps bit 31 usable. Mask 4 with layer 2 gives 1, with layer 3 gives 0.
    return ((static_cast<unsigned>(mask) >> (object->layer() & 31)) & 1u) != 0;
}

void LayerConfig::ApplyLayerNames() const {
    Engine::LayerMask::SetLayerName(partIndex, "Part");
    Engine::LayerMask::SetLayerName(baseIndex, "BasePart");
}

}  // namespace GameCore
