/*
 * Works out the size of a UI rectangle from its parent's and keeps the anchored and the local
 * position in step through snapshots of their last agreed state. Sizes are computed afresh up the
 * parent chain on each call; positions are compared with the snapshots in Refresh, which finds out
 * which side moved. Setters that alter the rect refresh first, change the field, push the local
 * position if it depends on that field, and end by refreshing the children.
 */
#include "engine/ui/RectTransform.h"

namespace Engine {

Rect RectTransform::ParentRect() const {
    auto* parentRect = TagCast<RectTransform>(parent());
    return parentRect ? parentRect->rect() : Rect();
}

Rect RectTransform::rect() const { return RectWithin(ParentRect()); }

// With a parent 200 wide, anchors 0 to 1, a size delta of -20 and pivot 0.5, the width is 180 and
// x starts at -90. The anchored position plays no part, so rect() needs no Refresh.
Rect RectTransform::RectWithin(const Rect& parent) const {
    const Vector2 size = Vector2::Scale(parent.Size(), anchorMax_ - anchorMin_) + sizeDelta_;
    return Rect(-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y);
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
    const Vector2 areaMin = parent.Position() + Vector2::Scale(parent.Size(), anchorMin_);
    const Vector2 areaSize = Vector2::Scale(parent.Size(), anchorMax_ - anchorMin_);
    return areaMin + Vector2::Scale(areaSize, pivot_);
}

void RectTransform::PushLocal() const { PushLocal(ParentRect()); }

void RectTransform::PushLocal(const Rect& parent) const {
    const Vector2 reference = AnchorReference(parent);
    const Vector2 local = reference + anchoredPosition_;
    syncedAnchored_ = anchoredPosition_;
    syncedLocal_ = local;
    syncedReference_ = reference;
    synced_ = true;
    const Vector3 current = localPosition();
    if (current.x != local.x || current.y != local.y)
        const_cast<RectTransform*>(this)->SetLocalPosition(Vector3(local.x, local.y, current.z));
}

void RectTransform::Refresh() const { RefreshWithin(ParentRect()); }

// The order of the branches settles conflicts: a direct write to anchoredPosition_ wins over a
// moved local position, and both recompute the reference, so a parent change made meanwhile is
// taken in as well.
void RectTransform::RefreshWithin(const Rect& parent) const {
    const Vector2 local(localPosition());
    if (!synced_ || anchoredPosition_ != syncedAnchored_) {
        PushLocal(parent);  // first use, or the field was written directly
    } else if (local != syncedLocal_) {
        syncedReference_ = AnchorReference(parent);  // moved through the Transform API
        anchoredPosition_ = syncedAnchored_ = local - syncedReference_;
        syncedLocal_ = local;
    } else if (AnchorReference(parent) != syncedReference_) {
        PushLocal(parent);  // the parent's rect changed
    }
}

// A child of another type ends the walk on its branch: rects below it see an empty parent rect, so
// a size change up here cannot reach them.
void RectTransform::RefreshChildren() const {
    for (Transform* child : children())
        if (auto* rt = TagCast<RectTransform>(child)) {
            rt->Refresh();
            rt->RefreshChildren();
        }
}

Vector2 RectTransform::anchoredPosition() const {
    Refresh();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vector2 value) {
    Refresh();
    anchoredPosition_ = value;
    PushLocal();
}

namespace {
// Refresh must run while the old anchors still hold. A local position moved to 30 with reference 0
// becomes anchored position 30; if the change had already put the reference at 50, it would be
// read as -20.
template <typename Change>
void ChangeRect(const RectTransform& rt, Change change) {
    rt.Refresh();
    change();
}
}  // namespace

void RectTransform::SetAnchorMin(Vector2 value) {
    ChangeRect(*this, [&] { anchorMin_ = value; });
    PushLocal();
    RefreshChildren();
}

void RectTransform::SetAnchorMax(Vector2 value) {
    ChangeRect(*this, [&] { anchorMax_ = value; });
    PushLocal();
    RefreshChildren();
}

void RectTransform::SetPivot(Vector2 value) {
    ChangeRect(*this, [&] { pivot_ = value; });
    PushLocal();
    RefreshChildren();
}

// No PushLocal here: sizeDelta_ does not enter AnchorReference, so the local position stays.
void RectTransform::SetSizeDelta(Vector2 value) {
    ChangeRect(*this, [&] { sizeDelta_ = value; });
    RefreshChildren();
}

// Moves the min corner and holds offsetMax. With size delta 100, pivot 0.5 and anchored position
// 0, a value of -30 against the current -50 gives offset 20, size delta 80 and anchored position
// 10, so offsetMax stays 10 + 40 = 50.
void RectTransform::SetOffsetMin(Vector2 value) {
    Refresh();
    const Vector2 offset = value - offsetMin();
    sizeDelta_ = sizeDelta_ - offset;
    anchoredPosition_ = anchoredPosition_ + Vector2::Scale(offset, Vector2::One() - pivot_);
    PushLocal();
    RefreshChildren();
}

// The mirror case: the anchored position takes the pivot's share of the offset, which holds
// offsetMin.
void RectTransform::SetOffsetMax(Vector2 value) {
    Refresh();
    const Vector2 offset = value - offsetMax();
    sizeDelta_ = sizeDelta_ + offset;
    anchoredPosition_ = anchoredPosition_ + Vector2::Scale(offset, pivot_);
    PushLocal();
    RefreshChildren();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = axis == Axis::Horizontal ? 0 : 1;
    Vector2 delta = sizeDelta_;
    // Solves the size formula for the delta: parent 200, anchors 0 to 1 and size 150 give -50.
    delta[i] = size - ParentRect().Size()[i] * (anchorMax_[i] - anchorMin_[i]);
    SetSizeDelta(delta);
}

void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
    const Rect r = rect();
    corners[0] = Vector3(r.XMin(), r.YMin(), 0);
    corners[1] = Vector3(r.XMin(), r.YMax(), 0);
    corners[2] = Vector3(r.XMax(), r.YMax(), 0);
    corners[3] = Vector3(r.XMax(), r.YMin(), 0);
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    // The world position depends on the whole chain, so pending changes in the ancestors must be
    // applied too.
    for (const Transform* t = this; t; t = t->parent())
        if (auto* rt = TagCast<RectTransform>(t)) rt->Refresh();
    GetLocalCorners(corners);
    for (int i = 0; i < 4; ++i) corners[i] = TransformPoint(corners[i]);
}

