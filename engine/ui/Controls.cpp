/*
 * Turns pointer input into slider values and toggle states. Slider maps the pointer's place along
 * its rect to 0..1, then to its range, and SetValue clamps, stores and notifies. Toggle flips on a
 * click and keeps its graphic in step. Both store the new value before raising their event, so
 * listeners read the current one.
 */
#include "engine/ui/Controls.h"

#include <cmath>

#include "engine/ui/RectTransform.h"

namespace Engine {

float Slider::Clamp(float value) const {
    // Ordering the bounds lets minValue exceed maxValue: with 10 and 0, a value of 12 still
    // becomes 10.
    float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
    float v = std::fmin(std::fmax(value, lo), hi);
    return wholeNumbers ? Mathf::Round(v) : v;
}

void Slider::SetValue(float value) {
    float next = Clamp(value);
    // Compared after clamping and rounding, so with wholeNumbers a drag from 3.1 to 3.4 raises
    // nothing.
    if (next == value_) return;
    value_ = next;
    onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) { value_ = Clamp(value); }

float Slider::normalizedValue() const {
    // Equal bounds leave no range to measure a place in.
    if (Mathf::Approximately(minValue, maxValue)) return 0;
    return Mathf::InverseLerp(minValue, maxValue, value_);
}

void Slider::SetNormalizedValue(float t) { SetValue(Mathf::Lerp(minValue, maxValue, t)); }

void Slider::FollowPointer(const PointerEventData& e) {
    auto* rect = dynamic_cast<RectTransform*>(transform());
    if (!rect || !IsInteractable()) return;
    Vector3 corners[4];
    rect->GetWorldCorners(corners);
    bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    float from = horizontal ? corners[0].x : corners[0].y;
    float to = horizontal ? corners[2].x : corners[2].y;
    // A rect with no extent along the axis, or a mirrored one, leaves the value alone.
    if (to - from <= 0) return;
    // On a rect from x = 100 to 300, a pointer at 150 gives 0.25, or 0.75 from right to left; a
    // range of 0 to 10 then makes that 7.5.
    float t = Mathf::Clamp01(((horizontal ? e.position.x : e.position.y) - from) / (to - from));
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) { FollowPointer(e); }
void Slider::OnDrag(PointerEventData& e) { FollowPointer(e); }

void Toggle::SetIsOnWithoutNotify(bool on) {
    isOn_ = on;
    // Runs even when the state is unchanged, so a call with the current value brings the graphic
    // back in line.
    if (auto* g = graphic.Get()) g->SetEnabled(on);
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn_) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(isOn_);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

}  // namespace Engine
