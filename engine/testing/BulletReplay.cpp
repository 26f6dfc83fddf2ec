/*
 * Records how the game drives a live Bullet world and replays the same steps in a separate world
 * without the game. A Snapshot copies the objects and joints, then a Recorder notes before each
 * tick what changed since the previous one while the frames run. BareWorld rebuilds the objects
 * that are still present and feeds the recorded changes back through its own pre-tick callback.
 * The snapshot index of an object is the key shared by the records, the end positions and the
 * rebuilt objects. Shapes and the overlap filter stay borrowed from the engine's world, which must
 * outlive the replay.
 */
#include "engine/testing/BulletReplay.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/internal/JointConstraint.h"
#include "engine/physics/internal/JointSolver.h"
#include "engine/physics/internal/PhysicsWorld.h"

// Bullet's limit motors declare a copy constructor but no assignment; copying
// their plain fields by assignment is what the replay wants.
#pragma GCC diagnostic ignored "-Wdeprecated-copy"

namespace Engine {
namespace {

/// A copy of a Bullet world's content at one moment, as values.
struct Snapshot {
    struct Object {
        // Serves as an identity to look up or compare; the object may be destroyed while the
        // frames run, so it must not be dereferenced later.
        const btCollisionObject* source;
        btCollisionShape* shape;
        bool isBody;
        btScalar mass;
        btVector3 inertia, velocity, angularVelocity, linearFactor, angularFactor, gravity;
        btTransform transform;
        btScalar friction, rollingFriction, spinningFriction, restitution, linearSleep, angularSleep;
        int collisionFlags, bodyFlags, activation, group, mask, userIndex, userIndex2;
        void* userPointer;
    };
    struct Joint {
        const btCollisionObject* a;
        // Null stands for Bullet's shared fixed body, which isn't among the world's collision
        // objects and so has no snapshot index.
        const btCollisionObject* b;  // null: the fixed body
        btTransform frameA, frameB;
        RotateOrder order;
        btRotationalLimitMotor2 angular[3];
        btTranslationalLimitMotor2 linear;
        bool extended;  // a JointConstraint: its own limits, caps and mass scales
        JointConstraint::Extras extras;
        btScalar breakingImpulse;
        bool enabled, disableCollisions;
    };
    std::vector<Object> objects;
    std::vector<Joint> joints;
    std::unordered_map<const btCollisionObject*, std::size_t> indexOf;

