/*
 * Keeps a local pose per transform and derives world values lazily from the parent chain. Pose
 * changes end in MarkDirty, which flags the transform and its subtree; the next localToWorldMatrix
 * call climbs to the nearest clean ancestor and refills the caches on the way back down. World
 * setters convert their value into the parent's space and hand it to the local setters. SetParent
 * edits both ends of the hierarchy link, with the scene table holding the roots, and then marks
 * the moved subtree dirty.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/internal/SceneHost.h"
#include "engine/scene/Scene.h"

namespace Engine {

void Transform::MarkDirty() {
    // Set ahead of the early return, so a transform still dirty from an earlier change reports the
    // new one too.
    hasChanged = true;
    if (dirty_) return;  // descendants of a dirty transform are dirty already
    dirty_ = true;
    inverseDirty_ = true;
    OnPoseChanged();
    for (Transform* child : children_) child->MarkDirty();
}

void Transform::SetLocalPosition(const Vector3& value) {
    localPosition_ = value;
    // MarkDirty stops at a dirty transform, so the flag is cleared first; otherwise a second set
    // with no read in between would skip OnPoseChanged.
    dirty_ = false;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& value) {
    localRotation_ = value.Normalized();
    dirty_ = false;
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& value) {
    localScale_ = value;
    dirty_ = false;
    MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    // Computing a transform brings its parent up to date first, so a clean transform has clean
    // ancestors. MarkDirty relies on that when it stops early.
    if (dirty_) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        if (parent_) {
            worldMatrix_ = parent_->localToWorldMatrix() * local;
            // Composed from quaternions instead of being extracted from the matrix, so scale
            // doesn't enter into it.
            worldRotation_ = (parent_->rotation() * localRotation_).Normalized();
        } else {
            worldMatrix_ = local;
            worldRotation_ = localRotation_;
        }
        dirty_ = false;
    }
    return worldMatrix_;
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
    const Matrix4x4& world = localToWorldMatrix();
    if (inverseDirty_) {
        inverseMatrix_ = world.Inverse();
        inverseDirty_ = false;
    }
    return inverseMatrix_;
}

Vector3 Transform::position() const {
    const Matrix4x4& m = localToWorldMatrix();
    return m.MultiplyPoint3x4(Vector3::Zero());
}

void Transform::SetPosition(const Vector3& value) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(value) : value);
}

Quaternion Transform::rotation() const {
    localToWorldMatrix();
    return worldRotation_;
}

void Transform::SetRotation(const Quaternion& value) {
    // Solves parent * local = value for local: under a parent turned 30 degrees about Y, a world
    // turn of 90 about Y is stored as 60.
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * value : value);
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    // Both conversions depend on the parent alone, so neither call disturbs the other's result.
    SetRotation(rotation);
    SetPosition(position);
}

Vector3 Transform::lossyScale() const {
    Vector3 scale = localScale_;
    // Multiplies per axis and ignores rotations: x scales of 2 here and 3 on the parent give 6.
    for (Transform* p = parent_; p; p = p->parent_) scale = Vector3::Scale(scale, p->localScale_);
    return scale;
}

Vector3 Transform::TransformPoint(const Vector3& point) const { return localToWorldMatrix().MultiplyPoint3x4(point); }

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    return worldToLocalMatrix().MultiplyPoint3x4(point);
}

Vector3 Transform::TransformDirection(const Vector3& direction) const { return rotation() * direction; }

Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
    return Quaternion::Inverse(rotation()) * direction;
}

Vector3 Transform::TransformVector(const Vector3& vector) const { return localToWorldMatrix().MultiplyVector(vector); }

Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
    return worldToLocalMatrix().MultiplyVector(vector);
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    // Self turns the offset by the world rotation but doesn't scale it, so the length is in world
    // units either way.
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    Quaternion delta = Quaternion::Euler(eulerDegrees);
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * delta);
    else SetRotation(delta * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = Quaternion::AngleAxis(degrees, axis);
    // Swings the offset from the pivot: with point (1,0,0), position (3,0,0) and 180 degrees about
    // Y, the offset (2,0,0) becomes (-2,0,0) and the result is (-1,0,0).
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    Vector3 direction = worldPosition - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (direction.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    ENGINE_MAIN_THREAD();
    if (parent == parent_) return;
    // IsChildOf also accepts the transform itself, so parenting to itself is refused here too.
    if (parent && parent->IsChildOf(this)) {
        Debug::LogError("Cannot make '" + ObjectName() + "' a child of its own descendant.");
        return;
    }
    GameObject* object = gameObject();
    // World values must be read before the link changes, since afterwards they would be computed
    // through the new parent.
    Vector3 worldPosition = position();
    Quaternion worldRotation = rotation();
    Vector3 worldScale = lossyScale();

    auto& scenes = SceneHost::Current().Scenes();
    if (parent_) parent_->RemoveChild(this);
    else scenes.RemoveRoot(object);
    parent_ = parent;
    if (parent_) {
        parent_->children_.push_back(this);
        if (!object->isTemplate() && parent_->gameObject()->scene() != object->scene())
            scenes.MoveTree(object, parent_->gameObject()->scene());
    } else {
        scenes.AddRoot(object, object->scene());
    }

    if (worldPositionStays) {
        Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3::One();
        // A world scale of 6 under a parent scale of 3 gives a local 2; a zero parent axis gives 0
        // instead of dividing by zero.
        auto safeDiv = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
        localScale_ = Vector3(safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                              safeDiv(worldScale.z, parentScale.z));
        localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * worldRotation).Normalized() : worldRotation;
        localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPosition) : worldPosition;
    }
    dirty_ = false;
    MarkDirty();
    // Runs after the links and the pose are final, so the activation update and the callbacks
    // below see the new state.
    object->UpdateActiveInHierarchy(!parent_ || parent_->gameObject()->activeInHierarchy());
    for (auto& c : object->components()) Debug::Guard("OnTransformParentChanged", [&] { c->OnTransformParentChanged(); });
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (parent_) {
        auto& siblings = parent_->children_;
        return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
    }
    return SceneHost::Current().Scenes().RootIndex(gameObject());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) {
        SceneHost::Current().Scenes().SetRootIndex(gameObject(), index);
        return;
    }
    auto& siblings = parent_->children_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    siblings.erase(it);
    // Clamped after the erase, so index is the final place: moving A to 2 in [A,B,C] leaves [B,C]
    // and then gives [B,C,A].
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

Transform* Transform::Find(const std::string& path) const {
    const Transform* current = this;
    size_t start = 0;
    while (current && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        Transform* next = nullptr;
        // The first child with a matching name wins and there is no backtracking: if two children
        // are called "A" and only the second has a "B", "A/B" finds nothing.
        for (Transform* child : current->children_)
            if (child->gameObject()->name() == name) {
                next = child;
                break;
            }
        current = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(current == this ? nullptr : current);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

void Transform::DetachChildren() {
    // Each SetParent call removes the child from children_, so the loop needs a copy to walk.
    auto copy = children_;
    for (Transform* child : copy) child->SetParent(nullptr);
}

void Transform::CopyPoseFrom(const Transform& other) {
    localPosition_ = other.localPosition_;
    localRotation_ = other.localRotation_;
    localScale_ = other.localScale_;
    dirty_ = false;
    MarkDirty();
}

// Leaves the child's parent_ alone; the caller has to set it.
void Transform::RemoveChild(Transform* child) {
    std::erase(children_, child);
}

}  // namespace Engine
