#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

bool Selectable::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    Click();
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Scrollbar::SetValueWithoutNotify(float value) { value_ = std::clamp(value, 0.0f, 1.0f); }

void Scrollbar::SetValue(float value) {
    const float before = value_;
    SetValueWithoutNotify(value);
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Scrollbar::FollowPointer(const PointerEventData& e) {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt || !IsInteractable()) return;
    const Vector3 local = rt->InverseTransformPoint(e.position.ToVector3());
    const Rect r = rt->rect();
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const float length = horizontal ? r.width : r.height;
    const float travel = length * (1 - std::clamp(size, 0.0f, 1.0f));
    if (travel <= 0) return;
    const float along = horizontal ? local.x - r.XMin() : local.y - r.YMin();
    float v = (along - length * size / 2) / travel;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) v = 1 - v;
    SetValue(v);
}

void Scrollbar::OnPointerDown(PointerEventData& e) { FollowPointer(e); }
void Scrollbar::OnBeginDrag(PointerEventData& e) { FollowPointer(e); }
void Scrollbar::OnDrag(PointerEventData& e) { FollowPointer(e); }

}  // namespace Engine
