#pragma once
// Water volumes that carry the vehicle's bodies (gravity off, drag and a lift
// that grow with depth) and the race elements level data may place: enemy cars
// driven along a path with their body set-up, a finish line, coins, speed
// boosts, a rear-wheel drive, anti-roll bars and a suspension tuning object.
// They run from trigger contacts and physics steps; those that are level
// elements follow the runner's hooks. Formulas are static functions over
// Engine::IBody (checked on the recording fake body). Main thread only.
//
// Restarts leave no trace: a water volume gives every body it carries its
// gravity and dry drag back when it is reset, and an enemy car goes back to the
// pose it had at its first launch.

#include <map>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/IBody.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/runtime/MonoBehaviour.h"
#include "game_framework/toolbox/Pool.h"
#include "game_framework/toolbox/PoolItems.h"
#include "gameplay/vehicle/LevelElements.h"
#include "gameplay/vehicle/Part.h"
#include "gameplay/vehicle/SplinePath.h"

namespace Scenes::Flarnow::Scripts {

/// What a water volume keeps of one carried body.
struct CarriedBody {
    Engine::Ref<Engine::Rigidbody> body;
    int colliders = 0;  ///< colliders of the body inside the volume
    bool gravity = true;
    float drag = 0;
    float angularDrag = 0;
};

/// One physics step of a body in water whose surface is at `waterY` (the
/// depth counted from `topY`): below the surface, f = deepness(|topY − y| + 1)
/// at the body's centre of mass; drag := f × waterDrag, angular drag := f ×
/// waterAngularDrag and the force −gravity × (f × displacement × dt) in `mode`.
/// Returns whether the body was below the surface. Non-finite values change nothing.
bool CarryInWater(Engine::IBody& body, float topY, float waterY, const Engine::AnimationCurve& deepness,
                  float waterDrag, float waterAngularDrag, float displacement, Engine::ForceMode mode, float dt,
                  const Engine::Vector3& gravity);

class Water : public Engine::MonoBehaviour,
              public Game::Elements::ILevelInit,
              public Game::Elements::ILevelStart,
              public Game::Elements::ILevelUpdate,
              public Game::Elements::ILevelReset {
public:
    float waterY = 0;
    Engine::Ref<Engine::Transform> top;
    float timeToInvokeGameOver = 0;
    std::vector<Engine::Ref<Engine::Rigidbody>> rigidbodies;
    std::vector<Engine::Ref<Engine::Rigidbody>> splashHistory;
    Engine::Ref<Parts::BasePart> basePart;
    bool haveBasePart = false;
    float basePartTimeCounter = 0;
    bool started = false;
    float waterDisplacement = 1;
    Engine::ForceMode waterMode = Engine::ForceMode::Force;
    float waterDrag = 0;
    float waterAngularDrag = 0;
    Engine::AnimationCurve deepness;

    float WaterY() const { return waterY; }
    bool Carries(const Engine::Rigidbody* body) const;

    void OnInit() override;
    void OnLevelStart() override;
    void OnLevelUpdate(float deltaTime) override;
    void OnLevelReset() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;
    void OnDestroy() override;

protected:
    /// Lists the body (gravity off), keeping its dry state.
    void Carry(Engine::Rigidbody* body);
    /// Unlists the body: half its velocity, gravity and dry drag back.
    void Release(Engine::Rigidbody* body, bool halveVelocity);
    void ReleaseAll();
    float TopY() const;
    std::map<const Engine::Rigidbody*, CarriedBody> carried;
};

}  // namespace Scenes::Flarnow::Scripts

namespace Zandrel::Gameplay {

/// The racing game's water: every entering body is carried, a first entry since
/// the last reset splashes, a vehicle piece entering stops working.
class WaterBuoyancy : public Scenes::Flarnow::Scripts::Water {
public:
    GameCore::Utils::Pool::SceneObjectPool<GameCore::Utils::Pool::ParticlePoolItem> splashes;

    /// The surface height of the water volume initialised last.
    static float WaterY();
    /// The splash scale of a body entering at `velocity`: |velocity| / |gravity| (1 without gravity).
    static float SplashScale(const Engine::Vector3& velocity, const Engine::Vector3& gravity);
    /// While a root piece is known its counter grows; past timeToInvokeGameOver,
    /// with the root body slower than 1 m/s, the level stops.
    void UpdateTime(float time);

    void OnInit() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Engine::Collider* other) override;

private:
    static float& sharedWaterY();
};

/// A plain push: every physics step, each listed root body gets 60000 × the booster's right axis.
class SpeedBoost : public Engine::MonoBehaviour {
public:
    static constexpr float BoostForce = 60000;
    std::vector<Engine::Ref<Engine::Rigidbody>> affectedRigidbodies;