    explicit Snapshot(btDiscreteDynamicsWorld& world) {
        const btCollisionObjectArray& all = world.getCollisionObjectArray();
        for (int i = 0; i < all.size(); ++i) {
            const btCollisionObject* o = all[i];
            Object s{};
            s.source = o;
            s.shape = const_cast<btCollisionShape*>(o->getCollisionShape());
            s.transform = o->getWorldTransform();
            s.friction = o->getFriction();
            s.rollingFriction = o->getRollingFriction();
            s.spinningFriction = o->getSpinningFriction();
            s.restitution = o->getRestitution();
            s.collisionFlags = o->getCollisionFlags();
            s.activation = o->getActivationState();
            // Bullet gives an object its broadphase handle when it is added to a world, so the
            // handle exists for what this array lists.
            s.group = o->getBroadphaseHandle()->m_collisionFilterGroup;
            s.mask = o->getBroadphaseHandle()->m_collisionFilterMask;
            s.userIndex = o->getUserIndex();
            s.userIndex2 = o->getUserIndex2();
            s.userPointer = o->getUserPointer();
            if (const btRigidBody* b = btRigidBody::upcast(o)) {
                s.isBody = true;
                // Bullet stores inverses, with 0 meaning immovable, while the constructor used
                // later wants the plain values: an inverse mass of 0.5 becomes 2, and 0 stays 0.
                // The inertia is handled the same way per axis.
                s.mass = b->getInvMass() > 0 ? 1 / b->getInvMass() : 0;
                const btVector3 inv = b->getInvInertiaDiagLocal();
                s.inertia = btVector3(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0);
                s.velocity = b->getLinearVelocity();
                s.angularVelocity = b->getAngularVelocity();
                s.linearFactor = b->getLinearFactor();
                s.angularFactor = b->getAngularFactor();
                s.gravity = b->getGravity();
                s.linearSleep = b->getLinearSleepingThreshold();
                s.angularSleep = b->getAngularSleepingThreshold();
                s.bodyFlags = b->getFlags();
            }
            // Taken before the push, so it is the index the object is about to get.
            indexOf[o] = objects.size();
            objects.push_back(s);
        }
        for (int i = 0; i < world.getNumConstraints(); ++i) {
            btTypedConstraint* c = world.getConstraint(i);
            if (c->getConstraintType() != D6_SPRING_2_CONSTRAINT_TYPE) continue;  // the engine's joints are all of this kind
            auto* d = static_cast<btGeneric6DofSpring2Constraint*>(c);
            Joint j{};
            j.a = &d->getRigidBodyA();
            j.b = &d->getRigidBodyB() == &btTypedConstraint::getFixedBody() ? nullptr : &d->getRigidBodyB();
            j.frameA = d->getFrameOffsetA();
            j.frameB = d->getFrameOffsetB();
            j.order = d->getRotationOrder();
            for (int k = 0; k < 3; ++k) j.angular[k] = *d->getRotationalLimitMotor(k);
            j.linear = *d->getTranslationalLimitMotor();
            // The tag has to be checked before the cast below, as a plain spring joint has no
            // extras to read.
            j.extended = c->getUserConstraintType() == kJointConstraintTag;
            if (j.extended) j.extras = static_cast<JointConstraint*>(c)->extras();
            j.breakingImpulse = d->getBreakingImpulseThreshold();
            j.enabled = d->isEnabled();
            // Bullet keeps no flag for this on the joint. Adding a constraint with collisions
            // between its bodies disabled registers it in their reference lists, so finding it on
            // body A recovers the setting.
            for (int k = 0; k < d->getRigidBodyA().getNumConstraintRefs(); ++k)
                if (d->getRigidBodyA().getConstraintRef(k) == c) j.disableCollisions = true;
            joints.push_back(j);
        }
    }
};

/// What the game did to the bodies before one step: velocity changes, and the
/// placements of kinematic bodies.
struct StepRecord {
    // All three are sized to the snapshot and indexed like it; entries of objects that are no
    // longer in the world, or aren't rigid bodies, keep zero or identity.
    std::vector<btVector3> velocityChange, angularVelocityChange;
    std::vector<btTransform> placement;
};

/// Records the game's changes to the snapshot's bodies over the engine's next steps.
struct Recorder {
    const Snapshot& snapshot;
    btDiscreteDynamicsWorld& world;
    std::vector<StepRecord> steps;
    std::vector<btVector3> lastVelocity, lastAngularVelocity;

