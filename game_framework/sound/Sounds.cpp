/*
 * Plays sounds by name. SoundsController finds a SoundSource, or picks one from a random group,
 * and the source takes a SoundSourceItem voice from its pool, copies its own AudioSource settings
 * to it and plays it. When the voice goes back to the pool, the source drops it and may start
 * follow-up sounds. Ambient loops use one fixed voice each, and StateAmbientSource fades layered
 * voices as the ambient state changes. The small components at the end turn game states, triggers
 * and buttons into controller calls; they fetch the controller through Instance, which can return
 * null.
 */
#include "game_framework/sound/Sounds.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Debug.h"
#include "engine/data/Instantiate.h"
#include "engine/runtime/Time.h"
#include "engine/math/Random.h"
#include "engine/ui/Button.h"
#include "game_framework/GameController.h"
#include "game_framework/toolbox/Singletons.h"

namespace GameCore::Sounds {

using Engine::AudioClip;
using Engine::AudioSource;
using Engine::Vector3;

namespace {
std::string Lower(std::string text) {
    // The unsigned char parameter matters: passing a negative char to tolower is undefined. Bytes
    // are converted singly, so multi-byte letters are not folded.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A function-local static is built on first use, so it does not depend on the initialisation order
// of other files.
Engine::Ref<SoundsController>& Registered() {
    static Engine::Ref<SoundsController> instance;
    return instance;
}

template <typename T>
T* Cached(Engine::Ref<T>& cache, const Engine::Component* owner) {
    // A failed lookup is not remembered, so it is repeated on each call until the component
    // exists.
    if (!cache) cache = owner->GetComponent<T>();
    return cache.Get();
}
}  // namespace

// ---- voices -------------------------------------------------------------------

AudioSource* SoundSourceItem::Audio() const { return Cached(_audioSource, this); }

void SoundSourceItem::Awake() {
    // A voice placed in the template parks itself; one made by its pool is already parked.
    if (disableOnCreate && !OnReturningToPool) gameObject()->SetActive(false);
}

// If the same clip is already sounding, the call does nothing, and the new volume and fade are
// ignored too.
void SoundSourceItem::Play(AudioClip* clip, float volume, float fadeDuration) {
    AudioSource* audio = Audio();
    if (!audio) return;
    if (audio->isPlaying() && audio->clip.Get() == clip) return;
    audio->clip = clip;
    Play(volume, fadeDuration);
}

// Starts the source on its current clip. The fade sets no starting volume, so a caller wanting a
// rise from silence has to have the source at zero beforehand.
void SoundSourceItem::Play(float volume, float fadeDuration) {
    AudioSource* audio = Audio();
    if (!audio) return;
    isPlaying = true;
    paused = false;
    audio->Play();
    if (fadeDuration != 0) {
        Fade(fadeDuration, volume);
    } else {
        // A fade still running would overwrite the volume set on the next line.
        fadeTween.Kill();
        audio->SetVolume(volume);
    }
}

// The two ways of stopping end differently. Without a fade the voice returns to its pool here and
// OnCompleted is not called. With a fade the audio stops only when the fade completes, isPlaying
// stays true, and the next Update sees the silence, calls OnCompleted and returns the voice if
// autoReturnToPool is set.
void SoundSourceItem::Stop(float fadeDuration) {
    if (fadeDuration != 0) {
        Fade(fadeDuration, 0, [this] { Stop(); });
        return;
    }
    fadeTween.Kill();
    Stop();
    isPlaying = false;
    ReturnObjectToPool();
}

void SoundSourceItem::Stop() {
    if (AudioSource* audio = Audio()) audio->Stop();
    // Update skips paused voices, so the flag has to be cleared for it to notice that the voice
    // has ended.
    paused = false;
}

// Moves the volume to the target over the duration, replacing a fade in progress. Without an
// AudioSource nothing starts and onCompleted is not called.
void SoundSourceItem::Fade(float duration, float volume, std::function<void()> onCompleted) {
    // The old fade is killed first because its OnKill handler empties fadeTween; run after the
    // assignment below, it would drop the new fade's handle.
    fadeTween.Kill();
    AudioSource* audio = Audio();
    if (!audio) return;
    fadeTween = Engine::Tweens::Volume(audio, volume, duration);
    fadeTween.OnKill([this] { fadeTween = {}; });
    if (onCompleted) fadeTween.OnComplete(std::move(onCompleted));
}

void SoundSourceItem::Pause() {
    if (fadeTween.IsPlaying()) {
        fadeTween.Pause();
        // Remembers that a fade was interrupted here, so UnPause resumes only a fade that Pause
        // stopped.
        tweenWasPaused = true;
    }
    if (AudioSource* audio = Audio()) audio->Pause();
    // A paused source does not report that it is playing; without this flag Update would take the
    // pause for the end of the sound.
    paused = true;
}

void SoundSourceItem::UnPause() {
    if (tweenWasPaused) {
        fadeTween.Play();
        tweenWasPaused = false;
    }
    if (AudioSource* audio = Audio()) audio->UnPause();
    paused = false;
}

bool SoundSourceItem::Loop() const { return Audio() && Audio()->loop; }
void SoundSourceItem::SetLoop(bool loop) {
    if (AudioSource* audio = Audio()) audio->loop = loop;
}
float SoundSourceItem::Volume() const { return Audio() ? Audio()->volume() : 0.0f; }
void SoundSourceItem::SetVolume(float volume) {
    if (AudioSource* audio = Audio()) audio->SetVolume(volume);
}

// Detects the end of a sound by polling the source, so a looping source does not end until it is
// stopped.
void SoundSourceItem::Update() {
    if (!isPlaying || paused) return;
    AudioSource* audio = Audio();
    if (audio && audio->isPlaying()) {
        // Reports progress as a fraction: 1.5 seconds into a 6 second clip gives 0.25. The length
        // check avoids dividing by zero.
        if (OnUpdate && audio->clip && audio->clip->length > 0) OnUpdate(audio->time() / audio->clip->length);
        return;
    }
    // Cleared before the callback so that one ending is reported once.
    isPlaying = false;
    if (OnCompleted) OnCompleted();
    if (autoReturnToPool) ReturnObjectToPool();
}

// The fade's callbacks capture this object, so they must not be left to run after it is gone.
void SoundSourceItem::OnDestroy() {
    fadeTween.Kill();
    if (_audioSource) Engine::Tweens::Kill(_audioSource.Get());
}

// ---- named sounds -------------------------------------------------------------

AudioSource* SoundSource::Template() const { return Cached(_audioSource, this); }

// Created on first use. The callback lets the source keep its released list in step with what the
// pool has out.
Utils::Pool::SceneObjectPool<SoundSourceItem>& SoundSource::Pool() {
    if (!_pool)
        _pool = std::make_unique<Utils::Pool::SceneObjectPool<SoundSourceItem>>(
            transform(), [this](SoundSourceItem* voice) { OnVoiceReturned(voice); });
    return *_pool;
}

// Returns a copy because stopping a voice can send it back to the pool, and OnVoiceReturned then
// erases it from released. Looping over released itself would break on that erase.
std::vector<SoundSourceItem*> SoundSource::Released() const {
    std::vector<SoundSourceItem*> voices;
    for (const auto& voice : released)
        if (voice) voices.push_back(voice.Get());
    return voices;
}

void SoundSource::Play(float fadeDuration, float volume, const Vector3& position) {
    std::erase_if(released, [](const Engine::Ref<SoundSourceItem>& v) { return !v; });
    // A single sound that is playing steadily ignores the new request; one that is fading, in or
    // out, is cut and replaced.
    if (isSingleSound && !released.empty()) {
        SoundSourceItem* first = released.front().Get();
        if (!first->IsFading()) return;
        first->Stop(0);
    }
    // Real time is used, so the cool-down does not follow the game's time scale. With a coolDown
    // of 0.5 and a last play at 10.0, a call at 10.3 is dropped and one at 10.5 plays. Dropped
    // calls do not extend the wait.
    double now = Engine::Time::realtimeSinceStartupAsDouble();
    if (now - lastTimePlayed < coolDown) return;
    if (!Pool().Origin() && Pool().FreeItems() == 0) {
        Engine::Debug::LogError("Sound '" + ObjectName() + "' has no voice to play on");
        return;
    }
    // Set only after the checks above, so a refused request does not start a cool-down.
    lastTimePlayed = now;
    SoundSourceItem* voice = Pool().GetItem();
    AudioSource* source = Template();
    // The requested volume scales the template's: 0.8 on the source and 0.5 asked for gives 0.4.
    // Without a template the clip is null and the base volume is 1.
    voice->Play(source ? source->clip.Get() : nullptr, (source ? source->volume() : 1.0f) * volume, fadeDuration);
    voice->SetLoop(source && source->loop);
    voice->transform()->SetPosition(position);
    released.emplace_back(voice);
}

void SoundSource::Stop(float fadeDuration) {
    for (SoundSourceItem* voice : Released()) voice->Stop(fadeDuration);
}
void SoundSource::Pause() {
    for (SoundSourceItem* voice : Released()) voice->Pause();
}
void SoundSource::UnPause() {
    for (SoundSourceItem* voice : Released()) voice->UnPause();
}
float SoundSource::Volume() const { return Template() ? Template()->volume() : 0.0f; }
// Changes the template only, so it is heard from the next Play on; voices already sounding keep
// their volume.
void SoundSource::SetVolume(float volume) {
    if (AudioSource* source = Template()) source->SetVolume(volume);
}

// Does not ask why the voice came back, so a sound that was stopped starts its nextSounds as well.
// A voice not in the list is ignored, so a second return of the same voice does not start them
// twice.
void SoundSource::OnVoiceReturned(SoundSourceItem* voice) {
    auto it = std::find_if(released.begin(), released.end(),
                           [voice](const Engine::Ref<SoundSourceItem>& v) { return v.Get() == voice; });
    if (it == released.end()) return;
    // Erased before the follow-ups start, so a single sound that names itself in nextSounds does
    // not find its old voice and refuse to play.
    released.erase(it);
    if (nextSounds.empty()) return;
    if (SoundsController* controller = SoundsController::Instance())
        for (const std::string& name : nextSounds) controller->Play(name, 0, 1, Vector3::Zero());
}

// ---- ambient loops ------------------------------------------------------------

AudioSource* AmbientSource::Template() const { return Cached(_audioSource, this); }
SoundSourceItem* AmbientSource::Voice() const {
    // The search includes inactive children, because a voice may have parked itself by switching
    // its object off.
    if (!_soundSourceItem) _soundSourceItem = GetComponentInChildren<SoundSourceItem>(true);
    return _soundSourceItem.Get();
}

void AmbientSource::Play(float fadeDuration) {
    SoundSourceItem* voice = Voice();
    AudioSource* source = Template();
    if (!voice || !source) return;
    // The voice may be parked, so its object and component are switched on before it plays.
    voice->gameObject()->SetActive(true);
    voice->SetEnabled(true);
    voice->Play(source->clip.Get(), source->volume(), fadeDuration);
}
void AmbientSource::Stop(float fadeDuration) {
    if (SoundSourceItem* voice = Voice()) voice->Stop(fadeDuration);
}
void AmbientSource::Pause() {
    if (SoundSourceItem* voice = Voice()) voice->Pause();
}
void AmbientSource::UnPause() {
    if (SoundSourceItem* voice = Voice()) voice->UnPause();
}
float AmbientSource::Volume() const { return Template() ? Template()->volume() : 0.0f; }
// Changes the template; the voice takes this volume at the next Play that starts the clip.
void AmbientSource::SetVolume(float volume) {
    if (AudioSource* source = Template()) source->SetVolume(volume);
}

// ---- the controller ------------------------------------------------------------

SoundsController* SoundsController::Instance() {
    if (Registered()) return Registered().Get();
    SoundsController* found = Utils::FindObjectOfType<SoundsController>();
    if (!found) {
        auto* prefab = Engine::Resources::Load<Engine::GameObject>(TemplatePath);
        Engine::GameObject* object = prefab ? Engine::Instantiate(prefab) : nullptr;
        found = object ? object->GetComponent<SoundsController>() : nullptr;
        if (!found) {
            Engine::Debug::LogError(std::string("There is no prefab of SoundsController at path: ") + TemplatePath);
            return nullptr;
        }
    }
    Registered() = found;
    Engine::Object::DontDestroyOnLoad(found->transform()->root()->gameObject());
    // Applies the stored switch to the listener, since a found controller may not have done so
    // yet.
    found->SetIsAudioOn(found->isAudioOn.Value());
    return found;
}

void SoundsController::Awake() {
    // Only one controller is kept: a second one removes its own object. The comparison with this
    // covers a controller that Instance has already registered.
    if (Registered() && Registered().Get() != this) {
        Engine::Object::Destroy(gameObject());
        return;
    }
    Registered() = this;
    // Moved to the top level, since the engine keeps root objects across scene loads; its world
    // position is kept.
    transform()->SetParent(nullptr, true);
    Engine::Object::DontDestroyOnLoad(gameObject());
    // The stored switch holds from the start, however the controller came to be.
    SetMuted(Muted());
}

void SoundsController::OnDestroy() {
    // A duplicate being destroyed must not unregister the controller still in use.
    if (Registered().Get() == this) Registered().Reset();
}

// Builds the name map on first use, so sources added under the controller later are not found.
// Keys are lower case, which makes "Click" and "CLICK" duplicates.
const std::map<std::string, Engine::Ref<SoundSource>>& SoundsController::Sources() {
    if (!_sourcesDict) {
        _sourcesDict.emplace();
        for (SoundSource* source : GetComponentsInChildren<SoundSource>()) {
            std::string key = Lower(source->ObjectName());
            if (!_sourcesDict->emplace(key, source).second)
                Engine::Debug::LogWarning("Duplicate sound name '" + source->ObjectName() + "': the first one is kept");
        }
    }
    return *_sourcesDict;
}

// Unlike the sound names, ambient names keep their case, so PlayAmbient needs an exact match.
const std::map<std::string, Engine::Ref<AmbientSource>>& SoundsController::Ambients() {
    if (!_ambientDict) {
        _ambientDict.emplace();
        for (AmbientSource* source : GetComponentsInChildren<AmbientSource>()) {
            if (!_ambientDict->emplace(source->ObjectName(), source).second)
                Engine::Debug::LogWarning("Duplicate ambient name '" + source->ObjectName() + "': the first one is kept");
        }
    }
    return *_ambientDict;
}

SoundSource* SoundsController::FindSource(const std::string& name) {
    const auto& sources = Sources();
    auto it = sources.find(Lower(name));
    return it == sources.end() ? nullptr : it->second.Get();
}

// Expects a name already in lower case. The pointer refers into randomSounds and holds only while
// that list is unchanged.
const SoundsController::RandomSounds* SoundsController::FindGroup(const std::string& lowerName) const {
    for (const RandomSounds& group : randomSounds)
        if (Lower(group.name) == lowerName) return &group;
    return nullptr;
}

// Groups are looked up first, so a group hides a single sound of the same name.
void SoundsController::Play(const std::string& name, float fadeDuration, float volume, const Vector3& position) {
    std::string key = Lower(name);
    if (FindGroup(key)) {
        PlayRandom(key, fadeDuration, volume, position);
        return;
    }
    if (SoundSource* source = FindSource(key)) source->Play(fadeDuration, volume, position);
    else ReportUnknown(key);
}

void SoundsController::ReportUnknown(const std::string& lowerName) {
    // Once per name: a sound the content names but the controller lacks is a data fault.
    if (reportedUnknown.insert(lowerName).second) Engine::Debug::LogWarning("No sound named '" + lowerName + "'");
}

void SoundsController::PlayRandom(const std::string& name, float fadeDuration, float volume,
                                  const Vector3& position) {
    const RandomSounds* group = FindGroup(Lower(name));
    if (!group || group->names.empty()) return;
    // The result is used directly as an index, so the upper bound has to be exclusive: three names
    // give 0, 1 or 2. Empty groups have already returned above.
    const std::string& member = group->names[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(group->names.size())))];
    // Members name sounds, never groups, so a group cannot recurse into itself.
    if (SoundSource* source = FindSource(member)) source->Play(fadeDuration, volume, position);
    else ReportUnknown(Lower(member));
}

