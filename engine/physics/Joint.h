#pragma once
// Joints between the body on the joint's object and a connected body (none:
// the world). A joint acts while both its bodies simulate. When the force it
// carried in a step exceeds breakForce, or its torque about the anchor exceeds
// breakTorque, it breaks after that step: it is removed from the simulation,
// every component of its object gets OnJointBreak(force) and the joint
// component is destroyed at once. A new joint can then be added to the object.
// Changing a setting rebuilds the Bullet constraint before the next step.
// With projection on, a configurable joint whose body strayed more than
// projectionDistance along its locked axes (or past a limited axis's limit), or
// turned more than projectionAngle degrees while every angular axis is locked,
// has that body moved back onto the joint after the step (velocities kept).
// A limited axis stops the body at its limit without slowing it on the way and
// sends it back at bounciness times the speed it hit with; with a limit spring
// (spring > 0) the body passes the limit and the spring-damper pulls it back
// (such a limit does not bounce). A drive's spring never pushes harder than its
// maximumForce (N, or N·m for the angular drives; the swing and slerp drives cap
// their torque as a whole). The mass scales multiply the inverse mass and
// inertia of the joint's body and of its connected body in this joint's solve
// only (contacts and other joints see the real ones); changes act on the next step.
// Main thread only.

#include <memory>

#include "engine/physics/PhysicsChecks.h"
#include "engine/scene/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"

class btTypedConstraint;
struct btJointFeedback;

namespace Engine {

class Rigidbody;
class PhysicsWorld;

enum class ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 };
enum class JointProjectionMode { None = 0, PositionAndRotation = 1 };
enum class RotationDriveMode { XYAndZ = 0, Slerp = 1 };

struct SoftJointLimit {
    float limit = 0;       ///< metres for linear limits, degrees for angular ones
    float bounciness = 0;  ///< 0..1 (more counts as 1): the share of the speed it bounces back with
    float contactDistance = 0;
    bool operator==(const SoftJointLimit&) const = default;
};

/// Makes a limit soft: past it, a spring-damper pulls the body back.
struct SoftJointLimitSpring {
    float spring = 0;  ///< N/m or N·m/rad; 0: the limit is hard
    float damper = 0;  ///< N·s/m or N·m·s/rad, acts with a spring only
    bool operator==(const SoftJointLimitSpring&) const = default;
};

/// A spring towards the target position (or rotation) with a damper.
struct JointDrive {
    float positionSpring = 0;
    float positionDamper = 0;
    float maximumForce = Mathf::Infinity;  ///< N (N·m for angular drives) the spring never exceeds; 0: no drive
    bool operator==(const JointDrive&) const = default;
};

class Joint : public Component {
public:
    Joint();
    ~Joint() override;

