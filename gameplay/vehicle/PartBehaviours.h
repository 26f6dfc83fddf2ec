#pragma once
// Small behaviours that part templates and level objects carry: trigger
// volumes that start or stop force points, a fire blower tying the root body's
// drag to a blend shape, hover wheels, a wheel-suspension tuner, a torque input
// for hover wheels, a direction arrow and two car-style inputs. The joystick is
// the scene's on-screen joystick (Forces::FixedJoystick); without one they do
// nothing in that frame or step. Ground rays use layer 12 alone (mask 4096),
// and a hit at the zero vector counts as a miss.
//
// Each formula is a static function over Engine::IBody so it can be checked on
// the recording fake body; the components apply it to their Rigidbody. Pushes
// that are not finite are dropped. Main thread only.

#include <vector>

#include "engine/math/Math.h"
#include "engine/media/SkinnedMesh.h"
#include "engine/physics/IBody.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/runtime/MonoBehaviour.h"
#include "game_framework/cameras/FollowCamera.h"
#include "gameplay/vehicle/LevelElements.h"
#include "gameplay/vehicle/Part.h"
#include "gameplay/vehicle/PartsAssets.h"

namespace Scenes::Flarnow::Scripts::Parts {

/// Layer 12 alone: the walkable ground of the race-style components.
inline constexpr int RaceGroundMask = 4096;
/// A ray against RaceGroundMask; a hit at the zero vector counts as a miss.
bool GroundRay(const Engine::Vector3& origin, const Engine::Vector3& direction, float length, Engine::RaycastHit& hit);
bool IsFinite(const Engine::Vector3& v);
/// The heading of the stick, in degrees, for a camera turned by `rotOffsetY`:
/// atan2(s × vertical, −(s × horizontal)) with s = rotOffsetY / 90 (1 when the
/// offset is 0, so a camera without a turn still follows the stick).
float StickHeading(float rotOffsetY, float horizontal, float vertical);

}  // namespace Scenes::Flarnow::Scripts::Parts

/// A trigger volume that starts (or stops) the force points of vehicle pieces
/// entering it, chosen by part type or, without a type list, by template.
class ForceTriggerActivator : public Engine::MonoBehaviour {
public:
    std::vector<Engine::Ref<Scenes::Flarnow::Scripts::Parts::PartTypeSO>> workingTypes;
    std::vector<Engine::Ref<Scenes::Flarnow::Scripts::Parts::PartTemplateSO>> workingParts;
    bool starting = false;

    /// What a piece's force points get from this volume (the entry test aside).
    void Apply(Scenes::Flarnow::Scripts::Parts::Part& piece);

    void Start() override;
    void OnTriggerEnter(Engine::Collider* other) override;
};

/// Ties the root piece's drag to blend shape 0 of the blower's mesh.
class Fireblower : public Engine::MonoBehaviour, public Game::Elements::ILevelStart {
public:
    Engine::Ref<Engine::SkinnedMeshRenderer> mesh;
    Engine::Ref<Engine::Rigidbody> basePartRB;
    bool active = true;
    float maxDrag = 0;

    /// maxDrag × (1 − weight / 100), never below 0.
    static float DragFor(float maxDrag, float weight);

    void Awake() override;
    void Update() override;
    void OnJointBreak(float breakForce) override;
    void OnLevelStart() override;
};

namespace Zandrel::Scripts::Parts {

/// Holds its body above the ground.
class HoverWheel : public Engine::MonoBehaviour, public Game::Elements::ILevelStart {
public:
    Engine::Ref<Engine::Rigidbody> rb;
    float force = 0;
    float hoverHight = 2;

    /// The push factor at ground distance d: k = √(8 (h − d)) at or below the
    /// height, 0 above it (no lift that grows with the height); the push is force × k + 1.
    static float PushFor(float force, float hoverHight, float distance);
    /// Adds up × PushFor(...) to the body at the hit point.
    static void Push(Engine::IBody& body, const Engine::Vector3& up, const Engine::Vector3& hitPoint, float force,
                     float hoverHight, float distance);

    void Awake() override;
    void OnLevelStart() override;
    void FixedUpdate() override;
};

}  // namespace Zandrel::Scripts::Parts

