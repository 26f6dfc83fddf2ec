/*
 * Simulates video, animation and particles as state moved forward by time steps. A video player
 * prepares, then plays, raising events when it is ready, starts and reaches the end. An animator
 * is a state machine: parameters feed TakeTransitions, Advance moves the current state's clock,
 * and Fire passes its events to the other components of the game object. A particle system emits,
 * ages and moves its particles. URL lengths are shared by all video players and cleared on a
 * runtime reset.
 */
#include "engine/media/Media.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Random.h"

namespace Engine {
namespace {

double& DefaultUrlLength() {
    static double seconds = 0;
    return seconds;
}

std::map<std::string, double>& UrlLengths() {
    static std::map<std::string, double> lengths;
    static bool subscribed = false;
    // The reset is hooked up on first use, just once, and also covers DefaultUrlLength, which has
    // no hook of its own.
    if (!subscribed) {
        subscribed = true;
        Runtime::OnReset().Add(Event<>::Handler(+[] {
            UrlLengths().clear();
            DefaultUrlLength() = 0;
        }));
    }
    return lengths;
}

}  // namespace

// ---- VideoPlayer -----------------------------------------------------------------

void VideoPlayer::SetUrlLength(const std::string& address, double seconds) { UrlLengths()[address] = seconds; }

void VideoPlayer::SetDefaultUrlLength(double seconds) {
    UrlLengths();  // subscribes the reset
    DefaultUrlLength() = seconds < 0 ? 0 : seconds;
}

double VideoPlayer::length() const {
    if (source == Source::VideoClip) return clip ? clip->length : 0.0;
    auto it = UrlLengths().find(url);
    // An address with no length of its own falls back to the default, which is 0 until set.
    return it == UrlLengths().end() ? DefaultUrlLength() : it->second;
}

void VideoPlayer::Prepare() {
    if (!prepared_) preparing_ = true;
}

void VideoPlayer::Play() {
    // An unprepared player cannot start at once: the request is remembered, and Update calls Play
    // again when preparation completes.
    if (!prepared_) {
        Prepare();
        playWhenPrepared_ = true;
        return;
    }
    if (!playing_) {
        playing_ = true;
        started.Invoke(this);
    }
}

void VideoPlayer::Pause() {
    playing_ = false;
    playWhenPrepared_ = false;
}

void VideoPlayer::Stop() {
    // Unlike Pause, this also drops the prepared state, so the next Play has to prepare again.
    playing_ = playWhenPrepared_ = preparing_ = prepared_ = false;
    time_ = 0;
}

void VideoPlayer::OnEnable() {
    if (playOnAwake) Play();
}

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::Update() {
    if (preparing_) {
        preparing_ = false;
        prepared_ = true;
        prepareCompleted.Invoke(this);
        // Read after the event, so a prepareCompleted handler that calls Pause or Stop cancels the
        // pending start.
        if (playWhenPrepared_) {
            playWhenPrepared_ = false;
            Play();
        }
        return;
    }
    if (!playing_) return;
    time_ += Time::deltaTime() * playbackSpeed;
    const double end = length();
    if (time_ < end) return;
    // Looping keeps the overshoot: 5.5 s on a 5 s video becomes 0.5 s. A zero length takes the
    // other branch, since fmod by 0 gives NaN.
    if (isLooping && end > 0) {
        time_ = std::fmod(time_, end);
        loopPointReached.Invoke(this);
    } else {
        time_ = end;
        playing_ = false;
        loopPointReached.Invoke(this);
    }
}

// ---- Animator --------------------------------------------------------------------

float Animator::Time() { return Engine::Time::deltaTime(); }

float Animator::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

int Animator::GetInteger(const std::string& name) const {
    auto it = ints_.find(name);
    return it == ints_.end() ? 0 : it->second;
}

void Animator::SetBool(const std::string& name, bool value) {
    bools_[name] = value;
    // A bool can change the state at once, while SetTrigger only leaves its mark for the next
    // TakeTransitions.
    TakeTransitions();
}

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::SetTrigger(const std::string& name) { triggers_[name] = true; }
void Animator::ResetTrigger(const std::string& name) { triggers_.erase(name); }
bool Animator::IsTriggerSet(const std::string& name) const { return triggers_.count(name) > 0; }

const AnimatorState* Animator::Find(const std::string& name) const {
    for (const AnimatorState& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

// An unknown name still becomes the current state, with its clock at 0. For a known one
// normalizedTime is a fraction of the length: 0.5 of a 2 s state starts at 1 s.
void Animator::Enter(const std::string& name, float normalizedTime) {
    current_ = name;
    const AnimatorState* s = Find(name);
    stateTime_ = s ? std::max(normalizedTime, 0.0f) * s->length : 0.0f;
    entered_ = true;
}

void Animator::Play(const std::string& state, float normalizedTime) { Enter(state, normalizedTime); }

void Animator::Rebind() {
    floats_.clear();
    ints_.clear();
    bools_.clear();
    triggers_.clear();
    Enter(defaultState.empty() && !states.empty() ? states.front().name : defaultState, 0);
}

float Animator::normalizedTime() const {
    const AnimatorState* s = Find(current_);
    return s && s->length > 0 ? stateTime_ / s->length : 0.0f;
}

void Animator::OnEnable() {
    // Re-enabling keeps the state and parameters, and a Play made before the first enable is not
    // overridden.
    if (!entered_) Rebind();
}

// The first match in list order wins, and at most one transition is taken per call. A trigger
// takes precedence over a bool on the same transition; one with neither is never taken.
void Animator::TakeTransitions() {
    for (const AnimatorTransition& t : transitions) {
        if (!t.from.empty() && t.from != "Any" && t.from != current_) continue;
        if (!t.trigger.empty()) {
            if (!IsTriggerSet(t.trigger)) continue;
            // Used up only after from has matched, so the trigger stays set while no transition
            // can take it.
            triggers_.erase(t.trigger);
        } else if (!t.boolParameter.empty()) {
            // Without the test against current_, a bool that keeps its value would re-enter the
            // state on each call and hold its clock at 0.
            if (GetBool(t.boolParameter) != t.boolValue || t.to == current_) continue;
        } else {
            continue;
        }
        Enter(t.to, 0);
        return;
    }
}

void Animator::Fire(const std::string& event) {
    onEvent.Invoke(event);
    for (const auto& c : gameObject()->components()) {
        if (!c || !c->IsAlive() || c.get() == this) continue;
        const TypeInfo* type = c->GetType();
        const MethodInfo* m = type ? type->FindMethod(event) : nullptr;
        if (!m) continue;
        void* self = type->fromObject(c.get());
        // A method without an argument is called plainly, one taking a string gets the current
        // state's name, and other signatures are skipped.
        if (!m->argument) {
            Runtime::Guard("animation event", [&] { m->invoke(self, nullptr); });
        } else if (m->argument->kind == ValueKind::String) {
            Runtime::Guard("animation event", [&] { m->invoke(self, &current_); });
        }
    }
}

void Animator::Advance(float seconds) {
    // Comes before the seconds and speed test, so transitions are taken even while the clock
    // stands still.
    TakeTransitions();
    const AnimatorState* s = Find(current_);
    if (!s || seconds <= 0 || speed <= 0) return;
    const std::string state = current_;
    const float before = stateTime_;
    stateTime_ += seconds * speed;
    for (const auto& e : s->events)
        if (e.time > before && e.time <= stateTime_) {
            Fire(e.name);
            // A handler moved the animator to another state, so s and this time span no longer
            // describe the current one.
            if (current_ != state) return;
        }
    if (s->length <= 0 || stateTime_ < s->length) return;
    if (s->loop) {
        // From 0.9 s, a 0.2 s step on a 1 s loop fires events in (0.9, 1.1], wraps to 0.1 s, then
        // fires those up to 0.1 s.
        stateTime_ = std::fmod(stateTime_, s->length);
        for (const auto& e : s->events)
            if (e.time <= stateTime_) Fire(e.name);
    } else if (!s->next.empty()) {
        // The overshoot is dropped: the next state starts at 0.
        Enter(s->next, 0);
    } else {
        stateTime_ = s->length;
    }
}

// ---- ParticleSystem ----------------------------------------------------------------

void ParticleSystem::Play(bool withChildren) {
    emitting_ = true;
    time_ = 0;
    if (withChildren)
        for (ParticleSystem* child : GetComponentsInChildren<ParticleSystem>())
            if (child != this) child->Play(false);
}

void ParticleSystem::Stop(bool withChildren) {
    // Live particles stay, and Update goes on ageing and moving them; Clear is what removes them.
    emitting_ = false;
    if (withChildren)
        for (ParticleSystem* child : GetComponentsInChildren<ParticleSystem>())
            if (child != this) child->Stop(false);
}

void ParticleSystem::Clear(bool withChildren) {
    particles_.clear();
    if (withChildren)
        for (ParticleSystem* child : GetComponentsInChildren<ParticleSystem>())
            if (child != this) child->Clear(false);
}

void ParticleSystem::Emit(int count) {
    const Vector3 origin = transform()->position();
    const Quaternion rotation = transform()->rotation();
    constexpr float kRadians = 3.14159265358979f / 180.0f;
    const float cone = std::clamp(shapeAngle, 0.0f, 90.0f) * kRadians;
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        const float tilt = cone > 0 ? Random::Range(0.0f, cone) : 0.0f;
        const float turn = cone > 0 ? Random::Range(0.0f, 360.0f) * kRadians : 0.0f;
        // A unit vector tilted from local +Z by at most the cone angle, so its speed is
        // startSpeed. A cone of 0 gives (0, 0, 1) without drawing random numbers.
        const Vector3 local(std::sin(tilt) * std::cos(turn), std::sin(tilt) * std::sin(turn), std::cos(tilt));
        particles_.push_back({origin, startLifetime, startLifetime, rotation * local * startSpeed});
    }
}

void ParticleSystem::SetParticles(std::vector<Particle> particles) {
    // Extra particles are cut from the end; a negative maxParticles counts as 0, since resize
    // takes an unsigned size.
    if (static_cast<int>(particles.size()) > maxParticles) particles.resize(std::max(maxParticles, 0));
    particles_ = std::move(particles);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play(false);
}

void ParticleSystem::Update() {
    const float dt = Engine::Time::deltaTime() * simulationSpeed;
    if (dt <= 0) return;
    for (Particle& p : particles_) p.remainingLifetime -= dt;
    // Expired particles go before emission, which frees room under maxParticles for new ones.
    std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= 0; });
    const Vector3 pull = kGravity * (gravityModifier * dt);
    for (Particle& p : particles_) {
        p.velocity = p.velocity + pull;
        p.position = p.position + p.velocity * dt;
    }
    if (!emitting_) return;
    time_ += dt;
    if (emissionEnabled && rateOverTime > 0) {
        // The fraction carries over: at 10 per second and 0.25 s steps, 2.5 emits 2 and keeps 0.5,
        // then 3.0 emits 3.
        emitCarry_ += rateOverTime * dt;
        const int whole = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(whole);
        // Emitting after the movement loop leaves new particles at their origin with full lifetime
        // until the next update.
        Emit(whole);
    }
    if (!looping && time_ >= duration) emitting_ = false;
}

}  // namespace Engine