// Stop, Pause and UnPause look up single sounds only. A group's name finds nothing unless a source
// shares it, and unknown names are ignored without a warning.
void SoundsController::Stop(const std::string& name, float fadeDuration) {
    if (SoundSource* source = FindSource(name)) source->Stop(fadeDuration);
}
void SoundsController::Pause(const std::string& name) {
    if (SoundSource* source = FindSource(name)) source->Pause();
}
void SoundsController::UnPause(const std::string& name) {
    if (SoundSource* source = FindSource(name)) source->UnPause();
}
// Covers the named sounds only; ambient loops are kept in the other map and go on playing.
void SoundsController::FadeOutAllSources(float fadeDuration) {
    for (const auto& [name, source] : Sources())
        if (source) source->Stop(fadeDuration);
}

void SoundsController::PlayAmbient(const std::string& name, float fadeDuration) {
    const auto& ambients = Ambients();
    auto it = ambients.find(name);
    if (it == ambients.end() || !it->second) {
        Engine::Debug::LogWarning("No ambient sound named '" + name + "'");
        return;
    }
    // Asking for the current ambient again leaves it running without a restart. The test is on
    // which one was last chosen, not on whether it is sounding.
    if (lastAmbient.Get() == it->second.Get()) return;
    // Both fades use the same duration, so the old loop falls while the new one rises.
    if (lastAmbient) lastAmbient->Stop(fadeDuration);
    lastAmbient = it->second;
    lastAmbient->Play(fadeDuration);
}

