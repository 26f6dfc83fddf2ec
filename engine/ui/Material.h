#pragma once
// Materials as game code sees them headless: the main texture with its offset
// and scale, and named float and colour properties. Renderers and interface
// graphics share them; a copy made from code belongs to the runtime. Main
// thread only.

#include <map>
#include <string>

#include "engine/core/Object.h"
#include "engine/data/Resources.h"
#include "engine/math/Math.h"
#include "engine/ui/UiAssets.h"

namespace Engine {

/// A material: its main texture placement and named properties. Designer data:
///   {"type": "Engine.Material", "name": "Water", "fields": {"floats": {"_Glossiness": 0.5},
///    "colors": {"_Color": [1, 1, 1, 1]}}}
class Material : public ScriptableObject {
public:
    Ref<Texture> mainTexture;
    Vector2 mainTextureOffset;
    Vector2 mainTextureScale{1, 1};
    std::map<std::string, float> floats;
    std::map<std::string, Color> colors;

    /// A copy of `source` (its name, texture placement and properties), owned by the runtime.
    static Material* Copy(const Material& source);
    /// Whether the material has a float or colour property of that name.
    bool HasProperty(const std::string& name) const;
    void SetFloat(const std::string& name, float value) { floats[name] = value; }
    float GetFloat(const std::string& name) const;
    void SetColor(const std::string& name, const Color& value) { colors[name] = value; }
    Color GetColor(const std::string& name) const;
};

}  // namespace Engine