    Rigidbody* connectedBody() const { return connectedBody_.Get(); }
    void SetConnectedBody(Rigidbody* body) { connectedBody_ = body; Changed(); }
    /// Anchor in the object's local space.
    Vector3 anchor() const { return anchor_; }
    void SetAnchor(const Vector3& value) {
        if (PhysicsChecks::AcceptFinite(this, "anchor", value)) {
            anchor_ = value;
            Changed();
        }
    }
    /// Primary axis (the joint's x) in the object's local space.
    Vector3 axis() const { return axis_; }
    void SetAxis(const Vector3& value) {
        if (PhysicsChecks::AcceptFinite(this, "axis", value)) {
            axis_ = value;
            Changed();
        }
    }
    /// Anchor in the connected body's local space (world space without one).
    Vector3 connectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(const Vector3& value) {
        if (PhysicsChecks::AcceptFinite(this, "connected anchor", value)) {
            connectedAnchor_ = value;
            Changed();
        }
    }
    /// When set, connectedAnchor is computed so that both anchors meet when the constraint is built.
    bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
    void SetAutoConfigureConnectedAnchor(bool value) { autoConfigureConnectedAnchor_ = value; Changed(); }
    /// Limits in N and N·m; infinity (the default) never breaks.
    float breakForce() const { return breakForce_; }
    void SetBreakForce(float value) {
        if (PhysicsChecks::AcceptNonNegativeOrInfinity(this, "break force", value)) breakForce_ = value;
    }
    float breakTorque() const { return breakTorque_; }
    void SetBreakTorque(float value) {
        if (PhysicsChecks::AcceptNonNegativeOrInfinity(this, "break torque", value)) breakTorque_ = value;
    }
    /// Whether the two bodies still collide with each other (default false).
    bool enableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool value) { enableCollision_ = value; Changed(); }
    // Kept for designer data and copies; the Bullet solver has no counterpart.
    bool enablePreprocessing() const { return enablePreprocessing_; }
    void SetEnablePreprocessing(bool value) { enablePreprocessing_ = value; }
    /// Scales (> 0, default 1) of the inverse mass and inertia the joint sees of its body and of the connected body.
    float massScale() const { return massScale_; }
    void SetMassScale(float value) {
        if (PhysicsChecks::AcceptPositive(this, "mass scale", value)) massScale_ = value;
    }
    float connectedMassScale() const { return connectedMassScale_; }
    void SetConnectedMassScale(float value) {
        if (PhysicsChecks::AcceptPositive(this, "connected mass scale", value)) connectedMassScale_ = value;
    }

    /// Force and torque (about the anchor) the joint applied in the last step.
    Vector3 currentForce() const { return currentForce_; }
    Vector3 currentTorque() const { return currentTorque_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    /// Call after a change that needs a new Bullet constraint.
    void Changed();
    /// Stores the anchor computed by the automatic configuration.
    void SetConnectedAnchorSilently(const Vector3& value) { connectedAnchor_ = value; }
    /// Builds the constraint between `own` and `other` (null: the world) with
    /// the joint frames already placed in each body's centre-of-mass frame.
    virtual std::unique_ptr<btTypedConstraint> Build(Rigidbody& own, Rigidbody* other) = 0;
    /// After each step: pulls the own body back onto the joint when it strayed (projection).
    virtual void Project(btTypedConstraint& /*constraint*/, Rigidbody& /*own*/) {}

private:
    friend class PhysicsWorld;
    friend void RegisterPhysicsTypes();

    Ref<Rigidbody> connectedBody_;
    Vector3 anchor_;
    Vector3 axis_ = Vector3::Right();
    Vector3 connectedAnchor_;
    bool autoConfigureConnectedAnchor_ = true;
    float breakForce_ = Mathf::Infinity;
    float breakTorque_ = Mathf::Infinity;
    bool enableCollision_ = false;
    bool enablePreprocessing_ = true;
    float massScale_ = 1;
    float connectedMassScale_ = 1;

    std::unique_ptr<btTypedConstraint> constraint_;
    std::unique_ptr<btJointFeedback> feedback_;
    Rigidbody* builtOwn_ = nullptr;    // bodies the constraint was built with
    Rigidbody* builtOther_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    size_t worldIndex_ = 0;
    bool dirty_ = true;
    bool broken_ = false;
    Vector3 currentForce_, currentTorque_;
};

