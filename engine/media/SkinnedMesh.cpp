/*
 * Looks up blend shapes by name or index on a mesh and keeps each renderer's weights in an array
 * that grows only on a valid write, so reads allow for it being shorter than the mesh's list.
 */
#include "engine/media/SkinnedMesh.h"

#include <cmath>

namespace Engine {

int Mesh::GetBlendShapeIndex(const std::string& name) const {
    for (size_t i = 0; i < blendShapeNames.size(); ++i)
        if (blendShapeNames[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& Mesh::GetBlendShapeName(int index) const {
    static const std::string none;
    return index >= 0 && index < blendShapeCount() ? blendShapeNames[static_cast<size_t>(index)] : none;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    if (!sharedMesh || index < 0 || index >= sharedMesh->blendShapeCount()) return 0;
    return static_cast<size_t>(index) < weights_.size() ? weights_[static_cast<size_t>(index)] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float value) {
    if (!sharedMesh || index < 0 || index >= sharedMesh->blendShapeCount() || !std::isfinite(value)) return;
    // The mesh may have changed since the last write; new entries start at 0 and existing weights
    // keep their index.
    if (weights_.size() < static_cast<size_t>(sharedMesh->blendShapeCount()))
        weights_.resize(static_cast<size_t>(sharedMesh->blendShapeCount()), 0.0f);
    weights_[static_cast<size_t>(index)] = value;
}

}  // namespace Engine
