/*
 * Keeps a shared list of enabled selectables and uses it to move the selection between them from
 * keyboard input. OnEnable and OnDisable maintain the list, while the event handlers set the
 * pointer and selection flags from which the visual state is worked out on demand. A move event
 * goes through OnMove to a neighbour lookup and then to Select, which asks the event system to
 * change the selection. Button and Scrollbar add clicking and dragging on top, and both check
 * IsInteractable before they react.
 */
#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

bool Selectable::IsInteractable() const {
    // The group walk climbs the hierarchy, so it comes last and is skipped when the cheaper checks
    // already fail.
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

namespace {
// The pointers are not owned. An entry lasts from OnEnable to OnDisable, so a subclass that skips
// either base call breaks the list for every search.
std::vector<Selectable*>& Enabled() {
    static std::vector<Selectable*> selectables;
    return selectables;
}

/// The centre of a selectable's rect in world space (its position without a rect).
Vector3 CentreOf(const Selectable& s) {
    if (const auto* rect = dynamic_cast<const RectTransform*>(s.transform())) {
        Vector3 c[4];
        rect->GetWorldCorners(c);
        // Corners 0 and 2 are opposite, so their midpoint is the centre whatever the pivot or
        // rotation.
        return (c[0] + c[2]) * 0.5f;
    }
    return s.transform()->position();
}
}  // namespace

const std::vector<Selectable*>& Selectable::allSelectables() { return Enabled(); }

// Derived on each call and never stored, so a canvas group switched off above this object shows up
// at once without a notification.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (selected_) return SelectionState::Selected;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::Select() {
    if (EventSystem* system = EventSystem::current()) system->SetSelectedGameObject(gameObject());
}

Selectable* Selectable::FindSelectable(Vector3 direction) const {
    direction = direction.Normalized();
    // A zero direction points nowhere and would make every score zero.
    if (direction == Vector3::Zero()) return nullptr;
    const Vector3 from = CentreOf(*this);
    Selectable* best = nullptr;
    float bestScore = 0;
    for (Selectable* other : Enabled()) {
        if (other == this || !other->IsInteractable() || other->navigation.mode == Navigation::Mode::None) continue;
        const Vector3 offset = CentreOf(*other) - from;
        // The direction has unit length, so this is distance times cos(angle). Candidates at or
        // behind the perpendicular are dropped, as is one with the same centre, which also keeps
        // the division below from dividing by zero.
        const float along = Vector3::Dot(direction, offset);
        if (along <= 0) continue;
        // Dividing by the squared distance leaves cos(angle) / distance. Looking right, an offset
        // of (100, 0) scores 100 / 10000 = 0.01 and (50, 50) scores 50 / 5000 = 0.01 as well. On
        // such a tie the strict comparison keeps the one enabled earlier.
        const float score = along / offset.SqrMagnitude();
        if (score > bestScore) {
            bestScore = score;
            best = other;
        }
    }
    return best;
}

namespace {
bool Allows(Navigation::Mode mode, bool horizontal) {
    // Mode None fails both tests, and Explicit is handled by the callers before they get here.
    return mode == Navigation::Mode::Automatic ||
           (horizontal ? mode == Navigation::Mode::Horizontal : mode == Navigation::Mode::Vertical);
}
}  // namespace

Selectable* Selectable::FindSelectableOnLeft() const {
    // An explicit link is returned as it stands, with no search when it is unset and no check that
    // the target is interactable; OnMove makes that check. In the other modes the direction turns
    // with the object, so on one rotated by 180 degrees about z, left searches towards world
    // right.
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnLeft.Get();
    return Allows(navigation.mode, true) ? FindSelectable(transform()->rotation() * Vector3::Left()) : nullptr;
}
Selectable* Selectable::FindSelectableOnRight() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnRight.Get();
    return Allows(navigation.mode, true) ? FindSelectable(transform()->rotation() * Vector3::Right()) : nullptr;
}
Selectable* Selectable::FindSelectableOnUp() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnUp.Get();
    return Allows(navigation.mode, false) ? FindSelectable(transform()->rotation() * Vector3::Up()) : nullptr;
}
Selectable* Selectable::FindSelectableOnDown() const {
    if (navigation.mode == Navigation::Mode::Explicit) return navigation.selectOnDown.Get();
    return Allows(navigation.mode, false) ? FindSelectable(transform()->rotation() * Vector3::Down()) : nullptr;
}

