/*
 * Describes the physics enums, value structs and components to the type registry, by name, so that
 * data can refer to them. Each class entry ties a text name to a member, and a check, where there
 * is one, ties that member to a rule from PhysicsChecks that returns an empty text for a good
 * value. Enums and small structs come first, then the material, the body, the colliders, the
 * joints and the agent. A base class is named by its derived entries, which list just the members
 * they add.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/scene/LayerMask.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/physics/NavMeshAgent.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsChecks.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace Engine {

// Adds entries to the registry and keeps no state of its own. The strings are the names that data
// uses and the member pointers are the storage behind them, so a member can be renamed in C++
// while its string stays. In the checks, the lambda's parameter type picks the overload: a float
// goes to the scalar rule, a Vector3 to the one that tests x, y and z.
void RegisterPhysicsTypes() {
    using R = TypeRegistry;
    // The text is matched to the enumerator, not to its number, so reordering the C++ enum leaves
    // these pairs correct. A new enumerator needs its own pair here to have a name.
    R::Enum<ForceMode>("Engine.ForceMode", {{"Force", ForceMode::Force},
                                            {"Impulse", ForceMode::Impulse},
                                            {"VelocityChange", ForceMode::VelocityChange},
                                            {"Acceleration", ForceMode::Acceleration}});
    R::Enum<QueryTriggerInteraction>("Engine.QueryTriggerInteraction", {{"UseGlobal", QueryTriggerInteraction::UseGlobal},
                                                                        {"Ignore", QueryTriggerInteraction::Ignore},
                                                                        {"Collide", QueryTriggerInteraction::Collide}});
    using C = RigidbodyConstraints;
    // Single axes and whole groups are both listed, so one name such as "FreezeRotation" can stand
    // for a group instead of three separate names.
    R::Enum<C>("Engine.RigidbodyConstraints",
               {{"None", C::None}, {"FreezePositionX", C::FreezePositionX}, {"FreezePositionY", C::FreezePositionY},
                {"FreezePositionZ", C::FreezePositionZ}, {"FreezeRotationX", C::FreezeRotationX},
                {"FreezeRotationY", C::FreezeRotationY}, {"FreezeRotationZ", C::FreezeRotationZ},
                {"FreezePosition", C::FreezePosition}, {"FreezeRotation", C::FreezeRotation}, {"FreezeAll", C::FreezeAll}});
    R::Enum<RigidbodyInterpolation>("Engine.RigidbodyInterpolation", {{"None", RigidbodyInterpolation::None},
                                                                      {"Interpolate", RigidbodyInterpolation::Interpolate},
                                                                      {"Extrapolate", RigidbodyInterpolation::Extrapolate}});
    R::Enum<ConfigurableJointMotion>("Engine.ConfigurableJointMotion", {{"Locked", ConfigurableJointMotion::Locked},
                                                                        {"Limited", ConfigurableJointMotion::Limited},
                                                                        {"Free", ConfigurableJointMotion::Free}});
    R::Enum<JointProjectionMode>("Engine.JointProjectionMode", {{"None", JointProjectionMode::None},
                                                                {"PositionAndRotation", JointProjectionMode::PositionAndRotation}});
    R::Enum<RotationDriveMode>("Engine.RotationDriveMode", {{"XYAndZ", RotationDriveMode::XYAndZ},
                                                            {"Slerp", RotationDriveMode::Slerp}});
    R::Enum<PhysicMaterialCombine>("Engine.PhysicMaterialCombine", {{"Average", PhysicMaterialCombine::Average},
                                                                    {"Minimum", PhysicMaterialCombine::Minimum},
                                                                    {"Multiply", PhysicMaterialCombine::Multiply},
                                                                    {"Maximum", PhysicMaterialCombine::Maximum}});

    R::Class<LayerMask>("Engine.LayerMask").Field<&LayerMask::value>("value");
    // The limit may be negative, since it has to be finite and nothing more: -45 passes, Infinity
    // does not. Bounciness and contact distance must also be at least 0, so -0.1 gives the text
    // "must be a finite number >= 0".
    R::Class<SoftJointLimit>("Engine.SoftJointLimit")
        .Field<&SoftJointLimit::limit>("limit")
        .Field<&SoftJointLimit::bounciness>("bounciness")
        .Field<&SoftJointLimit::contactDistance>("contactDistance")
        .Check<&SoftJointLimit::limit>("limit", [](float v) { return PhysicsChecks::FiniteRule(v); })
        .Check<&SoftJointLimit::bounciness>("bounciness", [](float v) { return PhysicsChecks::NonNegativeRule(v); })
        .Check<&SoftJointLimit::contactDistance>("contactDistance", [](float v) { return PhysicsChecks::NonNegativeRule(v); });
    // Zero is accepted for both values. Infinity is refused for the spring as well, so it can't be
    // used to ask for a rigid limit.
    R::Class<SoftJointLimitSpring>("Engine.SoftJointLimitSpring")
        .Field<&SoftJointLimitSpring::spring>("spring")
        .Field<&SoftJointLimitSpring::damper>("damper")
        .Check<&SoftJointLimitSpring::spring>("spring", [](float v) { return PhysicsChecks::NonNegativeRule(v); })
        .Check<&SoftJointLimitSpring::damper>("damper", [](float v) { return PhysicsChecks::NonNegativeRule(v); });
    // The maximum force has a looser rule than the spring and the damper: Infinity passes there
    // and means no cap, while an infinite spring is refused. NaN and negative numbers fail all
    // three checks.
    R::Class<JointDrive>("Engine.JointDrive")
        .Field<&JointDrive::positionSpring>("positionSpring")
        .Field<&JointDrive::positionDamper>("positionDamper")
        .Field<&JointDrive::maximumForce>("maximumForce")
        .Check<&JointDrive::positionSpring>("positionSpring", [](float v) { return PhysicsChecks::NonNegativeRule(v); })
        .Check<&JointDrive::positionDamper>("positionDamper", [](float v) { return PhysicsChecks::NonNegativeRule(v); })
        .Check<&JointDrive::maximumForce>("maximumForce", [](float v) { return PhysicsChecks::NonNegativeOrInfinityRule(v); });
    // The target is a position and may lie on either side of zero, so -30 passes. The spring and
    // the damper are strengths, and -30 is refused for them.
    R::Class<JointSpring>("Engine.JointSpring")
        .Field<&JointSpring::spring>("spring")
        .Field<&JointSpring::damper>("damper")
        .Field<&JointSpring::targetPosition>("targetPosition")
        .Check<&JointSpring::spring>("spring", [](float v) { return PhysicsChecks::NonNegativeRule(v); })
        .Check<&JointSpring::damper>("damper", [](float v) { return PhysicsChecks::NonNegativeRule(v); })
        .Check<&JointSpring::targetPosition>("targetPosition", [](float v) { return PhysicsChecks::FiniteRule(v); });
    // The four curve points need to be finite and their order is not checked, because a check sees
    // one field at a time: an extremum slip of 0.4 with an asymptote slip of 0.2 passes. Stiffness
    // may be 0 but not negative.
    R::Class<WheelFrictionCurve>("Engine.WheelFrictionCurve")
        .Field<&WheelFrictionCurve::extremumSlip>("extremumSlip")
        .Field<&WheelFrictionCurve::extremumValue>("extremumValue")
        .Field<&WheelFrictionCurve::asymptoteSlip>("asymptoteSlip")
        .Field<&WheelFrictionCurve::asymptoteValue>("asymptoteValue")
        .Field<&WheelFrictionCurve::stiffness>("stiffness")
        .Check<&WheelFrictionCurve::extremumSlip>("extremumSlip", [](float v) { return PhysicsChecks::FiniteRule(v); })
        .Check<&WheelFrictionCurve::extremumValue>("extremumValue", [](float v) { return PhysicsChecks::FiniteRule(v); })
        .Check<&WheelFrictionCurve::asymptoteSlip>("asymptoteSlip", [](float v) { return PhysicsChecks::FiniteRule(v); })
        .Check<&WheelFrictionCurve::asymptoteValue>("asymptoteValue", [](float v) { return PhysicsChecks::FiniteRule(v); })
        .Check<&WheelFrictionCurve::stiffness>("stiffness", [](float v) { return PhysicsChecks::NonNegativeRule(v); });

    // Friction and bounciness have a lower bound of 0 and no upper one, so a friction of 1.5 is
    // accepted. PhysicsWorld::Place reads the dynamic friction and the bounciness when it puts a
    // static collider or a trigger into Bullet, and uses 0.6 and 0 when the collider has no
    // material.
    R::Class<PhysicMaterial>("Engine.PhysicMaterial")
        .Base<ScriptableObject>()
        .Field<&PhysicMaterial::dynamicFriction>("dynamicFriction")
        .Field<&PhysicMaterial::staticFriction>("staticFriction")
        .Field<&PhysicMaterial::bounciness>("bounciness")
        .Field<&PhysicMaterial::frictionCombine>("frictionCombine")
        .Field<&PhysicMaterial::bounceCombine>("bounceCombine")
        .Check<&PhysicMaterial::dynamicFriction>("dynamicFriction", [](float v) { return PhysicsChecks::NonNegativeRule(v); })
        .Check<&PhysicMaterial::staticFriction>("staticFriction", [](float v) { return PhysicsChecks::NonNegativeRule(v); })
        .Check<&PhysicMaterial::bounciness>("bounciness", [](float v) { return PhysicsChecks::NonNegativeRule(v); });

    // Registered as an interface, without fields; Rigidbody names it below as one it implements.
    R::Interface<IBody>("Engine.IBody");
    // Mass must be greater than 0, so 0 is refused while 0.001 passes: Bullet takes a mass of zero
    // to mean a body that can't move, and kinematic bodies have their own flag here. Drag may be
    // 0, which turns it off. The centre of mass may have negative parts but must be finite,
    // because PhysicsWorld::WriteBack uses it to work out the object's position after each step.
    R::Class<Rigidbody>("Engine.Rigidbody")
        .Base<Component>()
        .Implements<IBody>()
        .Field<&Rigidbody::mass_>("mass")
        .Field<&Rigidbody::drag_>("drag")
        .Field<&Rigidbody::angularDrag_>("angularDrag")
        .Field<&Rigidbody::useGravity_>("useGravity")
        .Field<&Rigidbody::isKinematic_>("isKinematic")
        .Field<&Rigidbody::constraints_>("constraints")
        .Field<&Rigidbody::interpolation_>("interpolation")
        .Field<&Rigidbody::automaticCenterOfMass_>("automaticCenterOfMass")
        .Field<&Rigidbody::centerOfMass_>("centerOfMass")
        .Check<&Rigidbody::mass_>("mass", [](float v) { return PhysicsChecks::PositiveRule(v); })
        .Check<&Rigidbody::drag_>("drag", [](float v) { return PhysicsChecks::NonNegativeRule(v); })
        .Check<&Rigidbody::angularDrag_>("angularDrag", [](float v) { return PhysicsChecks::NonNegativeRule(v); })
        .Check<&Rigidbody::centerOfMass_>("centerOfMass", [](const Vector3& v) { return PhysicsChecks::FiniteRule(v); });

    // Marked abstract: it holds the members that the collider shapes below share, and data names
    // one of those shapes instead. The trigger flag decides in PhysicsWorld::Place whether the
    // shape joins its body's compound or becomes a Bullet object of its own.
    R::Class<Collider>("Engine.Collider")
        .Base<Component>()
        .Abstract()
        .Field<&Collider::isTrigger_>("isTrigger")
        .Field<&Collider::sharedMaterial_>("sharedMaterial");
    // The centre may lie anywhere finite, the size has to be at least 0 on every axis. A flat box
    // of (1, 0, 1) passes, (1, -1, 1) gives "must be finite numbers >= 0".
    R::Class<BoxCollider>("Engine.BoxCollider")
        .Base<Collider>()
        .Field<&BoxCollider::center_>("center")
        .Field<&BoxCollider::size_>("size")
        .Check<&BoxCollider::center_>("center", [](const Vector3& v) { return PhysicsChecks::FiniteRule(v); })
        .Check<&BoxCollider::size_>("size", [](const Vector3& v) { return PhysicsChecks::NonNegativeRule(v); });
    // A radius of 0 passes this check, unlike the radius of a wheel below, which must be greater
    // than 0.
    R::Class<SphereCollider>("Engine.SphereCollider")
        .Base<Collider>()
        .Field<&SphereCollider::center_>("center")
        .Field<&SphereCollider::radius_>("radius")
        .Check<&SphereCollider::center_>("center", [](const Vector3& v) { return PhysicsChecks::FiniteRule(v); })
        .Check<&SphereCollider::radius_>("radius", [](float v) { return PhysicsChecks::NonNegativeRule(v); });
    // Radius and height are checked one by one, not against each other: a radius of 2 with a
    // height of 1 passes both checks.
    R::Class<CapsuleCollider>("Engine.CapsuleCollider")
        .Base<Collider>()
        .Field<&CapsuleCollider::center_>("center")
        .Field<&CapsuleCollider::radius_>("radius")
        .Field<&CapsuleCollider::height_>("height")
        .Field<&CapsuleCollider::direction_>("direction")
        .Check<&CapsuleCollider::center_>("center", [](const Vector3& v) { return PhysicsChecks::FiniteRule(v); })
        .Check<&CapsuleCollider::radius_>("radius", [](float v) { return PhysicsChecks::NonNegativeRule(v); })
        .Check<&CapsuleCollider::height_>("height", [](float v) { return PhysicsChecks::NonNegativeRule(v); });
    // The geometry is stored as two members, vertices and triangles, next to the convex flag.
    // PhysicsWorld::Place passes BuildShape a flag for solid colliders on a moving body, since a
    // concave mesh may need its hull there.
    R::Class<MeshCollider>("Engine.MeshCollider")
        .Base<Collider>()
        .Field<&MeshCollider::convex_>("convex")
        .Field<&MeshCollider::vertices_>("vertices")
        .Field<&MeshCollider::triangles_>("triangles");
    // Radius and mass must be greater than 0, the damping rate and suspension distance at least 0.
    // Motor torque and steer angle carry a direction in their sign and need just be finite, so -50
    // passes as a motor torque. Brake torque has no direction, and -50 is refused there. These
    // checks cover the stored values; the wheel's effect is worked out in each step by
    // WheelCollider::Simulate.
    R::Class<WheelCollider>("Engine.WheelCollider")
        .Base<Collider>()
        .Field<&WheelCollider::center_>("center")
        .Field<&WheelCollider::radius_>("radius")
        .Field<&WheelCollider::mass_>("mass")
        .Field<&WheelCollider::wheelDampingRate_>("wheelDampingRate")
        .Field<&WheelCollider::suspensionDistance_>("suspensionDistance")
        .Field<&WheelCollider::forceAppPointDistance_>("forceAppPointDistance")
        .Field<&WheelCollider::suspensionSpring_>("suspensionSpring")
        .Field<&WheelCollider::forwardFriction_>("forwardFriction")
        .Field<&WheelCollider::sidewaysFriction_>("sidewaysFriction")
        .Field<&WheelCollider::motorTorque_>("motorTorque")
        .Field<&WheelCollider::brakeTorque_>("brakeTorque")
        .Field<&WheelCollider::steerAngle_>("steerAngle")
        .Check<&WheelCollider::center_>("center", [](const Vector3& v) { return PhysicsChecks::FiniteRule(v); })
        .Check<&WheelCollider::radius_>("radius", [](float v) { return PhysicsChecks::PositiveRule(v); })
        .Check<&WheelCollider::mass_>("mass", [](float v) { return PhysicsChecks::PositiveRule(v); })
        .Check<&WheelCollider::wheelDampingRate_>("wheelDampingRate", [](float v) { return PhysicsChecks::NonNegativeRule(v); })
        .Check<&WheelCollider::suspensionDistance_>("suspensionDistance",
                                                    [](float v) { return PhysicsChecks::NonNegativeRule(v); })
        .Check<&WheelCollider::motorTorque_>("motorTorque", [](float v) { return PhysicsChecks::FiniteRule(v); })
        .Check<&WheelCollider::brakeTorque_>("brakeTorque", [](float v) { return PhysicsChecks::NonNegativeRule(v); })
        .Check<&WheelCollider::steerAngle_>("steerAngle", [](float v) { return PhysicsChecks::FiniteRule(v); });

    // Break force and torque accept Infinity, which means the joint holds for good:
    // PhysicsWorld::CheckJointBreaks breaks a joint when its load is greater than the limit, and
    // no finite load is greater than Infinity. NaN would make that comparison false every time, so
    // it is refused. The mass scales must be greater than 0, and 1 passes as does 0.5. Anchors and
    // axis are checked for finite parts, not for length.
    R::Class<Joint>("Engine.Joint")
        .Base<Component>()
        .Abstract()
        .Field<&Joint::connectedBody_>("connectedBody")
        .Field<&Joint::anchor_>("anchor")
        .Field<&Joint::axis_>("axis")
        .Field<&Joint::connectedAnchor_>("connectedAnchor")
        .Field<&Joint::autoConfigureConnectedAnchor_>("autoConfigureConnectedAnchor")
        .Field<&Joint::breakForce_>("breakForce")
        .Field<&Joint::breakTorque_>("breakTorque")
        .Field<&Joint::enableCollision_>("enableCollision")
        .Field<&Joint::enablePreprocessing_>("enablePreprocessing")
        .Field<&Joint::massScale_>("massScale")
        .Field<&Joint::connectedMassScale_>("connectedMassScale")
        .Check<&Joint::anchor_>("anchor", [](const Vector3& v) { return PhysicsChecks::FiniteRule(v); })
        .Check<&Joint::axis_>("axis", [](const Vector3& v) { return PhysicsChecks::FiniteRule(v); })
        .Check<&Joint::connectedAnchor_>("connectedAnchor", [](const Vector3& v) { return PhysicsChecks::FiniteRule(v); })
        .Check<&Joint::breakForce_>("breakForce", [](float v) { return PhysicsChecks::NonNegativeOrInfinityRule(v); })
        .Check<&Joint::breakTorque_>("breakTorque", [](float v) { return PhysicsChecks::NonNegativeOrInfinityRule(v); })
        .Check<&Joint::massScale_>("massScale", [](float v) { return PhysicsChecks::PositiveRule(v); })
        .Check<&Joint::connectedMassScale_>("connectedMassScale", [](float v) { return PhysicsChecks::PositiveRule(v); });
    using J = ConfigurableJoint;
    // Adds its members to those of Joint, so anchors, break limits and mass scales are described
    // once, in the entry above. Motion along and around x, y and z is set per axis, with limits,
    // springs and drives held as members of their own.
    R::Class<J>("Engine.ConfigurableJoint")
        .Base<Joint>()
        .Field<&J::linearLimit_>("linearLimit")
        .Field<&J::projectionAngle_>("projectionAngle")
        .Field<&J::projectionDistance_>("projectionDistance")
        .Field<&J::projectionMode_>("projectionMode")
        .Field<&J::secondaryAxis_>("secondaryAxis")
        .Field<&J::slerpDrive_>("slerpDrive")
        .Field<&J::swapBodies_>("swapBodies")
        .Field<&J::targetPosition_>("targetPosition")
        .Field<&J::targetRotation_>("targetRotation")
        .Field<&J::targetVelocity_>("targetVelocity")
        .Field<&J::xDrive_>("xDrive")
        .Field<&J::xMotion_>("xMotion")
        .Field<&J::yDrive_>("yDrive")
        .Field<&J::yMotion_>("yMotion")
        .Field<&J::zDrive_>("zDrive")
        .Field<&J::zMotion_>("zMotion")
        .Field<&J::angularXDrive_>("angularXDrive")
        .Field<&J::angularXMotion_>("angularXMotion")
        .Field<&J::angularYLimit_>("angularYLimit")
        .Field<&J::angularYMotion_>("angularYMotion")
        .Field<&J::angularZLimit_>("angularZLimit")
        .Field<&J::angularZMotion_>("angularZMotion")
        .Field<&J::linearLimitSpring_>("linearLimitSpring")
        .Field<&J::rotationDriveMode_>("rotationDriveMode")
        .Field<&J::targetAngularVelocity_>("targetAngularVelocity")
        .Field<&J::angularXLimitSpring_>("angularXLimitSpring")
        .Field<&J::angularYZDrive_>("angularYZDrive")
        .Field<&J::configuredInWorldSpace_>("configuredInWorldSpace")
        .Field<&J::highAngularXLimit_>("highAngularXLimit")
        .Field<&J::lowAngularXLimit_>("lowAngularXLimit")
        .Field<&J::angularYZLimitSpring_>("angularYZLimitSpring");
    // Derives from Behaviour, not straight from Component as the body, colliders and joints do.
    // Its members are registered without a range check.
    R::Class<NavMeshAgent>("Engine.NavMeshAgent").Base<Behaviour>()
        .Field<&NavMeshAgent::speed>("speed").Field<&NavMeshAgent::stoppingDistance>("stoppingDistance")
        .Field<&NavMeshAgent::isStopped>("isStopped");
}

}  // namespace Engine
