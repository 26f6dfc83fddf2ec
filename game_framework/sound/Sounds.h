#pragma once
// The sound system. Every sound is played by name through the one persistent
// SoundsController, made from the resource template "SoundsController". Under
// it each named sound is a SoundSource (a template AudioSource with its clip,
// volume and loop flag) whose voices (SoundSourceItem) come from a pool and
// actually play. Names are matched ignoring case; ambient names exactly.
// Random groups pick one member sound. The controller owns the player's audio
// switch, persisted under "SoundsControllerIsAudioOn", and a mute switch for
// adverts and tutorials; both act on the listener volume.
//
// Timing: cool-downs run on real time, fades on scaled time. Unknown names,
// sources without voices and duplicate names are logged and ignored.
// Main thread only.

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/media/Audio.h"
#include "engine/tween/Tween.h"
#include "game_framework/GameState.h"
#include "game_framework/UserData/UserDataValues.h"
#include "game_framework/toolbox/Pool.h"

namespace GameCore::Sounds {

enum class AmbientSoundState { NONE = 0, IDLE = 1, ACTION = 2 };

/// One voice: plays, fades, pauses, and returns to its pool when its audio ends.
class SoundSourceItem : public Utils::Pool::SceneObjectPoolItem {
public:
    bool disableOnCreate = true;
    bool autoReturnToPool = true;
    std::function<void()> OnCompleted;
    /// Progress 0..1 of the clip while playing.
    std::function<void(float)> OnUpdate;

    /// Sets the clip and plays, unless the voice already plays that clip.
    void Play(Engine::AudioClip* clip, float volume, float fadeDuration);
    /// Plays at `volume`, fading from the current volume when `fadeDuration` is not 0.
    void Play(float volume, float fadeDuration);
    /// With a fade: fades out, then stops (returned the next frame). Without: stops and returns at once.
    void Stop(float fadeDuration);
    /// Stops the audio only.
    void Stop();
    void Fade(float duration, float volume, std::function<void()> onCompleted = {});
    void Pause();
    void UnPause();

    bool IsPlaying() const { return isPlaying; }
    bool IsFading() const { return fadeTween.IsPlaying(); }
    bool Loop() const;
    void SetLoop(bool loop);
    float Volume() const;
    void SetVolume(float volume);
    Engine::AudioSource* Audio() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    mutable Engine::Ref<Engine::AudioSource> _audioSource;
    bool isPlaying = false;
    bool paused = false;
    Engine::Tween fadeTween;
    bool tweenWasPaused = false;
};

/// One named sound: its template audio source and its pool of voices.
class SoundSource : public Engine::MonoBehaviour {
public:
    float coolDown = 0.2f;
    std::vector<std::string> nextSounds;
    /// One voice at a time: a play while one plays (and is not fading out) is ignored.
    bool isSingleSound = false;

    void Play(float fadeDuration, float volume, const Engine::Vector3& position);
    void Stop(float fadeDuration);
    void Pause();
    void UnPause();
    float Volume() const;
    void SetVolume(float volume);
    /// The voices handed out now, in hand-out order.
    std::vector<SoundSourceItem*> Released() const;

private:
    Engine::AudioSource* Template() const;
    Utils::Pool::SceneObjectPool<SoundSourceItem>& Pool();
    void OnVoiceReturned(SoundSourceItem* voice);

    mutable Engine::Ref<Engine::AudioSource> _audioSource;
    std::unique_ptr<Utils::Pool::SceneObjectPool<SoundSourceItem>> _pool;
    std::vector<Engine::Ref<SoundSourceItem>> released;
    double lastTimePlayed = -std::numeric_limits<double>::infinity();
};

/// An ambient loop played on the voice under it.
class AmbientSource : public Engine::MonoBehaviour {
public:
    void Play(float fadeDuration);
    void Stop(float fadeDuration);
    void Pause();
    void UnPause();
    float Volume() const;
    void SetVolume(float volume);

private:
    Engine::AudioSource* Template() const;
    SoundSourceItem* Voice() const;
    mutable Engine::Ref<Engine::AudioSource> _audioSource;
    mutable Engine::Ref<SoundSourceItem> _soundSourceItem;
};

class SoundsController : public Engine::MonoBehaviour {
public:
    struct RandomSounds {
        std::string name;
        std::vector<std::string> names;
    };
    static constexpr const char* TemplatePath = "SoundsController";

    /// The controller: registered, else found, else made from the template;
    /// kept across scene loads with the stored audio switch applied. Null
    /// (logged) when there is no template.
    static SoundsController* Instance();

