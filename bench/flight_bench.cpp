// The cost of one frame of flight for the sample vehicle of the test level: the
// level's element loop, the force points, the root piece's rest rule and the
// physics step (one 0.02 s fixed step per frame), with the stick held forward.
//
// The reference, BareBulletFlightFrame, replays the same flight on bare Bullet:
// the engine's Bullet world is copied at launch (bodies, static colliders,
// joints, the same pair filter), a flight of the engine is recorded (each body's
// velocity change by the game between steps, kinematic bodies' placements), and
// the copy is stepped with those changes and nothing else. FlightFrame divided
// by BareBulletFlightFrame is the engine's and the game's cost over Bullet's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

// Bullet's limit motors declare a copy constructor but no assignment; copying
// their plain fields by assignment is what the replay wants.
#pragma GCC diagnostic ignored "-Wdeprecated-copy"

#include "engine/core/Debug.h"
#include "engine/EngineTypes.h"
#include "engine/scene/Scene.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "game_framework/GameFrameworkTypes.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/ForcePoint.h"
#include "gameplay/vehicle/LevelBase.h"

namespace {

using namespace Scenes::Flarnow::Scripts;

struct HeldStick : Forces::IJoystickAxes {
    float Horizontal() const override { return 0; }
    float Vertical() const override { return 0.6f; }
};

void RegisterAll() {
    static bool done = false;
    if (done) return;
    done = true;
    Engine::Debug::SetEcho(false);
    Engine::RegisterTypes();
    GameCore::RegisterTypes();
    Gameplay::RegisterTypes();
}

/// Restarts the level, builds one part of every type and launches the run.
void BuildAndLaunch(Engine::TestWorld& world) {
    Game::LevelBase* level = Game::LevelBase::instance();
    level->RestartLevel();
    world.Step();
    auto* collection = Parts::PartsCollectionSO::Instance();
    for (Parts::PartTypeSO* type : collection->Types())
        Parts::PartPlacer::Instance()->Place(collection->GetTemplatesByType(type).front());
    world.StepSeconds(0.3);
    level->PlayLevel();
}

// Each run is cut after 8 s (over the ramp and along the ground), so every
// measured frame is one of the course, never of a vehicle falling off its end.
constexpr int framesPerRun = 400;

/// The test level loaded with the stick held forward.
struct FlightSetup {
    HeldStick stick;
    Engine::TestWorld world;

