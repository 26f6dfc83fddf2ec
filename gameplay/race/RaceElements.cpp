/*
 * Runs the water volumes, boosts, driving aids and enemy cars of a race from trigger contacts and
 * fixed physics steps. For water and boosts, the trigger handlers keep lists of bodies and
 * FixedUpdate applies the forces to what is listed. A water volume holds the same bodies twice, in
 * the rigidbodies list that the step walks and in the carried map with their dry state and
 * collider counts, so Carry, Release and ReleaseAll change both together. Water contacts and enemy
 * driving wait for OnLevelStart, and OnLevelReset undoes the run. EnemyCarSetup must have its
 * OnInit before a reset, since the poses it restores are recorded there.
 */
#include "gameplay/race/RaceElements.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/input/Input.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/runtime/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/LayerMask.h"
#include "game_framework/physics/PhysicsUtils.h"
#include "gameplay/vehicle/ForcePoint.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/PartBehaviours.h"

using Engine::Vector3;
using Scenes::Flarnow::Scripts::Parts::IsFinite;

namespace Scenes::Flarnow::Scripts {

// The surface test uses waterY while the depth is counted from topY, so the two heights may
// differ. With topY and waterY at 5 and the centre of mass at 3, the curve is read at |5 - 3| + 1
// = 3; if it gives 0.5, a waterDrag of 2 sets the drag to 1.
bool CarryInWater(Engine::IBody& body, float topY, float waterY, const Engine::AnimationCurve& deepness,
                  float waterDrag, float waterAngularDrag, float displacement, Engine::ForceMode mode, float dt,
                  const Vector3& gravity) {
    const float y = body.worldCenterOfMass().y;
    // Written as a negated comparison so that a NaN height also counts as out of the water.
    if (!(y < waterY)) return false;
    const float f = deepness.Evaluate(std::fabs(topY - y) + 1.0f);
    // The body is still below the surface, so the answer stays true although no drag or lift can
    // be computed.
    if (!std::isfinite(f)) return true;
    const float drag = f * waterDrag, angularDrag = f * waterAngularDrag;
    if (std::isfinite(drag) && drag >= 0) body.SetDrag(drag);
    if (std::isfinite(angularDrag) && angularDrag >= 0) body.SetAngularDrag(angularDrag);
    // The minus sign turns the lift against gravity, whichever way gravity points.
    const Vector3 lift = -gravity * (f * displacement * dt);
    if (IsFinite(lift)) body.AddForce(lift, mode);
    return true;
}

// ---- Water ----

float Water::TopY() const { return top ? top->position().y : transform()->position().y; }

// Compares pointers only and never dereferences the body.
bool Water::Carries(const Engine::Rigidbody* body) const {
    return std::any_of(rigidbodies.begin(), rigidbodies.end(),
                       [body](const Engine::Ref<Engine::Rigidbody>& r) { return r.Get() == body; });
}

void Water::OnInit() { waterY = TopY(); }

// Samples the surface again because the top may have moved since OnInit, then lets the trigger
// handlers work.
void Water::OnLevelStart() {
    waterY = TopY();
    started = true;
}

void Water::OnLevelUpdate(float deltaTime) {
    if (basePart) basePartTimeCounter += deltaTime;
}

// Bodies are released at full velocity here, unlike on a trigger exit. Clearing started also makes
// later trigger exits return early, so they find nothing to release twice. Emptying splashHistory
// lets each body splash again in the next run.
void Water::OnLevelReset() {
    waterY = TopY();
    started = false;
    ReleaseAll();
    splashHistory.clear();
    basePart.Reset();
    haveBasePart = false;
    basePartTimeCounter = 0;
}

void Water::OnDestroy() { ReleaseAll(); }

// Call it only for a body that is not yet in the map. A second call would save the water's own
// drag and the switched-off gravity as the dry state, and would put the collider count back to 1;
// both OnTriggerEnter versions look the body up first for this reason.
void Water::Carry(Engine::Rigidbody* body) {
    CarriedBody& entry = carried[body];
    entry.body = body;
    // Counts the collider whose contact led here; further ones are added by OnTriggerEnter.
    entry.colliders = 1;
    entry.gravity = body->useGravity();
    entry.drag = body->drag();
    entry.angularDrag = body->angularDrag();
    rigidbodies.push_back(body);
    body->SetUseGravity(false);
}

// Also sweeps destroyed bodies out of the list. The list is cleaned before the map lookup, so a
// body that is listed but has no saved state is still removed, with nothing restored.
void Water::Release(Engine::Rigidbody* body, bool halveVelocity) {
    auto it = carried.find(body);
    std::erase_if(rigidbodies, [body](const Engine::Ref<Engine::Rigidbody>& r) { return r.Get() == body || !r; });
    if (it == carried.end()) return;
    // Copied because erasing the map node would destroy the entry that the restore below still
    // reads.
    CarriedBody entry = it->second;
    carried.erase(it);
    // The body was destroyed while carried, so the raw pointer must not be used any more.
    if (!entry.body) return;
    if (halveVelocity) body->SetVelocity(body->velocity() * 0.5f);
    body->SetUseGravity(entry.gravity);
    // The dry drag: the physics snapshot's when it holds the body, else the one it came in with.
    if (auto saved = GameCore::Utils::PhysicsUtils::GetSavedData(body)) {
        body->SetDrag(saved->Drag());
        body->SetAngularDrag(saved->AngularDrag());
    } else {
        body->SetDrag(entry.drag);
        body->SetAngularDrag(entry.angularDrag);
    }
}

// Collects the live bodies first, because Release erases from the map and would invalidate the
// iterator of a loop over it. The final clears drop the entries of destroyed bodies, which the
// collection skips.
void Water::ReleaseAll() {
    std::vector<Engine::Rigidbody*> bodies;
    for (auto& [key, entry] : carried)
        if (entry.body) bodies.push_back(entry.body.Get());
    for (Engine::Rigidbody* body : bodies) Release(body, false);
    carried.clear();
    rigidbodies.clear();
}

// A body is carried only once the root piece is known: either the root came in earlier or this
// body holds it. Others arriving before the root are left dry.
void Water::OnTriggerEnter(Engine::Collider* other) {
    if (!started || !other) return;
    Engine::Rigidbody* body = other->attachedRigidbody();
    if (!body) return;
    // The body is already carried, so this is another of its colliders; only the count grows.
    if (auto it = carried.find(body); it != carried.end()) {
        ++it->second.colliders;
        return;
    }
    if (!basePart) {
        if (auto* root = body->GetComponent<Parts::BasePart>()) {
            basePart = root;
            haveBasePart = true;
        }
    }
    if (basePart) Carry(body);
}

void Water::OnTriggerExit(Engine::Collider* other) {
    if (!started || !other) return;
    Engine::Rigidbody* body = other->attachedRigidbody();
    if (!body) return;
    auto it = carried.find(body);
    if (it == carried.end()) return;
    // A body goes out with its last collider.
    if (--it->second.colliders > 0) return;
    // The root piece leaving ends the game-over count, but the other bodies stay carried until
    // their own last collider leaves.
    if (basePart && body->GetComponent<Parts::BasePart>()) {
        basePart.Reset();
        haveBasePart = false;
        basePartTimeCounter = 0;
    }
    Release(body, true);
}

// Reads the top's height on each step, while waterY keeps the value sampled at init, launch or
// reset. A top that moves during a run therefore changes the depth but not the surface test.
void Water::FixedUpdate() {
    const Vector3 gravity = Engine::Physics::gravity();
    const float dt = Engine::Time::fixedDeltaTime();
    const float topY = TopY();
    for (auto& body : rigidbodies)
        if (body)
            CarryInWater(*body, topY, waterY, deepness, waterDrag, waterAngularDrag, waterDisplacement, waterMode,
                         dt, gravity);
}

}  // namespace Scenes::Flarnow::Scripts

