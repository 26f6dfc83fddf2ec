/*
 * Runs the physics on top of Bullet and keeps it in step with the scene. Components enter and
 * leave lists here, and most changes just set dirty flags; Refresh later turns these into shapes,
 * masses and constraints, before a step or a raycast. Step copies moved transforms into Bullet,
 * simulates, writes the poses of the moving bodies back, then breaks overloaded joints and sends
 * contact messages. Those messages come last because handlers may destroy objects. Bullet holds
 * raw pointers to objects owned by the components, so each must leave the Bullet world before it
 * is freed.
 */
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/physics/internal/JointConstraint.h"
#include "engine/physics/internal/JointSolver.h"

#include <algorithm>
#include <tuple>

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace Engine {
namespace {

// Points at the live world without owning it. Get sets it and the destructor clears it.
PhysicsWorld* g_current = nullptr;

// Contact points farther apart than this are kept by Bullet for warm starting
// but do not count as touching.
constexpr float kTouchSlop = 0.01f;

// Two surfaces in contact use the average of their friction and bounce.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    // Frictions of 0.6 and 0.2 give 0.4.
    return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

bool IsTrigger(const btCollisionObject* object) {
    // Place sets this flag on trigger objects, so overlaps are still found but push nothing.
    return (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// The broadphase filter: the layer matrix, and no pairs that could never
// report anything (static against static, a body against its own triggers,
// two non-dynamic solids).
struct PairFilter : btOverlapFilterCallback {
    explicit PairFilter(const PhysicsWorld& world) : world(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        Rigidbody* bodyA = PhysicsWorld::BodyOf(a);
        Rigidbody* bodyB = PhysicsWorld::BodyOf(b);
        // No body on either side means two static objects. Equal bodies mean a body and one of its
        // own triggers.
        if ((!bodyA && !bodyB) || bodyA == bodyB) return false;
        // The second user index holds the layer, so it must be set before an object is added to
        // Bullet.
        if (!world.LayersCollide(a->getUserIndex2(), b->getUserIndex2())) return false;
        // Two solids need at least one dynamic body, since nothing else would be pushed. Triggers
        // skip this test, so a kinematic body entering a static trigger is still reported.
        if (!IsTrigger(a) && !IsTrigger(b)) {
            bool dynamicA = bodyA && !bodyA->isKinematic();
            bool dynamicB = bodyB && !bodyB->isKinematic();
            if (!dynamicA && !dynamicB) return false;
        }
        return true;
    }
    const PhysicsWorld& world;
};

// The live layer of the object behind a Bullet object (queries must not wait for the next sync).
int LayerOf(const btCollisionObject* object) {
    // The first user index tells which type the user pointer has, so it must be read before the
    // cast. An object with another kind counts as layer 0.
    switch (static_cast<PhysicsObjectKind>(object->getUserIndex())) {
        case PhysicsObjectKind::Body: return static_cast<Rigidbody*>(object->getUserPointer())->gameObject()->layer();
        case PhysicsObjectKind::Collider: return static_cast<Collider*>(object->getUserPointer())->gameObject()->layer();
        default: return 0;
    }
}

// A root has depth 0 and its child 1. WriteBack sorts by this.
int Depth(const Transform* t) {
    int depth = 0;
    for (; t->parent(); t = t->parent()) ++depth;
    return depth;
}

// Sends `call` to every component of the object, over a snapshot of handles.
template <typename Call>
void SendToObject(GameObject* object, const char* what, Call call) {
    // Handlers may add or destroy components while this runs, so it walks handles and not the live
    // list. One destroyed by an earlier handler gives null and is skipped, and one added meanwhile
    // gets no call.
    if (!object || !object->IsAlive()) return;
    std::vector<Ref<Component>> targets;
    targets.reserve(object->components().size());
    for (auto& c : object->components()) targets.emplace_back(c.get());
    for (auto& ref : targets)
        if (Component* c = ref.Get()) Runtime::Guard(what, [&] { call(c); });
}

// Builds the report as one side sees it. The points are stored from the first collider's side, so
// for the second the normal is reversed and the two colliders change places: (0, 1, 0) becomes (0,
// -1, 0).
Collision MakeCollision(Collider* self, Collider* other, const Vector3& impulseOnSelf,
                        const std::vector<ContactPoint>& points, bool selfIsFirst) {
    Collision collision;
    collision.collider = other;
    collision.rigidbody = other->attachedRigidbody();
    collision.gameObject = other->gameObject();
    collision.transform = other->transform();
    collision.impulse = impulseOnSelf;
    // A side without a body counts as standing still. With self at 3 and the other at -1 along x,
    // the relative velocity is -4.
    Vector3 selfVelocity = self->attachedRigidbody() ? self->attachedRigidbody()->velocity() : Vector3::Zero();
    Vector3 otherVelocity = collision.rigidbody ? collision.rigidbody->velocity() : Vector3::Zero();
    collision.relativeVelocity = otherVelocity - selfVelocity;
    collision.contacts.reserve(points.size());
    // Each point is copied, since the same list is used again for the other side.
    for (ContactPoint p : points) {
        if (!selfIsFirst) {
            p.normal = -p.normal;
            std::swap(p.thisCollider, p.otherCollider);
        }
        collision.contacts.push_back(p);
    }
    return collision;
}

}  // namespace

// ---- lifetime ---------------------------------------------------------------------------

PhysicsWorld* PhysicsWorld::Current() { return g_current; }

// Creates the world on first use. The system's lambda holds the shared pointer, so the world lives
// as long as that system does.
PhysicsWorld& PhysicsWorld::Get() {
    if (g_current) return *g_current;
    // The physics system owns the world: it goes with the runtime's systems,
    // after the runtime tore its objects down.
    std::shared_ptr<PhysicsWorld> world(new PhysicsWorld());
    g_current = world.get();
    Runtime::Instance().AddSystem(FramePhase::Physics, [world] {
        if (world->autoSimulation) world->Step(Time::fixedDeltaTime());
    });
    return *g_current;
}

PhysicsWorld::PhysicsWorld() {
    // These two are globals of Bullet and so apply to the whole process, not to this world alone.
    gCalculateCombinedFrictionCallback = &AverageFriction;
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    // All bits set: every layer collides with every other until SetLayerCollision clears a pair.
    layerMasks_.fill(0xFFFFFFFFu);
    // Built in the order of need: the dispatcher takes the configuration, and the world takes all
    // four parts by raw pointer.
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<JointSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       configuration_.get());
    world_->setGravity(ToBt(gravity));
    world_->setForceUpdateAllAabbs(false);  // static objects update their box when moved
    filter_ = std::make_unique<PairFilter>(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
}

// Joints leave first because their constraints refer to bodies, then colliders, then bodies. Each
// loop walks a copy, as Remove reorders and shortens the real list.
PhysicsWorld::~PhysicsWorld() {
    // Normally empty by now (components leave when their objects die); detach
    // whatever is left so that nothing points at the dead world.
    for (Joint* j : std::vector<Joint*>(joints_)) Remove(j);
    for (Collider* c : std::vector<Collider*>(colliders_)) Remove(c);
    for (Rigidbody* b : std::vector<Rigidbody*>(bodies_)) Remove(b);
    // Destroyed by hand here, while the solver, broadphase and dispatcher it points to still
    // exist.
    world_.reset();
    if (g_current == this) g_current = nullptr;
}

// ---- membership -------------------------------------------------------------------------

void PhysicsWorld::Add(Rigidbody* body) {
    if (body->world_ == this) return;
    body->world_ = this;
    body->worldIndex_ = bodies_.size();
    bodies_.push_back(body);
    Transform* t = body->transform();
    // A pose that is not finite is kept out of Bullet; the body starts at the origin without
    // rotation instead.
    bool finite = body->AcceptPose(t->position(), t->rotation());
    body->syncedPosition_ = finite ? t->position() : Vector3::Zero();
    body->syncedRotation_ = finite ? t->rotation() : Quaternion::Identity();
    body->massDirty_ = true;
    body->UpdateMassProperties();
    // Layer and mass are in place before the body is added, because Bullet reads them and may run
    // the pair filter at that moment.
    body->body_->setUserIndex2(body->gameObject()->layer());
    world_->addRigidBody(body->body_.get());
    body->ApplyFlags();
    InvalidateAttachments();
}

// Order matters: constraints that use the body go first, then its colliders leave the compound,
// then the body itself. The colliders stay members of the world and can find another body at the
// next Refresh.
void PhysicsWorld::Remove(Rigidbody* body) {
    if (body->world_ != this) return;
    for (Joint* j : joints_)
        if (j->builtOwn_ == body || j->builtOther_ == body) DropConstraint(j);
    for (Collider* c : std::vector<Collider*>(body->colliders_)) Unplace(c);
    world_->removeRigidBody(body->body_.get());
    // The last body fills the gap, which avoids shifting the list. Removing B from [A, B, C]
    // leaves [A, C], and C's index changes from 2 to 1, so list order is not the order of adding.
    bodies_[body->worldIndex_] = bodies_.back();
    bodies_[body->worldIndex_]->worldIndex_ = body->worldIndex_;
    bodies_.pop_back();
    body->world_ = nullptr;
    InvalidateAttachments();
}

// Takes the body out and in again so that Bullet sorts it anew by its flags and filters its pairs
// again. The flags are applied before the insertion because Bullet reads them there.
void PhysicsWorld::Readd(Rigidbody* body) {
    if (body->world_ != this) return;
    world_->removeRigidBody(body->body_.get());
    body->ApplyFlags();
    world_->addRigidBody(body->body_.get());
    body->ApplyFlags();  // addRigidBody resets gravity
    // A concave mesh may need its hull now (or may drop it).
    for (Collider* c : body->colliders_) c->attachDirty_ = true;
    InvalidateAttachments();
}

// Just records the collider. Its shape is built and its body looked up at the next Refresh.
void PhysicsWorld::Add(Collider* collider) {
    if (collider->world_ == this) return;
    collider->world_ = this;
    collider->worldIndex_ = colliders_.size();
    collider->attachDirty_ = true;
    colliders_.push_back(collider);
    if (auto* wheel = dynamic_cast<WheelCollider*>(collider)) wheels_.push_back(wheel);
    InvalidateAttachments();
}

// The shape is freed after Unplace, when Bullet no longer uses it. Forgetting the pairs means no
// exit message is sent for contacts this collider had.
void PhysicsWorld::Remove(Collider* collider) {
    if (collider->world_ != this) return;
    Unplace(collider);
    ForgetPairs(collider);
    collider->shape_.reset();
    collider->shapeDirty_ = true;
    colliders_[collider->worldIndex_] = colliders_.back();
    colliders_[collider->worldIndex_]->worldIndex_ = collider->worldIndex_;
    colliders_.pop_back();
    std::erase(wheels_, collider);
    collider->world_ = nullptr;
}

void PhysicsWorld::Add(Joint* joint) {
    if (joint->world_ == this) return;
    joint->world_ = this;
    joint->worldIndex_ = joints_.size();
    // The constraint itself is built by Refresh, when the bodies on both ends are known to be in
    // the world.
    joint->dirty_ = true;
    joints_.push_back(joint);
    MarkDirty();
}

void PhysicsWorld::Remove(Joint* joint) {
    if (joint->world_ != this) return;
    DropConstraint(joint);
    joints_[joint->worldIndex_] = joints_.back();
    joints_[joint->worldIndex_]->worldIndex_ = joint->worldIndex_;
    joints_.pop_back();
    joint->world_ = nullptr;
}

void PhysicsWorld::ForgetPairs(const Collider* collider) {
    // The pairs hold raw pointers that ReportContacts reads for exit events, so they must go
    // before a collider does. A collider that is placed again and still touches counts as a new
    // contact and gets an enter message.
    std::erase_if(touching_, [collider](const auto& entry) { return entry.first.a == collider || entry.first.b == collider; });
}

// ---- colliders in Bullet ------------------------------------------------------------------

Rigidbody* PhysicsWorld::FindBody(const Collider* collider) const {
    // Searches from the collider's own object up through its parents, so the nearest body in this
    // world wins.
    for (Transform* t = collider->transform(); t; t = t->parent())
        for (Rigidbody* body : t->gameObject()->GetComponents<Rigidbody>())
            if (body->world_ == this) return body;
    return nullptr;
}

// Takes the collider out of Bullet in whichever form it has: an object of its own, or a child
// shape in its body's compound. It is harmless for a collider that was not placed.
void PhysicsWorld::Unplace(Collider* c) {
    if (c->object_ && c->object_->getBroadphaseHandle()) world_->removeCollisionObject(c->object_.get());
    if (Rigidbody* body = c->body_) {
        if (c->shape_ && !c->isTrigger_) {
            body->compound_->removeChildShape(c->shape_.get());
            body->massDirty_ = true;
            // A sleeping body would not react to the change in its shape.
            body->body_->activate();
        }
        std::erase(body->colliders_, c);
        c->body_ = nullptr;
    }
    MarkDirty();
}

// Puts the collider into Bullet afresh, first undoing any earlier placement. Solid colliders of a
// body become child shapes of its compound; static ones and triggers get an object of their own. A
// null body means static.
void PhysicsWorld::Place(Collider* c, Rigidbody* body) {
    Unplace(c);
    ForgetPairs(c);
    if (!c->AcceptPose()) {
        c->attachDirty_ = true;  // placed once its transform is finite again
        return;
    }
    c->attachDirty_ = false;
    Transform* t = c->transform();
    // The shape is rebuilt after the old one left Bullet (a mesh owns its triangles).
    c->shape_.reset();
    c->builtScale_ = t->lossyScale();
    // The last argument is true for a solid collider on a dynamic body, the case where a concave
    // mesh needs a hull.
    c->shape_ = c->BuildShape(c->builtScale_, body && !body->isKinematic() && !c->isTrigger_);
    c->volume_ = c->shape_ ? c->Volume(c->builtScale_) : 0;
    c->shapeDirty_ = false;
    c->syncedMatrix_ = t->localToWorldMatrix();
    c->body_ = body;
    if (body) body->colliders_.push_back(c);
    // Without a shape the collider stays attached to its body but has no presence in Bullet.
    if (!c->shape_) return;
    c->shape_->setUserPointer(c);
    const PhysicMaterial* material = c->sharedMaterial();
    if (body && !c->isTrigger_) {
        Transform* bt = body->transform();
        Quaternion inverse = Quaternion::Inverse(bt->rotation());
        // The shape's centre as seen from the body: take the offset, then undo the body's
        // rotation. An unrotated body at (10, 0, 0) with the centre at (10, 2, 0) gives (0, 2, 0).
        c->relativePosition_ = inverse * (t->TransformPoint(c->ShapeCenter()) - bt->position());
        c->relativeRotation_ = (inverse * t->rotation()).Normalized();
        body->compound_->addChildShape(btTransform(ToBt(c->relativeRotation_), ToBt(c->relativePosition_)),
                                       c->shape_.get());
        body->massDirty_ = true;
        body->body_->activate();
        return;
    }
    // Static colliders and triggers are Bullet objects of their own.
    if (!c->object_) {
        c->object_ = std::make_unique<btCollisionObject>();
        c->object_->setUserPointer(c);
        c->object_->setUserIndex(static_cast<int>(PhysicsObjectKind::Collider));
    }
    btCollisionObject& object = *c->object_;
    object.setCollisionShape(c->shape_.get());
    // A trigger on a body is kinematic because it is moved along by SyncFromTransforms. Below it
    // is also kept from falling asleep.
    int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c->isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object.setCollisionFlags(flags);
    object.setActivationState(body ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    object.setFriction(material ? material->dynamicFriction : 0.6f);
    object.setRestitution(material ? material->bounciness : 0.0f);
    object.setWorldTransform(btTransform(ToBt(t->rotation()), ToBt(t->TransformPoint(c->ShapeCenter()))));
    object.setUserIndex2(c->gameObject()->layer());
    world_->addCollisionObject(&object);
}

// Bullet filters pairs as objects are inserted, so a new layer or layer mask takes effect through
// this. The body's flags are applied again because adding it resets its gravity.
void PhysicsWorld::Reinsert(btCollisionObject* object) {
    if (auto* body = btRigidBody::upcast(object)) {
        auto* owner = static_cast<Rigidbody*>(body->getUserPointer());
        world_->removeRigidBody(body);
        world_->addRigidBody(body);
        owner->ApplyFlags();
    } else {
        world_->removeCollisionObject(object);
        world_->addCollisionObject(object);
    }
}

void PhysicsWorld::ResolveAttachments() {
    attachmentsDirty_ = false;
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        Rigidbody* body = FindBody(c);
        // A collider is placed again if it asked for it or if the nearest body is now a different
        // one, as after a change of parent.
        if (c->attachDirty_ || body != c->body_) Place(c, body);
    }
}

// Brings Bullet up to date with the pending changes; with none it returns at once. Attachments
// come first, then shapes, then masses, and joints last, since each stage relies on the ones
// before.
void PhysicsWorld::Refresh() {
    // Building a joint reads its bodies, which asks for a refresh again.
    if (!dirty_ || refreshing_) return;
    refreshing_ = true;
    if (attachmentsDirty_) ResolveAttachments();
    for (Collider* c : colliders_)
        if (c->shapeDirty_ || c->attachDirty_) Place(c, c->body_);
    // Bullet's body frame sits at the centre of mass, so masses must be settled before joints are
    // built against it.
    for (Rigidbody* b : bodies_)
        if (b->massDirty_) b->UpdateMassProperties();
    for (Joint* j : std::vector<Joint*>(joints_)) {
        Rigidbody* own = j->GetComponent<Rigidbody>();
        // A body outside this world counts as no body, which leaves the joint without a constraint
        // for now.
        if (own && own->world_ != this) own = nullptr;
        Rigidbody* other = j->connectedBody_.Get();
        if (other && other->world_ != this) own = nullptr;  // waits for its connected body
        // Left alone when nothing changed and the constraint exists, or when there is no body to
        // build it for.
        if (!j->dirty_ && own == j->builtOwn_ && other == j->builtOther_ && (j->constraint_ || !own)) continue;
        DropConstraint(j);
        j->dirty_ = false;
        if (own) BuildConstraint(j, own, other);
    }
    // Cleared at the end, because placing colliders and dropping constraints above set it again.
    dirty_ = false;
    refreshing_ = false;
}

// ---- joints -------------------------------------------------------------------------------

void PhysicsWorld::DropConstraint(Joint* joint) {
    // Bullet lets go of the constraint before it is freed, and the feedback goes after the
    // constraint that writes to it.
    if (joint->constraint_) world_->removeConstraint(joint->constraint_.get());
    joint->constraint_.reset();
    joint->feedback_.reset();
    joint->builtOwn_ = joint->builtOther_ = nullptr;
    MarkDirty();
}

void PhysicsWorld::BuildConstraint(Joint* joint, Rigidbody* own, Rigidbody* other) {
    // The bodies are noted even if no constraint results, so Refresh can compare them later and
    // Remove can find the joint by its body.
    joint->builtOwn_ = own;
    joint->builtOther_ = other;
    if (own == other) {
        Debug::LogWarning("Joint on '" + joint->ObjectName() + "' is connected to its own body; it does nothing");
        return;
    }
    std::unique_ptr<btTypedConstraint> constraint = joint->Build(*own, other);
    if (!constraint) return;
    // Bullet writes the forces it applied into this struct during the step, and CheckJointBreaks
    // reads them. The joint owns it because the constraint keeps a raw pointer.
    joint->feedback_ = std::make_unique<btJointFeedback>();
    constraint->setJointFeedback(joint->feedback_.get());
    constraint->enableFeedback(true);
    // Bullet's flag means the opposite of ours: true switches off collisions between the two
    // linked bodies.
    world_->addConstraint(constraint.get(), !joint->enableCollision_);
    joint->constraint_ = std::move(constraint);
    own->body_->activate();
    if (other) other->body_->activate();
}

void PhysicsWorld::CheckJointBreaks(float) {
    // Broken joints are collected first and handled in a second loop, because the handlers may add
    // or destroy joints while the list would be walked.
    std::vector<std::pair<Ref<Joint>, float>> broken;
    for (Joint* j : joints_) {
        if (!j->constraint_ || !j->feedback_) continue;
        Rigidbody* own = j->builtOwn_;
        Vector3 force = FromBt(j->feedback_->m_appliedForceBodyA);
        // The torque Bullet reports is about the body's centre of mass; the
        // limit is about the anchor.
        Vector3 lever = own->transform()->TransformPoint(j->anchor_) - own->worldCenterOfMass();
        // Moves the torque from the centre of mass to the anchor. With a lever of (1, 0, 0) and a
        // force of (0, 10, 0) the cross product is (0, 0, 10), so a reported torque of (0, 0, 10)
        // leaves zero at the anchor.
        Vector3 torque = FromBt(j->feedback_->m_appliedTorqueBodyA) - Vector3::Cross(lever, force);
        j->currentForce_ = force;
        j->currentTorque_ = torque;
        float f = force.Magnitude();
        // A load equal to the limit still holds, and a limit of Infinity is not exceeded by any
        // finite load.
        if (f > j->breakForce_ || torque.Magnitude() > j->breakTorque_) broken.emplace_back(j, f);
    }
    for (auto& [ref, force] : broken) {
        Joint* joint = ref.Get();
        if (!joint) continue;
        // The constraint is gone and the joint marked as broken before the message is sent, so
        // handlers see the finished state.
        DropConstraint(joint);
        joint->broken_ = true;
        float reported = force;
        SendToObject(joint->gameObject(), "OnJointBreak", [reported](Component* c) { c->OnJointBreak(reported); });
        // Looked up again, since a handler may already have destroyed the joint.
        if (Joint* still = ref.Get()) Object::DestroyImmediate(still);
    }
}

// ---- the step -----------------------------------------------------------------------------

void PhysicsWorld::SetGravity(const Vector3& value) {
    gravity = value;
    world_->setGravity(ToBt(value));
    // Bullet hands the new gravity to its bodies, so the settings of each body are applied again
    // on top.
    for (Rigidbody* b : bodies_) b->ApplyFlags();
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Debug::LogError("IgnoreLayerCollision: layers must be in 0..31");
        return;
    }
    // Both directions are set, so the order of the layers does not matter. For layers 3 and 5,
    // mask 3 changes bit 5 and mask 5 changes bit 3.
    auto set = [&](int from, int to) {
        if (collide) layerMasks_[from] |= 1u << to;
        else layerMasks_[from] &= ~(1u << to);
    };
    set(a, b);
    set(b, a);
    // Pairs are filtered when they appear: let every object appear again.
    btCollisionObjectArray& objects = world_->getCollisionObjectArray();
    // A copy, because Reinsert changes the order of Bullet's own array.
    std::vector<btCollisionObject*> all(objects.size());
    for (int i = 0; i < objects.size(); ++i) all[i] = objects[i];
    for (btCollisionObject* o : all) Reinsert(o);
}

// Carries transforms that changed since the last step into Bullet, colliders first. A child that
// moved marks its body's mass as dirty, and the loop over bodies then picks that up.
void PhysicsWorld::SyncFromTransforms() {
    for (Collider* c : colliders_) {
        if (c->attachDirty_) {
            // Left out while its transform was not finite: placed once it is.
            if (c->AcceptPose()) Place(c, c->body_);
            continue;
        }
        if (!c->shape_) continue;
        Transform* t = c->transform();
        const Matrix4x4& m = t->localToWorldMatrix();
        // Unmoved colliders stop here. The layer is compared just for colliders with an object of
        // their own; the layer of a body is handled in the second loop.
        if (m == c->syncedMatrix_ && (!c->object_ || c->object_->getUserIndex2() == c->gameObject()->layer())) continue;
        // The last good placement stays in use. The stored matrix is not updated, so the collider
        // is looked at again in the next step.
        if (!c->AcceptPose()) continue;
        c->syncedMatrix_ = m;
        Vector3 scale = t->lossyScale();
        // Scale is built into the shape, so a change needs a new one. Written as "not less than"
        // so that a NaN distance also counts as a change.
        if (!(Vector3::Distance(scale, c->builtScale_) < 1e-5f)) {
            Place(c, c->body_);
            continue;
        }
        if (c->object_) {
            if (c->object_->getUserIndex2() != c->gameObject()->layer()) {
                c->object_->setUserIndex2(c->gameObject()->layer());
                Reinsert(c->object_.get());
            }
            c->object_->setWorldTransform(btTransform(ToBt(t->rotation()), ToBt(t->TransformPoint(c->ShapeCenter()))));
            // Needed because the world was told not to update all boxes by itself; without it the
            // collider would be found at its old place.
            world_->updateSingleAabb(c->object_.get());
        } else if (c->body_ && t != c->body_->transform()) {
            // A child collider moved relative to its body.
            Transform* bt = c->body_->transform();
            // When the body moves, its children's matrices change too, though their pose relative
            // to the body does not. So the relative pose is worked out and compared, with a small
            // tolerance for rounding.
            Quaternion inverse = Quaternion::Inverse(bt->rotation());
            Vector3 position = inverse * (t->TransformPoint(c->ShapeCenter()) - bt->position());
            Quaternion rotation = (inverse * t->rotation()).Normalized();
            if (Vector3::Distance(position, c->relativePosition_) > 1e-4f ||
                Quaternion::Angle(rotation, c->relativeRotation_) > 0.01f) {
                c->relativePosition_ = position;
                c->relativeRotation_ = rotation;
                c->body_->massDirty_ = true;
            }
        }
    }
    for (Rigidbody* b : bodies_) {
        if (b->massDirty_) b->UpdateMassProperties();
        Transform* t = b->transform();
        Vector3 position = t->position();
        Quaternion rotation = t->rotation();
        // An exact comparison works because WriteBack stores the values as read back from the
        // transform. Any difference therefore means something else moved it.
        if (position != b->syncedPosition_ || rotation != b->syncedRotation_) b->Teleport(position, rotation);
        if (b->body_->getUserIndex2() != b->gameObject()->layer()) {
            b->body_->setUserIndex2(b->gameObject()->layer());
            Reinsert(b->body_.get());
        }
    }
}

// Copies the poses of non-kinematic bodies to their transforms, parents before children: moving a
// parent carries its children along, and a child body then gets its own pose on top.
void PhysicsWorld::WriteBack() {
    std::vector<std::pair<int, Rigidbody*>> moving;
    for (Rigidbody* b : bodies_)
        if (!b->isKinematic_) moving.emplace_back(Depth(b->transform()), b);
    std::stable_sort(moving.begin(), moving.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [depth, b] : moving) {
        const btTransform& x = b->body_->getWorldTransform();
        Quaternion rotation = FromBt(x.getRotation());
        // Bullet's origin is the centre of mass. With a local centre of (0, 1, 0), no rotation and
        // an origin of (5, 3, 0), the object is at (5, 2, 0).
        Vector3 position = FromBt(x.getOrigin()) - rotation * b->centerOfMass_;
        Transform* t = b->transform();
        t->SetPositionAndRotation(position, rotation);
        b->syncedPosition_ = t->position();
        b->syncedRotation_ = t->rotation();
    }
}

void PhysicsWorld::Step(float step) {
    // Zero, negative and NaN steps do nothing.
    if (!(step > 0)) return;
    Refresh();
    SyncFromTransforms();
    // The sync can mark things as dirty again, such as a collider placed anew, and this settles
    // them before the simulation.
    Refresh();
    if (!wheels_.empty()) {
        // Counted before any wheel is simulated, so that each one gets the full number of enabled
        // wheels on its body.
        std::unordered_map<Rigidbody*, int> wheelsPerBody;
        for (WheelCollider* w : wheels_)
            if (w->body_ && w->enabled()) ++wheelsPerBody[w->body_];
        for (WheelCollider* w : std::vector<WheelCollider*>(wheels_))
            if (w->body_ && w->enabled()) w->Simulate(step, wheelsPerBody[w->body_]);
    }
    for (Rigidbody* b : bodies_) b->ApplyPendingAndDrag(step);
    for (Joint* j : joints_)  // the scales change without a rebuild
        if (j->constraint_ && j->constraint_->getUserConstraintType() == kJointConstraintTag)
            static_cast<JointConstraint*>(j->constraint_.get())->SetMassScales(j->massScale_, j->connectedMassScale_);
    // With zero substeps allowed, Bullet advances once by exactly the given step and does not
    // split it or save up time.
    world_->stepSimulation(step, 0, step);
    for (Joint* j : joints_)
        if (j->constraint_ && j->builtOwn_) j->Project(*j->constraint_, *j->builtOwn_);
    WriteBack();
    CheckJointBreaks(step);
    ReportContacts();
}

// ---- contacts -----------------------------------------------------------------------------

Rigidbody* PhysicsWorld::BodyOf(const btCollisionObject* object) {
    switch (static_cast<PhysicsObjectKind>(object->getUserIndex())) {
        case PhysicsObjectKind::Body: return static_cast<Rigidbody*>(object->getUserPointer());
        // Null for a static collider, which is how callers recognise one.
        case PhysicsObjectKind::Collider: return static_cast<Collider*>(object->getUserPointer())->body_;
        default: return nullptr;
    }
}

// Finds the collider behind a contact or ray hit. For a body the child index picks the shape in
// the compound; an index out of range, such as -1, falls back to the first child, and an empty
// compound gives null.
Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) {
    switch (static_cast<PhysicsObjectKind>(object->getUserIndex())) {
        case PhysicsObjectKind::Collider: return static_cast<Collider*>(object->getUserPointer());
        case PhysicsObjectKind::Body: {
            const btCompoundShape& compound = *static_cast<Rigidbody*>(object->getUserPointer())->compound_;
            int count = compound.getNumChildShapes();
            if (count == 0) return nullptr;
            if (childIndex < 0 || childIndex >= count) childIndex = 0;
            return static_cast<Collider*>(compound.getChildShape(childIndex)->getUserPointer());
        }
        default: return nullptr;
    }
}

// Collects the pairs touching now and compares them with those of the step before: new pairs
// enter, known ones stay, missing ones exit. Messages go out after all events are gathered and
// sorted.
void PhysicsWorld::ReportContacts() {
    std::unordered_map<Pair, Touch, PairHash> now;
    int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const btCollisionObject* objectA = m->getBody0();
        const btCollisionObject* objectB = m->getBody1();
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            if (p.getDistance() > kTouchSlop) continue;
            Collider* a = ColliderOf(objectA, p.m_index0);
            Collider* b = ColliderOf(objectB, p.m_index1);
            if (!a || !b || a == b) continue;
            // Bullet's normal points from B towards A.
            Vector3 normal = FromBt(p.m_normalWorldOnB);
            // Ordered by address so that a pair has one key, whichever way round Bullet lists it.
            // The normal turns with the swap and still points towards the first collider.
            if (b < a) {
                std::swap(a, b);
                normal = -normal;
            }
            Touch& touch = now[Pair{a, b}];
            touch.trigger = a->isTrigger_ || b->isTrigger_;
            Vector3 point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
            touch.points.push_back({point, normal, p.getDistance(), a, b});
            // The sum is the impulse on the first collider. Two points with the normal (0, 1, 0)
            // and impulses of 2 and 3 give (0, 5, 0).
            touch.impulse += normal * p.getAppliedImpulse();
        }
    }

    // The order of these names is the order of sending: all enters, then stays, then exits.
    enum Kind { Enter, Stay, Exit };
    // Holds handles and copied ids, so the event stays usable after a handler destroys one of its
    // colliders.
    struct Event {
        Kind kind;
        Ref<Collider> a, b;
        int idA, idB;
        Touch touch;
    };
    std::vector<Event> events;
    for (auto& [pair, touch] : now)
        events.push_back({touching_.count(pair) ? Stay : Enter, pair.a, pair.b, pair.a->GetInstanceID(),
                          pair.b->GetInstanceID(), touch});
    for (auto& [pair, touch] : touching_)
        if (!now.count(pair))
            events.push_back({Exit, pair.a, pair.b, pair.a->GetInstanceID(), pair.b->GetInstanceID(), Touch{touch.trigger, {}, {}}});
    // Replaced before any message is sent, so a collider removed by a handler is forgotten from
    // the new set.
    touching_ = std::move(now);
    // A fixed order, whatever the addresses: repeatable runs.
    std::sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        return std::tie(x.kind, x.idA, x.idB) < std::tie(y.kind, y.idA, y.idB);
    });

    for (const Event& e : events) {
        // Each event is told twice, once from each collider's view.
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? e.a.Get() : e.b.Get();
            Collider* other = side == 0 ? e.b.Get() : e.a.Get();
            // If either collider is gone, there is nobody to report it to or about, so the rest of
            // the event is dropped.
            if (!self || !other) break;
            // The message goes to the collider's own object and also to the object of its body, if
            // that is another one.
            std::vector<GameObject*> receivers{self->gameObject()};
            if (Rigidbody* body = self->attachedRigidbody(); body && body->gameObject() != self->gameObject())
                receivers.push_back(body->gameObject());
            if (e.touch.trigger) {
                for (GameObject* receiver : receivers)
                    SendToObject(receiver, "OnTrigger", [&](Component* c) {
                        if (e.kind == Enter) c->OnTriggerEnter(other);
                        else if (e.kind == Stay) c->OnTriggerStay(other);
                        else c->OnTriggerExit(other);
                    });
            } else {
                Collision collision = MakeCollision(self, other, side == 0 ? e.touch.impulse : -e.touch.impulse,
                                                    e.touch.points, side == 0);
                for (GameObject* receiver : receivers)
                    SendToObject(receiver, "OnCollision", [&](Component* c) {
                        if (e.kind == Enter) c->OnCollisionEnter(collision);
                        else if (e.kind == Stay) c->OnCollisionStay(collision);
                        else c->OnCollisionExit(collision);
                    });
            }
        }
    }
}

