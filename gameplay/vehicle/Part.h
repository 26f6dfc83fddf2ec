#pragma once
// The physical pieces of a vehicle and the component on the root object of
// every placed part template. A piece records its bodies (kinematic, at their
// local poses) and its joint when registered with the level; at launch it
// starts its automatic force points, connects its joint to its parent piece's
// body and frees its bodies; at a restart it drops the joint and goes back to
// the recorded poses. Impacts play the piece's sound. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/data/DesignerEvent.h"
#include "engine/core/Event.h"
#include "engine/media/Media.h"
#include "engine/media/SkinnedMesh.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game_framework/GameState.h"
#include "gameplay/vehicle/ForcePoint.h"
#include "gameplay/vehicle/LevelElements.h"


namespace GameCore::Utils::Copies {
class ConfigurableJointCopy;
}

namespace Scenes::Flarnow::Scripts::Parts {

namespace Connection {
class ConnectionPointsRoot;
}
class Part;
class PartTypeSO;
class PartTemplateSO;

/// On the root object of every placed template.
class PartInstance : public Engine::MonoBehaviour,
                     public Game::Elements::ILevelInit,
                     public Game::Elements::ILevelStart,
                     public Game::Elements::ILevelReset {
public:
    /// Index of the root piece's connection point of this type where the template stays.
    int rootPlace = 0;
    Forces::ForceStatistics forceStatistics;
    float forceStatisticsMultiplier = 1;
    /// Raised when the object is destroyed.
    Engine::Event<PartInstance*> Destroyed;

    /// Every piece on and under the object, in hierarchy order (rebuilt on every call).
    std::vector<Part*> parts() const;
    PartTypeSO* PartType();
    PartTemplateSO* PartTemplate();

    void OnInit() override;
    void OnLevelStart() override;
    void OnLevelReset() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StateChanged(GameCore::GameState state, const GameCore::StateArgs& args);
    Engine::Ref<PartTypeSO> partType;
    Engine::Ref<PartTemplateSO> partTemplate;
    Engine::Ref<Engine::Transform> originParent;
    bool registered = false;
};

/// The collision logic of a piece: every impact plays the piece's sound by
/// name through the sound system, louder with the impulse. Owned by its piece.
/// The dents (blend shape 0 of skinned meshes) wait for skinned mesh
/// renderers in the engine; the limits are kept for them.
class PartDestruction {
public:
    static constexpr float MaxBlandShapeValue = 250;
    static constexpr float MaxBlandShapeChangeValue = 75;
    static constexpr float CollisionImpulseMultiplier = 100;

    /// Takes every skinned mesh renderer on and under `owner` (inactive ones too).
    PartDestruction(Engine::GameObject* owner, std::string collisionSound);
    /// x = squared impulse length x 100; above 1 the sound plays at volume x / 100
    /// (fade 0, at the origin). Then the dent: on every renderer whose mesh has a
    /// blend shape, shape 0 gains min(x, 75), its weight kept within [0, 250].
    /// Returns x.
    float Hit(const Engine::Collision& collision);
    /// Every dent cleared: blend shape 0 back to 0 on each renderer that has one.
    void ResetAllBlendShapes();
    const std::string& CollisionSound() const { return collisionSound; }
    const std::vector<Engine::Ref<Engine::SkinnedMeshRenderer>>& SkinnedMeshRenderers() const {
        return skinnedMeshRenderers;
    }

private:
    Engine::Ref<Engine::GameObject> owner;
    std::vector<Engine::Ref<Engine::SkinnedMeshRenderer>> skinnedMeshRenderers;
    std::string collisionSound;
};

class Part : public Engine::MonoBehaviour,
             public Game::Elements::ILevelInit,
             public Game::Elements::ILevelStart,
             public Game::Elements::ILevelStop,
             public Game::Elements::ILevelReset {
public:
    Part();
    ~Part() override;

    /// The piece this one hangs on (the root template's first piece); none on the root.
    Engine::Ref<Part> parent;
    std::string breakSound = "GroundHit";
    /// The anchor on the root piece the placer chose for this piece.
    Engine::Ref<Engine::GameObject> basePlacement;

    /// Every force point on and under the piece (found on first access).
    const std::vector<Engine::Ref<Forces::ForcePoint>>& ForcePoints();
    const std::vector<Engine::Ref<Forces::ForcePoint>>& InputForcePoints() const { return inputForcePoints; }
    bool HaveJoint() const { return jointCopy != nullptr; }
    /// The snapshot of the piece's joint, or null when it has none.
    GameCore::Utils::Copies::ConfigurableJointCopy* JointCopy() const { return jointCopy.get(); }
    /// The collision logic, made at init (null before).
    PartDestruction* Destruction() const { return destruction.get(); }
    bool IsStarted() const { return started; }
    bool IsDestroyed() const { return isDestroyed; }
    PartInstance* GetPartInstance();
    PartTypeSO* PartType();
    /// The first body on or under the piece.
    Engine::Rigidbody* ChildRigidbody();
    /// The body of the parent piece; none without a parent.
    virtual Engine::Rigidbody* ParentRigidBody();
    Engine::GameObject* BasePlacement() const { return basePlacement.Get(); }
    float OrderIndex() const;

    virtual void StartWorking();
    virtual void StopWorking();
    void SetForceStatistics(const Forces::ForceStatistics& statistics, float power);
    /// Back to the bodies' recorded state (the framework's snapshot registry,
    /// without transform data) and local poses (nothing once destroyed).
    void LoadTransform();

    void OnInit() override;
    void OnLevelStart() override;
    void OnLevelStop() override;
    void OnLevelReset() override;
    void OnJointBreak(float breakForce) override;
    void OnCollisionEnter(const Engine::Collision& collision) override;
    void OnDestroy() override;

protected:
    bool started = false;

private:
    std::vector<Engine::Ref<Forces::ForcePoint>> forcePoints;
    bool forcePointsFound = false;
    std::vector<Engine::Ref<Forces::ForcePoint>> inputForcePoints;
    std::unique_ptr<GameCore::Utils::Copies::ConfigurableJointCopy> jointCopy;
    std::unique_ptr<PartDestruction> destruction;
    Engine::Ref<PartInstance> partInstance;
    Engine::Ref<PartTypeSO> partType;
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    std::vector<Engine::Ref<Engine::Rigidbody>> childRigidBodies;
    std::vector<Engine::Vector3> childRigidBodiesLocalPos;
    std::vector<Engine::Quaternion> childRigidBodiesLocalRot;
    bool isDestroyed = false;
};

/// The root piece: it watches for the end of a run and for losing the ground.
class BasePart : public Part {
public:
    Engine::DesignerEvent OutOfGround;
    float sleepTime = 1;
    Engine::Ref<Engine::Transform> camFocus;
    Engine::Ref<Engine::Rigidbody> inputRB;

