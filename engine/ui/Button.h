#pragma once
// Selectables: Button and Scrollbar. A selectable is interactable when its own
// flag is on, it is enabled on an active object and no canvas group above it
// says otherwise. It knows whether a pointer is over it and whether it is the
// selected object, and finds its neighbours for keyboard navigation:
// explicitly named ones, or (Automatic, Horizontal, Vertical) the enabled,
// interactable selectable whose centre lies most nearly in that direction
// (the largest cos(angle) / distance). A subclass overriding OnEnable or
// OnDisable calls these first. Main thread only.

#include <vector>

#include "engine/data/DesignerEvent.h"
#include "engine/core/Event.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace Engine {

class RectTransform;

class Selectable;

struct Navigation {
    enum class Mode { None, Horizontal, Vertical, Automatic, Explicit };
    Mode mode = Mode::Automatic;
    Ref<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
};

class Selectable : public Behaviour, public IPointerEnterHandler, public IPointerExitHandler, public ISelectHandler,
                   public IDeselectHandler, public IMoveHandler {
public:
    enum class SelectionState { Normal, Highlighted, Selected, Disabled };

    bool interactable = true;
    Ref<Graphic> targetGraphic;
    Navigation navigation;

    bool IsInteractable() const;
    void SetInteractable(bool value) { interactable = value; }
    bool isPointerInside() const { return pointerInside_; }
    bool hasSelection() const { return selected_; }
    /// Disabled when not interactable, else Selected, else Highlighted under a pointer, else Normal.
    SelectionState currentSelectionState() const;
    /// Makes this the selected object of the current event system.
    void Select();

    Selectable* FindSelectableOnLeft() const;
    Selectable* FindSelectableOnRight() const;
    Selectable* FindSelectableOnUp() const;
    Selectable* FindSelectableOnDown() const;
    /// The best neighbour in a world direction (see above), or null.
    Selectable* FindSelectable(Vector3 direction) const;
    /// Enabled selectables on active objects, in the order they were enabled.
    static const std::vector<Selectable*>& allSelectables();

    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnMove(AxisEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool pointerInside_ = false;
    bool selected_ = false;
};

/// Runs onClick (designer calls first, then code listeners in the order added)
/// when clicked while interactable.
class Button : public Selectable, public IPointerClickHandler, public ISubmitHandler {
public:
    DesignerEvent onClick;

    void OnPointerClick(PointerEventData& e) override;
    /// Return on the selected button clicks it.
    void OnSubmit(BaseEventData& e) override;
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