    Utils::UserData::UserDataBool isAudioOn{"SoundsControllerIsAudioOn", Utils::UserData::UserDataManager::Instance(),
                                            true};
    Engine::Event<AmbientSoundState> OnAmbientStateChanged;
    std::vector<RandomSounds> randomSounds;

    /// Plays a random group's member or the named sound; an unknown name plays
    /// nothing and is logged (once per name).
    void Play(const std::string& name, float fadeDuration = 0, float volume = 1,
              const Engine::Vector3& position = Engine::Vector3::Zero());
    void PlayRandom(const std::string& name, float fadeDuration = 0, float volume = 1,
                    const Engine::Vector3& position = Engine::Vector3::Zero());
    void Stop(const std::string& name, float fadeDuration = 0);
    void Pause(const std::string& name);
    void UnPause(const std::string& name);
    void FadeOutAllSources(float fadeDuration);
    /// Cross-fades to the ambient loop of that exact name (unknown: logged, ignored).
    void PlayAmbient(const std::string& name, float fadeDuration);
    /// The unknown names reported so far (lower case).
    const std::set<std::string>& ReportedUnknownNames() const { return reportedUnknown; }

    void SetAmbientState(AmbientSoundState state);
    AmbientSoundState CurrentAmbientSoundState() const { return currentAmbientSoundState; }

    /// The player's audio switch (persisted); setting it also unmutes or mutes.
    bool IsAudioOn() { return isAudioOn.Value(); }
    void SetIsAudioOn(bool value);
    /// Muted: listener volume 0; unmuted: 1 when the audio switch is on, else 0.
    bool Muted() const;
    void SetMuted(bool muted);

    /// The source of a name (any case), or null.
    SoundSource* FindSource(const std::string& name);

    void Awake() override;
    void OnDestroy() override;

private:
    const std::map<std::string, Engine::Ref<SoundSource>>& Sources();
    const std::map<std::string, Engine::Ref<AmbientSource>>& Ambients();
    /// The first group of that (lower-cased) name, or null.
    const RandomSounds* FindGroup(const std::string& lowerName) const;
    void ReportUnknown(const std::string& lowerName);

    std::set<std::string> reportedUnknown;
    std::optional<std::map<std::string, Engine::Ref<SoundSource>>> _sourcesDict;
    std::optional<std::map<std::string, Engine::Ref<AmbientSource>>> _ambientDict;
    AmbientSoundState currentAmbientSoundState = AmbientSoundState::NONE;
    Engine::Ref<AmbientSource> lastAmbient;
};

/// Layered ambient voices whose volumes follow the controller's ambient state.
class StateAmbientSource : public Engine::MonoBehaviour {
public:
    struct AmbientSourceSetup {
        AmbientSoundState state = AmbientSoundState::NONE;
        Engine::Ref<SoundSourceItem> source;
        Engine::Ref<Engine::AudioClip> clip;
        float fadeInDuration = 0;
        float fadeOutDuration = 0;
        float maxVolume = 1;
        float minVolume = 0;
    };
    std::vector<AmbientSourceSetup> setups;

    void Start() override;
    void OnDestroy() override;
    /// Stops the voice of one setup with its fade-out.
    void StopSetup(size_t index);

private:
    void OnStateChanged(AmbientSoundState state);
    Engine::Ref<SoundsController> subscribed;
};

/// Plays a sound when the game enters one of its states, stops it otherwise (when asked).
class GameStateSound : public Engine::MonoBehaviour {
public:
    std::string sound;
    std::vector<GameState> validStates;
    bool StopOnInvalidState = false;
    float fadeIn = 0, fadeOut = 0, volume = 1;

    void OnEnable() override;
    void OnDisable() override;
    void OnStateChanged(GameState state, const StateArgs& args);
};

/// Plays a sound while colliders stay in its trigger volume.
class PhysicSound : public Engine::MonoBehaviour {
public:
    std::string TriggerSound;
    bool isPlayingOnTrigger = false;
    bool triggerStay = false;

    void OnTriggerStay(Engine::Collider* other) override;
    void OnTriggerExit(Engine::Collider* other) override;
    void FixedUpdate() override;
};

/// A named sound for designer events.
class Sound : public Engine::MonoBehaviour {
public:
    std::string soundName;
    void Play();
    void Stop();
    void Pause();
    /// Forms for events with an argument: the same calls (the value is not used).
    void PlayWith(float) { Play(); }
    void StopWith(float) { Stop(); }
    void PauseWith(float) { Pause(); }
};

/// A Sound that plays when the button on its object is clicked.
class ButtonSound : public Sound {
public:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace GameCore::Sounds