// The state is stored before the event, so listeners that read it from the controller see the new
// value. Setting the same state again still notifies them.
void SoundsController::SetAmbientState(AmbientSoundState state) {
    currentAmbientSoundState = state;
    OnAmbientStateChanged.Invoke(state);
}

// The switch has to be stored first, because SetMuted reads it to choose the volume.
void SoundsController::SetIsAudioOn(bool value) {
    isAudioOn.SetValue(value);
    SetMuted(!value);
}

bool SoundsController::Muted() const { return Engine::AudioListener::volume() == 0; }

// Sound needs both conditions: not muted and the switch on. Unmuting while the switch is off
// leaves the listener at 0.
void SoundsController::SetMuted(bool muted) {
    Engine::AudioListener::SetVolume(!muted && isAudioOn.Value() ? 1.0f : 0.0f);
}

// ---- layered ambience ------------------------------------------------------------

void StateAmbientSource::Start() {
    SoundsController* controller = SoundsController::Instance();
    if (!controller) return;
    // Kept so that OnDestroy can unsubscribe without calling Instance, which might create a
    // controller.
    subscribed = controller;
    controller->OnAmbientStateChanged.Add(this, &StateAmbientSource::OnStateChanged);
    AmbientSoundState state = controller->CurrentAmbientSoundState();
    // All layers with a source start together, the ones for the current state at maxVolume and the
    // rest at minVolume. Later state changes then only move volumes and do not restart clips.
    for (auto& setup : setups) {
        if (!setup.source) continue;
        setup.source->gameObject()->SetActive(true);
        setup.source->SetEnabled(true);
        setup.source->Play(setup.clip.Get(), setup.state == state ? setup.maxVolume : setup.minVolume,
                           setup.fadeInDuration);
    }
}