/// Tunes the spring, damper and travel of every wheel collider under it.
class EasySuspension : public Engine::MonoBehaviour,
                       public Game::Elements::ILevelStart,
                       public Game::Elements::ILevelUpdate {
public:
    float naturalFrequency = 10;
    float dampingRatio = 0.8f;
    float forceShift = 0.03f;
    bool setSuspensionDistance = true;
    std::vector<Engine::Ref<Engine::WheelCollider>> wheels;
    Engine::Ref<Scenes::Flarnow::Scripts::Parts::BasePart> basePart;

    struct Tuning {
        float spring = 0;
        float damper = 0;
        float forceAppPointDistance = 0;
        /// Set only when the travel is to change.
        bool setDistance = false;
        float suspensionDistance = 0;
    };
    /// The tuning of one wheel of sprung mass m, radius r at height `wheelY`
    /// (this object's space) under a centre of mass at `centerY`. The travel
    /// needs a positive target and spring (a wheel without sprung mass keeps its own).
    static Tuning Tune(float sprungMass, float radius, float wheelY, float centerY, float targetPosition,
                       float gravity, float naturalFrequency, float dampingRatio, float forceShift,
                       bool setSuspensionDistance);
    /// Tunes `wheelColliders` against the centre of mass of `body` (none: the origin), in `space`.
    static void Apply(const std::vector<Engine::WheelCollider*>& wheelColliders, Engine::Rigidbody* body,
                      Engine::Transform* space, float naturalFrequency, float dampingRatio, float forceShift,
                      bool setSuspensionDistance);

    void Update() override;
    void OnLevelStart() override {}
    void OnLevelUpdate(float) override {}
};

/// Turns the hover wheels' base body with the stick's horizontal axis.
class HoverWheelsTorqueInput : public Engine::MonoBehaviour, public Game::Elements::ILevelStart {
public:
    Engine::Ref<Engine::Rigidbody> baseRb;
    float torque = 0;
    Engine::Ref<Engine::Joint> joint;

    static void Push(Engine::IBody& body, const Engine::Vector3& up, float torque, float horizontal);

    void OnLevelStart() override;
    void FixedUpdate() override;
};

/// An arrow turned to the stick's heading.
class DirArrow : public Engine::MonoBehaviour, public Game::Elements::ILevelStart {
public:
    bool started = false;
    float orgX = 0, orgZ = 0;
    Engine::Ref<GameCore::Camera::CameraGameplayBehaviour> cgb;

    void OnLevelStart() override;
    void Update() override;
};

/// Drives a car body forward and turns it to the stick's heading.
class CarJoysticInput : public Engine::MonoBehaviour, public Game::Elements::ILevelStart {
public:
    float turnSpeed = 1;
    Engine::Ref<Engine::Rigidbody> rb;
    bool started = false;
    Engine::Vector3 prevRotTarget;
    bool grounded = false;
    float force = 0;
    float maxSpeed = 0;
    Engine::Ref<GameCore::Camera::CameraGameplayBehaviour> cgb;

    /// The forward push, taken back when the body is then faster than maxSpeed.
    static void Drive(Engine::IBody& body, const Engine::Vector3& forward, float force, float maxSpeed);
    /// The new yaw: from `yaw` towards `target` the shorter way by turnSpeed × dt × 0.5.
    static float Turn(float yaw, float target, float turnSpeed, float dt);

    void OnLevelStart() override;
    void FixedUpdate() override;
};

/// Touch steering: the first touch's offset from the screen centre steers.
class CarInput : public Engine::MonoBehaviour, public Game::Elements::ILevelStart {
public:
    float force = 0;
    float turnSpeed = 1;
    Engine::Ref<Engine::Rigidbody> rb;
    bool started = false;
    bool grounded = false;
    float maxSpeed = 10;
    float rotSpeed = 1;

    /// The steering value of a touch at x on a screen `width` wide (0 without a touch or a width).
    static float Steering(bool touched, float x, float width);
    /// The push for steering `a`: forward × force flattened, plus right × 4a × force
    /// when |a| > 0.05; taken back when the body is then faster than maxSpeed.
    static void Drive(Engine::IBody& body, const Engine::Vector3& forward, const Engine::Vector3& right, float a,
                      float force, float maxSpeed);

    void OnLevelStart() override { started = true; }
    void FixedUpdate() override;
};
