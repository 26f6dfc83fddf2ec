#pragma once
// Collision shapes. A collider belongs to the nearest enabled Rigidbody on its
// object or above it (attachedRigidbody); without one it is static. A trigger
// collider takes no part in contacts: it reports OnTriggerEnter/Stay/Exit
// instead and adds no mass to its body. Trigger and collision messages need a
// body on at least one side. Sizes are in the object's local space and follow
// its scale. Main thread only; destroying a collider removes it from Bullet.

#include <memory>
#include <vector>

#include "engine/physics/PhysicsChecks.h"
#include "engine/scene/Component.h"
#include "engine/data/Resources.h"
#include "engine/math/Math.h"

class btCollisionShape;
class btCollisionObject;
class btTriangleMesh;

namespace Engine {

class Rigidbody;
class PhysicsWorld;

enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

/// Surface friction and bounce, a designer asset shared by colliders. Two
/// surfaces in contact use the average of their values.
class PhysicMaterial : public ScriptableObject {
public:
    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value);
    /// The body this collider belongs to, or null when static (or not enabled).
    Rigidbody* attachedRigidbody() const;
    PhysicMaterial* sharedMaterial() const { return sharedMaterial_.Get(); }
    /// Null: the default surface (friction 0.6, no bounce).
    void SetSharedMaterial(PhysicMaterial* material);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTransformParentChanged() override;

protected:
    /// The Bullet shape for the object's world scale (onDynamicBody: it must be
    /// convex); null when the collider has no shape.
    virtual std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, bool onDynamicBody) = 0;
    /// Offset of the shape's centre from the object, in local (unscaled by rotation) units.
    virtual Vector3 ShapeCenter() const { return Vector3::Zero(); }
    /// Volume at the given scale, for the body's mass distribution.
    virtual float Volume(const Vector3& scale) const = 0;
    /// Call after a change of size, centre or mesh.
    void ShapeChanged();
    /// Whether the transform's pose and scale are finite; logs once (until they are
    /// again) when not, and the collider stays out of the physics world meanwhile.
    bool AcceptPose();

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    friend class WheelCollider;
    friend void RegisterPhysicsTypes();

    bool isTrigger_ = false;
    Ref<PhysicMaterial> sharedMaterial_;

    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btCollisionObject> object_;  // when static or a trigger
    Rigidbody* body_ = nullptr;                  // when part of a body's compound
    PhysicsWorld* world_ = nullptr;
    size_t worldIndex_ = 0;
    bool shapeDirty_ = true;
    bool attachDirty_ = true;
    bool refusedPose_ = false;
    float volume_ = 0;
    Vector3 builtScale_;
    Matrix4x4 syncedMatrix_;            // the transform the Bullet pose was taken from
    Vector3 relativePosition_;          // shape centre in the body's unscaled frame
    Quaternion relativeRotation_;
};

class BoxCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& value) {
        if (PhysicsChecks::AcceptFinite(this, "center", value)) {
            center_ = value;
            ShapeChanged();
        }
    }
    Vector3 size() const { return size_; }
    void SetSize(const Vector3& value) {
        if (PhysicsChecks::AcceptNonNegative(this, "size", value)) {
            size_ = value;
            ShapeChanged();
        }
    }

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, bool onDynamicBody) override;
    Vector3 ShapeCenter() const override { return center_; }
    float Volume(const Vector3& scale) const override;

private:
    friend void RegisterPhysicsTypes();
    Vector3 center_;
    Vector3 size_ = Vector3::One();
};

class SphereCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& value) {
        if (PhysicsChecks::AcceptFinite(this, "center", value)) {
            center_ = value;
            ShapeChanged();
        }
    }
    float radius() const { return radius_; }
    void SetRadius(float value) {
        if (PhysicsChecks::AcceptNonNegative(this, "radius", value)) {
            radius_ = value;
            ShapeChanged();
        }
    }

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, bool onDynamicBody) override;
    Vector3 ShapeCenter() const override { return center_; }
    float Volume(const Vector3& scale) const override;

private:
    friend void RegisterPhysicsTypes();
    Vector3 center_;
    float radius_ = 0.5f;
};

/// A capsule along local X (direction 0), Y (1, default) or Z (2); height includes the caps.
class CapsuleCollider : public Collider {
public:
    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& value) {
        if (PhysicsChecks::AcceptFinite(this, "center", value)) {
            center_ = value;
            ShapeChanged();
        }
    }
    float radius() const { return radius_; }
    void SetRadius(float value) {
        if (PhysicsChecks::AcceptNonNegative(this, "radius", value)) {
            radius_ = value;
            ShapeChanged();
        }
    }
    float height() const { return height_; }
    void SetHeight(float value) {
        if (PhysicsChecks::AcceptNonNegative(this, "height", value)) {
            height_ = value;
            ShapeChanged();
        }
    }
    int direction() const { return direction_; }
    void SetDirection(int value) { direction_ = value; ShapeChanged(); }

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, bool onDynamicBody) override;
    Vector3 ShapeCenter() const override { return center_; }
    float Volume(const Vector3& scale) const override;

private:
    friend void RegisterPhysicsTypes();
    float ScaledRadius(const Vector3& scale) const;
    float ScaledHeight(const Vector3& scale) const;
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

/// A triangle mesh (vertices plus index triples) in local space. Convex: its
/// convex hull. A concave mesh can only be static or on a kinematic body; on a
/// dynamic body its convex hull is used, with a warning.
class MeshCollider : public Collider {
public:
    MeshCollider();
    ~MeshCollider() override;

    bool convex() const { return convex_; }
    void SetConvex(bool value) { convex_ = value; ShapeChanged(); }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles);

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, bool onDynamicBody) override;
    float Volume(const Vector3& scale) const override;

private:
    friend void RegisterPhysicsTypes();
    bool convex_ = false;
    std::vector<Vector3> vertices_;
    std::vector<int> triangles_;
    std::unique_ptr<btTriangleMesh> mesh_;
};

}  // namespace Engine
