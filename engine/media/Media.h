#pragma once
// Video, animation and particle stand-ins: silent and invisible headless, with
// real timing on the engine clock (each advances in its Update while enabled
// on an active object). Main thread only.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/core/Event.h"
#include "engine/data/Resources.h"
#include "engine/ui/Camera.h"

namespace Engine {

/// {"type": "Engine.VideoClip", "fields": {"length": 12.5}}
class VideoClip : public ScriptableObject {
public:
    float length = 1;
    int width = 1280, height = 720;
};

/// Plays a clip or a URL into a render texture. A URL source has the length
/// set by SetUrlLength (other URLs play for the default length, 0 s unless
/// SetDefaultUrlLength says otherwise, and end at once). prepare
/// completes in the next frame's Update; the end of a non-looping clip stops
/// the player and raises loopPointReached, as does each wrap of a looping one.
class VideoPlayer : public Behaviour {
public:
    enum class Source { VideoClip, Url };
    Source source = Source::VideoClip;
    Ref<VideoClip> clip;
    std::string url;
    bool isLooping = false;
    bool playOnAwake = true;
    bool audioMuted = true;
    float playbackSpeed = 1;
    Ref<RenderTexture> targetTexture;

    Event<VideoPlayer*> prepareCompleted;
    Event<VideoPlayer*> loopPointReached;
    Event<VideoPlayer*> started;

    void Prepare();
    void Play();
    void Pause();
    void Stop();
    bool isPrepared() const { return prepared_; }
    bool isPlaying() const { return playing_; }
    double time() const { return time_; }
    /// Seconds of the current source.
    double length() const;
    /// Declares the length of the video at `url` (tests, device profiles).
    static void SetUrlLength(const std::string& url, double seconds);
    /// The length of URLs without a declared one (headless players of downloaded clips).
    static void SetDefaultUrlLength(double seconds);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool preparing_ = false, prepared_ = false, playing_ = false, playWhenPrepared_ = false;
    double time_ = 0;
};

/// One timed state of an animator: it lasts `length` seconds, then moves on to
/// `next` (or holds its last frame when `next` is empty and it does not loop),
/// and fires its events as the state's time passes them.
struct AnimatorState {
    struct TimedEvent {
        float time = 0;
        std::string name;
    };
    std::string name;
    float length = 1;
    bool loop = false;
    std::string next;
    std::vector<TimedEvent> events;
};

/// A transition taken when its trigger is set (or its bool parameter is
/// true), from `from` ("" or "Any": from any state) to `to`.
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::string trigger;
    std::string boolParameter;
    bool boolValue = true;
};

/// Parameters by name (float, int, bool, trigger), timed states and the
/// transitions between them. Triggers stay set until a transition uses them
/// or ResetTrigger. Events are delivered to onEvent and to every component on
/// the object through the designer-method table (a registered no-argument or
/// string method of that name).
class Animator : public Behaviour {
public:
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    std::string defaultState;
    float speed = 1;
    Event<const std::string&> onEvent;

    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    float GetFloat(const std::string& name) const;
    void SetInteger(const std::string& name, int value) { ints_[name] = value; }
    int GetInteger(const std::string& name) const;
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(const std::string& name) const;

    void Play(const std::string& state, float normalizedTime = 0);
    /// Back to the default state with every parameter cleared.
    void Rebind();
    /// Advances by `seconds` x speed (Update calls it with the scaled frame time).
    void Advance(float seconds);
    const std::string& currentState() const { return current_; }
    /// Seconds into the current state over its length.
    float normalizedTime() const;
    bool IsInState(const std::string& state) const { return current_ == state; }

    void OnEnable() override;
    void Update() override { Advance(Time()); }

private:
    static float Time();
    const AnimatorState* Find(const std::string& name) const;
    void Enter(const std::string& name, float normalizedTime);
    void TakeTransitions();
    void Fire(const std::string& event);

    std::map<std::string, float> floats_;
    std::map<std::string, int> ints_;
    std::map<std::string, bool> bools_, triggers_;
    std::string current_;
    float stateTime_ = 0;
    bool entered_ = false;
};

/// What a particle system does while no camera sees it, by the original engine's
/// names. Headless nothing is drawn, so nothing is ever culled and every mode
/// simulates; the mode is kept for designer data and the code that sets it.
enum class ParticleSystemCullingMode { Automatic, PauseAndCatchup, Pause, AlwaysSimulate };

/// Particles as counts, lifetimes and motion: emission over time adds rateOverTime
/// particles per second while playing (up to maxParticles), Emit adds at once,
/// each lives startLifetime seconds. A particle starts at the object's position
/// with startSpeed along a direction inside a cone of shapeAngle degrees around
/// the object's forward axis (random, from the engine's seeded random numbers),
/// and moves in world space, pulled by kGravity times gravityModifier. isPlaying
/// stays true while emitting or while particles are alive.
class ParticleSystem : public Behaviour {
public:
    struct Particle {
        Vector3 position;
        float remainingLifetime = 0;
        float startLifetime = 0;
        Vector3 velocity;
    };
    static constexpr Vector3 kGravity{0, -9.81f, 0};
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 5;
    Color startColor = Color::White();
    int maxParticles = 1000;
    bool emissionEnabled = true;
    float rateOverTime = 10;
    float rateOverDistance = 0;
    float simulationSpeed = 1;
    float startSpeed = 5;
    float gravityModifier = 0;
    float shapeAngle = 25;  ///< degrees, 0..90
    ParticleSystemCullingMode cullingMode = ParticleSystemCullingMode::Automatic;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);
    void Clear(bool withChildren = true);
    void Emit(int count);
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& GetParticles() const { return particles_; }
    void SetParticles(std::vector<Particle> particles);
    float time() const { return time_; }

    void OnEnable() override;
    void Update() override;

private:
    std::vector<Particle> particles_;
    bool emitting_ = false;
    float time_ = 0, emitCarry_ = 0;
};

}  // namespace Engine
