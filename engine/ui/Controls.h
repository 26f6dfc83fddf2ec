#pragma once
// Value controls: a slider (a value between a minimum and a maximum, set by
// pressing or dragging along its rect) and a toggle (on or off, flipped by a
// click). Both are selectables: they react only while interactable. Their
// change events fire only when the value changes. Main thread only.

#include "engine/core/Event.h"
#include "engine/ui/Button.h"

namespace Engine {

class Slider : public Selectable, public IPointerDownHandler, public IInitializePotentialDragHandler, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect, handleRect;
    Event<float> onValueChanged;

    float value() const { return value_; }
    /// Clamped to [minValue, maxValue] (and rounded with wholeNumbers); raises onValueChanged on a change.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    /// The value's place between minValue and maxValue, 0..1.
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void OnPointerDown(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    void OnDrag(PointerEventData& e) override;

    float value_ = 0;  // designer field "value"

private:
    float Clamp(float value) const;
    void FollowPointer(const PointerEventData& e);
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    /// Shown while on.
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    /// Raises onValueChanged on a change.
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick(PointerEventData& e) override;

    bool isOn_ = false;  // designer field "isOn"
};

}  // namespace Engine
