#pragma once
// Audio stand-ins: clips with a length, sources that play them on the engine
// clock (silent, but with real timing), and the global listener volume.
//
// A playing source advances by the unscaled frame time x pitch in its Update
// (audio ignores the time scale) and, unless it loops, stops by itself at the
// end of its clip: isPlaying turns false and time returns to 0. Sources stop
// when disabled or deactivated; with playOnAwake they start when enabled.
// AudioListener::pause holds every source. Every Play and PlayOneShot is
// announced on AudioSource::played() (the test driver records sounds there).
// Main thread only.

#include <string>

#include "engine/scene/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/data/Resources.h"

namespace Engine {

/// {"type": "Engine.AudioClip", "name": "Click", "fields": {"length": 0.25}}
class AudioClip : public ScriptableObject {
public:
    /// Seconds.
    float length = 1;
    int frequency = 44100;
    int channels = 2;
};

class AudioSource : public Behaviour {
public:
    Ref<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    float pitch = 1;
    float spatialBlend = 0;
    int priority = 128;

    float volume() const { return volume_; }
    /// Clamped to [0, 1].
    void SetVolume(float value);

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    /// Plays `clip` once beside the main clip; only announced (it does not change this source's state).
    void PlayOneShot(AudioClip* clip, float volumeScale = 1);

    bool isPlaying() const { return playing_ && !paused_; }
    /// Seconds into the clip.
    float time() const { return time_; }
    void SetTime(float seconds);

    /// Raised by Play (with the source's clip) and PlayOneShot (with the shot's clip).
    static Event<AudioSource*, AudioClip*>& played();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    float volume_ = 1;  // designer field "volume"

private:
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
};

class AudioListener : public Behaviour {
public:
    /// The master volume, 0..1 (0 mutes everything).
    static float volume();
    static void SetVolume(float value);
    static bool pause();
    static void SetPause(bool paused);
};

}  // namespace Engine
