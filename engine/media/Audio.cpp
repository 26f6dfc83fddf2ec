/*
 * Moves each source's play head on the engine clock and announces plays through one event shared
 * by all sources. Play starts the head, then Update advances it until it wraps or ends in Stop.
 * Master volume and pause live in one shared state, which a runtime reset puts back to its
 * defaults.
 */
#include "engine/media/Audio.h"

#include <algorithm>

#include "engine/runtime/Runtime.h"
#include "engine/runtime/Time.h"

namespace Engine {
namespace {

struct AudioState {
    float volume = 1;
    bool paused = false;
};

void ResetAudio();

AudioState& State() {
    static AudioState state;
    static bool subscribed = false;
    // Hooks the reset up on first use and just once, however often State runs.
    if (!subscribed) {
        subscribed = true;
        Runtime::OnReset().Add(Event<>::Handler(&ResetAudio));
    }
    return state;
}

Event<AudioSource*, AudioClip*>& PlayedEvent() {
    static Event<AudioSource*, AudioClip*> event;
    return event;
}

void ResetAudio() { State() = AudioState{}; }

}  // namespace

Event<AudioSource*, AudioClip*>& AudioSource::played() { return PlayedEvent(); }

void AudioSource::SetVolume(float value) { volume_ = std::clamp(value, 0.0f, 1.0f); }

void AudioSource::Play() {
    playing_ = clip != nullptr;
    paused_ = false;
    time_ = 0;
    // Announced even when clip is null and nothing starts playing, so handlers must cope with a
    // missing clip.
    played().Invoke(this, clip.Get());
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0;
}

void AudioSource::Pause() {
    if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(AudioClip* shot, float) { played().Invoke(this, shot); }

void AudioSource::SetTime(float seconds) {
    // Without a clip the length is 0, which pins the head to 0.
    const float length = clip ? clip->length : 0;
    time_ = std::clamp(seconds, 0.0f, length);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Update() {
    if (!playing_ || paused_ || State().paused) return;
    AudioClip* c = clip.Get();
    if (!c) {
        Stop();
        return;
    }
    // A negative pitch counts as 0 and holds the head still.
    time_ += Time::unscaledDeltaTime() * std::max(pitch, 0.0f);
    if (time_ < c->length) return;
    // The length test keeps the wrap finite: a 0.25 s clip at 0.6 s wraps to 0.1 s, a zero-length
    // one stops.
    if (loop && c->length > 0) {
        while (time_ >= c->length) time_ -= c->length;
    } else {
        Stop();
    }
}

float AudioListener::volume() { return State().volume; }
void AudioListener::SetVolume(float value) { State().volume = std::clamp(value, 0.0f, 1.0f); }
bool AudioListener::pause() { return State().paused; }
void AudioListener::SetPause(bool paused) { State().paused = paused; }

}  // namespace Engine
