/*
 * Runs a play head as a clock: Play starts it, Update adds frame time multiplied by speed, and the
 * wrap mode decides what happens at the end. Stopped and paused directors share the state Paused;
 * started_ tells them apart, so Resume revives only a paused one.
 */
#include "engine/media/Director.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Time.h"

namespace Engine {

void PlayableDirector::Awake() {
    if (playOnAwake) Play();
}

void PlayableDirector::Play() {
    state_ = PlayState::Playing;
    started_ = true;
    played.Invoke(this);
}

void PlayableDirector::Pause() {
    if (state_ != PlayState::Playing) return;
    state_ = PlayState::Paused;
    paused.Invoke(this);
}

void PlayableDirector::Resume() {
    if (started_ && state_ == PlayState::Paused) state_ = PlayState::Playing;
}

void PlayableDirector::Stop() {
    const bool wasStarted = started_;
    // The fields are settled before the event, so a handler that calls Play starts a run that is
    // not overwritten.
    state_ = PlayState::Paused;
    started_ = false;
    time_ = 0;
    if (wasStarted) stopped.Invoke(this);
}

void PlayableDirector::SetTime(double seconds) {
    if (std::isfinite(seconds)) time_ = std::clamp(seconds, 0.0, std::max(duration, 0.0));
}

void PlayableDirector::SetRootPlayableSpeed(int index, double speed) {
    if (index == 0 && std::isfinite(speed)) speed_ = speed;
}

void PlayableDirector::Update() {
    if (state_ != PlayState::Playing) return;
    time_ += static_cast<double>(Time::deltaTime()) * speed_;
    const double end = std::max(duration, 0.0);
    if (time_ < end) {
        // A negative speed runs the head back and holds it at 0.
        if (time_ < 0) time_ = 0;
        return;
    }
    switch (extrapolationMode) {
        case DirectorWrapMode::Hold:
            time_ = end;
            break;
        case DirectorWrapMode::Loop:
            // Keeps the overshoot: 2.3 s on a 2 s timeline becomes 0.3 s. fmod by a zero duration
            // would give NaN.
            time_ = end > 0 ? std::fmod(time_, end) : 0;
            break;
        case DirectorWrapMode::None:
            Stop();
            break;
    }
}

void PlayableDirector::OnDisable() {
    if (started_) Stop();
}

}  // namespace Engine
