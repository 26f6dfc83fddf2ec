#pragma once
// Selectables: Button and Scrollbar. A selectable is interactable when its own
// flag is on, it is enabled on an active object and no canvas group above it
// says otherwise. Main thread only.

#include "engine/data/DesignerEvent.h"
#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class RectTransform;

class Selectable : public Behaviour {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;

    bool IsInteractable() const;
    void SetInteractable(bool value) { interactable = value; }
};

/// Runs onClick (designer calls first, then code listeners in the order added)
/// when clicked while interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    DesignerEvent onClick;

    void OnPointerClick(PointerEventData& e) override;
    /// A click from code, under the same rule as a pointer click; returns whether it ran.
    bool Click();
};

/// A bar whose value (0..1) follows drags along its direction.
class Scrollbar : public Selectable, public IPointerDownHandler, public IBeginDragHandler, public IDragHandler,
                  public IEndDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> handleRect;
    /// The handle's share of the bar, 0..1.
    float size = 0.2f;
    Event<float> onValueChanged;

    float value() const { return value_; }
    /// Clamped to [0, 1]; raises onValueChanged on a change.
    void SetValue(float value);
    /// Sets without raising onValueChanged.
    void SetValueWithoutNotify(float value);

    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData&) override {}

    float value_ = 0;  // designer field "value"

private:
    void FollowPointer(const PointerEventData& e);
};

}  // namespace Engine
