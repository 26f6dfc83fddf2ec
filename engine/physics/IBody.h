#pragma once
// The part of a rigid body that gameplay force formulas use. Rigidbody
// implements it over Bullet; engine/testing/FakeBody.h records the calls so
// the formulas can be tested without a physics world. Main thread only.

#include "engine/math/Math.h"
#include "engine/physics/Physics.h"

namespace Engine {

class IBody {
public:
    virtual ~IBody() = default;

    virtual float mass() const = 0;
    /// Velocity of the centre of mass (m/s) and angular velocity (rad/s), world space.
    virtual Vector3 velocity() const = 0;
    virtual void SetVelocity(const Vector3& value) = 0;
    virtual Vector3 angularVelocity() const = 0;
    virtual void SetAngularVelocity(const Vector3& value) = 0;
    virtual float drag() const = 0;
    virtual void SetDrag(float value) = 0;
    virtual float angularDrag() const = 0;
    virtual void SetAngularDrag(float value) = 0;
    virtual bool isKinematic() const = 0;
    virtual bool useGravity() const = 0;
    virtual void SetUseGravity(bool value) = 0;

    /// Pose of the body's object (not of its centre of mass).
    virtual Vector3 position() const = 0;
    virtual Quaternion rotation() const = 0;
    virtual Vector3 worldCenterOfMass() const = 0;

    /// Velocity of the body at a world point (linear plus angular part).
    virtual Vector3 GetPointVelocity(const Vector3& worldPoint) const = 0;

    /// Forces accumulate and act in the next physics step.
    virtual void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force) = 0;
    /// AddForce plus the torque (position − worldCenterOfMass) × force in the same mode.
    virtual void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force) = 0;
    virtual void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force) = 0;
    /// AddForce with a force given in the body's own axes.
    virtual void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force) = 0;
    virtual void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force) = 0;
};

}  // namespace Engine
