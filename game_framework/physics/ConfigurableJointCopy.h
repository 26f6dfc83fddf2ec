#pragma once
// A snapshot of a configurable joint's settings that rebuilds the joint after
// the physics engine broke and destroyed it. Owned by the vehicle piece that
// carries the joint. Main thread only.

#include "engine/scene/GameObject.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace GameCore::Utils::Copies {

class ConfigurableJointCopy {
public:
    /// Keeps the joint and its object, then copies every setting in field order.
    explicit ConfigurableJointCopy(Engine::ConfigurableJoint* joint);

    /// The live joint; when it is gone, a new joint is added to the kept object
    /// with the copied settings (autoConfigureConnectedAnchor last). Null when
    /// the object itself is gone.
    Engine::ConfigurableJoint* Joint();
    /// Destroys the joint if it still exists.
    void DisposeJoint();

    Engine::SoftJointLimit linearLimit;
    float projectionAngle = 0;
    float projectionDistance = 0;
    Engine::JointProjectionMode projectionMode = Engine::JointProjectionMode::None;
    Engine::Vector3 secondaryAxis;
    Engine::JointDrive slerpDrive;
    bool swapBodies = false;
    Engine::Vector3 targetPosition;
    Engine::Quaternion targetRotation;
    Engine::Vector3 targetVelocity;
    Engine::JointDrive xDrive;
    Engine::ConfigurableJointMotion xMotion = Engine::ConfigurableJointMotion::Free;
    Engine::JointDrive yDrive;
    Engine::ConfigurableJointMotion yMotion = Engine::ConfigurableJointMotion::Free;
    Engine::JointDrive zDrive;
    Engine::ConfigurableJointMotion zMotion = Engine::ConfigurableJointMotion::Free;
    Engine::JointDrive angularXDrive;
    Engine::ConfigurableJointMotion angularXMotion = Engine::ConfigurableJointMotion::Free;
    Engine::SoftJointLimit angularYLimit;
    Engine::ConfigurableJointMotion angularYMotion = Engine::ConfigurableJointMotion::Free;
    Engine::SoftJointLimit angularZLimit;
    Engine::ConfigurableJointMotion angularZMotion = Engine::ConfigurableJointMotion::Free;
    Engine::SoftJointLimitSpring linearLimitSpring;
    Engine::RotationDriveMode rotationDriveMode = Engine::RotationDriveMode::XYAndZ;
    Engine::Vector3 targetAngularVelocity;
    Engine::SoftJointLimitSpring angularXLimitSpring;
    Engine::JointDrive angularYZDrive;
    bool configuredInWorldSpace = false;
    Engine::SoftJointLimit highAngularXLimit;
    Engine::SoftJointLimit lowAngularXLimit;
    Engine::SoftJointLimitSpring angularYZLimitSpring;
    Engine::Vector3 anchor;
    Engine::Vector3 axis;
    float breakForce = Engine::Mathf::Infinity;
    float breakTorque = Engine::Mathf::Infinity;
    Engine::Vector3 connectedAnchor;
    Engine::Ref<Engine::Rigidbody> connectedBody;
    bool enableCollision = false;
    bool enablePreprocessing = true;
    float massScale = 1;
    float connectedMassScale = 1;
    bool autoConfigureConnectedAnchor = true;
    Engine::Ref<Engine::ConfigurableJoint> componentJoint;
    Engine::Ref<Engine::GameObject> jointObject;

private:
    void CopyFrom(const Engine::ConfigurableJoint& joint);
    void ApplyTo(Engine::ConfigurableJoint& joint) const;
};

}  // namespace GameCore::Utils::Copies
