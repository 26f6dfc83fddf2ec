/*
 * Gives vehicle parts their run-time reactions to physics and input through small components.
 * Level start gathers what a component needs, such as the vehicle's mass, a joint's body or the
 * engine's values. Each frame or physics step then reads the stick or touch, casts a ground ray or
 * samples a mesh, and hands the numbers to a static function that works out the force, torque,
 * drag or angle. The helpers at the top hold what several components share: the finite check, the
 * ground ray, the stick's heading and threshold, and the camera lookup.
 */
#include "gameplay/vehicle/PartBehaviours.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/LayerMask.h"
#include "engine/ui/Screen.h"
#include "game_framework/toolbox/SceneQuery.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/ForcePoint.h"

using Engine::Vector3;
using Scenes::Flarnow::Scripts::Base;
using Scenes::Flarnow::Scripts::Forces::FixedJoystick;
using Scenes::Flarnow::Scripts::Forces::IJoystickAxes;
using Scenes::Flarnow::Scripts::Parts::GroundRay;
using Scenes::Flarnow::Scripts::Parts::IsFinite;

namespace Scenes::Flarnow::Scripts::Parts {

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool GroundRay(const Vector3& origin, const Vector3& direction, float length, Engine::RaycastHit& hit) {
    if (!Engine::Physics::Raycast(origin, direction, hit, length, RaceGroundMask)) return false;
    return !(hit.point == Vector3::Zero());
}

float StickHeading(float rotOffsetY, float horizontal, float vertical) {
    // A positive s scales both atan2 arguments alike and leaves the angle unchanged, while a
    // negative one turns it by 180 degrees. Stick fully right (horizontal 1, vertical 0) gives 180
    // for an offset of 90 and 0 for an offset of -90.
    const float s = rotOffsetY == 0 ? 1.0f : rotOffsetY / 90.0f;
    return std::atan2(s * vertical, -(s * horizontal)) * Engine::Mathf::Rad2Deg;
}

}  // namespace Scenes::Flarnow::Scripts::Parts

namespace {

bool StickMoved(const IJoystickAxes* stick) {
    // A null stick counts as not moved, so callers may dereference the stick once this returns
    // true. One axis reaching 0.1 is enough.
    return stick && (std::fabs(stick->Horizontal()) >= 0.1f || std::fabs(stick->Vertical()) >= 0.1f);
}

GameCore::Camera::CameraGameplayBehaviour* FlightCamera(Engine::Ref<GameCore::Camera::CameraGameplayBehaviour>& cached) {
    // The scene search runs only while the cached reference is empty. The result may still be
    // null, and callers then use an offset of 0.
    if (!cached) cached = GameCore::Utils::FindObjectOfType<GameCore::Camera::CameraGameplayBehaviour>();
    return cached.Get();
}

}  // namespace

// ---- ForceTriggerActivator ----

void ForceTriggerActivator::Start() {
    if (auto* collider = GetComponent<Engine::Collider>()) collider->SetIsTrigger(true);
}

void ForceTriggerActivator::Apply(Scenes::Flarnow::Scripts::Parts::Part& piece) {
    using Scenes::Flarnow::Scripts::Forces::ForcePoint;
    // A non-empty type list decides alone: the return below keeps the template list from being
    // looked at.
    if (!workingTypes.empty()) {
        for (const auto& type : workingTypes) {
            if (!type || type.Get() != piece.PartType() || !starting) continue;
            for (const auto& point : piece.ForcePoints())
                if (point && !point->IsWorking()) point->StartWorking();
        }
        return;
    }
    if (workingParts.empty()) return;
    auto* instance = piece.GetPartInstance();
    // A piece without an instance leaves this null, and the loop skips empty list entries first,
    // so null never matches null.
    auto* pieceTemplate = instance ? instance->PartTemplate() : nullptr;
    for (const auto& listed : workingParts) {
        if (!listed || listed.Get() != pieceTemplate) continue;
        for (const auto& point : piece.ForcePoints()) {
            if (!point) continue;
            // Starting skips points that already work, so a piece that enters with several
            // colliders does not get StartWorking twice on a running point.
            if (!starting) point->StopWorking();
            else if (!point->IsWorking()) point->StartWorking();
        }
    }
}

void ForceTriggerActivator::OnTriggerEnter(Engine::Collider* other) {
    if (!other) return;
    if (other->gameObject()->layer() != Engine::LayerMask::NameToLayer("Part")) return;
    // The collider may sit on a child object, so the piece is looked up through its parents.
    auto* piece = other->GetComponentInParent<Scenes::Flarnow::Scripts::Parts::Part>(true);
    if (piece) Apply(*piece);
}

