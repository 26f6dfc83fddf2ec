#pragma once
// Light designer assets of the UI: textures, sprites, sprite sheets for inline
// rich-text icons, and fonts. They carry sizes and indices only; no pixels are
// loaded headless. Loaded with Resources::Load like any designer asset, e.g.
//   {"type": "Engine.Sprite", "name": "Coin", "fields": {"rect": [0, 0, 64, 64]}}

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/data/Resources.h"
#include "engine/math/Math.h"

namespace Engine {

class Texture : public ScriptableObject {
public:
    int width = 0;
    int height = 0;
};

class Sprite : public ScriptableObject {
public:
    Ref<Texture> texture;
    /// Pixel rectangle in the texture; its size is the sprite's native size.
    Rect rect{0, 0, 100, 100};
    Vector2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    /// Nine-slice borders (left, bottom, right, top) in pixels.
    Vector4 border;

    Vector2 size() const { return rect.Size(); }
};

/// A sprite sheet for `<sprite=N>` tags in labels: sprite N is sprites[N].
class SpriteAsset : public ScriptableObject {
public:
    std::vector<Ref<Sprite>> sprites;

    int count() const { return static_cast<int>(sprites.size()); }
    /// Sprite `index`, or null when out of range or gone.
    Sprite* Get(int index) const;
};

/// A font by its metrics only: every character advances `advance` x size and a
/// line is `lineHeight` x size (a monospace stand-in for real glyph metrics).
class Font : public ScriptableObject {
public:
    std::string familyName;
    float advance = 0.6f;
    float lineHeight = 1.2f;
    /// Characters a missing-glyph check treats as present; empty: all.
    std::string characters;
};

}  // namespace Engine
