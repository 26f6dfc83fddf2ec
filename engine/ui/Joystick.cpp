/*
 * Turns drag positions over a background rect into a two-axis input no longer than 1 and moves the
 * handle to match; release and disabling zero the input.
 */
#include "engine/ui/Joystick.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

namespace Engine {

float Joystick::Snap(float value, bool snap) const {
    // Zero stays zero, so a snapped axis yields -1, 0 or 1.
    if (!snap || value == 0) return value;
    return value > 0 ? 1.0f : -1.0f;
}

float Joystick::Horizontal() const { return Snap(input_.x, snapX); }
float Joystick::Vertical() const { return Snap(input_.y, snapY); }

void Joystick::OnDrag(PointerEventData& e) {
    RectTransform* area = background ? background.Get() : dynamic_cast<RectTransform*>(transform());
    if (!area) return;
    const Rect r = area->rect();
    const Vector3 local = area->InverseTransformPoint(e.position.ToVector3());
    const Vector2 radius = r.Size() * 0.5f;
    // An empty rect would mean dividing by zero below.
    if (radius.x <= 0 || radius.y <= 0) return;
    Vector2 input((local.x - r.Center().x) / radius.x, (local.y - r.Center().y) / radius.y);
    if (axisOptions == AxisOptions::Horizontal) input.y = 0;
    if (axisOptions == AxisOptions::Vertical) input.x = 0;
    // Measured after the unused axis is cleared, so that axis affects neither dead zone nor limit.
    // With a radius of 50, an offset of (60, 80) gives (1.2, 1.6), length 2, scaled back to (0.6,
    // 0.8).
    const float magnitude = input.Magnitude();
    if (magnitude <= deadZone) input = Vector2::Zero();
    else if (magnitude > 1) input = input * (1 / magnitude);
    input_ = input;
    if (RectTransform* h = handle.Get()) h->SetAnchoredPosition(Vector2::Scale(input_, radius) * handleRange);
}

void Joystick::OnPointerUp(PointerEventData&) {
    input_ = Vector2::Zero();
    if (RectTransform* h = handle.Get()) h->SetAnchoredPosition(Vector2::Zero());
}

void Joystick::OnDisable() { input_ = Vector2::Zero(); }

}  // namespace Engine
