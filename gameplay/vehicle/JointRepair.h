#pragma once
// Repair of vehicle pieces whose joint broke in flight, and the rescue that
// puts the vehicle back on the level's path. A broken piece loses its drag;
// after `repairTime` it is put back at its anchor on the root piece with its
// joint rebuilt from the framework's joint copy (every recorded setting,
// connected to its parent piece's body), unbreakable for a short while and
// then with the break force it had at launch. Main thread only.

#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "game_framework/GameState.h"
#include "game_framework/physics/ConfigurableJointCopy.h"
#include "gameplay/vehicle/LevelElements.h"
#include "gameplay/vehicle/SplinePath.h"


namespace GameplayUtils {

/// The joint values recorded at launch (the rebuild itself uses every
/// setting of the joint's copy).
struct ImportantJointValues {
    float breakForce = Engine::Mathf::Infinity;
    Engine::ConfigurableJointMotion X = Engine::ConfigurableJointMotion::Locked;
    Engine::ConfigurableJointMotion Y = Engine::ConfigurableJointMotion::Locked;
    Engine::ConfigurableJointMotion Z = Engine::ConfigurableJointMotion::Locked;
    Engine::ConfigurableJointMotion AX = Engine::ConfigurableJointMotion::Locked;
    Engine::ConfigurableJointMotion AY = Engine::ConfigurableJointMotion::Locked;
    Engine::ConfigurableJointMotion AZ = Engine::ConfigurableJointMotion::Locked;
    Engine::Ref<Engine::Rigidbody> connectedBody;
};

}  // namespace GameplayUtils

namespace Scenes::Flarnow::Scripts::Parts {


class JointBreakPartSetup : public Engine::MonoBehaviour,
                            public Game::Elements::ILevelInit,
                            public Game::Elements::ILevelStart,
                            public Game::Elements::ILevelReset {
public:
    float repairTime = 1;
    /// The anchor on the root piece (from the piece's basePlacement on first need).
    Engine::Ref<Engine::GameObject> partInBaseReference;

    const GameplayUtils::ImportantJointValues& RecordedJoint() const { return orgJointValues; }

    /// Puts the piece back at its anchor with its joint rebuilt (the live one
    /// when it held); the joint cannot break for `invicibilityTimer` seconds.
    /// A piece that had no joint at launch gets none.
    void ResetTransformAndJoint(float invicibilityTimer);

    void OnInit() override;
    void OnLevelStart() override;
    void OnLevelReset() override {}
    void OnJointBreak(float breakForce) override;

private:
    Engine::Routine Repair();
    Engine::Routine RestoreBreakForce(Engine::Ref<Engine::ConfigurableJoint> joint, float delay);
    Engine::Coroutine repairRoutine;
    GameplayUtils::ImportantJointValues orgJointValues;
    Engine::Ref<Engine::MeshCollider> meshCollider;
    Engine::Ref<Engine::PhysicMaterial> orgPhysicsMat;
    Engine::Ref<Engine::Rigidbody> myRigidbody;
    float orgDrag = 0, orgAngDrag = 0;
    Engine::Ref<Engine::ConfigurableJoint> joint;
    /// The copy of the launch joint when no piece holds one for this object.
    std::unique_ptr<GameCore::Utils::Copies::ConfigurableJointCopy> ownCopy;
};

/// The debug rescue: puts every piece back at its anchor, then the vehicle
/// onto the level's path, 2 m up, facing along it.
class CarRescue : public Engine::MonoBehaviour, public Game::Elements::ILevelInit {
public:
    float jointsInvincibilityAfterReset = 0.5f;

    void Rescue();

    void OnInit() override;
    void OnEnable() override;
    void OnDisable() override;
    /// The slash key (/) rescues.
    void Update() override;

private:
    void StateChanged(GameCore::GameState state, const GameCore::StateArgs& args);
    Engine::Routine RescueRoutine();
    std::vector<Engine::Ref<JointBreakPartSetup>> jointsObjects;
    Engine::Ref<Engine::Rigidbody> rb;
    bool listening = false;
};

/// The other debug rescue: moves its object onto the level's path, 1 m above
/// its own height, and stops every body under its parent object.
class RescuePlayerCar : public Engine::MonoBehaviour, public Game::Elements::ILevelInit {
public:
    /// The level's path, taken from the build site at init.
    Engine::Ref<SplinePath> mainPath;

    /// Puts the vehicle on the path and stills it, then waits 0.5 s of game
    /// time before it takes another rescue (a rescue asked for meanwhile is ignored).
    void Rescue();
    bool IsRescuing() const { return rescuing; }
    /// The path point closest to the object, at the object's own height + 1
    /// (the object's position when there is no path).
    Engine::Vector3 FindRescuePosition() const;
    void SetRescuePosition(const Engine::Vector3& position);
    /// Zeroes the velocities of every collected body (nothing else changes).
    void SetKinematicToAllRB(bool kinematic);
    const std::vector<Engine::Ref<Engine::Rigidbody>>& AllBodies() const { return allRB; }

    void OnInit() override;
    /// The slash key (/) rescues.
    void Update() override;

private:
    Engine::Routine RescueRoutine();
    std::vector<Engine::Ref<Engine::Rigidbody>> allRB;
    bool rescuing = false;
};

}  // namespace Scenes::Flarnow::Scripts::Parts

namespace Scenes::Flarnow::Scripts {

/// Raises Broken when a joint on its object breaks.
class JointBreakListener : public Engine::MonoBehaviour {
public:
    Engine::Event<> Broken;
    void OnJointBreak(float) override { Broken.Invoke(); }
};

}  // namespace Scenes::Flarnow::Scripts

namespace Zandrel::Scripts::Parts::Utils {

/// Activates its listed objects again at every restart.
class DisableOnJointBreak : public Engine::MonoBehaviour, public Game::Elements::ILevelReset {
public:
    std::vector<Engine::Ref<Engine::GameObject>> objToDisable;
    void OnLevelReset() override;
};

}  // namespace Zandrel::Scripts::Parts::Utils
