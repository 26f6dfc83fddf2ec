#pragma once
// Force points: where a vehicle piece is pushed. Each physics step a working
// point pushes its body along its forward axis by the joystick's vertical axis
// (thrust), and turns the forward motion of the vehicle's reference body into
// a push along its drag axis and an optional extra push (drag and lift). All
// pushes are velocity changes at a position. A point may carry a start and a
// loop voice of the sound system (ForcePointSound). Main thread only.

#include <functional>
#include <string>

#include "engine/data/DesignerEvent.h"
#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/math/Math.h"
#include "engine/media/Media.h"
#include "engine/physics/IBody.h"
#include "engine/physics/Rigidbody.h"
#include "game_framework/sound/Sounds.h"
#include "gameplay/vehicle/LevelElements.h"

namespace Scenes::Flarnow::Scripts::Forces {

enum class ForcePointType { Acceleration = 0, Glide = 1, Stabilize = 2, Boost = 3, NONE = 4 };

/// A template's force numbers; only Force, Drag and DragForce reach the points.
struct ForceStatistics {
    ForcePointType Type = ForcePointType::NONE;
    float Force = 0;
    float MaxSpeed = 0;
    float Drag = 0;
    float DragForce = 0;
};

/// The axes of the on-screen joystick, each in -1..1, as the force points read them.
class IJoystickAxes {
public:
    virtual ~IJoystickAxes() = default;
    virtual float Horizontal() const = 0;
    virtual float Vertical() const = 0;
};

/// The static fixed-joystick accessor: the scene's on-screen joystick
/// (Engine::FixedJoystick, else any Engine::Joystick), searched for only while
/// none is known (a destroyed one is forgotten).
class FixedJoystick {
public:
    static IJoystickAxes* Get();
    /// Replaces the scene search (tests and input layers); null restores the default search.
    static void SetFinder(std::function<IJoystickAxes*()> finder);
};

/// The start and loop voices of a force point. The start voice plays when the
/// point starts; once it is past `loopStartPercentage` of its clip the loop
/// voice joins (while the start is still meant to play). Stopping fades both
/// out; a reset stops both at once. The voices sit in the vehicle template
/// (with `disableOnCreate` and `autoReturnToPool` off); a parked voice object
/// is activated when it is played. Headless the voices are silent, but every
/// play is announced on Engine::AudioSource::played().
class ForcePointSound : public Engine::MonoBehaviour {
public:
    Engine::Ref<GameCore::Sounds::SoundSourceItem> start;
    Engine::Ref<GameCore::Sounds::SoundSourceItem> loop;
    float loopStartPercentage = 0.5f;
    float startFadeOut = 0.5f;
    float loopFadeOut = 0.5f;

    bool StartIsPlaying() const { return startIsPlaying; }
    /// The start voice plays (volume 1, no fade).
    void StartSound();
    /// Both voices fade out (start with startFadeOut, loop with loopFadeOut).
    void StopSound();
    /// Both voices stop at once.
    void ResetSound();

    void Awake() override;
    void OnDestroy() override;

private:
    /// Subscribes to the start voice's progress (once per voice).
    void Hook();
    void Progress(float progress);
    bool startIsPlaying = false;
    Engine::Ref<GameCore::Sounds::SoundSourceItem> hooked;
};

class ForcePoint : public Engine::MonoBehaviour,
                   public Game::Elements::ILevelInit,
                   public Game::Elements::ILevelStart,
                   public Game::Elements::ILevelUpdate,
                   public Game::Elements::ILevelReset {
public:
    enum class WorkType { AUTOMATIC = 0, INPUT = 1 };

    ForcePointType Type = ForcePointType::NONE;
    /// Seconds of physics time the point may work per run; zero or less: unlimited.
    float duration = -1;
    float fuelDrainPerSecond = 1;
    Engine::Ref<Engine::Transform> dragPoint;
    bool useDragForcePoint = false;
    Engine::Ref<Engine::Transform> dragForcePoint;
    bool useLookAtVector = false;
    Engine::Vector3 lookAtVector;
    WorkType _workType = WorkType::AUTOMATIC;
    /// Optional: its start and loop voices follow the point's start, stop and reset.
    Engine::Ref<ForcePointSound> forcePointSound;
    Engine::DesignerEvent OnStarted, OnStopped, OutOfTime, Reseted;
    Engine::Event<ForcePoint*> started, stopped;
    /// The body whose motion feeds drag and lift; unset: the root piece's body.
    Engine::Ref<Engine::Rigidbody> baseRigidBody;
    float engineValue = 1;

    WorkType WorkingType() const { return _workType; }
    bool IsWorking() const { return isWorking; }
    bool IsOutOfFuel() const { return outOfFuel; }
    void SetOutOfFuel(bool value) { outOfFuel = value; }
    float Force() const { return _force * engineValue; }
    float Drag() const { return drag; }
    float DragForce() const { return dragForce; }
    float WorkedTime() const { return timeCounter; }

    /// The point's share of a template's statistics.
    void SetValues(const ForceStatistics& statistics, float power);
    void StartWorking();
    void StopWorking();

    /// The body the point pushes: the first body on the point or its parents.
    Engine::Rigidbody* Rigidbody();
    /// The body whose velocity feeds drag and lift (see baseRigidBody).
    Engine::IBody* BaseBody();

    /// One physics step of a working point against the given bodies: drag push,
    /// duration, thrust. `vertical` is the joystick axis, `gravity` the length
    /// of the gravity vector. Pushes that are not finite are dropped.
    void Push(Engine::IBody& body, const Engine::IBody* baseBody, float vertical, float dt, float gravity);

    void OnInit() override;
    void OnLevelStart() override;
    void OnLevelUpdate(float deltaTime) override;
    void OnLevelReset() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void DragPush(Engine::IBody& body, float dt, float gravity);
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    Engine::Ref<Engine::Rigidbody> siteBody;
    float timeCounter = 0;
    bool isWorking = false;
    bool outOfFuel = false;
    Engine::Vector3 velocity;
    float _force = 0, drag = 0, dragForce = 0;
    Engine::Vector3 lastPos;
};

/// A one-shot explosion: sound, particles and a push on every body in reach.
/// Reached through designer event bindings; once until the next restart.
class ExplosionForce : public Engine::MonoBehaviour, public Game::Elements::ILevelReset {
public:
    /// Raised at every explosion with (force, position, radius).
    static Engine::Event<float, Engine::Vector3, float> ExplosionEvent;

    Engine::Ref<Engine::ParticleSystem> explosion;
    float force = 0;
    float radius = 2;
    bool useAudio = false;
    /// The sound played by name through the sound system when useAudio is set.
    std::string audioEffect;

    bool Exploded() const { return exploded; }
    /// The sound (fade 0, volume 1, at the origin), the particles with their
    /// children, then the engine's explosion force on every body whose
    /// position is within `radius`; then ExplosionEvent.
    void Explode();
    void OnLevelReset() override { exploded = false; }

private:
    bool exploded = false;
};

}  // namespace Scenes::Flarnow::Scripts::Forces
