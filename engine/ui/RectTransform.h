#pragma once
// The transform of UI objects: a rectangle placed in its parent's rectangle by
// anchors, a pivot, an anchored position and a size delta, with the engine's
// usual maths:
//   anchor area (parent local space) = parent rect min + anchorMin/Max x parent size
//   size                             = anchor area size + sizeDelta
//   local position (x, y)            = anchor area min + anchor area size x pivot + anchoredPosition
//   rect (own local space)           = (-pivot x size, size)
//   offsetMin = anchoredPosition - sizeDelta x pivot
//   offsetMax = anchoredPosition + sizeDelta x (1 - pivot)
// A parent that is not a RectTransform counts as a rect of zero size at its origin.
//
// The anchored position and the local position stay in step both ways: moving
// the local position (Transform API, tweens) moves the anchored position, and
// resizing or re-anchoring a parent keeps each child's anchored position (its
// local position follows). Re-parenting keeps the anchored position when the
// local position was kept (SetParent(p, false), Instantiate under a parent) and
// keeps the world position otherwise. Fields written by designer data are
// applied on first use. Main thread only.

#include "engine/scene/Transform.h"
#include "engine/math/Math.h"

namespace Engine {

class RectTransform : public Transform {
public:
    enum class Axis { Horizontal, Vertical };

    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    Vector2 anchoredPosition() const;
    Vector2 offsetMin() const { return anchoredPosition() - Vector2::Scale(sizeDelta_, pivot_); }
    Vector2 offsetMax() const { return anchoredPosition() + Vector2::Scale(sizeDelta_, Vector2::One() - pivot_); }
    /// The rectangle in this transform's local space.
    Rect rect() const;

    void SetAnchorMin(Vector2 value);
    void SetAnchorMax(Vector2 value);
    void SetPivot(Vector2 value);
    void SetSizeDelta(Vector2 value);
    void SetAnchoredPosition(Vector2 value);
    void SetOffsetMin(Vector2 value);
    void SetOffsetMax(Vector2 value);
    /// Makes the size along `axis` equal `size` with the current anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    /// Corners in world space, clockwise from bottom left.
    void GetWorldCorners(Vector3 corners[4]) const;
    void GetLocalCorners(Vector3 corners[4]) const;
    /// Whether a world point, projected along this transform's forward axis, lies in the rect.
    bool ContainsWorldPoint(const Vector3& worldPoint) const;

    void CopyPoseFrom(const Transform& other) override;
    void Awake() override { Refresh(); }
    void OnTransformParentChanged() override;

    /// Brings the local position in step with the rect fields (see above).
    void Refresh() const;

    /// For walks down the hierarchy that know the parent's rect already (the
    /// parent RectTransform's rect(), or an empty Rect under any other parent):
    /// rect() and Refresh() without finding it again through the ancestors.
    Rect RectWithin(const Rect& parentRect) const;
    void RefreshWithin(const Rect& parentRect) const;

    // Designer fields (public for the type registry; use the accessors).
    Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    Vector2 sizeDelta_{100, 100};
    mutable Vector2 anchoredPosition_;  // follows the local position when that moves

private:
    Rect ParentRect() const;
    Vector2 AnchorReference() const { return AnchorReference(ParentRect()); }
    Vector2 AnchorReference(const Rect& parentRect) const;
    void PushLocal() const;
    void PushLocal(const Rect& parentRect) const;
    void RefreshChildren() const;

    mutable Vector2 syncedAnchored_, syncedLocal_, syncedReference_;
    mutable bool synced_ = false;
};

}  // namespace Engine