namespace Zandrel::Gameplay {

namespace {
bool OnLayer(Engine::GameObject* object, const char* layer) {
    return object && object->layer() == Engine::LayerMask::NameToLayer(layer);
}
}  // namespace

// ---- WaterBuoyancy ----

float& WaterBuoyancy::sharedWaterY() {
    static float value = 0;
    return value;
}

float WaterBuoyancy::WaterY() { return sharedWaterY(); }

// A body falling at 19.62 under gravity 9.81 gets scale 2. The negated test sends zero and NaN
// gravity to the fallback of 1.
float WaterBuoyancy::SplashScale(const Vector3& velocity, const Vector3& gravity) {
    const float g = gravity.Magnitude();
    if (!(g > 0)) return 1;
    const float scale = velocity.Magnitude() / g;
    return std::isfinite(scale) ? scale : 1.0f;
}

// The base call comes first because it samples the waterY that is then published to WaterY.
void WaterBuoyancy::OnInit() {
    Water::OnInit();
    sharedWaterY() = waterY;
    splashes.Init(transform());
}

// With a limit of 3 the check starts only when the counter is above 3, not at 3 itself. The
// counter is not cleared here, so a root that is still moving gets checked again on each later
// call.
void WaterBuoyancy::UpdateTime(float time) {
    if (!basePart) return;
    basePartTimeCounter += time;
    if (basePartTimeCounter <= timeToInvokeGameOver) return;
    Engine::Rigidbody* root = basePart->ChildRigidbody();
    if (root && root->velocity().Magnitude() < 1.0f)
        if (Game::LevelBase* level = Game::LevelBase::instance()) level->StopLevel();
}

void WaterBuoyancy::OnTriggerEnter(Engine::Collider* other) {
    if (!started || !other) return;
    Engine::Rigidbody* body = other->attachedRigidbody();
    if (!body) return;
    if (auto it = carried.find(body); it != carried.end()) {
        ++it->second.colliders;
        return;
    }
    if (!basePart) {
        if (auto* root = body->GetComponent<Scenes::Flarnow::Scripts::Parts::BasePart>()) {
            basePart = root;
            haveBasePart = true;
        }
    }
    // Unlike the base volume, this one carries a body whether or not the root piece has come in.
    Carry(body);
    // Only the splash depends on the history. A piece that comes back in during the same run is
    // carried and stopped again without a new splash.
    const bool seen = std::any_of(splashHistory.begin(), splashHistory.end(),
                                  [body](const Engine::Ref<Engine::Rigidbody>& r) { return r.Get() == body; });
    if (!seen) {
        splashHistory.push_back(body);
        // Asks the pool for an item only if one is free or there is an origin; otherwise the entry
        // passes without a splash, though it is already in the history.
        if (splashes.FreeItems() > 0 || splashes.Origin()) {
            auto* splash = splashes.GetItem();
            splash->transform()->SetPosition(body->position());
            const float s = SplashScale(body->velocity(), Engine::Physics::gravity());
            splash->transform()->SetLocalScale(Vector3(s, s, s));
            splash->Play();
        }
    }
    if (auto* piece = body->GetComponent<Scenes::Flarnow::Scripts::Parts::Part>()) piece->StopWorking();
}

// Clears the z velocity of the carried bodies before the water step, which keeps them from
// drifting out of the x-y plane.
void WaterBuoyancy::FixedUpdate() {
    for (auto& body : rigidbodies) {
        if (!body) continue;
        Vector3 v = body->velocity();
        v.z = 0;
        body->SetVelocity(v);
    }
    Water::FixedUpdate();
}

// ---- SpeedBoost ----

void SpeedBoost::Push(Engine::IBody& body, const Vector3& right) {
    const Vector3 push = right * BoostForce;
    if (IsFinite(push)) body.AddForce(push);
}

// The layer is tested on the object that holds the body, not on the collider's own, so a child
// collider on another layer still counts.
Engine::Rigidbody* SpeedBoost::RootBody(Engine::Collider* other) {
    if (!other) return nullptr;
    auto* body = other->GetComponentInParent<Engine::Rigidbody>(true);
    return body && OnLayer(body->gameObject(), "BasePart") ? body : nullptr;
}

void SpeedBoost::OnTriggerEnter(Engine::Collider* other) {
    if (auto* body = RootBody(other)) affectedRigidbodies.push_back(body);
}

// Removes one listing to match the one its enter added. A body with two colliders inside is listed
// twice and stays listed until both have left.
void SpeedBoost::OnTriggerExit(Engine::Collider* other) {
    auto* body = RootBody(other);
    if (!body) return;
    auto it = std::find_if(affectedRigidbodies.begin(), affectedRigidbodies.end(),
                           [body](const Engine::Ref<Engine::Rigidbody>& r) { return r.Get() == body; });
    if (it != affectedRigidbodies.end()) affectedRigidbodies.erase(it);
}

void SpeedBoost::FixedUpdate() {
    // Must run before the loop below, which dereferences the listed bodies without a null test.
    std::erase_if(affectedRigidbodies, [](const Engine::Ref<Engine::Rigidbody>& r) { return !r; });
    const Vector3 right = transform()->right();
    for (auto& body : affectedRigidbodies) Push(*body, right);
}

// ---- RearWheelDrive ----

void RearWheelDrive::FixedUpdate() {
    auto* stick = Scenes::Flarnow::Scripts::Forces::FixedJoystick::Get();
    if (wheels.empty() || !stick) {
        if (!rb) rb = GetComponent<Engine::Rigidbody>();
        return;
    }
    if (!rb) rb = GetComponent<Engine::Rigidbody>();
    for (size_t i = 0; i < wheels.size(); ++i) {
        if (!wheels[i]) continue;
        // Half stick with a maxAngle of 30 steers by 15 degrees; wheels from the third on are not
        // steered.
        if (i < 2) wheels[i]->SetSteerAngle(maxAngle * stick->Horizontal());
        if (!rb) continue;
        const Vector3 v = rb->velocity();
        // Sits inside the wheel loop, so the brake is asked for once per wheel present. At speed
        // 30 with a maxSpeed of 25, one call asks for a deceleration of 3.
        if (v.Magnitude() > maxSpeed) rb->AddForce(-v * 0.1f, Engine::ForceMode::Acceleration);
        topVelocity = rb->velocity();
    }
}

// ---- StabilizingBars ----

float StabilizingBars::Travel(float hitY, float radius, float suspensionDistance) {
    if (!(suspensionDistance > 0)) return 1;
    const float travel = (-hitY - radius) / suspensionDistance;
    return std::isfinite(travel) ? travel : 1.0f;
}

void StabilizingBars::FixedUpdate() {
    if (!rb) {
        // Without an assigned body, the bar takes the one that the first joint found below it is
        // connected to, and keeps it.
        auto* joint = GetComponentInChildren<Engine::ConfigurableJoint>(true);
        if (joint) rb = joint->connectedBody();
    }
    if (!rb || !WheelL || !WheelR) return;
    Engine::WheelHit hit;
    const bool groundedL = WheelL->GetGroundHit(hit);
    // The left travel has to be worked out before the right wheel is queried, since both queries
    // fill the same hit. A wheel off the ground counts as fully extended.
    const float travelL = groundedL ? Travel(WheelL->transform()->InverseTransformPoint(hit.point).y,
                                             WheelL->radius(), WheelL->suspensionDistance())
                                    : 1.0f;
    const bool groundedR = WheelR->GetGroundHit(hit);
    const float travelR = groundedR ? Travel(WheelR->transform()->InverseTransformPoint(hit.point).y,
                                             WheelR->radius(), WheelR->suspensionDistance())
                                    : 1.0f;
    const float anti = Anti(travelL, travelR, AntiRoll);
    // The less compressed side is pressed down and the other lifted. Travels of 0.75 left and 0.25
    // right with AntiRoll 5000 give 2500: down at the left wheel, up at the right. A wheel in the
    // air gets no force.
    if (groundedL) rb->AddForceAtPosition(WheelL->transform()->up() * -anti, WheelL->transform()->position());
    if (groundedR) rb->AddForceAtPosition(WheelR->transform()->up() * anti, WheelR->transform()->position());
}

// ---- Coin, FinishLine ----

void Coin::OnTriggerEnter(Engine::Collider* other) {
    if (other && OnLayer(other->gameObject(), "BasePart")) gameObject()->SetActive(false);
}

void FinishLine::OnTriggerEnter(Engine::Collider* other) {
    if (!other || !OnLayer(other->gameObject(), "BasePart")) return;
    // An enemy car can have parts on the same layer, so its colliders are ruled out by looking for
    // EnemyCar among their parents.
    if (other->GetComponentInParent<EnemyAI::EnemyCar>(true)) return;
    if (Game::LevelBase* level = Game::LevelBase::instance()) level->RestartLevel();
}

void FinishLine::Update() {
    if (!Engine::Input::GetKeyDown(Engine::KeyCode::E)) return;
    if (Game::LevelBase* level = Game::LevelBase::instance()) level->RestartLevel();
}

}  // namespace Zandrel::Gameplay