bool RectTransform::ContainsWorldPoint(const Vector3& worldPoint) const {
    for (const Transform* t = this; t; t = t->parent())
        if (auto* rt = TagCast<RectTransform>(t)) rt->Refresh();
    // A rect shrunk to nothing on an axis covers no point (its inverse would not exist).
    const Vector3 scale = lossyScale();
    if (scale.x == 0 || scale.y == 0) return false;
    const Vector3 local = InverseTransformPoint(worldPoint);
    const Rect r = rect();
    return local.x >= r.XMin() && local.x <= r.XMax() && local.y >= r.YMin() && local.y <= r.YMax();
}

void RectTransform::CopyPoseFrom(const Transform& other) {
    Transform::CopyPoseFrom(other);
    if (auto* rt = dynamic_cast<const RectTransform*>(&other)) {
        anchorMin_ = rt->anchorMin_;
        anchorMax_ = rt->anchorMax_;
        pivot_ = rt->pivot_;
        sizeDelta_ = rt->sizeDelta_;
        anchoredPosition_ = rt->anchoredPosition_;
        syncedAnchored_ = rt->syncedAnchored_;
        syncedLocal_ = rt->syncedLocal_;
        syncedReference_ = rt->syncedReference_;
        synced_ = rt->synced_;
    } else {
        // The next Refresh takes the copied x and y as an anchored position and adds the anchor
        // reference.
        synced_ = false;
        anchoredPosition_ = Vector2(localPosition());
    }
}

void RectTransform::OnTransformParentChanged() {
    if (!synced_) return;
    const Vector2 local(localPosition());
    if (local != syncedLocal_) {
        // The world position was kept: the anchored position follows the new local one.
        syncedReference_ = AnchorReference();
        anchoredPosition_ = syncedAnchored_ = local - syncedReference_;
        syncedLocal_ = local;
    } else {
        PushLocal();
    }
    RefreshChildren();
}

}  // namespace Engine
