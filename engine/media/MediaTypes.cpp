/*
 * Binds the media, camera and renderer types to string names in the TypeRegistry, which lets data
 * such as the VideoClip example in Media.h refer to a type and its fields. It is one function made
 * of registration chains: an enum chain pairs text with enumerators, and a class chain gives the
 * data name, usually a base, then fields and, for two components, methods. Runtime state such as
 * playback time, live particles and trail points is not registered.
 */
#include "engine/media/MediaTypes.h"

#include "engine/media/Director.h"
#include "engine/media/Rendering.h"

#include "engine/core/TypeRegistry.h"
#include "engine/media/Audio.h"
#include "engine/ui/Camera.h"
#include "engine/media/Media.h"
#include "engine/media/SkinnedMesh.h"

namespace Engine {

// The member pointer in each entry is checked by the compiler, while the quoted name is what data
// uses. Renaming a member without touching its entry fails to build; changing a quoted name
// builds, but data written with the old key no longer matches it.
void RegisterMediaTypes() {
    TypeRegistry::Class<AudioClip>("Engine.AudioClip").Base<ScriptableObject>()
        .Field<&AudioClip::length>("length").Field<&AudioClip::frequency>("frequency")
        .Field<&AudioClip::channels>("channels");
    // The key "volume" maps to the member volume_, the one entry in this chain whose name differs
    // from its member. The methods are registered as well, so they can be reached by name: Media.h
    // describes animator events as delivered through such a table, so an event named "Stop" can
    // reach a source on the animator's object.
    TypeRegistry::Class<AudioSource>("Engine.AudioSource").Base<Behaviour>()
        .Field<&AudioSource::clip>("clip").Field<&AudioSource::volume_>("volume").Field<&AudioSource::loop>("loop")
        .Field<&AudioSource::playOnAwake>("playOnAwake").Field<&AudioSource::mute>("mute")
        .Field<&AudioSource::pitch>("pitch").Field<&AudioSource::spatialBlend>("spatialBlend")
        .Field<&AudioSource::priority>("priority")
        .Method<&AudioSource::Play>("Play").Method<&AudioSource::Stop>("Stop")
        .Method<&AudioSource::Pause>("Pause").Method<&AudioSource::UnPause>("UnPause");
    TypeRegistry::Class<AudioListener>("Engine.AudioListener").Base<Behaviour>();
    TypeRegistry::Class<Mesh>("Engine.Mesh").Base<ScriptableObject>().Field<&Mesh::blendShapeNames>("blendShapeNames");
    TypeRegistry::Class<SkinnedMeshRenderer>("Engine.SkinnedMeshRenderer").Base<Behaviour>()
        .Field<&SkinnedMeshRenderer::sharedMesh>("sharedMesh");

    TypeRegistry::Class<RenderTexture>("Engine.RenderTexture").Base<Texture>()
        .Field<&RenderTexture::depth>("depth").Field<&RenderTexture::antiAliasing>("antiAliasing")
        .Field<&RenderTexture::useMipMap>("useMipMap");
    // ScreenCapture::Capture paints a camera's background for Skybox and SolidColor alone; with
    // Depth or Nothing the pixels already there stay.
    TypeRegistry::Enum<CameraClearFlags>("Engine.CameraClearFlags", {{"Skybox", CameraClearFlags::Skybox},
                                                                     {"SolidColor", CameraClearFlags::SolidColor},
                                                                     {"Depth", CameraClearFlags::Depth},
                                                                     {"Nothing", CameraClearFlags::Nothing}});
    TypeRegistry::Class<Camera>("Engine.Camera").Base<Behaviour>()
        .Field<&Camera::fieldOfView>("fieldOfView").Field<&Camera::orthographic>("orthographic")
        .Field<&Camera::orthographicSize>("orthographicSize").Field<&Camera::nearClipPlane>("nearClipPlane")
        .Field<&Camera::farClipPlane>("farClipPlane").Field<&Camera::rect>("rect").Field<&Camera::depth>("depth")
        .Field<&Camera::clearFlags>("clearFlags").Field<&Camera::backgroundColor>("backgroundColor")
        .Field<&Camera::cullingMask>("cullingMask").Field<&Camera::targetTexture>("targetTexture");

    // For {"type": "Engine.VideoClip", "fields": {"length": 12.5}} the type string selects this
    // chain and "length" selects VideoClip::length, giving a clip of 12.5 seconds.
    TypeRegistry::Class<VideoClip>("Engine.VideoClip").Base<ScriptableObject>()
        .Field<&VideoClip::length>("length").Field<&VideoClip::width>("width").Field<&VideoClip::height>("height");
    TypeRegistry::Enum<VideoPlayer::Source>("Engine.VideoPlayer.Source",
                                            {{"VideoClip", VideoPlayer::Source::VideoClip},
                                             {"Url", VideoPlayer::Source::Url}});
    TypeRegistry::Enum<DirectorWrapMode>("Engine.DirectorWrapMode", {{"Hold", DirectorWrapMode::Hold},
                                                                     {"Loop", DirectorWrapMode::Loop},
                                                                     {"None", DirectorWrapMode::None}});
    TypeRegistry::Class<PlayableDirector>("Engine.PlayableDirector").Base<Behaviour>()
        .Field<&PlayableDirector::playOnAwake>("playOnAwake").Field<&PlayableDirector::duration>("duration")
        .Field<&PlayableDirector::extrapolationMode>("extrapolationMode")
        .Method<&PlayableDirector::Play>("Play").Method<&PlayableDirector::Pause>("Pause")
        .Method<&PlayableDirector::Stop>("Stop");
    // Settings only: prepareCompleted, loopPointReached and started have no entry, so code has to
    // subscribe to them, and Play, Pause and Stop are not registered by name, unlike those of
    // PlayableDirector.
    TypeRegistry::Class<VideoPlayer>("Engine.VideoPlayer").Base<Behaviour>()
        .Field<&VideoPlayer::source>("source").Field<&VideoPlayer::clip>("clip").Field<&VideoPlayer::url>("url")
        .Field<&VideoPlayer::isLooping>("isLooping").Field<&VideoPlayer::playOnAwake>("playOnAwake")
        .Field<&VideoPlayer::audioMuted>("audioMuted").Field<&VideoPlayer::playbackSpeed>("playbackSpeed")
        .Field<&VideoPlayer::targetTexture>("targetTexture");

    // TimedEvent and AnimatorState are plain structs, so their chains have no Base. They are held
    // by value in vectors, TimedEvent in AnimatorState::events and AnimatorState in
    // Animator::states.
    TypeRegistry::Class<AnimatorState::TimedEvent>("Engine.AnimatorState.TimedEvent")
        .Field<&AnimatorState::TimedEvent::time>("time").Field<&AnimatorState::TimedEvent::name>("name");
    TypeRegistry::Class<AnimatorState>("Engine.AnimatorState")
        .Field<&AnimatorState::name>("name").Field<&AnimatorState::length>("length")
        .Field<&AnimatorState::loop>("loop").Field<&AnimatorState::next>("next")
        .Field<&AnimatorState::events>("events");
    // boolValue is initialized to true, so a transition meant for the false case has to state it.
    TypeRegistry::Class<AnimatorTransition>("Engine.AnimatorTransition")
        .Field<&AnimatorTransition::from>("from").Field<&AnimatorTransition::to>("to")
        .Field<&AnimatorTransition::trigger>("trigger").Field<&AnimatorTransition::boolParameter>("boolParameter")
        .Field<&AnimatorTransition::boolValue>("boolValue");
    // The parameter maps, the current state and its time are left out, so data describes the state
    // machine but not where a running animator stands in it.
    TypeRegistry::Class<Animator>("Engine.Animator").Base<Behaviour>()
        .Field<&Animator::states>("states").Field<&Animator::transitions>("transitions")
        .Field<&Animator::defaultState>("defaultState").Field<&Animator::speed>("speed");

    TypeRegistry::Enum<ParticleSystemCullingMode>("Engine.ParticleSystemCullingMode",
                                                  {{"Automatic", ParticleSystemCullingMode::Automatic},
                                                   {"PauseAndCatchup", ParticleSystemCullingMode::PauseAndCatchup},
                                                   {"Pause", ParticleSystemCullingMode::Pause},
                                                   {"AlwaysSimulate", ParticleSystemCullingMode::AlwaysSimulate}});
    // The defaults work together: 10 particles per second, each living 5 seconds, settle near 50
    // live particles, well under the maxParticles limit of 1000.
    TypeRegistry::Class<ParticleSystem>("Engine.ParticleSystem").Base<Behaviour>()
        .Field<&ParticleSystem::duration>("duration").Field<&ParticleSystem::looping>("looping")
        .Field<&ParticleSystem::playOnAwake>("playOnAwake").Field<&ParticleSystem::startLifetime>("startLifetime")
        .Field<&ParticleSystem::startColor>("startColor").Field<&ParticleSystem::maxParticles>("maxParticles")
        .Field<&ParticleSystem::emissionEnabled>("emissionEnabled")
        .Field<&ParticleSystem::rateOverTime>("rateOverTime")
        .Field<&ParticleSystem::rateOverDistance>("rateOverDistance")
        .Field<&ParticleSystem::simulationSpeed>("simulationSpeed")
        .Field<&ParticleSystem::startSpeed>("startSpeed")
        .Field<&ParticleSystem::gravityModifier>("gravityModifier")
        .Field<&ParticleSystem::shapeAngle>("shapeAngle")
        .Field<&ParticleSystem::cullingMode>("cullingMode");
    TypeRegistry::Enum<ShadowCastingMode>("Engine.ShadowCastingMode",
                                          {{"Off", ShadowCastingMode::Off},
                                           {"On", ShadowCastingMode::On},
                                           {"TwoSided", ShadowCastingMode::TwoSided},
                                           {"ShadowsOnly", ShadowCastingMode::ShadowsOnly}});
    // The data name is Engine.Renderer although the C++ class is RendererComponent; the C++ class
    // called Renderer is the drawing interface in Renderer.h and not a component. The
    // staticBatched_ flag has no entry, as it is set at run time by
    // StaticBatchingUtility::Combine.
    TypeRegistry::Class<RendererComponent>("Engine.Renderer").Base<Behaviour>()
        .Field<&RendererComponent::sharedMaterials>("sharedMaterials")
        .Field<&RendererComponent::shadowCastingMode>("shadowCastingMode")
        .Field<&RendererComponent::receiveShadows>("receiveShadows");
    TypeRegistry::Class<MeshRenderer>("Engine.MeshRenderer").Base<RendererComponent>();
    TypeRegistry::Class<SpriteRenderer>("Engine.SpriteRenderer").Base<RendererComponent>()
        .Field<&SpriteRenderer::sprite>("sprite").Field<&SpriteRenderer::color>("color")
        .Field<&SpriteRenderer::flipX>("flipX").Field<&SpriteRenderer::flipY>("flipY")
        .Field<&SpriteRenderer::sortingOrder>("sortingOrder");
    TypeRegistry::Class<TrailRenderer>("Engine.TrailRenderer").Base<RendererComponent>()
        .Field<&TrailRenderer::time>("time").Field<&TrailRenderer::widthMultiplier>("widthMultiplier")
        .Field<&TrailRenderer::minVertexDistance>("minVertexDistance");
    // The points have no entry, so a line built from data is empty until code calls SetPositions.
    TypeRegistry::Class<LineRenderer>("Engine.LineRenderer").Base<RendererComponent>()
        .Field<&LineRenderer::useWorldSpace>("useWorldSpace").Field<&LineRenderer::widthMultiplier>("widthMultiplier");
}

}  // namespace Engine