namespace Zandrel::Gameplay::EnemyAI {

Engine::Rigidbody* EnemyCar::RB() {
    if (!rb) rb = GetComponentInChildren<Engine::Rigidbody>(true);
    return rb.Get();
}

bool EnemyCar::Drive(Engine::IBody& body, const Vector3& position, Engine::Quaternion& rotation, const Vector3& target,
                     float t, float timeStep, float force, float maxSpeed, float turnSpeed, float dt) {
    // Path time ends at 1. With a timeStep of 0.01, a car at 0.995 is done, as its next target
    // would lie at 1.005.
    if (t + timeStep > 1) return false;
    const Vector3 toTarget = target - position;
    const Vector3 d = toTarget.Normalized();
    // A target equal to the position gives no direction to look in, so the rotation is kept.
    if (toTarget.SqrMagnitude() > 0) {
        const Engine::Quaternion next =
            Engine::Quaternion::Slerp(rotation, Engine::Quaternion::LookRotation(toTarget), turnSpeed * dt);
        if (std::isfinite(next.x) && std::isfinite(next.y) && std::isfinite(next.z) && std::isfinite(next.w))
            rotation = next;
    }
    // Pushes along the car's new heading, not straight at the target, so it swings round in a
    // curve.
    const Vector3 push = rotation * Vector3::Forward() * force;
    if (IsFinite(push)) body.AddForce(push);
    // Above maxSpeed an equal force is taken off along the target direction. The two cancel when
    // the car faces its target; otherwise a sideways part remains and still steers it.
    if (body.velocity().Magnitude() > maxSpeed && IsFinite(d * force)) body.AddForce(-(d * force));
    return true;
}

void EnemyCar::Awake() { RB(); }

void EnemyCar::OnLevelStart() {
    Engine::Rigidbody* body = RB();
    if (body) body->SetIsKinematic(false);
    // The reference pose is taken once: later launches start from where the
    // reset put the car, so it never climbs.
    if (!recorded) {
        orgRot = transform()->rotation();
        // The stored pose is 0.5 higher than the launch: a car launched at height 2 is put back at
        // 2.5. Recording again at the next launch would store 3.
        orgPos = transform()->position() + Vector3(0, 0.5f, 0);
        recorded = true;
    }
    started = true;
}

void EnemyCar::OnLevelReset() {
    Engine::Rigidbody* body = RB();
    if (body) {
        body->SetIsKinematic(true);
        body->Sleep();
    }
    // A zero orgPos stands for no pose recorded yet, so a reset before the first launch leaves the
    // car where it is.
    if (!(orgPos == Vector3::Zero())) {
        transform()->SetPositionAndRotation(orgPos, orgRot);
        // When the body sits on a child object, moving this transform only carries it along with
        // its offset, so it is placed on the pose as well.
        if (body && body->transform() != transform()) body->transform()->SetPositionAndRotation(orgPos, orgRot);
    }
    started = false;
}

void EnemyCar::FixedUpdate() {
    Engine::Rigidbody* body = RB();
    if (!started || !path || !body) return;
    const Vector3 position = body->position();
    const float t = path->GetClosestTime(position);
    Vector3 target = path->GetPoint(t + timeStep);
    // Levels the target with the car, so the look rotation turns it only sideways and path height
    // does not pitch it.
    target.y = position.y;
    Engine::Quaternion rotation = body->rotation();
    if (!Drive(*body, position, rotation, target, t, timeStep, force, maxSpeed, turnSpeed,
               Engine::Time::fixedDeltaTime())) {
        // At the path's end driving stops until the next OnLevelStart; the body keeps its rotation
        // and is not braked here.
        started = false;
        return;
    }
    body->SetRotation(rotation);
}

void EnemyCarSetup::OnInit() {
    if (baseRb) {
        orgBasePos = baseRb->position();
        orgBaseRot = baseRb->rotation();
        baseRb->SetIsKinematic(true);
    }
    orgPartPos.clear();
    orgPartRot.clear();
    for (auto& body : allPartsRb) {
        // Null parts get placeholder poses so that the indices of both pose lists keep matching
        // allPartsRb.
        orgPartPos.push_back(body ? body->position() : Vector3::Zero());
        orgPartRot.push_back(body ? body->rotation() : Engine::Quaternion::Identity());
        if (body) body->SetIsKinematic(true);
    }
}

void EnemyCarSetup::OnLevelStart() {
    if (baseRb) baseRb->SetIsKinematic(false);
    for (auto& body : allPartsRb)
        if (body) body->SetIsKinematic(false);
}

void EnemyCarSetup::OnLevelReset() {
    if (baseRb) {
        baseRb->transform()->SetPositionAndRotation(orgBasePos, orgBaseRot);
        baseRb->SetIsKinematic(true);
    }
    // Bounded by the recorded poses too, so parts added after OnInit are left alone.
    for (size_t i = 0; i < allPartsRb.size() && i < orgPartPos.size(); ++i) {
        if (!allPartsRb[i]) continue;
        allPartsRb[i]->transform()->SetPositionAndRotation(orgPartPos[i], orgPartRot[i]);
        allPartsRb[i]->SetIsKinematic(true);
    }
    for (auto& mesh : wheelsMeshes)
        if (mesh) mesh->SetSharedMaterial(wheelsMat.Get());
}

}  // namespace Zandrel::Gameplay::EnemyAI

namespace Zandrel::Scripts::Parts {

// Hands this object's tuning to EasySuspension; a null body is passed on together with a null
// transform.
void BaseSuspension::Update(const std::vector<Engine::WheelCollider*>& wheelColliders, Engine::Rigidbody* body) {
    EasySuspension::Apply(wheelColliders, body, body ? body->transform() : nullptr, naturalFrequency, dampingRatio,
                          forceShift, setSuspensionDistance);
}

}  // namespace Zandrel::Scripts::Parts
