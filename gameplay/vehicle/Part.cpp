/*
 * Runs the physical life of a vehicle's pieces, from registration with the level through launch,
 * impacts and restart. The instance on a template's root shares its force statistics among its
 * pieces, and each piece splits its share among its force points. A piece's OnInit has to come
 * first, since it takes the body, pose and joint snapshots that launch and reset work from. Root,
 * wheel, engine and accessory pieces also enter themselves in the build record there. During a run
 * the root piece measures its own speed and stops the level once it has come to rest.
 */
#include "gameplay/vehicle/Part.h"

#include "gameplay/progression/Collectables.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game_framework/GameController.h"
#include "game_framework/physics/ConfigurableJointCopy.h"
#include "game_framework/physics/PhysicsUtils.h"
#include "game_framework/sound/Sounds.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/VehiclePhysics.h"

namespace Scenes::Flarnow::Scripts::Parts {

using Forces::ForcePoint;
using GameCore::GameController;
using GameCore::GameState;
using GameCore::Utils::PhysicsUtils;
using GameCore::Utils::Copies::ConfigurableJointCopy;

namespace {
// Null when there is no build site, so callers test the result before adding to it.
Zandrel::Scripts::Parts::BuildedCar* Record() {
    Base* site = Base::Instance();
    return site ? &site->BuildedParts() : nullptr;
}
}  // namespace

// ---- PartInstance ----

std::vector<Part*> PartInstance::parts() const { return GetComponentsInChildren<Part>(); }

// The answer is kept after the first successful lookup. A null result is not, so a call made
// before the collection exists does no lasting harm.
PartTypeSO* PartInstance::PartType() {
    if (!partType)
        if (auto* collection = PartsCollectionSO::Instance()) partType = collection->GetTypeForInstance(this);
    return partType.Get();
}

PartTemplateSO* PartInstance::PartTemplate() {
    if (!partTemplate)
        if (auto* collection = PartsCollectionSO::Instance()) partTemplate = collection->GetTemplateForInstance(this);
    return partTemplate.Get();
}

void PartInstance::OnInit() {
    std::vector<Part*> pieces = parts();
    // A multiplier of 1 over four pieces gives each 0.25, and a piece with two force points then
    // passes 0.125 to each. With no pieces the loop body never runs, so nothing is divided by
    // zero.
    for (Part* piece : pieces)
        piece->SetForceStatistics(forceStatistics, forceStatisticsMultiplier / static_cast<float>(pieces.size()));
}

void PartInstance::OnLevelStart() {
    originParent = transform()->parent();
    // Passing true keeps the world pose, so the vehicle does not jump when it leaves its parent.
    transform()->SetParent(nullptr, true);
}

void PartInstance::OnLevelReset() { Engine::Object::Destroy(gameObject()); }

void PartInstance::OnEnable() {
    if (Base* site = Base::Instance()) site->RegisterInstance(this);
    // The flag pairs each Add with one Remove, whether OnDisable or OnDestroy gets there first.
    if (!registered) {
        GameController::OnGameStateChangedEvent.Add(this, &PartInstance::StateChanged);
        registered = true;
    }
}

void PartInstance::OnDisable() {
    if (Base* site = Base::Instance()) site->UnRegisterInstance(this);
    if (registered) {
        GameController::OnGameStateChangedEvent.Remove(this, &PartInstance::StateChanged);
        registered = false;
    }
}

void PartInstance::StateChanged(GameState state, const GameCore::StateArgs&) {
    if (state == GameState::BUILD) Engine::Object::Destroy(gameObject());
}

void PartInstance::OnDestroy() {
    // Listeners are told before the level drops the object.
    Destroyed.Invoke(this);
    if (registered) {
        GameController::OnGameStateChangedEvent.Remove(this, &PartInstance::StateChanged);
        registered = false;
    }
    if (Base* site = Base::Instance()) site->UnRegisterInstance(this);
    if (Game::LevelBase* level = Game::LevelBase::instance()) level->RemoveElement(gameObject());
}

// ---- PartDestruction ----

PartDestruction::PartDestruction(Engine::GameObject* owner, std::string collisionSound)
    : owner(owner), collisionSound(std::move(collisionSound)) {
    if (owner)
        for (auto* renderer : owner->GetComponentsInChildren<Engine::SkinnedMeshRenderer>(true))
            skinnedMeshRenderers.emplace_back(renderer);
}

float PartDestruction::Hit(const Engine::Collision& collision) {
    // An impulse of length 0.2 gives x = 0.04 * 100 = 4: volume 0.04 and a dent of 4. Length 1
    // gives x = 100: volume 1, but the dent stops at 75, so four such hits bring the weight to 75,
    // 150, 225 and then 250. Only the dent is limited; the volume and the returned value keep
    // growing with the square of the impulse.
    const float x = collision.impulse.SqrMagnitude() * CollisionImpulseMultiplier;
    if (x > 1)
        if (auto* sounds = GameCore::Sounds::SoundsController::Instance())
            sounds->Play(collisionSound, 0, x / 100, Engine::Vector3::Zero());
    const float dent = std::clamp(x, 0.0f, MaxBlandShapeChangeValue);
    for (auto& renderer : skinnedMeshRenderers) {
        if (!renderer || !renderer->sharedMesh || renderer->sharedMesh->blendShapeCount() < 1) continue;
        renderer->SetBlendShapeWeight(0, std::clamp(renderer->GetBlendShapeWeight(0) + dent, 0.0f, MaxBlandShapeValue));
    }
    return x;
}

void PartDestruction::ResetAllBlendShapes() {
    for (auto& renderer : skinnedMeshRenderers)
        if (renderer && renderer->sharedMesh && renderer->sharedMesh->blendShapeCount() > 0)
            renderer->SetBlendShapeWeight(0, 0);
}

// ---- Part ----

Part::Part() = default;
// Defined here and not in the header, because the unique_ptr to the joint copy needs the complete
// type to delete it and the header only declares that class.
Part::~Part() = default;

const std::vector<Engine::Ref<ForcePoint>>& Part::ForcePoints() {
    // A flag rather than an empty list marks the search as done, so a piece without force points
    // is not searched again. Points added to the object later are not picked up.
    if (!forcePointsFound) {
        forcePointsFound = true;
        for (ForcePoint* point : GetComponentsInChildren<ForcePoint>(true)) forcePoints.emplace_back(point);
    }
    return forcePoints;
}

PartInstance* Part::GetPartInstance() {
    if (!partInstance) partInstance = GetComponentInParent<PartInstance>(true);
    return partInstance.Get();
}

PartTypeSO* Part::PartType() {
    if (!partType)
        if (PartInstance* instance = GetPartInstance()) partType = instance->PartType();
    return partType.Get();
}

Engine::Rigidbody* Part::ChildRigidbody() {
    if (!_rigidbody) _rigidbody = GetComponentInChildren<Engine::Rigidbody>(true);
    return _rigidbody.Get();
}

Engine::Rigidbody* Part::ParentRigidBody() { return parent ? parent->ChildRigidbody() : nullptr; }

// World x at the moment of the call, so the order can change as the piece moves.
float Part::OrderIndex() const { return transform()->position().x; }

void Part::SetForceStatistics(const Forces::ForceStatistics& statistics, float power) {
    const auto& points = ForcePoints();
    for (const auto& point : points)
        if (point) point->SetValues(statistics, power / static_cast<float>(points.size()));
}

void Part::OnInit() {
    // The three lists run in parallel: index i in each describes the same body, and LoadTransform
    // relies on that. Clearing them makes a second init replace the recorded poses instead of
    // adding to them.
    childRigidBodies.clear();
    childRigidBodiesLocalPos.clear();
    childRigidBodiesLocalRot.clear();
    destruction = std::make_unique<PartDestruction>(gameObject(), breakSound);
    std::vector<Engine::Rigidbody*> bodies = GetComponentsInChildren<Engine::Rigidbody>(true);
    for (Engine::Rigidbody* body : bodies) {
        childRigidBodies.emplace_back(body);
        childRigidBodiesLocalPos.push_back(body->transform()->localPosition());
        childRigidBodiesLocalRot.push_back(body->transform()->localRotation());
        // Holds the body in place until StartWorking frees it. This comes before the registration
        // below, so the snapshot is taken of a body that is already kinematic.
        body->SetIsKinematic(true);
    }
    if (auto* joint = GetComponentInChildren<Engine::ConfigurableJoint>(true))
        jointCopy = std::make_unique<ConfigurableJointCopy>(joint);
    // A body can be registered once only: a snapshot taken earlier (a second
    // init of the same piece) is dropped so the registry holds this one.
    PhysicsUtils::UnregisterRigidBody(bodies);
    PhysicsUtils::RegisterRigidBody(bodies);
    // INPUT points are only listed here for users of InputForcePoints(); the launch starts the
    // AUTOMATIC ones alone.
    inputForcePoints.clear();
    for (const auto& point : ForcePoints())
        if (point && point->WorkingType() == ForcePoint::WorkType::INPUT) inputForcePoints.push_back(point);
}

void Part::OnLevelStart() {
    // Set before the virtual StartWorking, so an override already sees the piece as started.
    started = true;
    StartWorking();
}

void Part::StartWorking() {
    for (const auto& point : ForcePoints())
        if (point && point->WorkingType() == ForcePoint::WorkType::AUTOMATIC) point->StartWorking();
    if (jointCopy)
        if (Engine::ConfigurableJoint* joint = jointCopy->Joint()) joint->SetConnectedBody(ParentRigidBody());
    // Bodies are freed last, once the joint has been given the parent's body to hold on to.
    for (const auto& body : childRigidBodies)
        if (body) body->SetIsKinematic(false);
}

// Unlike StartWorking this makes no difference between types, so force points started by input
// stop too.
void Part::StopWorking() {
    for (const auto& point : ForcePoints())
        if (point) point->StopWorking();
}

// Only the flag drops: force points and bodies are left as they are. For the root piece this also
// ends the rest watch.
void Part::OnLevelStop() { started = false; }

void Part::OnLevelReset() {
    // The joint goes before the bodies are moved, so it cannot pull against the poses being
    // restored.
    if (jointCopy) jointCopy->DisposeJoint();
    LoadTransform();
    if (destruction) destruction->ResetAllBlendShapes();
}

void Part::LoadTransform() {
    if (isDestroyed) return;
    for (size_t i = 0; i < childRigidBodies.size(); ++i) {
        Engine::Rigidbody* body = childRigidBodies[i].Get();
        if (!body) continue;
        // The false leaves the transform out of the restore, so the pose comes from the local
        // lists below. Being local, it is relative to wherever the body's parent now stands.
        PhysicsUtils::RestoreRigidBody(body, false);
        body->transform()->SetLocalPosition(childRigidBodiesLocalPos[i]);
        body->transform()->SetLocalRotation(childRigidBodiesLocalRot[i]);
    }
}

// A piece that has broken off loses its damping and stops pushing, so it flies on as loose debris.
void Part::OnJointBreak(float) {
    if (Engine::Rigidbody* body = ChildRigidbody()) {
        body->SetDrag(0);
        body->SetAngularDrag(0);
    }
    if (!isDestroyed) StopWorking();
}

void Part::OnCollisionEnter(const Engine::Collision& collision) {
    // There is no collision logic before OnInit, so earlier impacts are ignored.
    if (destruction) destruction->Hit(collision);
}

void Part::OnDestroy() {
    // From here on LoadTransform does nothing and a joint break no longer touches the force
    // points.
    isDestroyed = true;
    for (const auto& body : childRigidBodies)
        if (body) PhysicsUtils::UnregisterRigidBody(body.Get());
    if (Game::LevelBase* level = Game::LevelBase::instance()) level->RemoveElement(gameObject());
}

// ---- BasePart ----

void BasePart::OnInit() {
    Part::OnInit();
    if (auto* record = Record()) record->Add(this);
    connectionPointsRoot = GetComponentInChildren<Connection::ConnectionPointsRoot>(true);
}

void BasePart::ToggleConnectionPoint(bool value) {
    if (connectionPointsRoot) connectionPointsRoot->gameObject()->SetActive(!value);
}

void BasePart::OnLevelReset() {
    // Lets OutOfGround be raised again in the next run, and drops rest time and contacts left from
    // the last one.
    isGrounded = true;
    sleepTimeCounter = 0;
    collidingObjects.clear();
    Part::OnLevelReset();
}

void BasePart::FixedUpdate() {
    // Runs ahead of the started test, so the ground can be reported lost before a launch as well.
    WatchGround();
    if (!started) return;
    Engine::Rigidbody* body = ChildRigidbody();
    if (!body) return;
    WatchRest(body->velocity().Magnitude(), Engine::Time::deltaTime());
}

void BasePart::WatchGround() {
    if (!isGrounded) return;
    if (Engine::Physics::Raycast(transform()->position(), Engine::Vector3::Down(), 2.0f, GroundLayerMask())) return;
    // Makes the event fire once: later steps return at the top until a reset sets the flag again.
    // It is lowered before the event, so listeners already read IsGrounded() as false.
    isGrounded = false;
    OutOfGround.Invoke();
}

void BasePart::WatchRest(float speed, float dt) {
    // Frozen physics is not rest: a vehicle held still by a freeze keeps its run.
    if (!started || PhysicsFrozen()) return;
    // With steps of 0.02 s and a sleepTime of 1, the level stops after just over fifty slow steps
    // in a row; a single step at speed 1 or more starts the count again. A freeze leaves the count
    // as it stands. The counter is not cleared on stopping, so StopLevel is called on each further
    // slow step until `started` drops.
    if (speed < 1) {
        sleepTimeCounter += dt;
        if (sleepTimeCounter > sleepTime)
            if (Game::LevelBase* level = Game::LevelBase::instance()) level->StopLevel();
    } else {
        sleepTimeCounter = 0;
    }
}

void BasePart::AddColliding(Engine::Collider* other) {
    if (!other) return;
    // OnCollisionStay reports the same collider again and again, so duplicates have to be turned
    // away here.
    if (std::none_of(collidingObjects.begin(), collidingObjects.end(), [&](const auto& c) { return c.Get() == other; }))
        collidingObjects.emplace_back(other);
}

void BasePart::RemoveColliding(Engine::Collider* other) {
    // Dead references are swept out too, so a collider destroyed while touching is not kept past
    // the next exit.
    std::erase_if(collidingObjects, [&](const auto& c) { return c.Get() == other || !c; });
}

void BasePart::OnCollisionEnter(const Engine::Collision& collision) {
    AddColliding(collision.collider);
    Part::OnCollisionEnter(collision);
}

void BasePart::OnCollisionStay(const Engine::Collision& collision) { AddColliding(collision.collider); }
void BasePart::OnCollisionExit(const Engine::Collision& collision) { RemoveColliding(collision.collider); }
void BasePart::OnTriggerEnter(Engine::Collider* other) {
    // Pick-ups are not ground or obstacles: a coin or crate does not count as touching.
    if (other && other->GetComponentInParent<Game::Scripts::Collectable>(true)) return;
    AddColliding(other);
}
// Needs no pick-up test: a pick-up was never added through the trigger, so there is nothing of it
// to remove.
void BasePart::OnTriggerExit(Engine::Collider* other) { RemoveColliding(other); }

// ---- the other pieces ----

void WheelPart::OnInit() {
    Part::OnInit();
    if (auto* record = Record()) record->Add(this);
}

void CharacterPart::OnInit() {
    Part::OnInit();
    StartCoroutine(TakeAnchorAnimator());
}

Engine::Routine CharacterPart::TakeAnchorAnimator() {
    co_await Engine::Wait::FixedStep();
    Engine::GameObject* anchor = BasePlacement();
    Engine::Animator* placement = anchor ? anchor->GetComponent<Engine::Animator>() : nullptr;
    Engine::Animator* own = GetComponentInChildren<Engine::Animator>(true);
    // If either animator is missing, or both are the same one, nothing is copied and nothing
    // destroyed.
    if (!placement || !own || own == placement) co_return;
    own->states = placement->states;
    own->transitions = placement->transitions;
    own->defaultState = placement->defaultState;
    // Rebinds once the new states, transitions and default state are all in place. The Destroy
    // after it removes only the animator component; the anchor object stays.
    own->Rebind();
    Engine::Object::Destroy(placement);
}

void AccesoryPart::OnInit() {
    Part::OnInit();
    if (auto* record = Record()) record->Add(this);
}

}  // namespace Scenes::Flarnow::Scripts::Parts