// ---- Fireblower ----

float Fireblower::DragFor(float maxDrag, float weight) {
    // Weight 0 gives the full drag and weight 100 none: maxDrag 4 at weight 25 gives 3. A weight
    // above 100 would turn the drag negative, and the next line makes that, or a non-finite
    // result, 0.
    const float drag = maxDrag * (1.0f - weight / 100.0f);
    return std::isfinite(drag) && drag > 0 ? drag : 0.0f;
}

void Fireblower::Awake() {
    if (!mesh) mesh = GetComponentInChildren<Engine::SkinnedMeshRenderer>(true);
    // The root body exists only once a base with a root part is there. If it is not found here,
    // OnLevelStart calls Awake again, and references already set are kept.
    if (!basePartRB) {
        Base* site = Base::Instance();
        auto* root = site ? site->BuildedParts().basePart() : nullptr;
        if (root) basePartRB = root->ChildRigidbody();
    }
}

void Fireblower::Update() {
    if (!active || !basePartRB || !mesh) return;
    basePartRB->SetDrag(DragFor(maxDrag, mesh->GetBlendShapeWeight(0)));
}

void Fireblower::OnJointBreak(float) {
    // Clearing the flag stops Update from overwriting the drag set on the next line, so the body
    // keeps maxDrag from then on.
    active = false;
    if (basePartRB && std::isfinite(maxDrag) && maxDrag >= 0) basePartRB->SetDrag(maxDrag);
}

void Fireblower::OnLevelStart() {
    if (!basePartRB) Awake();
    if (auto* cam = GameCore::Utils::FindObjectOfType<GameCore::Camera::CameraGameplayBehaviour>())
        cam->moveTranformToFollowObj = false;
}

// ---- HoverWheel ----

namespace Zandrel::Scripts::Parts {

float HoverWheel::PushFor(float force, float hoverHight, float distance) {
    // Above its height the wheel adds no lift (a push growing with the height
    // would throw the body off); at or below it, k = sqrt(8 (h - d)).
    const float k = distance > hoverHight ? 0.0f : std::sqrt(8.0f * (hoverHight - distance));
    // With h = 2 and d = 1.5, k is sqrt(8 × 0.5) = 2, so a force of 100 pushes with 201. Above the
    // height only the constant 1 remains.
    return force * k + 1.0f;
}

void HoverWheel::Push(Engine::IBody& body, const Vector3& up, const Vector3& hitPoint, float force, float hoverHight,
                      float distance) {
    const Vector3 push = up * PushFor(force, hoverHight, distance);
    if (IsFinite(push) && IsFinite(hitPoint)) body.AddForceAtPosition(push, hitPoint);
}

void HoverWheel::Awake() {
    if (!rb) rb = GetComponent<Engine::Rigidbody>();
}

void HoverWheel::OnLevelStart() {
    Base* site = Base::Instance();
    const float mass = site ? site->TotalVehicleMass() : 0.0f;
    // Gravity's y is negative, so the result is positive: a quarter of the vehicle's weight. Mass
    // 100 under -9.81 gives 245.25. PushFor reaches k = 1 when the wheel is 0.125 below its
    // height, where four such wheels about carry the vehicle.
    force = mass * Engine::Physics::gravity().y * -0.25f;
}

void HoverWheel::FixedUpdate() {
    if (!rb) return;
    Engine::RaycastHit hit;
    const Vector3 down = -transform()->up();
    // The ray reaches twice the hover height, so between one and two heights the wheel still hits
    // ground but gets only the constant push. Beyond that nothing is added.
    if (!GroundRay(transform()->position(), down, 2.0f * hoverHight, hit)) return;
    Push(*rb, transform()->up(), hit.point, force, hoverHight, hit.distance);
}

}  // namespace Zandrel::Scripts::Parts

// ---- EasySuspension ----

