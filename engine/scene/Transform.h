#pragma once
// Position, rotation and scale of a game object, and the object hierarchy:
// every game object has exactly one Transform (or a subclass such as the UI's
// RectTransform), its first component. Children keep their sibling order.
// World values are computed from the parent chain and cached until something
// above or at the transform changes.

#include <vector>

#include "engine/scene/Component.h"
#include "engine/math/Math.h"

namespace Engine {

class Transform : public Component {
public:
    Transform() = default;

    // ---- local space ----
    const Vector3& localPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& value);
    const Quaternion& localRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& value);
    const Vector3& localScale() const { return localScale_; }
    void SetLocalScale(const Vector3& value);
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }

    // ---- world space ----
    Vector3 position() const;
    void SetPosition(const Vector3& value);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& value);
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(const Vector3& degrees) { SetRotation(Quaternion::Euler(degrees)); }
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    /// The world scale, approximated as the engine does (exact without skew).
    Vector3 lossyScale() const;
    Vector3 forward() const { return rotation() * Vector3::Forward(); }
    Vector3 right() const { return rotation() * Vector3::Right(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }
    void SetForward(const Vector3& direction) { SetRotation(Quaternion::LookRotation(direction)); }
    const Matrix4x4& localToWorldMatrix() const;
    /// The inverse of localToWorldMatrix, kept until the pose of this transform or an ancestor changes.
    const Matrix4x4& worldToLocalMatrix() const;

    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    Vector3 TransformDirection(const Vector3& direction) const;  // rotation only
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    Vector3 TransformVector(const Vector3& vector) const;  // rotation and scale
    Vector3 InverseTransformVector(const Vector3& vector) const;

    enum class Space { World, Self };
    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::Up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::Up()) { LookAt(target.position(), worldUp); }

    // ---- hierarchy ----
    Transform* parent() const { return parent_; }
    /// Re-parents; with worldPositionStays the world pose is kept. A null parent
    /// makes the object a root of its scene. Cycles are refused with an error.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    /// A descendant by slash path of names ("A/B"), or null.
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform* ancestor) const;  // true for itself too
    void DetachChildren();

    bool hasChanged = false;

    /// Copies the local pose (used when a subclass replaces this transform).
    virtual void CopyPoseFrom(const Transform& other);

protected:
    /// Called after any change of the world pose of this transform (own or a parent's).
    virtual void OnPoseChanged() {}

private:
    friend class GameObject;
    friend class Runtime;
    friend struct GameObjectAccess;
    void MarkDirty();
    void RemoveChild(Transform* child);

    Vector3 localPosition_ = Vector3::Zero();
    Quaternion localRotation_ = Quaternion::Identity();
    Vector3 localScale_ = Vector3::One();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    mutable Matrix4x4 worldMatrix_;
    mutable Quaternion worldRotation_;
    mutable Matrix4x4 inverseMatrix_;
    mutable bool dirty_ = true;
    mutable bool inverseDirty_ = true;  // set with dirty_; cleared when the inverse is made
};

}  // namespace Engine