namespace Zandrel::Scripts::Parts {

void EnginePart::OnInit() {
    Part::OnInit();
    // Record() sits in an unnamed namespace, but within this source file it can still be reached
    // through the namespace around it.
    if (auto* record = Scenes::Flarnow::Scripts::Parts::Record()) record->Add(this);
}

// ---- BuildedCar ----

template <typename T>
T* BuildedCar::Latest(const std::vector<Engine::Ref<T>>& list) {
    // Walks from the newest entry back and skips dead ones: if three were added and the third has
    // been destroyed, the second is returned.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it) return it->Get();
    return nullptr;
}

BuildedCar::BasePart* BuildedCar::basePart() const { return Latest(baseParts); }
EnginePart* BuildedCar::enginePart() const { return Latest(engineParts); }
BuildedCar::AccesoryPart* BuildedCar::accesoryPart() const { return Latest(accesoryParts); }

// Wheels are the one kind where every live piece counts, so all are returned, in the order they
// were added.
std::vector<BuildedCar::WheelPart*> BuildedCar::wheelParts() const {
    std::vector<WheelPart*> alive;
    for (const auto& wheel : wheels)
        if (wheel) alive.push_back(wheel.Get());
    return alive;
}

// The four kinds derive from Part side by side, so the order of the tests does not matter. A piece
// of another kind, such as the pilot, matches none and is left out.
void BuildedCar::Add(Part* piece) {
    if (auto* base = dynamic_cast<BasePart*>(piece)) baseParts.emplace_back(base);
    else if (auto* wheel = dynamic_cast<WheelPart*>(piece)) wheels.emplace_back(wheel);
    else if (auto* engine = dynamic_cast<EnginePart*>(piece)) engineParts.emplace_back(engine);
    else if (auto* accessory = dynamic_cast<AccesoryPart*>(piece)) accesoryParts.emplace_back(accessory);
}

// Forgets the pieces without destroying them.
void BuildedCar::Reset() {
    baseParts.clear();
    engineParts.clear();
    accesoryParts.clear();
    wheels.clear();
}

}  // namespace Zandrel::Scripts::Parts
