#pragma once
// The designer asset naming the game's physics layers, loaded from
// "Configs/LayerConfig". Main thread only.

#include "engine/scene/GameObject.h"
#include "engine/scene/LayerMask.h"
#include "engine/data/Resources.h"

namespace GameCore {

class LayerConfig : public Engine::ScriptableObject {
public:
    /// The loaded asset, kept once found; null while it is missing (each call retries).
    static LayerConfig* Instance();
    /// Whether bit (object layer AND 31) of the mask is set; false for a null object.
    static bool IsInLayer(const Engine::GameObject* object, int mask);

    Engine::LayerMask GroundLayer() const { return groundLayer; }
    int GroundLayerIndex() const { return groundIndex; }
    Engine::LayerMask BaseLayer() const { return baseLayer; }
    int BaseLayerIndex() const { return baseIndex; }
    Engine::LayerMask PartLayer() const { return partLayer; }
    int PartLayerIndex() const { return partIndex; }
    Engine::LayerMask InputLayer() const { return inputLayer; }
    int InputLayerIndex() const { return inputIndex; }

    /// Names the vehicle layers "Part" and "BasePart" (Engine::LayerMask) so
    /// designer data and masks can use the names. Called by the app at start-up.
    void ApplyLayerNames() const;

    Engine::LayerMask groundLayer;
    int groundIndex = 0;
    Engine::LayerMask baseLayer;
    int baseIndex = 0;
    Engine::LayerMask partLayer;
    int partIndex = 0;
    Engine::LayerMask inputLayer;
    int inputIndex = 0;
};

}  // namespace GameCore
