#pragma once
// A ray-cast wheel: no shape of its own. Each physics step, on an enabled
// wheel whose body is dynamic, a ray from the wheel centre goes down the
// wheel's axis for suspensionDistance + radius; on a hit the suspension spring
// and damper push the body up at the hit point (raised by
// forceAppPointDistance), motor torque drives and brake torque stops it along
// the steered forward axis, and side friction cancels sliding, both limited by
// the friction curves' extremum value × stiffness × the suspension force.
// Main thread only.

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsChecks.h"

namespace Engine {

struct JointSpring {
    float spring = 0;
    float damper = 0;
    float targetPosition = 0;  ///< rest point along the suspension: 0 extended, 1 compressed
};

struct WheelFrictionCurve {
    float extremumSlip = 0.4f;
    float extremumValue = 1;
    float asymptoteSlip = 0.8f;
    float asymptoteValue = 0.5f;
    float stiffness = 1;
};

struct WheelHit {
    Vector3 point;
    Vector3 normal;
    Vector3 forwardDir;
    Vector3 sidewaysDir;
    float force = 0;  ///< suspension force (N)
    float forwardSlip = 0;
    float sidewaysSlip = 0;
    Collider* collider = nullptr;
};

class WheelCollider : public Collider {
public:
    WheelCollider();

    Vector3 center() const { return center_; }
    void SetCenter(const Vector3& value) {
        if (PhysicsChecks::AcceptFinite(this, "center", value)) center_ = value;
    }
    float radius() const { return radius_; }
    void SetRadius(float value) {
        if (PhysicsChecks::AcceptPositive(this, "radius", value)) radius_ = value;
    }
    float mass() const { return mass_; }
    void SetMass(float value) {
        if (PhysicsChecks::AcceptPositive(this, "mass", value)) mass_ = value;
    }
    float wheelDampingRate() const { return wheelDampingRate_; }
    void SetWheelDampingRate(float value) {
        if (PhysicsChecks::AcceptNonNegative(this, "wheel damping rate", value)) wheelDampingRate_ = value;
    }
    float suspensionDistance() const { return suspensionDistance_; }
    void SetSuspensionDistance(float value) {
        if (PhysicsChecks::AcceptNonNegative(this, "suspension distance", value)) suspensionDistance_ = value;
    }
    float forceAppPointDistance() const { return forceAppPointDistance_; }
    void SetForceAppPointDistance(float value) {
        if (PhysicsChecks::AcceptFinite(this, "force application distance", value)) forceAppPointDistance_ = value;
    }
    const JointSpring& suspensionSpring() const { return suspensionSpring_; }
    void SetSuspensionSpring(const JointSpring& value) { suspensionSpring_ = value; }
    const WheelFrictionCurve& forwardFriction() const { return forwardFriction_; }
    void SetForwardFriction(const WheelFrictionCurve& value) { forwardFriction_ = value; }
    const WheelFrictionCurve& sidewaysFriction() const { return sidewaysFriction_; }
    void SetSidewaysFriction(const WheelFrictionCurve& value) { sidewaysFriction_ = value; }
    float motorTorque() const { return motorTorque_; }
    void SetMotorTorque(float value) {
        if (PhysicsChecks::AcceptFinite(this, "motor torque", value)) motorTorque_ = value;
    }
    float brakeTorque() const { return brakeTorque_; }
    void SetBrakeTorque(float value) {
        if (PhysicsChecks::AcceptNonNegative(this, "brake torque", value)) brakeTorque_ = value;
    }
    /// Degrees about the wheel's up axis.
    float steerAngle() const { return steerAngle_; }
    void SetSteerAngle(float value) {
        if (PhysicsChecks::AcceptFinite(this, "steer angle", value)) steerAngle_ = value;
    }
    /// The body's mass shared among its enabled wheels, set each step.
    float sprungMass() const { return sprungMass_; }

    bool isGrounded() const { return grounded_; }
    float rpm() const { return rpm_; }
    /// The last step's ground contact; false when the wheel was in the air.
    bool GetGroundHit(WheelHit& hit) const;
    /// World pose of the wheel's centre at its current suspension travel.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;

protected:
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, bool onDynamicBody) override;
    float Volume(const Vector3&) const override { return 0; }

private:
    friend class PhysicsWorld;
    friend void RegisterPhysicsTypes();
    /// One step of the suspension model: adds forces to the attached body.
    void Simulate(float step, int wheelsOnBody);

    Vector3 center_;
    float radius_ = 0.5f;
    float mass_ = 20;
    float wheelDampingRate_ = 0.25f;
    float suspensionDistance_ = 0.3f;
    float forceAppPointDistance_ = 0;
    JointSpring suspensionSpring_{35000, 4500, 0.5f};
    WheelFrictionCurve forwardFriction_;
    WheelFrictionCurve sidewaysFriction_{0.2f, 1, 0.5f, 0.75f, 1};
    float motorTorque_ = 0;
    float brakeTorque_ = 0;
    float steerAngle_ = 0;

    float sprungMass_ = 0;
    bool grounded_ = false;
    float rpm_ = 0;
    float compression_ = 0;
    WheelHit hit_;
};

}  // namespace Engine