EasySuspension::Tuning EasySuspension::Tune(float m, float radius, float wheelY, float centerY, float targetPosition,
                                            float gravity, float naturalFrequency, float dampingRatio,
                                            float forceShift, bool setSuspensionDistance) {
    Tuning t;
    // The spring comes out as mass × frequency². For m = 50, frequency 10 and damping ratio 0.8,
    // the spring is 5000 and the damper 1.6 × sqrt(5000 × 50) = 800. A mass of 0 or less gives 0
    // for both.
    const float root = std::sqrt(m > 0 ? m : 0.0f) * naturalFrequency;
    t.spring = root * root;
    t.damper = 2.0f * dampingRatio * std::sqrt(t.spring * (m > 0 ? m : 0.0f));
    t.forceAppPointDistance = radius + (centerY - wheelY) - forceShift;
    if (targetPosition > 0 && setSuspensionDistance && t.spring > 0) {
        // This is the travel at which the spring, at the target position, carries the wheel's
        // share of the weight. With m = 50, gravity 9.81, target 0.5 and spring 5000 it is 490.5 /
        // 2500, about 0.196. The checks above keep the divisor positive.
        const float distance = m * std::fabs(gravity) / (targetPosition * t.spring);
        if (std::isfinite(distance)) {
            t.setDistance = true;
            t.suspensionDistance = distance;
        }
    }
    return t;
}

void EasySuspension::Apply(const std::vector<Engine::WheelCollider*>& wheelColliders, Engine::Rigidbody* body,
                           Engine::Transform* space, float naturalFrequency, float dampingRatio, float forceShift,
                           bool setSuspensionDistance) {
    const float centerY = body ? body->centerOfMass().y : 0.0f;
    const float gravity = Engine::Physics::gravity().Magnitude();
    for (Engine::WheelCollider* wheel : wheelColliders) {
        if (!wheel) continue;
        // Wheel height and centre of mass are subtracted in Tune, so both must be in the same
        // space. Update passes the transform and the body of one object for that reason.
        const Vector3 local = space ? space->InverseTransformPoint(wheel->transform()->position())
                                    : wheel->transform()->position();
        // The spring is read, changed and written back as a whole, which keeps the target position
        // it already had.
        Engine::JointSpring spring = wheel->suspensionSpring();
        Tuning t = Tune(wheel->sprungMass(), wheel->radius(), local.y, centerY, spring.targetPosition, gravity,
                        naturalFrequency, dampingRatio, forceShift, setSuspensionDistance);
        if (!std::isfinite(t.spring) || !std::isfinite(t.damper)) continue;
        spring.spring = t.spring;
        spring.damper = t.damper;
        wheel->SetSuspensionSpring(spring);
        wheel->SetForceAppPointDistance(t.forceAppPointDistance);
        if (t.setDistance) wheel->SetSuspensionDistance(t.suspensionDistance);
    }
}

void EasySuspension::Update() {
    // The wheels are collected and tuned anew each frame, so changed settings, sprung masses or
    // added wheels take effect without a restart.
    Apply(GetComponentsInChildren<Engine::WheelCollider>(), GetComponent<Engine::Rigidbody>(), transform(),
          naturalFrequency, dampingRatio, forceShift, setSuspensionDistance);
}

// ---- HoverWheelsTorqueInput ----

void HoverWheelsTorqueInput::Push(Engine::IBody& body, const Vector3& up, float torque, float horizontal) {
    const Vector3 t = up * (torque * horizontal);
    if (IsFinite(t)) body.AddTorque(t);
}

void HoverWheelsTorqueInput::OnLevelStart() {
    joint = GetComponent<Engine::Joint>();
    // The body to turn is the one at the other end of this object's joint. Without a joint it is
    // null and FixedUpdate does nothing.
    baseRb = joint ? joint->connectedBody() : nullptr;
}

void HoverWheelsTorqueInput::FixedUpdate() {
    IJoystickAxes* stick = FixedJoystick::Get();
    if (!stick || !joint || !baseRb) return;
    // Rotating the world's up by the body's rotation gives the body's own up axis, so the torque
    // yaws it even when it is tilted.
    Push(*baseRb, baseRb->rotation() * Vector3::Up(), torque, stick->Horizontal());
}

// ---- DirArrow ----

void DirArrow::OnLevelStart() {
    started = true;
    // The starting tilt is kept because Update writes all three angles and only the yaw should
    // follow the stick. While the stick rests, the arrow holds its last heading.
    const Vector3 euler = transform()->eulerAngles();
    orgX = euler.x;
    orgZ = euler.z;
}

void DirArrow::Update() {
    IJoystickAxes* stick = FixedJoystick::Get();
    if (!started || !StickMoved(stick)) return;
    auto* cam = FlightCamera(cgb);
    const float o = cam ? cam->rotOffset.y : 0.0f;
    const float a = Scenes::Flarnow::Scripts::Parts::StickHeading(o, stick->Horizontal(), stick->Vertical());
    transform()->SetEulerAngles(Vector3(orgX, a, orgZ));
}

