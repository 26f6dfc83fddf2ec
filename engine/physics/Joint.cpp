/*
 * Turns a joint's settings into a Bullet six-axis constraint and pulls the joint's own body back
 * when it drifts too far. Build expresses one joint frame in both bodies, then sets the Bullet
 * bounds, the joint's own limits and the drives on it; axes 0 to 2 are linear and 3 to 5 angular.
 * Project works on a constraint made by Build and uses the same motion settings. Changed only
 * marks the joint and its world dirty, and enabling or disabling adds or removes it.
 */
#include "engine/physics/Joint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/physics/internal/JointConstraint.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace Engine {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
// Bullet's XYZ order keeps the middle axis stable only inside ±90°.
constexpr float kMaxMiddleAngle = 1.56f;

// Bullet's bounds for an axis: lower > upper frees it. A limited axis is free
// in Bullet and limited by the joint constraint's own rows.
void Limits(ConfigurableJointMotion motion, float& lower, float& upper) {
    lower = upper = 0;  // a value that names no motion (designer data gives integers) locks the axis
    if (motion == ConfigurableJointMotion::Limited || motion == ConfigurableJointMotion::Free) {
        lower = 1;
        upper = -1;
    }
}

void Limit(JointConstraint& c, int axis, ConfigurableJointMotion motion, float low, float high,
           float bounceLow, float bounceHigh, const SoftJointLimitSpring& spring) {
    if (motion != ConfigurableJointMotion::Limited) return;
    JointConstraint::Limit limit;
    // Reversed limits are swapped together with their bounces: low 30 and high -10 become -10 with
    // bounceHigh and 30 with bounceLow.
    limit.low = std::min(low, high);
    limit.high = std::max(low, high);
    limit.bounceLow = low <= high ? bounceLow : bounceHigh;
    limit.bounceHigh = low <= high ? bounceHigh : bounceLow;
    limit.spring = spring.spring;
    limit.damper = spring.damper;
    c.SetLimit(axis, limit);
}

// A drive on the axes in `mask` (bit i: axis i), each towards its target.
void Drive(JointConstraint& c, unsigned mask, const JointDrive& drive, const Vector3& targets) {
    // The negated tests also turn away NaN, so such a drive leaves its axes without a spring.
    if (!(drive.positionSpring > 0 || drive.positionDamper > 0) || !(drive.maximumForce > 0)) return;
    for (int index = 0; index < 6; ++index) {
        if (!((mask >> index) & 1u)) continue;
        c.enableSpring(index, true);
        c.setStiffness(index, drive.positionSpring);
        c.setDamping(index, drive.positionDamper);
        // Linear axes 0 to 2 and angular axes 3 to 5 both map to x, y, z of the targets.
        c.setEquilibriumPoint(index, targets[index % 3]);
    }
    // An infinite maximum means no cap. A finite one covers the axes in the mask together, so the
    // grouping of axes per call matters.
    if (std::isfinite(drive.maximumForce)) c.CapDrives(mask, drive.maximumForce);
}
}  // namespace

Joint::Joint() = default;

Joint::~Joint() {
    if (world_) world_->Remove(this);
}

void Joint::Changed() {
    dirty_ = true;
    if (world_) world_->MarkDirty();
}

void Joint::OnEnable() {
    // A broken joint stays out of the world even when it is disabled and enabled again.
    if (!broken_) PhysicsWorld::Get().Add(this);
}

void Joint::OnDisable() {
    if (world_) world_->Remove(this);
}

void Joint::OnDestroy() {
    if (world_) world_->Remove(this);
}