    static void Push(Engine::IBody& body, const Engine::Vector3& right);

    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;
    void FixedUpdate() override;

private:
    static Engine::Rigidbody* RootBody(Engine::Collider* other);
};

/// Steers the first two wheels with the stick and brakes above maxSpeed.
class RearWheelDrive : public Engine::MonoBehaviour {
public:
    std::vector<Engine::Ref<Engine::WheelCollider>> wheels;
    float maxAngle = 30;
    float maxTorque = 300;
    float maxSpeed = 25;
    Engine::Ref<Engine::Rigidbody> rb;
    Engine::Vector3 topVelocity;

    void FixedUpdate() override;
};

/// An anti-roll bar between two wheels.
class StabilizingBars : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::WheelCollider> WheelL, WheelR;
    Engine::Ref<Scenes::Flarnow::Scripts::Parts::WheelPart> wheelPartL, wheelPartR;
    float AntiRoll = 5000;
    Engine::Ref<Engine::Rigidbody> rb;

    /// The travel of a wheel whose ground hit lies at local height `hitY`: (−hitY − radius) / distance (1 without travel).
    static float Travel(float hitY, float radius, float suspensionDistance);
    static float Anti(float travelLeft, float travelRight, float antiRoll) {
        return (travelLeft - travelRight) * antiRoll;
    }

    void FixedUpdate() override;
};

/// Deactivates itself when the root piece enters.
class Coin : public Engine::MonoBehaviour {
public:
    void OnTriggerEnter(Engine::Collider* other) override;
};

/// Restarts the level when the root piece (not an enemy car) enters, or on the key E.
class FinishLine : public Engine::MonoBehaviour {
public:
    void OnTriggerEnter(Engine::Collider* other) override;
    void Update() override;
};

class EngineOffTrigger : public Engine::MonoBehaviour {};

}  // namespace Zandrel::Gameplay

namespace Zandrel::Gameplay::EnemyAI {

/// An opponent driven along a path.
class EnemyCar : public Engine::MonoBehaviour, public Game::Elements::ILevelStart, public Game::Elements::ILevelReset {
public:
    Engine::Ref<Scenes::Flarnow::Scripts::SplinePath> path;
    Engine::Ref<Engine::Rigidbody> rb;
    float force = 10000;
    float timeStep = 0.01f;
    bool started = false;
    float maxSpeed = 40;
    float turnSpeed = 3;
    Engine::Vector3 orgPos;
    Engine::Quaternion orgRot;

    Engine::Rigidbody* RB();
    /// One step toward the path point timeStep ahead of path time `t`: the new
    /// rotation (slerp toward the look rotation by turnSpeed × dt), the push
    /// forward × force, taken back along the direction when then too fast.
    /// Returns false (and does nothing) when t + timeStep passes the path's end.
    static bool Drive(Engine::IBody& body, const Engine::Vector3& position, Engine::Quaternion& rotation,
                      const Engine::Vector3& target, float t, float timeStep, float force, float maxSpeed,
                      float turnSpeed, float dt);

    void Awake() override;
    void OnLevelStart() override;
    void OnLevelReset() override;
    void FixedUpdate() override;

private:
    bool recorded = false;
};

/// Holds an enemy car's bodies still between runs and puts them back at each reset.
class EnemyCarSetup : public Engine::MonoBehaviour,
                      public Game::Elements::ILevelInit,
                      public Game::Elements::ILevelStart,
                      public Game::Elements::ILevelReset {
public:
    Engine::Ref<Engine::Rigidbody> baseRb;
    Engine::Vector3 orgBasePos;
    Engine::Quaternion orgBaseRot;
    std::vector<Engine::Ref<Engine::Rigidbody>> allPartsRb;
    std::vector<Engine::Vector3> orgPartPos;
    std::vector<Engine::Quaternion> orgPartRot;
    std::vector<Engine::Ref<Engine::GameObject>> allPartsWithConfJoints;
    std::vector<Engine::Ref<Engine::MeshCollider>> wheelsMeshes;
    Engine::Ref<Engine::PhysicMaterial> wheelsMat;

    void OnInit() override;
    void OnLevelStart() override;
    void OnLevelReset() override;
};

}  // namespace Zandrel::Gameplay::EnemyAI

namespace Zandrel::Scripts::Parts {

/// The suspension tuning of the hover-car set-up as a plain object.
class BaseSuspension {
public:
    float naturalFrequency = 10;
    float dampingRatio = 0.8f;
    float forceShift = 0.03f;
    bool setSuspensionDistance = true;
    std::vector<Engine::Ref<Engine::WheelCollider>> wheels;

    void SetRigidbody() {}
    void SetWheels() {}
    void Update(const std::vector<Engine::WheelCollider*>& wheelColliders, Engine::Rigidbody* body);
};

}  // namespace Zandrel::Scripts::Parts