// Layers of the new state rise over their fadeInDuration while the others sink over their
// fadeOutDuration. Several setups may share a state and then rise together.
void StateAmbientSource::OnStateChanged(AmbientSoundState state) {
    for (auto& setup : setups) {
        if (!setup.source) continue;
        if (setup.state == state) setup.source->Fade(setup.fadeInDuration, setup.maxVolume);
        else setup.source->Fade(setup.fadeOutDuration, setup.minVolume);
    }
}

// An index out of range or a setup without a source is ignored.
void StateAmbientSource::StopSetup(size_t index) {
    if (index < setups.size() && setups[index].source) setups[index].source->Stop(setups[index].fadeOutDuration);
}

void StateAmbientSource::OnDestroy() {
    if (subscribed) subscribed->OnAmbientStateChanged.Remove(this, &StateAmbientSource::OnStateChanged);
}

// ---- small players -----------------------------------------------------------------

void GameStateSound::OnEnable() { GameController::OnGameStateChangedEvent.Add(this, &GameStateSound::OnStateChanged); }
void GameStateSound::OnDisable() {
    GameController::OnGameStateChangedEvent.Remove(this, &GameStateSound::OnStateChanged);
}

// Moving between two valid states calls Play again; whether a second voice starts is up to the
// source's isSingleSound and coolDown.
void GameStateSound::OnStateChanged(GameState state, const StateArgs& /*args*/) {
    SoundsController* controller = SoundsController::Instance();
    if (!controller) return;
    if (std::find(validStates.begin(), validStates.end(), state) != validStates.end())
        controller->Play(sound, fadeIn, volume, transform()->position());
    else if (StopOnInvalidState)
        controller->Stop(sound, fadeOut);
}