std::unique_ptr<btTypedConstraint> ConfigurableJoint::Build(Rigidbody& own, Rigidbody* other) {
    Transform* ownTransform = own.transform();
    Vector3 worldAnchor = ownTransform->TransformPoint(anchor());

    // The joint frame in the body's own axes: x = axis, y = secondary axis made orthogonal.
    Vector3 x = axis().Normalized();
    if (x == Vector3::Zero()) x = Vector3::Right();
    // Takes away the part of the secondary axis that lies along x: with x (1, 0, 0), a secondary
    // axis of (1, 1, 0) becomes (0, 1, 0).
    Vector3 y = secondaryAxis_ - x * Vector3::Dot(secondaryAxis_, x);
    y = y.Normalized();
    if (y == Vector3::Zero()) y = std::fabs(x.y) < 0.9f ? Vector3::Cross(Vector3::Forward(), x).Normalized()
                                                        : Vector3::Cross(x, Vector3::Right()).Normalized();
    Vector3 z = Vector3::Cross(x, y);
    // The constructor takes rows, so the axes end up as columns and the matrix turns joint axes
    // into body axes.
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);

    Quaternion ownRotation = own.rotation();
    btMatrix3x3 worldBasis = btMatrix3x3(ToBt(ownRotation)) * basis;
    // Bullet places a body's origin at its centre of mass, not at the object's position, so the
    // anchor is measured from there. Without rotation, an anchor at (0, 3, 0) and a centre at (0,
    // 1, 0) give (0, 2, 0).
    btTransform frameOwn(basis, ToBt(Quaternion::Inverse(ownRotation) * (worldAnchor - own.worldCenterOfMass())));

    Vector3 worldConnected;
    // The automatic anchor is the own anchor's present place, so the joint starts without
    // separation. It is stored in the other object's local space, or in world space when there is
    // no other body.
    if (autoConfigureConnectedAnchor()) {
        worldConnected = worldAnchor;
        SetConnectedAnchorSilently(other ? other->transform()->InverseTransformPoint(worldAnchor) : worldAnchor);
    } else {
        worldConnected = other ? other->transform()->TransformPoint(connectedAnchor()) : connectedAnchor();
    }
    btTransform frameOther;
    btRigidBody* otherBody;
    if (other) {
        Quaternion inverse = Quaternion::Inverse(other->rotation());
        // The same world axes seen from the other body: the relative rotation at build time
        // becomes the zero angle for limits and drives.
        frameOther = btTransform(btMatrix3x3(ToBt(inverse)) * worldBasis,
                                 ToBt(inverse * (worldConnected - other->worldCenterOfMass())));
        otherBody = &other->Body();
    } else {
        frameOther = btTransform(worldBasis, ToBt(worldConnected));
        // Bullet's shared fixed body stands in for the world, so its frame is given in world
        // coordinates.
        otherBody = &btTypedConstraint::getFixedBody();
    }

    auto c = std::make_unique<JointConstraint>(own.Body(), *otherBody, frameOwn, frameOther);
    float lo[3], hi[3];
    Limits(xMotion_, lo[0], hi[0]);
    Limits(yMotion_, lo[1], hi[1]);
    Limits(zMotion_, lo[2], hi[2]);
    c->setLinearLowerLimit(btVector3(lo[0], lo[1], lo[2]));
    c->setLinearUpperLimit(btVector3(hi[0], hi[1], hi[2]));
    Limits(angularXMotion_, lo[0], hi[0]);
    Limits(angularYMotion_, lo[1], hi[1]);
    Limits(angularZMotion_, lo[2], hi[2]);
    c->setAngularLowerLimit(btVector3(lo[0], lo[1], lo[2]));
    c->setAngularUpperLimit(btVector3(hi[0], hi[1], hi[2]));

    const float linear = linearLimit_.limit, bounce = linearLimit_.bounciness;
    Limit(*c, 0, xMotion_, -linear, linear, bounce, bounce, linearLimitSpring_);
    Limit(*c, 1, yMotion_, -linear, linear, bounce, bounce, linearLimitSpring_);
    Limit(*c, 2, zMotion_, -linear, linear, bounce, bounce, linearLimitSpring_);
    // Angular Y is Bullet's middle axis: a limit of 120 degrees is cut to 1.56 rad, about 89.4
    // degrees.
    const float swing = std::min(angularYLimit_.limit * kDegToRad, kMaxMiddleAngle);
    const float twist = angularZLimit_.limit * kDegToRad;
    // Only angular X has separate low and high limits; Y and Z are symmetric about zero.
    Limit(*c, 3, angularXMotion_, lowAngularXLimit_.limit * kDegToRad, highAngularXLimit_.limit * kDegToRad,
          lowAngularXLimit_.bounciness, highAngularXLimit_.bounciness, angularXLimitSpring_);
    Limit(*c, 4, angularYMotion_, -swing, swing, angularYLimit_.bounciness, angularYLimit_.bounciness,
          angularYZLimitSpring_);
    Limit(*c, 5, angularZMotion_, -twist, twist, angularZLimit_.bounciness, angularZLimit_.bounciness,
          angularYZLimitSpring_);

    Drive(*c, 1u << 0, xDrive_, targetPosition_);
    Drive(*c, 1u << 1, yDrive_, targetPosition_);
    Drive(*c, 1u << 2, zDrive_, targetPosition_);
    Vector3 targetAngles = targetRotation_.EulerAngles();
    // Angles above 180 degrees become the short way round: 350 turns into -10 degrees, about
    // -0.175 rad.
    auto radians = [](float degrees) { return (degrees > 180 ? degrees - 360 : degrees) * kDegToRad; };
    const Vector3 angles(radians(targetAngles.x), radians(targetAngles.y), radians(targetAngles.z));
    if (rotationDriveMode_ == RotationDriveMode::Slerp) {
        Drive(*c, 7u << 3, slerpDrive_, angles);  // one drive: its torque is capped as a whole
    } else {
        Drive(*c, 1u << 3, angularXDrive_, angles);
        // Bits 4 and 5 in one call, so angular Y and Z share one torque cap while X has its own.
        Drive(*c, 3u << 4, angularYZDrive_, angles);
    }
    return c;
}