    Recorder(const Snapshot& s, btDiscreteDynamicsWorld& w)
        : snapshot(s), world(w), lastVelocity(s.objects.size()), lastAngularVelocity(s.objects.size()) {
        // Starting from the snapshot's velocities makes changes the game applies before the first
        // tick count as part of that tick.
        for (std::size_t i = 0; i < s.objects.size(); ++i) {
            lastVelocity[i] = s.objects[i].velocity;
            lastAngularVelocity[i] = s.objects[i].angularVelocity;
        }
        // The last argument picks the slot: true runs before a tick, false after it. Both share
        // the world's single user pointer, so both must pass the same recorder.
        world.setInternalTickCallback(&Recorder::Before, this, true);
        world.setInternalTickCallback(&Recorder::After, this, false);
    }
    ~Recorder() {
        // The world would otherwise keep calling into a destroyed recorder.
        world.setInternalTickCallback(nullptr, nullptr, true);
        world.setInternalTickCallback(nullptr, nullptr, false);
    }
    template <typename Visit>
    void Bodies(Visit&& visit) {
        // Walks the world's present objects and not the snapshot, so pointers to destroyed objects
        // are never followed; objects added since the snapshot aren't in the index and are
        // skipped.
        const btCollisionObjectArray& all = world.getCollisionObjectArray();
        for (int i = 0; i < all.size(); ++i) {
            auto found = snapshot.indexOf.find(all[i]);
            if (found == snapshot.indexOf.end()) continue;
            if (const btRigidBody* b = btRigidBody::upcast(all[i])) visit(found->second, *b);
        }
    }
    static void Before(btDynamicsWorld* w, btScalar) {
        auto& r = *static_cast<Recorder*>(w->getWorldUserInfo());
        StepRecord step;
        const std::size_t n = r.snapshot.objects.size();
        step.velocityChange.assign(n, btVector3(0, 0, 0));
        step.angularVelocityChange.assign(n, btVector3(0, 0, 0));
        step.placement.assign(n, btTransform::getIdentity());
        r.Bodies([&](std::size_t i, const btRigidBody& b) {
            // The solver's own work ended with the last After call, so the difference is what
            // happened between ticks: 3 after the previous tick and 5 now records +2.
            step.velocityChange[i] = b.getLinearVelocity() - r.lastVelocity[i];
            step.angularVelocityChange[i] = b.getAngularVelocity() - r.lastAngularVelocity[i];
            step.placement[i] = b.getWorldTransform();
        });
        r.steps.push_back(std::move(step));
    }
    static void After(btDynamicsWorld* w, btScalar) {
        auto& r = *static_cast<Recorder*>(w->getWorldUserInfo());
        r.Bodies([&](std::size_t i, const btRigidBody& b) {
            // Remembers the velocity the solver left behind, the baseline for the next Before.
            r.lastVelocity[i] = b.getLinearVelocity();
            r.lastAngularVelocity[i] = b.getAngularVelocity();
        });
    }
};

/// The snapshot as a bare Bullet world, stepped with a recording.
struct BareWorld {
    // Members are built in this order and destroyed in reverse. The world takes pointers to the
    // four above it, so it must come after them, and joints go before the objects they connect.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    JointSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    const Snapshot& snapshot;
    const std::vector<StepRecord>& steps;
    std::vector<std::unique_ptr<btCollisionObject>> objects;  // by snapshot index (null: gone by the end)
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    std::size_t step = 0;