    Engine::Rigidbody* ParentRigidBody() override { return nullptr; }
    float SleepTimeCounter() const { return sleepTimeCounter; }
    bool IsGrounded() const { return isGrounded; }
    const std::vector<Engine::Ref<Engine::Collider>>& CollidingObjects() const { return collidingObjects; }
    Connection::ConnectionPointsRoot* ConnectionPoints() const { return connectionPointsRoot.Get(); }
    /// Shows the connection points exactly when `value` is false.
    void ToggleConnectionPoint(bool value);

    /// The rest rule for one physics step of `dt` with the root body at `speed`:
    /// the run ends once the body has stayed below 1 m/s for more than sleepTime.
    void WatchRest(float speed, float dt);
    /// The ground ray: 2 m straight down against the ground mask.
    void WatchGround();

    void OnInit() override;
    void OnLevelReset() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;
    void OnCollisionStay(const Engine::Collision& collision) override;
    void OnCollisionExit(const Engine::Collision& collision) override;
    void OnTriggerEnter(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;

private:
    void AddColliding(Engine::Collider* other);
    void RemoveColliding(Engine::Collider* other);
    float sleepTimeCounter = 0;
    bool isGrounded = true;
    std::vector<Engine::Ref<Engine::Collider>> collidingObjects;
    Engine::Ref<Connection::ConnectionPointsRoot> connectionPointsRoot;
};

class WheelPart : public Part {
public:
    float maxSpeedChange = 0;
    float MaxSpeedChange() const { return maxSpeedChange; }
    void OnInit() override;
};

/// The pilot.
/// The pilot: one physics step after its init (its anchor is known by then),
/// its first animator takes the animation controller (states, transitions,
/// default state) of the animator on its anchor, and that animator goes.
class CharacterPart : public Part {
public:
    void OnInit() override;

private:
    Engine::Routine TakeAnchorAnimator();
};

class AccesoryPart : public Part {
public:
    void OnInit() override;
};

}  // namespace Scenes::Flarnow::Scripts::Parts

namespace Zandrel::Scripts::Parts {

class EnginePart : public Scenes::Flarnow::Scripts::Parts::Part {
public:
    float engineForce = 100000;
    float maxSpeed = 50;
    float EngineForce() const { return engineForce; }
    float MaxSpeed() const { return maxSpeed; }
    void OnInit() override;
};

/// The record of the vehicle being built, owned by the build site. Pieces
/// write themselves in at their init; readers get only pieces that are still
/// part of the build (copies the placer threw away or that died are skipped).
class BuildedCar {
public:
    using Part = Scenes::Flarnow::Scripts::Parts::Part;
    using BasePart = Scenes::Flarnow::Scripts::Parts::BasePart;
    using WheelPart = Scenes::Flarnow::Scripts::Parts::WheelPart;
    using AccesoryPart = Scenes::Flarnow::Scripts::Parts::AccesoryPart;

    /// The latest live piece of each kind written in, or null.
    BasePart* basePart() const;
    EnginePart* enginePart() const;
    AccesoryPart* accesoryPart() const;
    std::vector<WheelPart*> wheelParts() const;

    void Add(Part* piece);
    /// Empties the record (every restart).
    void Reset();

private:
    template <typename T>
    static T* Latest(const std::vector<Engine::Ref<T>>& list);
    std::vector<Engine::Ref<BasePart>> baseParts;
    std::vector<Engine::Ref<EnginePart>> engineParts;
    std::vector<Engine::Ref<AccesoryPart>> accesoryParts;
    std::vector<Engine::Ref<WheelPart>> wheels;
};

}  // namespace Zandrel::Scripts::Parts
