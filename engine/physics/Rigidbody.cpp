/*
 * Ties a scene object to a Bullet body whose origin is the centre of mass, so poses are converted
 * through centerOfMass_ whenever they pass between the transform and Bullet. Forces collect in
 * four accumulators until ApplyPendingAndDrag turns them into velocity and then applies drag.
 * Changes to mass or centre set massDirty_ and notify the world; UpdateMassProperties rebuilds
 * centre, inertia, child offsets and pose, then ends in ApplyFlags. While world_ is null the pose
 * getters read the transform instead. Explosions are reduced to one force at the nearest collider
 * point.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsChecks.h"
#include "engine/physics/internal/PhysicsWorld.h"

namespace Engine {

namespace {
// True when the two share at least one bit, so a combined flag matches even if just part of it is
// set.
bool Has(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}
using PhysicsChecks::AcceptFinite;
}  // namespace

Rigidbody::Rigidbody() {
    compound_ = std::make_unique<btCompoundShape>(true, 0);
    // The unit inertia is a starting value; UpdateMassProperties computes the real one from the
    // colliders.
    btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, compound_.get(), btVector3(1, 1, 1));
    // Sleep only when nearly still (about the original engine's energy threshold).
    info.m_linearSleepingThreshold = 0.1f;
    info.m_angularSleepingThreshold = 0.1f;
    info.m_friction = 0.6f;
    body_ = std::make_unique<btRigidBody>(info);
    // The back pointer and the kind index let code that holds just the Bullet object find its way
    // back to this component.
    body_->setUserPointer(this);
    body_->setUserIndex(static_cast<int>(PhysicsObjectKind::Body));
    // Bullet's own damping would otherwise slow the body a second time, on top of
    // ApplyPendingAndDrag.
    body_->setDamping(0, 0);  // drag is ours
}

Rigidbody::~Rigidbody() {
    // The world has to let go of the body before body_ and compound_ are freed.
    if (world_) world_->Remove(this);
}

btRigidBody& Rigidbody::Body() const { return *body_; }

void Rigidbody::RefreshWorld() const {
    if (world_) world_->Refresh();
}

// ---- lifecycle ----------------------------------------------------------------------------

void Rigidbody::OnEnable() { PhysicsWorld::Get().Add(this); }

void Rigidbody::OnDisable() {
    if (world_) world_->Remove(this);
}

void Rigidbody::OnDestroy() {
    if (world_) world_->Remove(this);
}

// A new parent can change which body a collider belongs to, so the attachments need working out
// again.
void Rigidbody::OnTransformParentChanged() {
    if (world_) world_->InvalidateAttachments();
}

// ---- Bullet state -------------------------------------------------------------------------

void Rigidbody::UpdateMassProperties() {
    massDirty_ = false;
    float volume = 0;
    Vector3 weighted;
    // The automatic centre is the volume-weighted mean of the solid colliders. Volumes 1 and 3 at
    // x = 0 and x = 4 give (0 * 1 + 4 * 3) / 4 = 3. Triggers add no weight.
    for (Collider* c : colliders_)
        if (c->shape_ && !c->isTrigger_) {
            volume += c->volume_;
            weighted += c->relativePosition_ * c->volume_;
        }
    // A centre set by hand is left alone; with no solid volume the automatic one falls back to the
    // transform's origin, which also avoids dividing by zero.
    if (automaticCenterOfMass_) centerOfMass_ = volume > 0 ? weighted / volume : Vector3::Zero();

    // Each shape's own inertia plus its offset from the centre (parallel axes).
    Vector3 inertia;
    for (Collider* c : colliders_) {
        if (!c->shape_ || c->isTrigger_ || volume <= 0) continue;
        // Mass is split by volume, as if density were uniform: mass 8 over volumes 1 and 3 gives
        // shares of 2 and 6.
        float share = mass_ * c->volume_ / volume;
        btVector3 own(0, 0, 0);
        if (share > 0) c->shape_->calculateLocalInertia(share, own);
        Vector3 d = c->relativePosition_ - centerOfMass_;
        // A share of 2 at offset (3, 0, 0) adds (0, 18, 18): distance along an axis adds nothing
        // to the inertia about that axis.
        inertia += FromBt(own) + Vector3(d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y) * share;
    }
    // Written as a negated test so that NaN also lands in the fallback. Mass 2 without usable
    // shapes gets 0.2 on each axis, and the floor on mass keeps the result above zero.
    if (!(inertia.x > 0 && inertia.y > 0 && inertia.z > 0)) inertia = Vector3::One() * std::max(mass_, 1e-6f) * 0.1f;
    localInertia_ = inertia;

    // Children sit relative to the centre of mass, which is the Bullet body's origin.
    for (int i = 0; i < compound_->getNumChildShapes(); ++i) {
        auto* c = static_cast<Collider*>(compound_->getChildShape(i)->getUserPointer());
        // Passing false puts off the bounding box update, which is done once after the loop
        // instead of once per child.
        compound_->updateChildTransform(
            i, btTransform(ToBt(c->relativeRotation_), ToBt(c->relativePosition_ - centerOfMass_)), false);
    }
    compound_->recalculateLocalAabb();
    // A Bullet body has a single friction and restitution, so the first solid collider decides for
    // the whole compound.
    for (Collider* c : colliders_)
        if (c->shape_ && !c->isTrigger_) {
            const PhysicMaterial* material = c->sharedMaterial();
            body_->setFriction(material ? material->dynamicFriction : 0.6f);
            body_->setRestitution(material ? material->bounciness : 0.0f);
            break;
        }
    // Built from the synced transform pose, so a moved centre shifts Bullet's origin and not the
    // object. Unrotated at (0, 5, 0) with centre (0, 1, 0), the body goes to (0, 6, 0).
    btTransform pose(ToBt(syncedRotation_), ToBt(syncedPosition_ + syncedRotation_ * centerOfMass_));
    body_->setCenterOfMassTransform(pose);
    ApplyFlags();
    // The broadphase handle exists once the body has been added to a Bullet world; without this
    // update its box there would still describe the old shape and pose.
    if (world_ && body_->getBroadphaseHandle()) world_->Bullet().updateSingleAabb(body_.get());
}

// Pushes constraints, mass, kinematic state and gravity to Bullet in one go. It works from the
// stored fields, so repeating it is harmless, and setters can call it after changing one of them.
void Rigidbody::ApplyFlags() {
    btRigidBody& b = *body_;
    int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    // Bullet multiplies velocity changes by these factors per axis: 0 freezes the axis, 1 leaves
    // it free.
    auto axis = [this](RigidbodyConstraints flag) { return Has(constraints_, flag) ? 0.0f : 1.0f; };
    b.setLinearFactor(btVector3(axis(RigidbodyConstraints::FreezePositionX), axis(RigidbodyConstraints::FreezePositionY),
                                axis(RigidbodyConstraints::FreezePositionZ)));
    b.setAngularFactor(btVector3(axis(RigidbodyConstraints::FreezeRotationX), axis(RigidbodyConstraints::FreezeRotationY),
                                 axis(RigidbodyConstraints::FreezeRotationZ)));
    if (isKinematic_) {
        // Zero mass makes Bullet mark the body static, so the collision flags are written after
        // this call to replace that mark with the kinematic one.
        b.setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.setCollisionFlags(flags);
        // A kinematic body must not fall asleep. The forced setter is needed because the ordinary
        // one refuses to leave this state, which is also why the dynamic branch uses it to undo
        // this.
        b.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        b.setMassProps(mass_, ToBt(localInertia_));
        b.setCollisionFlags(flags);
        if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
    }
    // Refreshes the world-space inverse inertia that WorldInverseInertiaTimes reads, since the
    // local inertia has just changed.
    b.updateInertiaTensor();
    // Without the flag, Bullet would hand the body the world's gravity when it is added,
    // overriding the zero set below.
    b.setFlags(useGravity_ ? 0 : BT_DISABLE_WORLD_GRAVITY);
    Vector3 g = world_ ? world_->gravity : Vector3(0, -9.81f, 0);
    // Must follow setMassProps, because Bullet stores gravity as a force computed from the current
    // mass.
    b.setGravity(ToBt(useGravity_ && !isKinematic_ ? g : Vector3::Zero()));
}

// Guards Bullet against NaN and infinite poses. The error is logged once per run of bad poses; the
// next finite pose rearms it.
bool Rigidbody::AcceptPose(const Vector3& position, const Quaternion& rotation) {
    if (PhysicsChecks::Finite(position) && PhysicsChecks::Finite(rotation)) {
        refusedPose_ = false;
        return true;
    }
    if (!refusedPose_)
        Debug::LogError("Rigidbody of '" + ObjectName() +
                        "': refused a non-finite position or rotation of its transform; the body keeps its last pose");
    refusedPose_ = true;
    return false;
}

// Moves the Bullet body without changing its velocity and does not write the transform. The synced
// pose is recorded because UpdateMassProperties later rebuilds the body's pose from it. A refused
// pose leaves everything as it was.
void Rigidbody::Teleport(const Vector3& position, const Quaternion& rotation) {
    if (!AcceptPose(position, rotation)) return;
    syncedPosition_ = position;
    syncedRotation_ = rotation;
    body_->setCenterOfMassTransform(btTransform(ToBt(rotation), ToBt(position + rotation * centerOfMass_)));
    if (world_ && body_->getBroadphaseHandle()) world_->Bullet().updateSingleAabb(body_.get());
    if (!isKinematic_) body_->activate();
}

Vector3 Rigidbody::WorldInverseInertiaTimes(const Vector3& v) const {
    return FromBt(body_->getInvInertiaTensorWorld() * ToBt(v));
}

// Turns queued input into velocity for one step. With mass 2 and step 0.02, a Force of 10 adds 10
// * 0.02 / 2 = 0.1, an Impulse of 10 adds 5, an Acceleration of 10 adds 0.2 and a VelocityChange
// of 10 adds 10.
void Rigidbody::ApplyPendingAndDrag(float step) {
    btRigidBody& b = *body_;
    bool pending = !(linearScaled_.Empty() && linearDirect_.Empty() && angularScaled_.Empty() && angularDirect_.Empty());
    if (isKinematic_) {
        // Input queued while kinematic is dropped, so it can't burst out when the body becomes
        // dynamic.
        linearScaled_ = linearDirect_ = angularScaled_ = angularDirect_ = Pending{};
        return;
    }
    Vector3 v = FromBt(b.getLinearVelocity());
    Vector3 w = FromBt(b.getAngularVelocity());
    if (pending) {
        float inverseMass = mass_ > 0 ? 1.0f / mass_ : 0.0f;
        Vector3 dv = (linearScaled_.perStep * step + linearScaled_.instant) * inverseMass + linearDirect_.perStep * step +
                     linearDirect_.instant;
        Vector3 dw = WorldInverseInertiaTimes(angularScaled_.perStep * step + angularScaled_.instant) +
                     angularDirect_.perStep * step + angularDirect_.instant;
        // Velocities are written to Bullet directly, which bypasses its axis factors, so frozen
        // axes are masked here.
        v += Vector3::Scale(dv, FromBt(b.getLinearFactor()));
        w += Vector3::Scale(dw, FromBt(b.getAngularFactor()));
        linearScaled_ = linearDirect_ = angularScaled_ = angularDirect_ = Pending{};
        // Waking comes before the isActive test below, or a sleeping body would lose the push that
        // was just cleared from the queue. Forces that cancel out exactly leave it asleep.
        if (dv != Vector3::Zero() || dw != Vector3::Zero()) b.activate();
    }
    if (!b.isActive()) return;
    // Drag 0.5 at step 0.02 keeps 0.99 of the speed. The clamp matters when drag * step exceeds 1:
    // drag 100 would give -1 and reverse the motion, so it stops the body instead.
    v *= std::max(0.0f, 1.0f - drag_ * step);
    w *= std::max(0.0f, 1.0f - angularDrag_ * step);
    b.setLinearVelocity(ToBt(v));
    b.setAngularVelocity(ToBt(w));
}

// ---- state --------------------------------------------------------------------------------

Vector3 Rigidbody::velocity() const { return FromBt(body_->getLinearVelocity()); }

void Rigidbody::SetVelocity(const Vector3& value) {
    if (!AcceptFinite(this, "velocity", value)) return;
    body_->setLinearVelocity(ToBt(value));
    // Writing zero does not wake a sleeping body.
    if (value != Vector3::Zero() && !isKinematic_) body_->activate();
}

Vector3 Rigidbody::angularVelocity() const { return FromBt(body_->getAngularVelocity()); }

void Rigidbody::SetAngularVelocity(const Vector3& value) {
    if (!AcceptFinite(this, "angular velocity", value)) return;
    body_->setAngularVelocity(ToBt(value));
    if (value != Vector3::Zero() && !isKinematic_) body_->activate();
}

void Rigidbody::SetDrag(float value) {
    if (PhysicsChecks::AcceptNonNegative(this, "drag", value)) drag_ = value;
}

void Rigidbody::SetAngularDrag(float value) {
    if (PhysicsChecks::AcceptNonNegative(this, "angular drag", value)) angularDrag_ = value;
}

void Rigidbody::SetInterpolation(RigidbodyInterpolation value) {
    ENGINE_MAIN_THREAD();
    interpolation_ = value;
}

void Rigidbody::SetUseGravity(bool value) {
    ENGINE_MAIN_THREAD();
    useGravity_ = value;
    ApplyFlags();
    // A sleeping body would otherwise ignore the new gravity setting and stay hanging or resting.
    if (!isKinematic_ && world_) body_->activate();
}

void Rigidbody::SetMass(float value) {
    if (!PhysicsChecks::AcceptPositive(this, "mass", value)) return;
    mass_ = value;
    // The rebuild is deferred, so several changes in a row can share one UpdateMassProperties
    // call.
    massDirty_ = true;
    if (world_) world_->MarkDirty();
}

void Rigidbody::SetIsKinematic(bool value) {
    ENGINE_MAIN_THREAD();
    if (isKinematic_ == value) return;
    isKinematic_ = value;
    // Bullet sorts bodies into static, kinematic or dynamic handling when they are added, so a
    // switch inside a world needs a re-add and not just new flags.
    if (world_) world_->Readd(this);
    else ApplyFlags();
}

void Rigidbody::SetConstraints(RigidbodyConstraints value) {
    ENGINE_MAIN_THREAD();
    constraints_ = value;
    ApplyFlags();
}

Vector3 Rigidbody::position() const {
    if (!world_) return transform()->position();
    RefreshWorld();
    const btTransform& x = body_->getWorldTransform();
    // Undoes the centre offset: a body origin of (0, 6, 0) with centre (0, 1, 0) and no rotation
    // reads as (0, 5, 0).
    return FromBt(x.getOrigin()) - FromBt(x.getRotation()) * centerOfMass_;
}

Quaternion Rigidbody::rotation() const {
    if (!world_) return transform()->rotation();
    return FromBt(body_->getWorldTransform().getRotation());
}

void Rigidbody::SetPosition(const Vector3& value) {
    if (!AcceptFinite(this, "position", value)) return;
    transform()->SetPosition(value);
    if (!world_) return;
    // The refresh precedes Teleport because Teleport offsets the pose by centerOfMass_, which may
    // be waiting for a rebuild.
    RefreshWorld();
    Teleport(transform()->position(), transform()->rotation());
}

void Rigidbody::SetRotation(const Quaternion& value) {
    if (!AcceptFinite(this, "rotation", value)) return;
    transform()->SetRotation(value);
    if (!world_) return;
    RefreshWorld();
    Teleport(transform()->position(), transform()->rotation());
}

Vector3 Rigidbody::centerOfMass() const {
    RefreshWorld();
    return centerOfMass_;
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    if (!AcceptFinite(this, "centre of mass", local)) return;
    // Keeps later rebuilds from overwriting this value, until ResetCenterOfMass turns the
    // automatic centre back on.
    automaticCenterOfMass_ = false;
    centerOfMass_ = local;
    massDirty_ = true;
    if (world_) world_->MarkDirty();
}

void Rigidbody::ResetCenterOfMass() {
    ENGINE_MAIN_THREAD();
    automaticCenterOfMass_ = true;
    massDirty_ = true;
    if (world_) world_->MarkDirty();
}

Vector3 Rigidbody::inertiaTensor() const {
    RefreshWorld();
    return localInertia_;
}

Vector3 Rigidbody::worldCenterOfMass() const {
    if (!world_) return transform()->position() + transform()->rotation() * centerOfMass_;
    RefreshWorld();
    return FromBt(body_->getWorldTransform().getOrigin());
}

// Bullet's linear velocity is that of the centre of mass, so spin adds angular velocity cross arm:
// (0, 1, 0) with arm (1, 0, 0) adds (0, 0, -1).
Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    return velocity() + Vector3::Cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

void Rigidbody::Sleep() {
    ENGINE_MAIN_THREAD();
    if (!world_ || isKinematic_) return;
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    // Input left in the queue would wake the body again at the next ApplyPendingAndDrag.
    linearScaled_ = linearDirect_ = angularScaled_ = angularDirect_ = Pending{};
    body_->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    ENGINE_MAIN_THREAD();
    if (!isKinematic_) body_->activate(true);
}

bool Rigidbody::IsSleeping() const {
    return world_ && !isKinematic_ && body_->getActivationState() == ISLAND_SLEEPING;
}

// ---- forces -------------------------------------------------------------------------------

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (!AcceptFinite(this, "force", force)) return;
    // The mode picks the accumulator: "scaled" ones are divided by mass when applied, "direct"
    // ones are not; "perStep" is multiplied by the step length, "instant" is taken whole. Velocity
    // does not change until then.
    switch (mode) {
        case ForceMode::Force: linearScaled_.perStep += force; break;
        case ForceMode::Impulse: linearScaled_.instant += force; break;
        case ForceMode::Acceleration: linearDirect_.perStep += force; break;
        case ForceMode::VelocityChange: linearDirect_.instant += force; break;
    }
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    if (!AcceptFinite(this, "torque", torque)) return;
    switch (mode) {
        case ForceMode::Force: angularScaled_.perStep += torque; break;
        case ForceMode::Impulse: angularScaled_.instant += torque; break;
        case ForceMode::Acceleration: angularDirect_.perStep += torque; break;
        case ForceMode::VelocityChange: angularDirect_.instant += torque; break;
    }
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode) {
    // Both inputs are checked before anything is queued, so a bad position can't leave the force
    // in place without its torque.
    if (!AcceptFinite(this, "force", force) || !AcceptFinite(this, "force position", position)) return;
    AddForce(force, mode);
    // The torque is arm cross force: (0, 0, 10) applied at arm (1, 0, 0) gives (0, -10, 0).
    AddTorque(Vector3::Cross(position - worldCenterOfMass(), force), mode);
}

// The rotation is taken at the time of the call; the queued force is in world space and does not
// follow later turns.
void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) { AddForce(rotation() * force, mode); }

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) { AddTorque(rotation() * torque, mode); }

namespace {
/// The point of `collider`'s surface nearest `point`; `inside` when the point lies within it.
/// Mesh colliders count as the box around their vertices.
Vector3 NearestOnCollider(const Collider& collider, const Vector3& point, bool& inside) {
    inside = false;
    const Transform* t = collider.transform();
    const Vector3 local = t->InverseTransformPoint(point);
    Vector3 min, max;
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        min = box->center() - box->size() * 0.5f;
        max = box->center() + box->size() * 0.5f;
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider)) {
        const Vector3 centre = t->TransformPoint(sphere->center());
        const Vector3 scale = t->lossyScale();
        // The largest scale axis counts, as a sphere stays round: radius 0.5 under scale (1, -3,
        // 2) becomes 1.5.
        const float radius = sphere->radius() * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
        const Vector3 offset = point - centre;
        const float distance = offset.Magnitude();
        inside = distance < radius;
        // At the very centre there is no direction to follow, so the centre itself is returned and
        // the division is avoided.
        return distance > 1e-6f ? centre + offset * (radius / distance) : centre;
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider)) {
        const Vector3 scale = t->lossyScale();
        const int axis = std::clamp(capsule->direction(), 0, 2);
        const float axisScale = std::fabs(axis == 0 ? scale.x : axis == 1 ? scale.y : scale.z);
        const float across = axis == 0 ? std::max(std::fabs(scale.y), std::fabs(scale.z))
                             : axis == 1 ? std::max(std::fabs(scale.x), std::fabs(scale.z))
                                         : std::max(std::fabs(scale.x), std::fabs(scale.y));
        const float radius = capsule->radius() * across;
        // Half the length of the straight core between the caps. Height 2 and radius 0.5 give 0.5;
        // a capsule shorter than its caps gives 0 and acts as a sphere.
        const float half = std::max(0.0f, capsule->height() * axisScale * 0.5f - radius);
        Vector3 direction = axis == 0 ? t->right() : axis == 1 ? t->up() : t->forward();
        const Vector3 centre = t->TransformPoint(capsule->center());
        // Finds the nearest point on the core segment, after which the capsule is handled like a
        // sphere around that point.
        const float along = std::clamp(Vector3::Dot(point - centre, direction), -half, half);
        const Vector3 core = centre + direction * along;
        const Vector3 offset = point - core;
        const float distance = offset.Magnitude();
        inside = distance < radius;
        return distance > 1e-6f ? core + offset * (radius / distance) : core;
    } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&collider); mesh && !mesh->vertices().empty()) {
        // Starting from a real vertex keeps the box from being stretched to include the origin.
        min = max = mesh->vertices().front();
        for (const Vector3& v : mesh->vertices()) {
            min = Vector3(std::min(min.x, v.x), std::min(min.y, v.y), std::min(min.z, v.z));
            max = Vector3(std::max(max.x, v.x), std::max(max.y, v.y), std::max(max.z, v.z));
        }
    } else {
        inside = true;  // no surface to speak of: the caller uses the centre of mass
        return point;
    }
    const Vector3 clamped(std::clamp(local.x, min.x, max.x), std::clamp(local.y, min.y, max.y),
                          std::clamp(local.z, min.z, max.z));
    // Clamping changes nothing for a point within the box, and a point exactly on a face counts as
    // inside too.
    inside = clamped == local;
    return t->TransformPoint(clamped);
}
}  // namespace

Vector3 Rigidbody::ExplosionPoint(const Vector3& explosionPosition) const {
    Vector3 best = worldCenterOfMass();
    // Negative means no candidate yet; if none turns up, the centre of mass is returned.
    float bestDistance = -1;
    for (Collider* collider : gameObject()->GetComponentsInChildren<Collider>()) {
        // Child objects may carry colliders that belong to another body, and those must not steer
        // this one.
        if (!collider->enabled() || collider->isTrigger() || collider->attachedRigidbody() != this) continue;
        bool inside = false;
        const Vector3 point = NearestOnCollider(*collider, explosionPosition, inside);
        // A blast inside a collider acts at the centre of mass, where the arm is zero and no
        // torque results.
        if (inside) return worldCenterOfMass();
        const float distance = Vector3::Distance(point, explosionPosition);
        if (bestDistance < 0 || distance < bestDistance) {
            best = point;
            bestDistance = distance;
        }
    }
    return best;
}

void Rigidbody::AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float radius,
                                  float upwardsModifier, ForceMode mode) {
    if (!AcceptFinite(this, "explosion force", explosionForce) ||
        !AcceptFinite(this, "explosion position", explosionPosition) ||
        !PhysicsChecks::AcceptNonNegative(this, "explosion radius", radius) ||
        !AcceptFinite(this, "explosion upwards modifier", upwardsModifier))
        return;
    const Vector3 at = ExplosionPoint(explosionPosition);
    const float distance = Vector3::Distance(at, explosionPosition);
    // Radius 0 means unlimited range at full strength; otherwise strength fades linearly, so force
    // 500 at distance 4 of radius 10 becomes 500 * 0.6 = 300.
    if (radius > 0 && distance > radius) return;
    const float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
    // Lowering the blast origin tilts the push upwards without touching the falloff: offset (3, 0,
    // 0) with modifier 2 becomes (3, 2, 0).
    const Vector3 offset = at - (explosionPosition - Vector3(0, upwardsModifier, 0));
    const float length = offset.Magnitude();
    const Vector3 direction = length > 1e-5f ? offset / length : Vector3::Up();
    AddForceAtPosition(direction * (explosionForce * falloff), at, mode);
}

}  // namespace Engine
