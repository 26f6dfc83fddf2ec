/*
 * Finds a graphic's canvas, effective alpha and screen hits, and handles the sizing and fill of
 * images. The canvas is searched for on each call rather than stored, so reparenting needs no
 * update here. FillCovers works purely on normalised coordinates and the fill fields, apart from
 * the hit test.
 */
#include "engine/ui/Graphic.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

RectTransform* Graphic::rectTransform() const { return TagCast<RectTransform>(transform()); }

// Starts at the object itself and skips disabled canvases, so the result can be one further up;
// null when none is enabled.
Canvas* Graphic::canvas() const {
    for (Transform* t = transform(); t; t = t->parent())
        for (Canvas* c : t->gameObject()->GetComponents<Canvas>())
            if (c->enabled()) return c;
    return nullptr;
}

float Graphic::EffectiveAlpha() const { return color.a * CanvasGroup::EffectiveAlpha(gameObject()); }

bool Graphic::IsRaycastHit(const Vector2& screenPoint) const {
    if (!raycastTarget || !isActiveAndEnabled()) return false;
    RectTransform* rt = rectTransform();
    Canvas* c = canvas();
    // The screen point is used directly as a world point below, which is why graphics under a
    // world-space root are reported as not hit.
    if (!rt || !c || c->rootCanvas()->renderMode == RenderMode::WorldSpace) return false;
    if (!CanvasGroup::AllowsRaycasts(gameObject())) return false;
    return rt->ContainsWorldPoint(screenPoint.ToVector3());
}

void Image::SetFillAmount(float value) { fillAmount_ = value < 0 ? 0.0f : (value > 1 ? 1.0f : value); }

void Image::SetNativeSize() {
    RectTransform* rt = rectTransform();
    Sprite* s = sprite.Get();
    if (!rt || !s) return;
    // Bringing the max anchor onto the min leaves no anchor span, so the sprite's size can be
    // written as the size delta.
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(s->size());
}

bool Image::FillCovers(Vector2 p) const {
    if (type != Type::Filled) return true;
    const float amount = fillAmount_;
    if (amount <= 0) return false;
    if (amount >= 1) return true;
    switch (fillMethod) {
        // From the right with an amount of 0.3, x from 0.7 upwards is covered; from the left, x up
        // to 0.3.
        case FillMethod::Horizontal: return fillOrigin == 1 ? p.x >= 1 - amount : p.x <= amount;
        case FillMethod::Vertical: return fillOrigin == 1 ? p.y >= 1 - amount : p.y <= amount;
        case FillMethod::Radial90:
        case FillMethod::Radial180:
        case FillMethod::Radial360: {
            // Angle swept from the origin direction around the centre, as a fraction of the full sweep.
            const float sweep = fillMethod == FillMethod::Radial90 ? 90.0f : fillMethod == FillMethod::Radial180 ? 180.0f : 360.0f;
            const Vector2 centre = fillMethod == FillMethod::Radial90 ? Vector2(0, 0)
                                   : fillMethod == FillMethod::Radial180 ? Vector2(0.5f, 0)
                                                                         : Vector2(0.5f, 0.5f);
            const Vector2 d = p - centre;
            // The centre has no direction to measure, so it counts as covered.
            if (d.x == 0 && d.y == 0) return true;
            static const float originAngles[4] = {-90, 0, 90, 180};  // bottom, right, top, left
            // The mask keeps the table index within 0 to 3 whatever fillOrigin holds.
            float origin = fillMethod == FillMethod::Radial360 ? originAngles[fillOrigin & 3]
                           : fillMethod == FillMethod::Radial180 ? 180.0f
                                                                 : 90.0f;
            float angle = std::atan2(d.y, d.x) * Mathf::Rad2Deg;  // counterclockwise from +x
            float swept = fillClockwise ? origin - angle : angle - origin;
            // The inner fmod can be negative, so a turn is added and reduced again to land in 0 to
            // 360. Clockwise from the bottom (-90), a point straight left (180) gives -270, then
            // 90, and is covered from an amount of 0.25.
            swept = std::fmod(std::fmod(swept, 360.0f) + 360.0f, 360.0f);
            return swept <= sweep * amount;
        }
    }
    return true;
}

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    Texture* t = texture.Get();
    if (!rt || !t) return;
    rt->SetAnchorMax(rt->anchorMin());
    // Sizes to the shown part of the texture: 256 pixels wide with a uvRect width of 0.5 gives
    // 128.
    rt->SetSizeDelta(Vector2(t->width * uvRect.width, t->height * uvRect.height));
}

}  // namespace Engine
