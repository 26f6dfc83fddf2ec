/*
 * Turns joystick input and vehicle motion into velocity changes on a rigid body, with sound and a
 * one-shot explosion alongside. StartWorking and StopWorking flip a point's state, raise its
 * events and drive its ForcePointSound. While the state is on, FixedUpdate collects the joystick,
 * the pushed body and the reference body and hands them to Push, which applies drag, checks the
 * working time and then applies thrust. SetValues has to supply the force numbers, which start at
 * zero. The force points share one joystick lookup, which SetFinder can redirect.
 */
#include "gameplay/vehicle/ForcePoint.h"

#include <cmath>

#include "engine/runtime/Time.h"
#include "engine/ui/Joystick.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game_framework/toolbox/SceneQuery.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/VehiclePhysics.h"

namespace Scenes::Flarnow::Scripts::Forces {

using Engine::ForceMode;
using Engine::Vector3;

// ---- the joystick ----

namespace {
// Used only while a finder is installed. An axes object that is not an engine object cannot be
// tracked, so it must stay alive until SetFinder replaces the cache.
struct JoystickCache {
    std::function<IJoystickAxes*()> finder;
    IJoystickAxes* axes = nullptr;
    std::weak_ptr<Engine::detail::Life> life;  // when the joystick is an engine object
    bool tracked = false;
};
JoystickCache& Joystick() {
    static JoystickCache cache;
    return cache;
}
/// The scene's on-screen joystick, searched for while none is known.
struct SceneJoystick : IJoystickAxes {
    Engine::Ref<Engine::Joystick> stick;
    float Horizontal() const override { return stick ? stick->Horizontal() : 0; }
    float Vertical() const override { return stick ? stick->Vertical() : 0; }
    // Returns this wrapper rather than the stick, so the axes read 0 if the stick goes away
    // between searches.
    IJoystickAxes* Find() {
        if (!stick) stick = GameCore::Utils::FindObjectOfType<Engine::FixedJoystick>();
        if (!stick) stick = GameCore::Utils::FindObjectOfType<Engine::Joystick>();
        return stick ? this : nullptr;
    }
};
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

IJoystickAxes* FixedJoystick::Get() {
    JoystickCache& cache = Joystick();
    if (!cache.finder) {
        static SceneJoystick scene;
        return scene.Find();
    }
    if (cache.axes && cache.tracked) {
        // Locking keeps the block alive while its object is read; a vanished block or an empty
        // object both mean the joystick is gone.
        auto block = cache.life.lock();
        if (!block || !block->object) cache.axes = nullptr;
    }
    // A finder that returned null is asked again on the next call.
    if (!cache.axes) {
        cache.axes = cache.finder();
        auto* object = dynamic_cast<Engine::Object*>(cache.axes);
        cache.tracked = object != nullptr;
        cache.life = object ? object->LifeBlock() : std::weak_ptr<Engine::detail::Life>();
    }
    return cache.axes;
}

void FixedJoystick::SetFinder(std::function<IJoystickAxes*()> finder) {
    // Starting from a fresh cache drops the axes found by the previous finder.
    JoystickCache fresh;
    fresh.finder = std::move(finder);
    Joystick() = std::move(fresh);
}

// ---- ForcePointSound ----

namespace {
void PlayVoice(GameCore::Sounds::SoundSourceItem* voice) {
    if (!voice) return;
    if (!voice->gameObject()->activeSelf()) voice->gameObject()->SetActive(true);
    voice->Play(1, 0);
}
}  // namespace

void ForcePointSound::Awake() { Hook(); }

void ForcePointSound::Hook() {
    if (!start || hooked.Get() == start.Get()) return;
    // When the start voice is swapped, the old one must stop reporting here, or it could still
    // bring in the loop.
    if (hooked) hooked->OnUpdate = nullptr;
    hooked = start;
    start->OnUpdate = [this](float progress) { Progress(progress); };
}

void ForcePointSound::Progress(float progress) {
    if (!loop || loop->IsPlaying()) return;
    // With the default 0.5, progress of exactly 0.5 does not start the loop but 0.51 does.
    if (startIsPlaying && progress > loopStartPercentage) PlayVoice(loop.Get());
}

void ForcePointSound::StartSound() {
    // Repeated here because the start voice may have been assigned after Awake.
    Hook();
    PlayVoice(start.Get());
    startIsPlaying = true;
}

void ForcePointSound::StopSound() {
    // Cleared before the fade, so progress reports from the fading start voice cannot bring the
    // loop in.
    startIsPlaying = false;
    if (start && start->IsPlaying()) start->Stop(startFadeOut);
    if (loop && loop->IsPlaying()) loop->Stop(loopFadeOut);
}

void ForcePointSound::ResetSound() {
    startIsPlaying = false;
    if (start && start->IsPlaying()) start->Stop(0);
    if (loop && loop->IsPlaying()) loop->Stop(0);
}

void ForcePointSound::OnDestroy() {
    // The callback holds a raw pointer to this object, so it must not outlive it.
    if (hooked) hooked->OnUpdate = nullptr;
    hooked.Reset();
}

// ---- ForcePoint ----

void ForcePoint::SetValues(const ForceStatistics& statistics, float power) {
    _force = statistics.Force * power;
    drag = statistics.Drag * power;
    dragForce = statistics.DragForce * power;
}

void ForcePoint::StartWorking() {
    if (isWorking) return;
    // Set before the events, so a listener that calls StartWorking again returns at once.
    isWorking = true;
    OnStarted.Invoke();
    started.Invoke(this);
    if (forcePointSound) forcePointSound->StartSound();
}

void ForcePoint::StopWorking() {
    if (!isWorking) return;
    isWorking = false;
    OnStopped.Invoke();
    stopped.Invoke(this);
    if (forcePointSound) forcePointSound->StopSound();
}

Engine::Rigidbody* ForcePoint::Rigidbody() {
    if (!_rigidbody) _rigidbody = GetComponentInParent<Engine::Rigidbody>(true);
    return _rigidbody.Get();
}

Engine::IBody* ForcePoint::BaseBody() {
    if (baseRigidBody) return baseRigidBody.Get();
    // The vehicle leaves the site at launch, so the site's own body never moves:
    // the root piece's body tells how the vehicle flies.
    if (auto* site = Base::Instance())
        if (auto* root = site->GetBasePart())
            if (auto* body = root->ChildRigidbody()) return body;
    return siteBody.Get();
}

void ForcePoint::OnInit() {
    FixedJoystick::Get();
    if (auto* site = Base::Instance()) siteBody = site->SiteBody();
}

void ForcePoint::OnLevelStart() {
    if (auto* site = Base::Instance()) lastPos = site->transform()->position();
    outOfFuel = false;
}

void ForcePoint::OnLevelUpdate(float) {
    if (outOfFuel) StopWorking();
}

void ForcePoint::OnLevelReset() {
    // Stopping begins a fade; ResetSound below then cuts the voices, including those still fading
    // from an earlier stop. Reseted listeners still see the old WorkedTime.
    StopWorking();
    Reseted.Invoke();
    timeCounter = 0;
    if (forcePointSound) forcePointSound->ResetSound();
}

void ForcePoint::FixedUpdate() {
    if (Parts::PhysicsFrozen() || !isWorking) return;
    IJoystickAxes* joystick = FixedJoystick::Get();
    // Without a joystick the whole step is skipped: no drag, no thrust and no working time
    // counted.
    if (!joystick) return;
    Engine::Rigidbody* body = Rigidbody();
    if (!body) return;
    Push(*body, BaseBody(), joystick->Vertical(), Engine::Time::deltaTime(), Engine::Physics::gravity().Magnitude());
}

void ForcePoint::Push(Engine::IBody& body, const Engine::IBody* baseBody, float vertical, float dt, float gravity) {
    // Stored before DragPush, which reads it; a missing reference body counts as standing still.
    velocity = baseBody ? baseBody->velocity() : Vector3::Zero();
    if (useLookAtVector) transform()->LookAt(transform()->position() + lookAtVector);
    DragPush(body, dt, gravity);
    if (duration > 0) {
        timeCounter += dt;
        // With duration 1 and steps of 0.4, the third step reaches 1.2 and stops, having had drag
        // but no thrust. The counter is kept until OnLevelReset, so a restart before then ends in
        // its first step.
        if (timeCounter > duration) {
            StopWorking();
            OutOfTime.Invoke();
            return;
        }
    }
    // Force works as a multiple of gravity: dt 0.02, force 2, engine value 1, vertical 0.5 and
    // gravity 10 give a change of 0.2. A negative axis pushes backwards.
    Vector3 thrust = transform()->forward() * (dt * _force * engineValue * vertical * gravity);
    // Helps a nearly still body get going: below speed 0.3 that 0.2 becomes 2.
    if (body.velocity().Magnitude() < 0.3f) thrust = thrust * 10.0f;
    if (Finite(thrust)) body.AddForceAtPosition(thrust, transform()->position(), ForceMode::VelocityChange);
}

void ForcePoint::DragPush(Engine::IBody& body, float dt, float gravity) {
    // Also rejects NaN, and skips the extra push below, so dragForce has no effect unless drag is
    // positive.
    if (!(drag > 0)) return;
    const Vector3 forward = transform()->forward();
    const Vector3 along = Vector3::Project(velocity, forward);
    // The projection lies along the axis, so the angle is about 0 or 180; this lets forward motion
    // through and rejects backward motion.
    if (Vector3::Angle(along, forward) >= 10) return;
    const Engine::Transform* dragAt = dragPoint ? dragPoint.Get() : transform();
    // At forward speed 10, drag 0.1, dt 0.02 and gravity 10 the push is 0.2 backwards. A drag
    // point turned 60 degrees from the motion halves it.
    Vector3 push = Vector3::Project(-along, dragAt->forward()) * (dt * drag * gravity);
    if (Finite(push)) body.AddForceAtPosition(push, dragAt->position(), ForceMode::VelocityChange);
    if (useDragForcePoint && dragForcePoint) {
        Vector3 lift = dragForcePoint->forward() * (dt * dragForce * along.Magnitude() * gravity);
        if (Finite(lift)) body.AddForceAtPosition(lift, dragForcePoint->position(), ForceMode::VelocityChange);
    }
}

void ForcePoint::OnDestroy() {
    // Leaves the level's element list so that the level does not call a destroyed point.
    if (Game::LevelBase* level = Game::LevelBase::instance()) level->RemoveElement({static_cast<Game::Elements::ILevelElement*>(this)});
}

// ---- ExplosionForce ----

Engine::Event<float, Vector3, float> ExplosionForce::ExplosionEvent;

void ExplosionForce::Explode() {
    if (exploded) return;
    // Set before the pushes and the event, so a listener that triggers Explode again gets no
    // second blast.
    exploded = true;
    if (useAudio)
        if (auto* sounds = GameCore::Sounds::SoundsController::Instance()) sounds->Play(audioEffect, 0, 1, Vector3::Zero());
    if (explosion) explosion->Play(true);
    const Vector3 at = transform()->position();
    for (Engine::Rigidbody* body : GameCore::Utils::FindObjectsOfType<Engine::Rigidbody>())
        if (Vector3::Distance(body->position(), at) <= radius) body->AddExplosionForce(force, at, radius);
    ExplosionEvent.Invoke(force, at, radius);
}

}  // namespace Scenes::Flarnow::Scripts::Forces
