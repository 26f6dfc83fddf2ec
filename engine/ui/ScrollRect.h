#pragma once
// A scroll view: drags move the content inside the viewport, with inertia
// after release (the velocity decays by decelerationRate per second and stops
// below 1 unit per second), and clamped, elastic or unrestricted bounds. The
// motion runs in LateUpdate on unscaled time. Scrollbars follow the position
// and move it when dragged. normalizedPosition: x 0 left .. 1 right, y 0
// bottom .. 1 top. Main thread only.

#include "engine/core/Event.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace Engine {

class RectTransform;

class ScrollRect : public Behaviour, public IInitializePotentialDragHandler, public IBeginDragHandler,
                   public IDragHandler, public IEndDragHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<RectTransform> content;
    /// The visible area; this object's rect when unset.
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    Ref<Scrollbar> horizontalScrollbar, verticalScrollbar;
    Event<Vector2> onValueChanged;

    Vector2 velocity() const { return velocity_; }
    void SetVelocity(Vector2 value) { velocity_ = value; }
    void StopMovement() { velocity_ = Vector2::Zero(); }
    bool dragging() const { return dragging_; }

    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 value);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedAxis(value, 0); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedAxis(value, 1); }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    struct Bounds {
        Vector2 min, max;
        Vector2 size() const { return max - min; }
        bool operator==(const Bounds&) const = default;
    };
    RectTransform* View() const;
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalizedAxis(float value, int axis);
    void UpdateScrollbars();
    bool LocalCursor(const PointerEventData& e, Vector2& out) const;

    Vector2 velocity_, pointerStart_, contentStart_, prevPosition_;
    Bounds prevView_, prevContent_;
    bool dragging_ = false;
    bool updatingScrollbars_ = false;
    DelegateKey hKey_, vKey_;
};

}  // namespace Engine