void ConfigurableJoint::Project(btTypedConstraint& constraint, Rigidbody& own) {
    // A kinematic body is never moved here, nor is a body under another projection mode.
    if (projectionMode_ != JointProjectionMode::PositionAndRotation || own.isKinematic()) return;
    auto* c = static_cast<btGeneric6DofSpring2Constraint*>(&constraint);
    // Brings the cached frames up to date with the bodies' current poses before they are read.
    c->calculateTransforms();
    const btTransform a = c->getCalculatedTransformA();
    const btTransform b = c->getCalculatedTransformB();
    btTransform body = own.Body().getWorldTransform();
    bool moved = false;

    // Rotation first, about the anchor: only when every angular axis is locked.
    if (angularXMotion_ == ConfigurableJointMotion::Locked && angularYMotion_ == ConfigurableJointMotion::Locked &&
        angularZMotion_ == ConfigurableJointMotion::Locked) {
        const btQuaternion error = b.getRotation() * a.getRotation().inverse();  // turns frame A onto frame B
        float angle = error.getAngle();
        // A quaternion and its negative are the same turn, so 350 degrees of error counts as 10.
        if (angle > SIMD_PI) angle = SIMD_2_PI - angle;
        if (angle * 180.0f / SIMD_PI > projectionAngle_) {
            // Turning about the anchor leaves the anchor in place, so the origin of frame A read
            // above still holds for the separation below.
            const btVector3 anchor = a.getOrigin();
            body.setOrigin(anchor + quatRotate(error, body.getOrigin() - anchor));
            body.setRotation(error * body.getRotation());
            moved = true;
        }
    }
    // Then the separation along the locked axes, and past the limit along the limited ones.
    const btVector3 separation = b.getBasis().transpose() * (a.getOrigin() - b.getOrigin());
    const ConfigurableJointMotion motions[3] = {xMotion_, yMotion_, zMotion_};
    btVector3 excess(0, 0, 0);
    // A locked axis counts its whole offset, a limited one only the part past the limit: -0.7 with
    // limit 0.5 leaves -0.2. Free axes add nothing.
    for (int axis = 0; axis < 3; ++axis) {
        const float d = separation[axis];
        if (motions[axis] == ConfigurableJointMotion::Locked) excess[axis] = d;
        else if (motions[axis] == ConfigurableJointMotion::Limited && std::fabs(d) > linearLimit_.limit)
            excess[axis] = d - std::copysign(linearLimit_.limit, d);
    }
    // The tolerance is tested against the combined length of all three axes. Once it is passed,
    // the whole excess is removed, not just the part above the tolerance.
    if (excess.length() > projectionDistance_) {
        // The excess is in frame B's axes, so it is turned back to world space. Only the own body
        // moves; the other stays put.
        body.setOrigin(body.getOrigin() - b.getBasis() * excess);
        moved = true;
    }
    if (!moved) return;
    own.Body().setWorldTransform(body);
    // The interpolation pose is set as well, or Bullet would blend the displayed motion from the
    // old pose. Velocities are left as they are.
    own.Body().setInterpolationWorldTransform(body);
}

}  // namespace Engine