// ---- queries ------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                           bool hitTriggers, RaycastHit* hit, const btCollisionObject* ignore) {
    // A zero direction gives a zero unit vector and so no hit.
    Vector3 unit = direction.Normalized();
    // An infinite distance would put the end point at infinity, so it is cut to 1e6. NaN passes
    // through the minimum and is rejected by the next line.
    float length = std::min(maxDistance, 1e6f);
    if (unit == Vector3::Zero() || !(length > 0)) return false;
    Refresh();

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            // Ignoring one object also ignores everything else on its body. The null test matters:
            // without it, a ray with nothing to ignore would miss all static colliders.
            if (object == ignore || (ignoreBody && BodyOf(object) == ignoreBody)) return false;
            // Bit n of the mask stands for layer n: a mask of 256 shifted by 8 gives 1, so layer 8
            // passes. The unsigned cast makes a mask of -1 mean all layers.
            if (!((static_cast<uint32_t>(mask) >> (LayerOf(object) & 31)) & 1u)) return false;
            return triggers || !IsTrigger(object);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
            // Saved before the base class records the hit, as it does not keep this index itself.
            childIndex = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
        }
        const btCollisionObject* ignore = nullptr;
        Rigidbody* ignoreBody = nullptr;
        int mask = -1;
        bool triggers = true;
        int childIndex = -1;
    };
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + unit * length);
    Callback callback(from, to);
    callback.ignore = ignore;
    callback.ignoreBody = ignore ? BodyOf(ignore) : nullptr;
    callback.mask = layerMask;
    callback.triggers = hitTriggers;
    world_->rayTest(from, to, callback);
    if (!callback.hasHit()) return false;
    if (hit) {
        hit->point = FromBt(callback.m_hitPointWorld);
        hit->normal = FromBt(callback.m_hitNormalWorld).Normalized();
        // The fraction runs from 0 to 1 along the ray: 0.25 of a length of 20 is a distance of 5.
        hit->distance = callback.m_closestHitFraction * length;
        const btCollisionObject* object = callback.m_collisionObject;
        // The index names a child shape just for a body's compound, so other objects pass -1.
        bool compound = static_cast<PhysicsObjectKind>(object->getUserIndex()) == PhysicsObjectKind::Body;
        hit->collider = ColliderOf(object, compound ? callback.childIndex : -1);
        hit->rigidbody = BodyOf(object);
    }
    return true;
}

}  // namespace Engine