void Selectable::OnPointerEnter(PointerEventData&) { pointerInside_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { pointerInside_ = false; }
void Selectable::OnSelect(BaseEventData&) { selected_ = true; }
void Selectable::OnDeselect(BaseEventData&) { selected_ = false; }

void Selectable::OnMove(AxisEventData& e) {
    Selectable* next = nullptr;
    switch (e.moveDir) {
        case MoveDirection::Left: next = FindSelectableOnLeft(); break;
        case MoveDirection::Right: next = FindSelectableOnRight(); break;
        case MoveDirection::Up: next = FindSelectableOnUp(); break;
        case MoveDirection::Down: next = FindSelectableOnDown(); break;
        case MoveDirection::None: break;
    }
    // Explicit links can name a selectable that cannot be used now. The event then stays unused
    // and the selection does not move.
    if (!next || !next->IsInteractable()) return;
    next->Select();
    e.Use();
}

void Selectable::OnEnable() { Enabled().push_back(this); }

void Selectable::OnDisable() {
    // Leaves the list before the selection is cleared, so a search started by that change can no
    // longer find this selectable.
    std::erase(Enabled(), this);
    pointerInside_ = false;
    if (EventSystem* system = EventSystem::current(); system && system->currentSelectedGameObject() == gameObject())
        system->SetSelectedGameObject(nullptr);
}

void Button::OnSubmit(BaseEventData& e) {
    // The event counts as used only when the click really ran.
    if (Click()) e.Use();
}

void Button::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    Click();
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    onClick.Invoke();
    // Listeners may disable or destroy this button, so nothing of it is read after Invoke.
    return true;
}

void Scrollbar::SetValueWithoutNotify(float value) { value_ = std::clamp(value, 0.0f, 1.0f); }

void Scrollbar::SetValue(float value) {
    const float before = value_;
    SetValueWithoutNotify(value);
    // Compares the clamped values: at 1, a call with 1.5 stores 1 again and raises nothing. The
    // new value is stored first, so listeners that read value() already see it.
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Scrollbar::FollowPointer(const PointerEventData& e) {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt || !IsInteractable()) return;
    // World units under a screen-space canvas are screen pixels, so the pointer position can be
    // taken as a world point here.
    const Vector3 local = rt->InverseTransformPoint(e.position.ToVector3());
    const Rect r = rt->rect();
    const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    const float length = horizontal ? r.width : r.height;
    // The handle's centre can move only over the part of the bar the handle does not fill. A size
    // of 1 leaves no travel, and the value then stays as it is.
    const float travel = length * (1 - std::clamp(size, 0.0f, 1.0f));
    if (travel <= 0) return;
    const float along = horizontal ? local.x - r.XMin() : local.y - r.YMin();
    // Puts the handle's centre under the pointer. On a bar 200 long with size 0.2, travel is 160
    // and a pointer 60 along gives (60 - 20) / 160 = 0.25, or 0.75 when the direction is reversed.
    // Near the ends the result leaves 0..1 and SetValue clamps it.
    float v = (along - length * size / 2) / travel;
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) v = 1 - v;
    SetValue(v);
}

void Scrollbar::OnPointerDown(PointerEventData& e) { FollowPointer(e); }
void Scrollbar::OnBeginDrag(PointerEventData& e) { FollowPointer(e); }
void Scrollbar::OnDrag(PointerEventData& e) { FollowPointer(e); }

}  // namespace Engine