    BareWorld(const Snapshot& s, const std::vector<StepRecord>& recorded, btDiscreteDynamicsWorld& engine)
        : snapshot(s), steps(recorded), objects(s.objects.size()) {
        world.setGravity(engine.getGravity());
        // Bounds are then updated for active objects only, not for sleeping ones as well.
        world.setForceUpdateAllAabbs(false);
        world.getPairCache()->setOverlapFilterCallback(engine.getPairCache()->getOverlapFilterCallback());
        // Only what still lives in the engine: shapes and the filter's objects are the engine's.
        const btCollisionObjectArray& live = engine.getCollisionObjectArray();
        // Shapes belong to the engine, so an object that has left its world is not rebuilt, as its
        // shape may be gone too.
        std::unordered_map<const btCollisionObject*, bool> alive;
        for (int i = 0; i < live.size(); ++i) alive[live[i]] = true;
        for (std::size_t i = 0; i < s.objects.size(); ++i) {
            const Snapshot::Object& o = s.objects[i];
            if (!alive.count(o.source)) continue;
            std::unique_ptr<btCollisionObject> made;
            if (o.isBody) {
                // No motion state is given, so the body starts at the identity transform until
                // Reset places it.
                btRigidBody::btRigidBodyConstructionInfo info(o.mass, nullptr, o.shape, o.inertia);
                info.m_friction = o.friction;
                info.m_rollingFriction = o.rollingFriction;
                info.m_spinningFriction = o.spinningFriction;
                info.m_restitution = o.restitution;
                info.m_linearSleepingThreshold = o.linearSleep;
                info.m_angularSleepingThreshold = o.angularSleep;
                made = std::make_unique<btRigidBody>(info);
            } else {
                made = std::make_unique<btCollisionObject>();
                made->setCollisionShape(o.shape);
                made->setFriction(o.friction);
                made->setRollingFriction(o.rollingFriction);
                made->setSpinningFriction(o.spinningFriction);
                made->setRestitution(o.restitution);
            }
            // Comes after construction because the btRigidBody constructor adjusts the static flag
            // from the mass, and the recorded flags must win.
            made->setCollisionFlags(o.collisionFlags);
            made->setUserIndex(o.userIndex);
            made->setUserIndex2(o.userIndex2);
            made->setUserPointer(o.userPointer);
            objects[i] = std::move(made);
        }
        // Places the objects before they are added, so the broadphase gets their bounds at the
        // recorded positions.
        Reset();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (!objects[i]) continue;
            const Snapshot::Object& o = s.objects[i];
            if (auto* b = btRigidBody::upcast(objects[i].get())) {
                b->setFlags(o.bodyFlags);
                world.addRigidBody(b, o.group, o.mask);
                // Adding a body can overwrite its gravity with the world's, so the recorded value
                // has to be set afterwards.
                b->setGravity(o.gravity);
                b->setLinearFactor(o.linearFactor);
                b->setAngularFactor(o.angularFactor);
            } else {
                world.addCollisionObject(objects[i].get(), o.group, o.mask);
            }
        }
        for (const Snapshot::Joint& j : s.joints) {
            auto* a = Body(j.a);
            auto* b = j.b ? Body(j.b) : &btTypedConstraint::getFixedBody();
            if (!a || !b) continue;
            std::unique_ptr<btGeneric6DofSpring2Constraint> c;
            // The extras exist only on the derived type, so they are set before the pointer is
            // narrowed to the base.
            if (j.extended) {
                auto made = std::make_unique<JointConstraint>(*a, *b, j.frameA, j.frameB);
                made->SetExtras(j.extras);
                c = std::move(made);
            } else {
                c = std::make_unique<btGeneric6DofSpring2Constraint>(*a, *b, j.frameA, j.frameB, j.order);
            }
            // Overwrites whole motors, so limits, springs and drives come across for both kinds of
            // joint.
            for (int k = 0; k < 3; ++k) *c->getRotationalLimitMotor(k) = j.angular[k];
            *c->getTranslationalLimitMotor() = j.linear;
            c->setBreakingImpulseThreshold(j.breakingImpulse);
            c->setEnabled(j.enabled);
            world.addConstraint(c.get(), j.disableCollisions);
            joints.push_back(std::move(c));
        }
        // Installed last, with this world as the user pointer; it is what feeds the recording in
        // during stepSimulation.
        world.setInternalTickCallback(&BareWorld::Before, this, true);
    }
    ~BareWorld() {
        // Joints go first, since removing one also touches the bodies it links. Everything must
        // leave the world before the owning pointers free it, because the world outlives both
        // vectors.
        for (auto& c : joints) world.removeConstraint(c.get());
        for (auto& o : objects)
            if (o) world.removeCollisionObject(o.get());
    }
    btRigidBody* Body(const btCollisionObject* source) {
        auto found = snapshot.indexOf.find(source);
        return found == snapshot.indexOf.end() ? nullptr : btRigidBody::upcast(objects[found->second].get());
    }
    /// Back to the moment of the snapshot.
    void Reset() {
        // Rewinds the recording along with the bodies; the two must stay in step or changes would
        // land on the wrong tick.
        step = 0;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            btCollisionObject* o = objects[i].get();
            if (!o) continue;
            const Snapshot::Object& s = snapshot.objects[i];
            o->setWorldTransform(s.transform);
            // The interpolation state is set as well, so nothing of the previous run's motion is
            // left in it.
            o->setInterpolationWorldTransform(s.transform);
            // Forced, because the ordinary setter ignores the request while a body has
            // deactivation or simulation disabled.
            o->forceActivationState(s.activation);
            if (auto* b = btRigidBody::upcast(o)) {
                b->setLinearVelocity(s.velocity);
                b->setAngularVelocity(s.angularVelocity);
                b->setInterpolationLinearVelocity(s.velocity);
                b->setInterpolationAngularVelocity(s.angularVelocity);
                b->clearForces();
            }
            // Drops cached contacts, whose stored impulses would otherwise warm-start the next
            // run. During construction the objects have no handle yet and this is skipped.
            if (o->getBroadphaseHandle())
                world.getPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), &dispatcher);
        }
    }
    static void Before(btDynamicsWorld* w, btScalar) {
        auto& bare = *static_cast<BareWorld*>(w->getWorldUserInfo());
        // After the last record the world still steps, but with no outside changes.
        if (bare.step >= bare.steps.size()) return;
        const StepRecord& r = bare.steps[bare.step++];
        for (std::size_t i = 0; i < bare.objects.size(); ++i) {
            auto* b = btRigidBody::upcast(bare.objects[i].get());
            if (!b) continue;
            // Kinematic bodies are placed outright because the solver doesn't move them. Others
            // get the recorded change added to their own velocity, so a body at 4 with a change of
            // +2 goes on at 6 even if the recording had it at 4.1.
            if (b->isKinematicObject()) {
                b->setWorldTransform(r.placement[i]);
            } else if (!r.velocityChange[i].isZero() || !r.angularVelocityChange[i].isZero()) {
                b->setLinearVelocity(b->getLinearVelocity() + r.velocityChange[i]);
                b->setAngularVelocity(b->getAngularVelocity() + r.angularVelocityChange[i]);
                // A sleeping body would not move with its new velocity.
                b->activate();
            }
        }
    }
};