// Called repeatedly while a collider is inside, so isPlayingOnTrigger limits it to one Play per
// stay.
void PhysicSound::OnTriggerStay(Engine::Collider* /*other*/) {
    if (!isPlayingOnTrigger) {
        isPlayingOnTrigger = true;
        if (auto* controller = SoundsController::Instance()) controller->Play(TriggerSound);
    }
    triggerStay = true;
}

void PhysicSound::OnTriggerExit(Engine::Collider* /*other*/) { triggerStay = false; }

// The stop happens here rather than in OnTriggerExit, because another collider still inside can
// set triggerStay again before this runs.
void PhysicSound::FixedUpdate() {
    if (!isPlayingOnTrigger || triggerStay) return;
    isPlayingOnTrigger = false;
    if (auto* controller = SoundsController::Instance()) controller->Stop(TriggerSound, 0);
}

void Sound::Play() {
    if (auto* controller = SoundsController::Instance()) controller->Play(soundName);
}
void Sound::Stop() {
    if (auto* controller = SoundsController::Instance()) controller->Stop(soundName, 0);
}
void Sound::Pause() {
    if (auto* controller = SoundsController::Instance()) controller->Pause(soundName);
}

// The cast to Sound gives the delegate an object type that matches &Sound::Play. A button missing
// from the object is simply skipped.
void ButtonSound::Awake() {
    if (auto* button = GetComponent<Engine::Button>())
        button->onClick.AddListener(Engine::Delegate<void()>(static_cast<Sound*>(this), &Sound::Play));
}

// Builds the delegate from the same object and method as Awake, since that pair is what identifies
// the listener to remove.
void ButtonSound::OnDestroy() {
    if (auto* button = GetComponent<Engine::Button>())
        button->onClick.RemoveListener(Engine::Delegate<void()>(static_cast<Sound*>(this), &Sound::Play));
}

}  // namespace GameCore::Sounds