    FlightSetup() : world((SetAssets(), Engine::TestWorld::Assets::Project)) {
        Forces::FixedJoystick::SetFinder([this] { return &stick; });
        GameCore::GameController::Instance();
        Engine::SceneManager::LoadScene("TestLevel");
        world.Step();
    }
    static void SetAssets() {
        RegisterAll();
        // The repository's assets, found beside this source file (or ./assets) unless FLARNOW_ASSETS names them.
        std::filesystem::path assets = std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
        if (!std::filesystem::exists(assets)) assets = std::filesystem::absolute("assets");
        setenv("FLARNOW_ASSETS", assets.string().c_str(), 0);
    }
};

void FlightFrame(benchmark::State& state) {
    FlightSetup setup;
    Engine::TestWorld& world = setup.world;
    BuildAndLaunch(world);
    Game::LevelBase* level = Game::LevelBase::instance();
    int frames = 0;
    for (auto _ : state) {
        if (!level->IsStarted() || frames == framesPerRun) {
            state.PauseTiming();
            BuildAndLaunch(world);
            frames = 0;
            state.ResumeTiming();
        }
        world.runtime().Step(0.02);
        ++frames;
    }
    state.counters["launches"] = level->StartCount();
}
BENCHMARK(FlightFrame)->Unit(benchmark::kMicrosecond);

/// A copy of a Bullet world's content at one moment, as values.
struct Snapshot {
    struct Object {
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
        const btCollisionObject* b;  // null: the fixed body
        btTransform frameA, frameB;
        RotateOrder order;
        btRotationalLimitMotor2 angular[3];
        btTranslationalLimitMotor2 linear;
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
            s.group = o->getBroadphaseHandle()->m_collisionFilterGroup;
            s.mask = o->getBroadphaseHandle()->m_collisionFilterMask;
            s.userIndex = o->getUserIndex();
            s.userIndex2 = o->getUserIndex2();
            s.userPointer = o->getUserPointer();
            if (const btRigidBody* b = btRigidBody::upcast(o)) {
                s.isBody = true;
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
            j.breakingImpulse = d->getBreakingImpulseThreshold();
            j.enabled = d->isEnabled();
            for (int k = 0; k < d->getRigidBodyA().getNumConstraintRefs(); ++k)
                if (d->getRigidBodyA().getConstraintRef(k) == c) j.disableCollisions = true;
            joints.push_back(j);
        }
    }
};

/// What the game did to the bodies before one step: velocity changes, and the
/// placements of kinematic bodies.
struct StepRecord {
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
        for (std::size_t i = 0; i < s.objects.size(); ++i) {
            lastVelocity[i] = s.objects[i].velocity;
            lastAngularVelocity[i] = s.objects[i].angularVelocity;
        }
        world.setInternalTickCallback(&Recorder::Before, this, true);
        world.setInternalTickCallback(&Recorder::After, this, false);
    }
    ~Recorder() {
        world.setInternalTickCallback(nullptr, nullptr, true);
        world.setInternalTickCallback(nullptr, nullptr, false);
    }
    template <typename Visit>
    void Bodies(Visit&& visit) {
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
            step.velocityChange[i] = b.getLinearVelocity() - r.lastVelocity[i];
            step.angularVelocityChange[i] = b.getAngularVelocity() - r.lastAngularVelocity[i];
            step.placement[i] = b.getWorldTransform();
        });
        r.steps.push_back(std::move(step));
    }
    static void After(btDynamicsWorld* w, btScalar) {
        auto& r = *static_cast<Recorder*>(w->getWorldUserInfo());
        r.Bodies([&](std::size_t i, const btRigidBody& b) {
            r.lastVelocity[i] = b.getLinearVelocity();
            r.lastAngularVelocity[i] = b.getAngularVelocity();
        });
    }
};

/// The snapshot as a bare Bullet world, stepped with a recording.
struct BareWorld {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    const Snapshot& snapshot;
    const std::vector<StepRecord>& steps;
    std::vector<std::unique_ptr<btCollisionObject>> objects;  // by snapshot index (null: gone by the end)
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    std::size_t step = 0;