/// A six-axis joint: each linear and angular axis locked, limited or free,
/// with springs (drives) and the full set of settings designer data may carry.
/// The frame: x = axis, y = secondaryAxis (made orthogonal), z = x × y.
class ConfigurableJoint : public Joint {
public:
#define FLARNOW_JOINT_SETTING(Type, name, Name)              \
    const Type& name() const { return name##_; }              \
    void Set##Name(const Type& value) { name##_ = value; Changed(); }
    FLARNOW_JOINT_SETTING(SoftJointLimit, linearLimit, LinearLimit)
    FLARNOW_JOINT_SETTING(float, projectionAngle, ProjectionAngle)
    FLARNOW_JOINT_SETTING(float, projectionDistance, ProjectionDistance)
    FLARNOW_JOINT_SETTING(JointProjectionMode, projectionMode, ProjectionMode)
    FLARNOW_JOINT_SETTING(Vector3, secondaryAxis, SecondaryAxis)
    FLARNOW_JOINT_SETTING(JointDrive, slerpDrive, SlerpDrive)
    FLARNOW_JOINT_SETTING(bool, swapBodies, SwapBodies)
    FLARNOW_JOINT_SETTING(Vector3, targetPosition, TargetPosition)
    FLARNOW_JOINT_SETTING(Quaternion, targetRotation, TargetRotation)
    FLARNOW_JOINT_SETTING(Vector3, targetVelocity, TargetVelocity)
    FLARNOW_JOINT_SETTING(JointDrive, xDrive, XDrive)
    FLARNOW_JOINT_SETTING(ConfigurableJointMotion, xMotion, XMotion)
    FLARNOW_JOINT_SETTING(JointDrive, yDrive, YDrive)
    FLARNOW_JOINT_SETTING(ConfigurableJointMotion, yMotion, YMotion)
    FLARNOW_JOINT_SETTING(JointDrive, zDrive, ZDrive)
    FLARNOW_JOINT_SETTING(ConfigurableJointMotion, zMotion, ZMotion)
    FLARNOW_JOINT_SETTING(JointDrive, angularXDrive, AngularXDrive)
    FLARNOW_JOINT_SETTING(ConfigurableJointMotion, angularXMotion, AngularXMotion)
    FLARNOW_JOINT_SETTING(SoftJointLimit, angularYLimit, AngularYLimit)
    FLARNOW_JOINT_SETTING(ConfigurableJointMotion, angularYMotion, AngularYMotion)
    FLARNOW_JOINT_SETTING(SoftJointLimit, angularZLimit, AngularZLimit)
    FLARNOW_JOINT_SETTING(ConfigurableJointMotion, angularZMotion, AngularZMotion)
    FLARNOW_JOINT_SETTING(SoftJointLimitSpring, linearLimitSpring, LinearLimitSpring)
    FLARNOW_JOINT_SETTING(RotationDriveMode, rotationDriveMode, RotationDriveMode)
    FLARNOW_JOINT_SETTING(Vector3, targetAngularVelocity, TargetAngularVelocity)
    FLARNOW_JOINT_SETTING(SoftJointLimitSpring, angularXLimitSpring, AngularXLimitSpring)
    FLARNOW_JOINT_SETTING(JointDrive, angularYZDrive, AngularYZDrive)
    FLARNOW_JOINT_SETTING(bool, configuredInWorldSpace, ConfiguredInWorldSpace)
    FLARNOW_JOINT_SETTING(SoftJointLimit, highAngularXLimit, HighAngularXLimit)
    FLARNOW_JOINT_SETTING(SoftJointLimit, lowAngularXLimit, LowAngularXLimit)
    FLARNOW_JOINT_SETTING(SoftJointLimitSpring, angularYZLimitSpring, AngularYZLimitSpring)
#undef FLARNOW_JOINT_SETTING

protected:
    std::unique_ptr<btTypedConstraint> Build(Rigidbody& own, Rigidbody* other) override;
    void Project(btTypedConstraint& constraint, Rigidbody& own) override;

private:
    friend void RegisterPhysicsTypes();
    SoftJointLimit linearLimit_;
    float projectionAngle_ = 180;
    float projectionDistance_ = 0.1f;
    JointProjectionMode projectionMode_ = JointProjectionMode::None;
    Vector3 secondaryAxis_ = Vector3::Up();
    JointDrive slerpDrive_;
    bool swapBodies_ = false;
    Vector3 targetPosition_;
    Quaternion targetRotation_;
    Vector3 targetVelocity_;
    JointDrive xDrive_, yDrive_, zDrive_;
    ConfigurableJointMotion xMotion_ = ConfigurableJointMotion::Free;
    ConfigurableJointMotion yMotion_ = ConfigurableJointMotion::Free;
    ConfigurableJointMotion zMotion_ = ConfigurableJointMotion::Free;
    JointDrive angularXDrive_;
    ConfigurableJointMotion angularXMotion_ = ConfigurableJointMotion::Free;
    SoftJointLimit angularYLimit_;
    ConfigurableJointMotion angularYMotion_ = ConfigurableJointMotion::Free;
    SoftJointLimit angularZLimit_;
    ConfigurableJointMotion angularZMotion_ = ConfigurableJointMotion::Free;
    SoftJointLimitSpring linearLimitSpring_;
    RotationDriveMode rotationDriveMode_ = RotationDriveMode::XYAndZ;
    Vector3 targetAngularVelocity_;
    SoftJointLimitSpring angularXLimitSpring_;
    JointDrive angularYZDrive_;
    bool configuredInWorldSpace_ = false;
    SoftJointLimit highAngularXLimit_;
    SoftJointLimit lowAngularXLimit_;
    SoftJointLimitSpring angularYZLimitSpring_;
};

}  // namespace Engine
