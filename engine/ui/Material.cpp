/*
 * Copies materials and looks up their named properties, with floats and colours in separate maps,
 * so one name may exist in both.
 */
#include "engine/ui/Material.h"

namespace Engine {

// ---- Material ----

Material* Material::Copy(const Material& source) {
    auto* copy = ScriptableObject::CreateInstance<Material>();
    copy->SetName(source.name());
    copy->mainTexture = source.mainTexture;
    copy->mainTextureOffset = source.mainTextureOffset;
    copy->mainTextureScale = source.mainTextureScale;
    // The maps are copied by value, so setting a property on the copy leaves the source unchanged.
    copy->floats = source.floats;
    copy->colors = source.colors;
    return copy;
}

bool Material::HasProperty(const std::string& name) const { return floats.count(name) || colors.count(name); }

float Material::GetFloat(const std::string& name) const {
    // Uses find so that reading an unknown name adds no entry.
    auto it = floats.find(name);
    return it == floats.end() ? 0.0f : it->second;
}

Color Material::GetColor(const std::string& name) const {
    auto it = colors.find(name);
    return it == colors.end() ? Color() : it->second;
}

}  // namespace Engine
