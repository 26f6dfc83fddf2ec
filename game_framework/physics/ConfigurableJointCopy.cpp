/*
 * Keeps a joint's settings in plain fields so that an equal joint can be built once the original
 * is gone. The constructor reads the settings once through CopyFrom; Joint then hands out the live
 * joint or adds a new one and fills it through ApplyTo. Changes made later on the live joint are
 * not recorded, while edits to the copy's fields take effect only at the next rebuild.
 */
#include "game_framework/physics/ConfigurableJointCopy.h"

namespace GameCore::Utils::Copies {

// A null joint leaves the default settings and no object, so Joint returns null from then on.
ConfigurableJointCopy::ConfigurableJointCopy(Engine::ConfigurableJoint* joint) {
    componentJoint = joint;
    jointObject = joint ? joint->gameObject() : nullptr;
    if (joint) CopyFrom(*joint);
}

Engine::ConfigurableJoint* ConfigurableJointCopy::Joint() {
    // While the joint lives it is returned untouched; the copied settings are not applied to it
    // again.
    if (Engine::ConfigurableJoint* live = componentJoint.Get()) return live;
    Engine::GameObject* object = jointObject.Get();
    if (!object) return nullptr;
    Engine::ConfigurableJoint* joint = object->AddComponent<Engine::ConfigurableJoint>();
    ApplyTo(*joint);
    // Remembering the new joint makes the next call return it instead of adding a second one to
    // the object.
    componentJoint = joint;
    return joint;
}

void ConfigurableJointCopy::DisposeJoint() {
    // The kept object and settings stay, so a later Joint call builds a new joint once this one
    // reads as gone.
    if (Engine::ConfigurableJoint* live = componentJoint.Get()) Engine::Object::Destroy(live);
}

// Each setting read here has its counterpart in ApplyTo. A new setting needs a field and a line in
// both methods, otherwise a rebuilt joint silently loses it.
void ConfigurableJointCopy::CopyFrom(const Engine::ConfigurableJoint& j) {
    linearLimit = j.linearLimit();
    projectionAngle = j.projectionAngle();
    projectionDistance = j.projectionDistance();
    projectionMode = j.projectionMode();
    secondaryAxis = j.secondaryAxis();
    slerpDrive = j.slerpDrive();
    swapBodies = j.swapBodies();
    targetPosition = j.targetPosition();
    targetRotation = j.targetRotation();
    targetVelocity = j.targetVelocity();
    xDrive = j.xDrive();
    xMotion = j.xMotion();
    yDrive = j.yDrive();
    yMotion = j.yMotion();
    zDrive = j.zDrive();
    zMotion = j.zMotion();
    angularXDrive = j.angularXDrive();
    angularXMotion = j.angularXMotion();
    angularYLimit = j.angularYLimit();
    angularYMotion = j.angularYMotion();
    angularZLimit = j.angularZLimit();
    angularZMotion = j.angularZMotion();
    linearLimitSpring = j.linearLimitSpring();
    rotationDriveMode = j.rotationDriveMode();
    targetAngularVelocity = j.targetAngularVelocity();
    angularXLimitSpring = j.angularXLimitSpring();
    angularYZDrive = j.angularYZDrive();
    configuredInWorldSpace = j.configuredInWorldSpace();
    highAngularXLimit = j.highAngularXLimit();
    lowAngularXLimit = j.lowAngularXLimit();
    angularYZLimitSpring = j.angularYZLimitSpring();
    anchor = j.anchor();
    axis = j.axis();
    breakForce = j.breakForce();
    breakTorque = j.breakTorque();
    connectedAnchor = j.connectedAnchor();
    connectedBody = j.connectedBody();
    enableCollision = j.enableCollision();
    enablePreprocessing = j.enablePreprocessing();
    massScale = j.massScale();
    connectedMassScale = j.connectedMassScale();
    autoConfigureConnectedAnchor = j.autoConfigureConnectedAnchor();
}

// Writes in the same order as CopyFrom reads. Joint calls this right after adding the component,
// before anyone else receives it.
void ConfigurableJointCopy::ApplyTo(Engine::ConfigurableJoint& j) const {
    j.SetLinearLimit(linearLimit);
    j.SetProjectionAngle(projectionAngle);
    j.SetProjectionDistance(projectionDistance);
    j.SetProjectionMode(projectionMode);
    j.SetSecondaryAxis(secondaryAxis);
    j.SetSlerpDrive(slerpDrive);
    j.SetSwapBodies(swapBodies);
    j.SetTargetPosition(targetPosition);
    j.SetTargetRotation(targetRotation);
    j.SetTargetVelocity(targetVelocity);
    j.SetXDrive(xDrive);
    j.SetXMotion(xMotion);
    j.SetYDrive(yDrive);
    j.SetYMotion(yMotion);
    j.SetZDrive(zDrive);
    j.SetZMotion(zMotion);
    j.SetAngularXDrive(angularXDrive);
    j.SetAngularXMotion(angularXMotion);
    j.SetAngularYLimit(angularYLimit);
    j.SetAngularYMotion(angularYMotion);
    j.SetAngularZLimit(angularZLimit);
    j.SetAngularZMotion(angularZMotion);
    j.SetLinearLimitSpring(linearLimitSpring);
    j.SetRotationDriveMode(rotationDriveMode);
    j.SetTargetAngularVelocity(targetAngularVelocity);
    j.SetAngularXLimitSpring(angularXLimitSpring);
    j.SetAngularYZDrive(angularYZDrive);
    j.SetConfiguredInWorldSpace(configuredInWorldSpace);
    j.SetHighAngularXLimit(highAngularXLimit);
    j.SetLowAngularXLimit(lowAngularXLimit);
    j.SetAngularYZLimitSpring(angularYZLimitSpring);
    j.SetAnchor(anchor);
    j.SetAxis(axis);
    j.SetBreakForce(breakForce);
    j.SetBreakTorque(breakTorque);
    j.SetConnectedAnchor(connectedAnchor);
    // The body is held by reference, not copied; Get yields null if it was destroyed since the
    // snapshot.
    j.SetConnectedBody(connectedBody.Get());
    j.SetEnableCollision(enableCollision);
    j.SetEnablePreprocessing(enablePreprocessing);
    j.SetMassScale(massScale);
    j.SetConnectedMassScale(connectedMassScale);
    // Kept last, so both anchors are already written when this switch takes its copied value.
    j.SetAutoConfigureConnectedAnchor(autoConfigureConnectedAnchor);
}

}  // namespace GameCore::Utils::Copies
