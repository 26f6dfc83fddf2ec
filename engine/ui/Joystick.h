#pragma once
// The on-screen joystick: a UI element whose Horizontal and Vertical axes
// (-1..1) follow a pointer pressed and dragged on it, and return to 0 on
// release. The input is the pointer's offset from the background's centre
// divided by the background's half size, cut to length 1, with the dead zone
// and the axis options applied. The handle (when set) follows the input inside
// the background by handleRange. FixedJoystick is the stick whose background
// stays where it was placed. Main thread only.

#include "engine/runtime/MonoBehaviour.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

class RectTransform;

class Joystick : public MonoBehaviour, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
public:
    enum class AxisOptions { Both, Horizontal, Vertical };

    float handleRange = 1;
    float deadZone = 0;
    AxisOptions axisOptions = AxisOptions::Both;
    bool snapX = false, snapY = false;
    /// The area the stick moves in; this object's rect when unset.
    Ref<RectTransform> background;
    Ref<RectTransform> handle;

    float Horizontal() const;
    float Vertical() const;
    Vector2 Direction() const { return {Horizontal(), Vertical()}; }

    void OnPointerDown(PointerEventData& e) override { OnDrag(e); }
    void OnDrag(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnDisable() override;

private:
    float Snap(float value, bool snap) const;
    Vector2 input_;
};

class FixedJoystick : public Joystick {};

}  // namespace Engine
