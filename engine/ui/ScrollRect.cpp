/*
 * Moves a content rectangle against a view and keeps scrollbars in step with it. The drag handlers
 * place the content relative to where the drag began; LateUpdate measures a velocity during the
 * drag and afterwards spends it or pulls the content back to its edges. Limits are worked out in
 * the view's local space, where CalculateOffset compares the two bounds and returns the
 * correction. Listeners are told from LateUpdate alone, when bounds or position differ from the
 * last recorded ones.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Time.h"
#include "engine/ui/RectTransform.h"

namespace Engine {
namespace {

// Only the addresses matter, as keys that tell apart the two handlers one ScrollRect adds.
const char kHorizontalBar = 'h', kVerticalBar = 'v';

// Dampens a pull past the edge so that it levels off towards viewSize: 100 units over in a view of
// 500 give (1 - 1 / 1.11) x 500, about 49.5.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1)) * viewSize * Mathf::Sign(overStretching);
}

}  // namespace

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.Get()) return v;
    return dynamic_cast<RectTransform*>(transform());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    RectTransform* view = View();
    if (!view) return {};
    const Rect r = view->rect();
    return {r.Position(), Vector2(r.XMax(), r.YMax())};
}

// Boxes the content's corners in view space, so its scale and rotation count.
ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* view = View();
    RectTransform* c = content.Get();
    if (!view || !c) return {};
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    Bounds b{Vector2(Mathf::Infinity, Mathf::Infinity), Vector2(Mathf::NegativeInfinity, Mathf::NegativeInfinity)};
    for (const Vector3& corner : corners) {
        const Vector2 p(view->InverseTransformPoint(corner));
        b.min = Vector2::Min(b.min, p);
        b.max = Vector2::Max(b.max, p);
    }
    // Content smaller than the view counts as view-sized, placed by its pivot.
    const Bounds v = ViewBounds();
    for (int axis = 0; axis < 2; ++axis) {
        const float excess = v.size()[axis] - b.size()[axis];
        if (excess <= 0) continue;
        // A view of 500 and content from -250 to -50 with pivot 0 leave an excess of 300: the
        // centre goes from -150 to 0 and the bounds become -250 to 250, so the edge at the pivot
        // stays put.
        const float centre = (b.min[axis] + b.max[axis]) / 2 - excess * (c->pivot()[axis] - 0.5f);
        b.min[axis] = centre - v.size()[axis] / 2;
        b.max[axis] = centre + v.size()[axis] / 2;
    }
    return b;
}

// Returns the shift that closes a gap after a move by delta. With the view at 0 to 500 and content
// at 0 to 800, a delta of 40 opens a gap on the left and gives -40; a delta of -320 leaves the
// right edge at 480 and gives 20.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    const Bounds v = ViewBounds();
    const Bounds c = ContentBounds();
    const Vector2 min = c.min + delta, max = c.max + delta;
    if (horizontal) {
        const float minOffset = v.min.x - min.x, maxOffset = v.max.x - max.x;
        if (minOffset < -0.001f) offset.x = minOffset;
        else if (maxOffset > 0.001f) offset.x = maxOffset;
    }
    if (vertical) {
        const float minOffset = v.min.y - min.y, maxOffset = v.max.y - max.y;
        if (maxOffset > 0.001f) offset.y = maxOffset;
        else if (minOffset < -0.001f) offset.y = minOffset;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Vector2 current = c->anchoredPosition();
    if (!horizontal) position.x = current.x;
    if (!vertical) position.y = current.y;
    if (position != current) c->SetAnchoredPosition(position);
}

// Not clamped: the result leaves 0 to 1 while the content is past an edge.
Vector2 ScrollRect::normalizedPosition() const {
    const Bounds v = ViewBounds(), c = ContentBounds();
    Vector2 out;
    for (int axis = 0; axis < 2; ++axis) {
        const float hidden = c.size()[axis] - v.size()[axis];
        if (hidden <= 0) out[axis] = v.min[axis] > c.min[axis] ? 1.0f : 0.0f;
        else out[axis] = (v.min[axis] - c.min[axis]) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
    SetNormalizedAxis(value.x, 0);
    SetNormalizedAxis(value.y, 1);
}

// The inverse of normalizedPosition: 0.5 with 300 units hidden puts the content's min 150 below
// the view's. Velocity is cleared so that leftover inertia does not carry the content off again.
void ScrollRect::SetNormalizedAxis(float value, int axis) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Bounds v = ViewBounds(), b = ContentBounds();
    const float hidden = b.size()[axis] - v.size()[axis];
    const float targetMin = v.min[axis] - value * hidden;
    Vector2 position = c->anchoredPosition();
    const float shift = targetMin - b.min[axis];
    if (std::fabs(shift) > 0.01f) {
        position[axis] += shift;
        c->SetAnchoredPosition(position);
    }
    velocity_[axis] = 0;
    UpdateScrollbars();
}

bool ScrollRect::LocalCursor(const PointerEventData& e, Vector2& out) const {
    RectTransform* view = View();
    if (!view) return false;
    out = Vector2(view->InverseTransformPoint(e.position.ToVector3()));
    return true;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    velocity_ = Vector2::Zero();
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left || !isActiveAndEnabled() || !content) return;
    if (!LocalCursor(e, pointerStart_)) return;
    contentStart_ = content->anchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !content || e.button != PointerEventData::InputButton::Left) return;
    Vector2 cursor;
    if (!LocalCursor(e, cursor)) return;
    // The cursor is measured in view space, which does not move with the content, and from the
    // start of the drag, so corrections do not pile up from event to event.
    Vector2 position = contentStart_ + (cursor - pointerStart_);
    const Vector2 offset = CalculateOffset(position - content->anchoredPosition());
    position = position + offset;
    if (movementType == MovementType::Elastic) {
        const Bounds v = ViewBounds();
        // The full correction was added above; elastic movement gives part of it back, so a pull
        // 100 past the edge of a 500 view shows as about 49.5.
        for (int axis = 0; axis < 2; ++axis)
            if (offset[axis] != 0) position[axis] -= RubberDelta(offset[axis], v.size()[axis]);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    dragging_ = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.Get();
    if (!c) return;
    const float dt = Time::unscaledDeltaTime();
    const Vector2 offset = CalculateOffset(Vector2::Zero());
    if (!dragging_ && dt > 0 && (offset != Vector2::Zero() || velocity_ != Vector2::Zero())) {
        Vector2 position = c->anchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            if (movementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = velocity_[axis];
                position[axis] = Mathf::SmoothDamp(position[axis], position[axis] + offset[axis], speed, elasticity,
                                                   Mathf::Infinity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                velocity_[axis] = speed;
            } else if (inertia) {
                // The power of dt makes the decay independent of the frame rate: at 0.135 a
                // velocity of 1000 is 135 after one second.
                velocity_[axis] *= std::pow(decelerationRate, dt);
                if (std::fabs(velocity_[axis]) < 1) velocity_[axis] = 0;
                position[axis] += velocity_[axis] * dt;
            } else {
                velocity_[axis] = 0;
            }
        }
        if (movementType == MovementType::Clamped) position = position + CalculateOffset(position - c->anchoredPosition());
        SetContentAnchoredPosition(position);
    }
    // Must run before prevPosition_ is updated below. The blend smooths uneven input: at dt 0.02
    // the new velocity weighs 0.2.
    if (dragging_ && inertia && dt > 0) {
        const Vector2 newVelocity = (c->anchoredPosition() - prevPosition_) * (1 / dt);
        velocity_ = Vector2::Lerp(velocity_, newVelocity, dt * 10);
    }
    const Bounds view = ViewBounds(), bounds = ContentBounds();
    if (view != prevView_ || bounds != prevContent_ || c->anchoredPosition() != prevPosition_) {
        UpdateScrollbars();
        onValueChanged.Invoke(normalizedPosition());
        // These bounds date from before the event, so a listener that moves the content causes
        // another event next frame.
        prevView_ = view;
        prevContent_ = bounds;
        prevPosition_ = c->anchoredPosition();
    }
}

void ScrollRect::UpdateScrollbars() {
    if (updatingScrollbars_) return;
    updatingScrollbars_ = true;
    const Bounds v = ViewBounds(), b = ContentBounds();
    const Vector2 normalized = normalizedPosition();
    if (Scrollbar* h = horizontalScrollbar.Get()) {
        h->size = b.size().x > 0 ? std::clamp(v.size().x / b.size().x, 0.0f, 1.0f) : 1.0f;
        // Without notifying, because the bar's event would lead to SetNormalizedAxis and stop the
        // motion.
        h->SetValueWithoutNotify(normalized.x);
    }
    if (Scrollbar* s = verticalScrollbar.Get()) {
        s->size = b.size().y > 0 ? std::clamp(v.size().y / b.size().y, 0.0f, 1.0f) : 1.0f;
        s->SetValueWithoutNotify(normalized.y);
    }
    updatingScrollbars_ = false;
}

void ScrollRect::OnEnable() {
    if (Scrollbar* h = horizontalScrollbar.Get())
        h->onValueChanged.Add(Event<float>::Handler::Keyed(this, &kHorizontalBar, [this](float v) { SetNormalizedAxis(v, 0); }));
    if (Scrollbar* s = verticalScrollbar.Get())
        s->onValueChanged.Add(Event<float>::Handler::Keyed(this, &kVerticalBar, [this](float v) { SetNormalizedAxis(v, 1); }));
    // A move made while disabled must not count as drag velocity.
    if (content) prevPosition_ = content->anchoredPosition();
}

void ScrollRect::OnDisable() {
    if (Scrollbar* h = horizontalScrollbar.Get()) h->onValueChanged.RemoveKey(DelegateKey::Make(this, &kHorizontalBar));
    if (Scrollbar* s = verticalScrollbar.Get()) s->onValueChanged.RemoveKey(DelegateKey::Make(this, &kVerticalBar));
    // A drag cut off here does not resume: OnDrag ignores events until the next OnBeginDrag.
    dragging_ = false;
    velocity_ = Vector2::Zero();
}

}  // namespace Engine
