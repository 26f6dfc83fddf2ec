#pragma once
// Drawable UI elements: the Graphic base (colour, raycast target), Image
// (sprite, fill) and RawImage (texture). Headless they draw nothing but keep
// their full state, and they are what the event system hits: an active,
// enabled graphic with raycastTarget on a RectTransform under a canvas, not
// below a canvas group that blocks raycasts. Main thread only.

#include "engine/scene/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/Material.h"
#include "engine/ui/UiAssets.h"

namespace Engine {

class Canvas;
class RectTransform;

class Graphic : public Behaviour {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    /// The material it is drawn with; null: the default interface material.
    Ref<Material> material;

    const Color& GetColor() const { return color; }
    void SetColor(const Color& value) { color = value; }
    void SetAlpha(float alpha) { color.a = alpha; }
    RectTransform* rectTransform() const;
    /// The nearest enabled canvas above (or on) this object.
    Canvas* canvas() const;
    /// Colour alpha x the canvas groups' alpha.
    float EffectiveAlpha() const;
    /// Whether a screen point hits this graphic (its rect; the raycast rules above included).
    bool IsRaycastHit(const Vector2& screenPoint) const;
    /// Called by the renderer interface to draw; headless, nothing.
    virtual void SetAllDirty() {}
};

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom,
    /// 1 right, 2 top, 3 left (the point the fill starts from).
    int fillOrigin = 0;

    Ref<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    /// Clamped to [0, 1].
    void SetFillAmount(float value);
    /// Sizes the rect to the sprite's pixel size.
    void SetNativeSize();
    /// Whether the filled part covers a point given in normalised rect
    /// coordinates (0..1 each); the whole rect unless the type is Filled.
    bool FillCovers(Vector2 normalized) const;

    float fillAmount_ = 1;  // designer field
};

class RawImage : public Graphic {
public:
    Ref<Texture> texture;
    Rect uvRect{0, 0, 1, 1};
    void SetNativeSize();
};

}  // namespace Engine
