#pragma once
// Meshes with blend shapes and the renderer that weights them: enough for
// gameplay that deforms a model by its shape keys (dents) and puts it back.
// Headless there is no vertex data: a mesh asset names its blend shapes, and
// the renderer keeps one weight per shape of its shared mesh.
//
// Threading: main thread only. Weights are per renderer; the mesh is shared.

#include <string>
#include <vector>

#include "engine/data/Resources.h"
#include "engine/scene/Component.h"

namespace Engine {

/// A mesh asset: its blend shapes by name (in index order).
class Mesh : public ScriptableObject {
public:
    std::vector<std::string> blendShapeNames;

    int blendShapeCount() const { return static_cast<int>(blendShapeNames.size()); }
    /// The index of the named shape, or -1.
    int GetBlendShapeIndex(const std::string& name) const;
    const std::string& GetBlendShapeName(int index) const;
};

/// Draws a shared mesh deformed by its blend-shape weights (percent, 0 = none).
class SkinnedMeshRenderer : public Behaviour {
public:
    Ref<Mesh> sharedMesh;

    /// The weight of shape `index`; 0 for an index the mesh does not have.
    float GetBlendShapeWeight(int index) const;
    /// Sets the weight of shape `index`; an index the mesh does not have, or a
    /// value that is not finite, changes nothing.
    void SetBlendShapeWeight(int index, float value);

private:
    std::vector<float> weights_;
};

}  // namespace Engine
