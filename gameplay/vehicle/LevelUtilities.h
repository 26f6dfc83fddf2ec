#pragma once
// Small components of the level scene around the runner: the debug hot keys,
// the gameplay time scale of animators, bodies put back at every restart, and
// relays that turn level hooks, enabling and physics contacts into events for
// designer wiring. Main thread only.

#include <vector>

#include "engine/data/DesignerEvent.h"
#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/scene/Transform.h"
#include "engine/math/Math.h"
#include "engine/media/Director.h"
#include "engine/media/Media.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/vehicle/LevelElements.h"

namespace Game {

class LevelBase;

/// Debug keys of the runner on the same object, polled every frame in this
/// order: R restarts, P launches, S stops, Q ends the run as game over.
class LevelBaseHotKeys : public Engine::MonoBehaviour {
public:
    void Awake() override;
    void Update() override;

private:
    Engine::Ref<LevelBase> _levelBase;
};

}  // namespace Game

namespace Game::Scripts {

/// Advances the animators under its object by hand with the gameplay time
/// scale (the engine no longer advances them).
class TimeManager : public Engine::MonoBehaviour {
public:
    /// The cached manager; when none, the first of the loaded scenes (may be null).
    static TimeManager* Instance();

    float GameplayTimeScale() const { return gameplayTimeScale; }
    /// A value that is not finite is ignored (it would reach every animator).
    void SetGameplayTimeScale(float value);

    float gameplayTimeScale = 1;
    std::vector<Engine::Ref<Engine::Animator>> animators;
    /// The timeline directors under the manager, run at the gameplay time scale.
    std::vector<Engine::Ref<Engine::PlayableDirector>> directors;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static Engine::Ref<TimeManager>& cachedInstance();
};

}  // namespace Game::Scripts

namespace GameplayUtils {

/// Moves under `newPapa` at every launch, keeping its world pose (to the
/// scene root when `newPapa` is unset).
class ReparentAfterStart : public Engine::MonoBehaviour, public Game::Elements::ILevelStart {
public:
    Engine::Ref<Engine::Transform> newPapa;
    void OnLevelStart() override;
};

}  // namespace GameplayUtils

namespace Game::Elements {

/// A scene body that is frozen at every restart and put back, on the next
/// physics step, at the pose and constraints it had when registered; a launch
/// frees it again.
class PhysicElement : public Engine::MonoBehaviour, public ILevelInit, public ILevelStart, public ILevelReset {
public:
    void OnInit() override;
    void OnLevelStart() override;
    void OnLevelReset() override;
    void FixedUpdate() override;

    Engine::Rigidbody* RigidBody() const { return _rigidBody.Get(); }
    bool RestorePending() const { return restoreRigidBody; }

protected:
    /// Called on the physics step that put the body back.
    virtual void RigidBodyRestored() {}

private:
    Engine::Ref<Engine::Rigidbody> _rigidBody;
    Engine::Vector3 initPos;
    Engine::Quaternion initRot;
    bool restoreRigidBody = false;
    Engine::RigidbodyConstraints initConstraints = Engine::RigidbodyConstraints::None;
};

/// Raises OnEnabledEvent / OnDisabledEvent when the component is enabled / disabled.
class EnabledEventSender : public Engine::MonoBehaviour {
public:
    Engine::DesignerEvent OnEnabledEvent, OnDisabledEvent;
    void OnEnable() override { OnEnabledEvent.Invoke(); }
    void OnDisable() override { OnDisabledEvent.Invoke(); }
};

}  // namespace Game::Elements

namespace Game::Elements::ElementsTriggers {

/// Raises a designer event for each level hook it receives.
class EventsElementTrigger : public Engine::MonoBehaviour,
                             public ILevelInit,
                             public ILevelStart,
                             public ILevelStop,
                             public ILevelReset {
public:
    Engine::DesignerEvent Started, Stopped, Reseted, Inited;
    bool triggered = false;

    bool Triggered() const { return triggered; }
    void SetTriggered(bool value) { triggered = value; }

    void OnInit() override { PropagateEvent(&Inited); }
    void OnLevelStart() override { PropagateEvent(&Started); }
    void OnLevelStop() override { PropagateEvent(&Stopped); }
    /// Clears `triggered`, then raises Reseted.
    void OnLevelReset() override;

protected:
    /// Raises `event` when it is set.
    void PropagateEvent(const Engine::DesignerEvent* event) const;
};

}  // namespace Game::Elements::ElementsTriggers

namespace Scenes::Flarnow::Scripts {

/// Relays the engine's trigger and collision notifications on its object.
class CollisionsMessageListener : public Engine::MonoBehaviour {
public:
    Engine::Event<Engine::Collider*> TriggerEnter, TriggerExit;
    Engine::Event<const Engine::Collision&> CollisionEnter, CollisionExit;

    void OnTriggerEnter(Engine::Collider* other) override { TriggerEnter.Invoke(other); }
    void OnTriggerExit(Engine::Collider* other) override { TriggerExit.Invoke(other); }
    void OnCollisionEnter(const Engine::Collision& collision) override { CollisionEnter.Invoke(collision); }
    void OnCollisionExit(const Engine::Collision& collision) override { CollisionExit.Invoke(collision); }
};

}  // namespace Scenes::Flarnow::Scripts