    BareWorld(const Snapshot& s, const std::vector<StepRecord>& recorded, btDiscreteDynamicsWorld& engine)
        : snapshot(s), steps(recorded), objects(s.objects.size()) {
        world.setGravity(engine.getGravity());
        world.setForceUpdateAllAabbs(false);
        world.getPairCache()->setOverlapFilterCallback(engine.getPairCache()->getOverlapFilterCallback());
        // Only what still lives in the engine: shapes and the filter's objects are the engine's.
        const btCollisionObjectArray& live = engine.getCollisionObjectArray();
        std::unordered_map<const btCollisionObject*, bool> alive;
        for (int i = 0; i < live.size(); ++i) alive[live[i]] = true;
        for (std::size_t i = 0; i < s.objects.size(); ++i) {
            const Snapshot::Object& o = s.objects[i];
            if (!alive.count(o.source)) continue;
            std::unique_ptr<btCollisionObject> made;
            if (o.isBody) {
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
            made->setCollisionFlags(o.collisionFlags);
            made->setUserIndex(o.userIndex);
            made->setUserIndex2(o.userIndex2);
            made->setUserPointer(o.userPointer);
            objects[i] = std::move(made);
        }
        Reset();
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (!objects[i]) continue;
            const Snapshot::Object& o = s.objects[i];
            if (auto* b = btRigidBody::upcast(objects[i].get())) {
                b->setFlags(o.bodyFlags);
                world.addRigidBody(b, o.group, o.mask);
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
            auto c = std::make_unique<btGeneric6DofSpring2Constraint>(*a, *b, j.frameA, j.frameB, j.order);
            for (int k = 0; k < 3; ++k) *c->getRotationalLimitMotor(k) = j.angular[k];
            *c->getTranslationalLimitMotor() = j.linear;
            c->setBreakingImpulseThreshold(j.breakingImpulse);
            c->setEnabled(j.enabled);
            world.addConstraint(c.get(), j.disableCollisions);
            joints.push_back(std::move(c));
        }
        world.setInternalTickCallback(&BareWorld::Before, this, true);
    }
    ~BareWorld() {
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
        step = 0;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            btCollisionObject* o = objects[i].get();
            if (!o) continue;
            const Snapshot::Object& s = snapshot.objects[i];
            o->setWorldTransform(s.transform);
            o->setInterpolationWorldTransform(s.transform);
            o->forceActivationState(s.activation);
            if (auto* b = btRigidBody::upcast(o)) {
                b->setLinearVelocity(s.velocity);
                b->setAngularVelocity(s.angularVelocity);
                b->setInterpolationLinearVelocity(s.velocity);
                b->setInterpolationAngularVelocity(s.angularVelocity);
                b->clearForces();
            }
            if (o->getBroadphaseHandle())
                world.getPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), &dispatcher);
        }
    }
    static void Before(btDynamicsWorld* w, btScalar) {
        auto& bare = *static_cast<BareWorld*>(w->getWorldUserInfo());
        if (bare.step >= bare.steps.size()) return;
        const StepRecord& r = bare.steps[bare.step++];
        for (std::size_t i = 0; i < bare.objects.size(); ++i) {
            auto* b = btRigidBody::upcast(bare.objects[i].get());
            if (!b) continue;
            if (b->isKinematicObject()) {
                b->setWorldTransform(r.placement[i]);
            } else if (!r.velocityChange[i].isZero() || !r.angularVelocityChange[i].isZero()) {
                b->setLinearVelocity(b->getLinearVelocity() + r.velocityChange[i]);
                b->setAngularVelocity(b->getAngularVelocity() + r.angularVelocityChange[i]);
                b->activate();
            }
        }
    }
};

void BareBulletFlightFrame(benchmark::State& state) {
    FlightSetup setup;
    BuildAndLaunch(setup.world);
    Engine::PhysicsWorld::Get().Refresh();
    btDiscreteDynamicsWorld& engine = Engine::PhysicsWorld::Get().Bullet();
    Snapshot snapshot(engine);
    std::vector<StepRecord> steps;
    {
        Recorder recorder(snapshot, engine);
        for (int f = 0; f < framesPerRun; ++f) setup.world.runtime().Step(0.02);
        steps = std::move(recorder.steps);
    }
    // Where the engine's bodies ended, to tell how closely the replay follows.
    std::vector<btVector3> ended(snapshot.objects.size());
    for (int i = 0; i < engine.getNumCollisionObjects(); ++i) {
        auto found = snapshot.indexOf.find(engine.getCollisionObjectArray()[i]);
        if (found != snapshot.indexOf.end()) ended[found->second] = engine.getCollisionObjectArray()[i]->getWorldTransform().getOrigin();
    }
    BareWorld bare(snapshot, steps, engine);
    double drift = -1;
    for (auto _ : state) {
        if (bare.step >= steps.size()) {
            state.PauseTiming();
            if (drift < 0) {
                drift = 0;
                for (std::size_t i = 0; i < bare.objects.size(); ++i)
                    if (bare.objects[i] && snapshot.objects[i].isBody)
                        drift = std::max(drift, static_cast<double>(
                                                    bare.objects[i]->getWorldTransform().getOrigin().distance(ended[i])));
            }
            bare.Reset();
            state.ResumeTiming();
        }
        bare.world.stepSimulation(0.02f, 0, 0.02f);
    }
    // The largest distance between a body of the replay and of the engine after a whole run (m).
    state.counters["drift_m"] = drift;
    state.counters["bodies"] = static_cast<double>(engine.getNumCollisionObjects());
    state.counters["joints"] = static_cast<double>(bare.joints.size());
}
BENCHMARK(BareBulletFlightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
