#pragma once
// A rigid body over Bullet. Its colliders are the enabled colliders on its
// object and on descendants that have no body of their own; their shapes make
// one compound whose centre of mass (uniform density, volume weighted) is the
// body's unless one is set. A body simulates while it is enabled on an active
// object; otherwise its settings are kept and nothing moves.
//
// Forces added with AddForce and friends accumulate and act in the next
// physics step, so velocity() reads the pre-step value right after adding.
// Setting position/rotation (or the transform) teleports the body; kinematic
// bodies follow their transform and push dynamic ones.
// Main thread only. Destroying the body removes it from the physics world.

#include <memory>

#include "engine/scene/Component.h"
#include "engine/physics/IBody.h"

class btRigidBody;
class btCompoundShape;

namespace Engine {

class Collider;
class PhysicsWorld;

/// Axes a body may not move or turn along (bit flags, combinable).
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2, FreezePositionY = 4, FreezePositionZ = 8,
    FreezeRotationX = 16, FreezeRotationY = 32, FreezeRotationZ = 64,
    FreezePosition = 14, FreezeRotation = 112, FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}

/// Kept for designer data; a headless run has no rendering to smooth.
enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };

class Rigidbody : public Component, public IBody {
public:
    Rigidbody();
    ~Rigidbody() override;

    // ---- IBody ----
    float mass() const override { return mass_; }
    Vector3 velocity() const override;
    void SetVelocity(const Vector3& value) override;
    Vector3 angularVelocity() const override;
    void SetAngularVelocity(const Vector3& value) override;
    float drag() const override { return drag_; }
    /// 1/s, finite and >= 0 (other values are refused with an error line).
    void SetDrag(float value) override;
    float angularDrag() const override { return angularDrag_; }
    /// 1/s, finite and >= 0.
    void SetAngularDrag(float value) override;
    bool isKinematic() const override { return isKinematic_; }
    bool useGravity() const override { return useGravity_; }
    void SetUseGravity(bool value) override;
    Vector3 position() const override;
    Quaternion rotation() const override;
    Vector3 worldCenterOfMass() const override;
    Vector3 GetPointVelocity(const Vector3& worldPoint) const override;
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force) override;
    void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force) override;
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force) override;
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force) override;
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force) override;

    /// An explosion's push, applied at the point of the body's colliders nearest the
    /// explosion (its centre of mass when the explosion is inside one of them, or the
    /// body has none), so a push off the centre line also spins the body. It falls
    /// linearly from `explosionForce` at the explosion to 0 at `radius` (no fall-off
    /// when radius is 0), by the distance to that point; nothing beyond the radius. It
    /// acts along the line from the explosion, lowered by upwardsModifier, to that point.
    void AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float radius,
                           float upwardsModifier = 0, ForceMode mode = ForceMode::Force);
    /// Where an explosion at `explosionPosition` would push (see AddExplosionForce).
    Vector3 ExplosionPoint(const Vector3& explosionPosition) const;

    // ---- settings ----
    /// kg, finite and > 0.
    void SetMass(float value);
    void SetIsKinematic(bool value);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints value);
    RigidbodyInterpolation interpolation() const { return interpolation_; }
    void SetInterpolation(RigidbodyInterpolation value);
    /// Teleports the body (and its transform) at once.
    void SetPosition(const Vector3& value);
    void SetRotation(const Quaternion& value);
    /// Physics moves: the same as the setters here (kinematic bodies then push
    /// what they meet with the velocity of the move).
    void MovePosition(const Vector3& value) { SetPosition(value); }
    void MoveRotation(const Quaternion& value) { SetRotation(value); }

    /// Centre of mass in the body's own (unscaled) axes, relative to its object.
    Vector3 centerOfMass() const;
    /// Fixes the centre of mass; ResetCenterOfMass goes back to the automatic one.
    void SetCenterOfMass(const Vector3& local);
    void ResetCenterOfMass();
    /// Diagonal inertia tensor about the centre of mass (kg·m²).
    Vector3 inertiaTensor() const;

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    /// The colliders that make this body's shape, in attachment order.
    const std::vector<Collider*>& attachedColliders() const { return colliders_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTransformParentChanged() override;

private:
    friend class PhysicsWorld;
    friend class ConfigurableJoint;
    friend class WheelCollider;
    friend void RegisterPhysicsTypes();

    struct Pending {
        Vector3 perStep;  // multiplied by the step length at the step
        Vector3 instant;
        bool Empty() const { return perStep == Vector3::Zero() && instant == Vector3::Zero(); }
    };

    btRigidBody& Body() const;
    void RefreshWorld() const;
    void UpdateMassProperties();
    void ApplyFlags();
    void ApplyPendingAndDrag(float step);
    /// Puts the Bullet body at the object pose, with no velocity from the jump.
    void Teleport(const Vector3& position, const Quaternion& rotation);
    Vector3 WorldInverseInertiaTimes(const Vector3& v) const;

    /// Accepts a pose for the Bullet body: false (logged once until the pose is finite
    /// again) when the transform holds a non-finite position or rotation.
    bool AcceptPose(const Vector3& position, const Quaternion& rotation);

    // designer fields
    float mass_ = 1;            ///< kg, > 0
    float drag_ = 0;            ///< 1/s, >= 0
    float angularDrag_ = 0.05f; ///< 1/s, >= 0
    bool useGravity_ = true;
    bool isKinematic_ = false;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    bool automaticCenterOfMass_ = true;
    Vector3 centerOfMass_;

    // Bullet state (the body frame sits at the centre of mass)
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> body_;
    std::vector<Collider*> colliders_;
    Vector3 localInertia_ = Vector3::One();
    PhysicsWorld* world_ = nullptr;
    size_t worldIndex_ = 0;
    bool massDirty_ = true;
    Pending linearScaled_, linearDirect_, angularScaled_, angularDirect_;
    bool refusedPose_ = false;
    Vector3 syncedPosition_;
    Quaternion syncedRotation_;
};

}  // namespace Engine