// ---- CarJoysticInput ----

void CarJoysticInput::Drive(Engine::IBody& body, const Vector3& forward, float force, float maxSpeed) {
    const Vector3 push = forward * force;
    if (!IsFinite(push)) return;
    body.AddForce(push);
    // The opposite force cancels the push rather than braking, so a body above maxSpeed gets no
    // net drive.
    if (body.velocity().Magnitude() > maxSpeed) body.AddForce(-push);
}

float CarJoysticInput::Turn(float yaw, float target, float turnSpeed, float dt) {
    // The product is a fraction of the remaining angle, not a rate in degrees. With turnSpeed 1
    // and dt 0.02 it is 0.01, so a gap of 90 degrees shrinks by 0.9 in that step.
    return Engine::Mathf::LerpAngle(yaw, target, turnSpeed * dt * 0.5f);
}

void CarJoysticInput::OnLevelStart() {
    Base* site = Base::Instance();
    auto* engine = site ? site->BuildedParts().enginePart() : nullptr;
    if (engine) {
        force = engine->EngineForce();
        auto wheelParts = site->BuildedParts().wheelParts();
        // Only the first wheel part changes the top speed; further wheels add nothing.
        maxSpeed = engine->MaxSpeed() + (wheelParts.empty() ? 0.0f : wheelParts.front()->MaxSpeedChange());
    }
    started = true;
    prevRotTarget = Vector3::Zero();
}

void CarJoysticInput::FixedUpdate() {
    IJoystickAxes* stick = FixedJoystick::Get();
    if (!started || !StickMoved(stick)) return;
    Engine::RaycastHit hit;
    // The ray follows the car's own down axis, so a car on its side or roof finds no ground
    // beneath and is neither driven nor turned.
    if (!GroundRay(transform()->position(), -transform()->up(), 3.0f, hit)) return;
    if (!rb) rb = GetComponent<Engine::Rigidbody>();
    if (rb) Drive(*rb, transform()->forward(), force, maxSpeed);
    auto* cam = FlightCamera(cgb);
    const float o = cam ? cam->rotOffset.y : 0.0f;
    const float target = Scenes::Flarnow::Scripts::Parts::StickHeading(o, stick->Horizontal(), stick->Vertical());
    Vector3 euler = transform()->eulerAngles();
    euler.y = Turn(euler.y, target, turnSpeed, Engine::Time::fixedDeltaTime());
    transform()->SetEulerAngles(euler);
}

// ---- CarInput ----

float CarInput::Steering(bool touched, float x, float width) {
    if (!touched || !(width > 0)) return 0;
    const float p = x - width / 2.0f;
    // The result runs from -0.25 at the left edge to 0.25 at the right. On a width of 1000, a
    // touch at 750 gives 250 / 1000 × 0.5 = 0.125, and Drive then pushes sideways with half the
    // forward force.
    return p / width * 0.5f;
}

void CarInput::Drive(Engine::IBody& body, const Vector3& forward, const Vector3& right, float a, float force,
                     float maxSpeed) {
    Vector3 push = forward * force;
    // Only the forward share is flattened, since the sideways share is added afterwards.
    push.y = 0;
    if (std::fabs(a) > 0.05f) push += right * (4.0f * a * force);
    if (!IsFinite(push)) return;
    body.AddForce(push);
    if (body.velocity().Magnitude() > maxSpeed) body.AddForce(-push);
}

void CarInput::FixedUpdate() {
    if (!started) return;
    Engine::RaycastHit hit;
    if (!GroundRay(transform()->position(), Vector3::Down(), 3.0f, hit)) return;
    if (!rb) rb = GetComponent<Engine::Rigidbody>();
    const bool touched = Engine::Input::touchCount() > 0;
    const float x = touched ? Engine::Input::GetTouch(0).position.x : 0.0f;
    // Without a touch the steering is 0, yet Drive still runs, so the car keeps going straight
    // ahead while it is near the ground.
    const float a = Steering(touched, x, static_cast<float>(Engine::Screen::width()));
    if (rb) Drive(*rb, transform()->forward(), transform()->right(), a, force, maxSpeed);
    // The same 0.05 threshold as in Drive makes a dead zone of a tenth of the screen width on each
    // side of the centre.
    if (std::fabs(a) > 0.05f) transform()->Rotate(Vector3(0, a * rotSpeed * Engine::Time::fixedDeltaTime(), 0));
}