// Owns the snapshot, the recording and the world built from them. BareWorld holds references to
// the first two, so bare_ is declared after them and destroyed before them.
class Replay final : public BulletReplay {
public:
    // The snapshot is taken in the initializer, before the first frame runs. The inner block then
    // ends the recorder's life, which detaches its callbacks before the bare world is built.
    Replay(btDiscreteDynamicsWorld& engine, int frames, const std::function<void()>& frame) : snapshot_(engine) {
        {
            Recorder recorder(snapshot_, engine);
            for (int f = 0; f < frames; ++f) frame();
            steps_ = std::move(recorder.steps);
        }
        ended_.resize(snapshot_.objects.size());
        // Keeps where the surviving objects ended up, as the reference for Drift.
        for (int i = 0; i < engine.getNumCollisionObjects(); ++i) {
            auto found = snapshot_.indexOf.find(engine.getCollisionObjectArray()[i]);
            if (found != snapshot_.indexOf.end())
                ended_[found->second] = engine.getCollisionObjectArray()[i]->getWorldTransform().getOrigin();
        }
        bare_ = std::make_unique<BareWorld>(snapshot_, steps_, engine);
        // Counts the engine's collision objects of every kind after the recording, including those
        // added during it.
        bodies_ = engine.getNumCollisionObjects();
    }

    void Step() override {
        // Starts over once the recording is used up, so Step can be called any number of times.
        if (bare_->step >= steps_.size()) bare_->Reset();
        // With zero as the maximum of substeps Bullet runs exactly one tick of the given length,
        // so each call consumes one record.
        bare_->world.stepSimulation(0.02f, 0, 0.02f);
    }
    // Counts physics ticks, not frames; one frame may run several or none.
    int Steps() const override { return static_cast<int>(steps_.size()); }
    // Replays the whole recording from the start and returns the largest distance between a rigid
    // body's end position here and in the engine: offsets of 0.01 and 0.3 give 0.3. Rotation isn't
    // compared. It rewinds afterwards, so a Step sequence in progress begins again.
    double Drift() override {
        bare_->Reset();
        while (bare_->step < steps_.size()) bare_->world.stepSimulation(0.02f, 0, 0.02f);
        double drift = 0;
        for (std::size_t i = 0; i < bare_->objects.size(); ++i)
            if (bare_->objects[i] && snapshot_.objects[i].isBody)
                drift = std::max(drift, static_cast<double>(bare_->objects[i]->getWorldTransform().getOrigin().distance(ended_[i])));
        bare_->Reset();
        return drift;
    }
    int Bodies() const override { return bodies_; }
    int Joints() const override { return static_cast<int>(bare_->joints.size()); }

private:
    Snapshot snapshot_;
    std::vector<StepRecord> steps_;
    std::vector<btVector3> ended_;
    std::unique_ptr<BareWorld> bare_;
    int bodies_ = 0;
};

}  // namespace

// Runs the frame callback the given number of times before returning, or returns null without
// calling it when there is no physics world. Refresh comes first, so the snapshot is taken from
// the refreshed world.
std::unique_ptr<BulletReplay> BulletReplay::Record(int frames, const std::function<void()>& frame) {
    PhysicsWorld* world = PhysicsWorld::Current();
    if (!world) return nullptr;
    world->Refresh();
    return std::make_unique<Replay>(world->Bullet(), frames, frame);
}

}  // namespace Engine
