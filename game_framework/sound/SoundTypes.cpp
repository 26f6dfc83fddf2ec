/*
 * Enters the sound components, their nested setup records and the ambient state enum in the
 * engine's type registry. Each type gets a text name, a base class where it has one, and the
 * fields and methods that can be reached by name. Working state, such as the controller's lookup
 * maps, is not registered, since Sounds.cpp builds it on first use.
 */
#include "game_framework/sound/SoundTypes.h"

#include "engine/core/TypeRegistry.h"
#include "game_framework/sound/Sounds.h"

namespace GameCore {

void RegisterSoundTypes() {
    using namespace Sounds;
    using Engine::TypeRegistry;
    // The text names are separate from the C++ identifiers, so renaming a value in code leaves its
    // registered name unchanged.
    TypeRegistry::Enum<AmbientSoundState>("GameCore.Sounds.AmbientSoundState",
                                          {{"NONE", AmbientSoundState::NONE},
                                           {"IDLE", AmbientSoundState::IDLE},
                                           {"ACTION", AmbientSoundState::ACTION}});
    TypeRegistry::Class<SoundSourceItem>("GameCore.Sounds.SoundSourceItem")
        .Base<Utils::Pool::SceneObjectPoolItem>()
        .Field<&SoundSourceItem::disableOnCreate>("disableOnCreate")
        .Field<&SoundSourceItem::autoReturnToPool>("autoReturnToPool");
    TypeRegistry::Class<SoundSource>("GameCore.Sounds.SoundSource")
        .Base<Engine::MonoBehaviour>()
        .Field<&SoundSource::coolDown>("coolDown")
        .Field<&SoundSource::nextSounds>("nextSounds")
        .Field<&SoundSource::isSingleSound>("isSingleSound");
    // No fields are registered: the component finds its AudioSource and its child voice by itself.
    TypeRegistry::Class<AmbientSource>("GameCore.Sounds.AmbientSource").Base<Engine::MonoBehaviour>();
    // Nested records are registered ahead of the component whose list holds them, here and for
    // AmbientSourceSetup below.
    TypeRegistry::Class<SoundsController::RandomSounds>("GameCore.Sounds.SoundsController.RandomSounds")
        .Field<&SoundsController::RandomSounds::name>("name")
        .Field<&SoundsController::RandomSounds::names>("names");
    TypeRegistry::Class<SoundsController>("GameCore.Sounds.SoundsController")
        .Base<Engine::MonoBehaviour>()
        .Field<&SoundsController::randomSounds>("randomSounds");
    using Setup = StateAmbientSource::AmbientSourceSetup;
    TypeRegistry::Class<Setup>("GameCore.Sounds.StateAmbientSource.AmbientSourceSetup")
        .Field<&Setup::state>("state")
        .Field<&Setup::source>("source")
        .Field<&Setup::clip>("clip")
        .Field<&Setup::fadeInDuration>("fadeInDuration")
        .Field<&Setup::fadeOutDuration>("fadeOutDuration")
        .Field<&Setup::maxVolume>("maxVolume")
        .Field<&Setup::minVolume>("minVolume");
    TypeRegistry::Class<StateAmbientSource>("GameCore.Sounds.StateAmbientSource")
        .Base<Engine::MonoBehaviour>()
        .Field<&StateAmbientSource::setups>("setups");
    // validStates lists the game states in which the sound plays; StopOnInvalidState decides
    // whether leaving them stops it.
    TypeRegistry::Class<GameStateSound>("GameCore.Sounds.GameStateSound")
        .Base<Engine::MonoBehaviour>()
        .Field<&GameStateSound::sound>("sound")
        .Field<&GameStateSound::validStates>("validStates")
        .Field<&GameStateSound::StopOnInvalidState>("StopOnInvalidState")
        .Field<&GameStateSound::fadeIn>("fadeIn")
        .Field<&GameStateSound::fadeOut>("fadeOut")
        .Field<&GameStateSound::volume>("volume");
    TypeRegistry::Class<PhysicSound>("GameCore.Sounds.PhysicSound")
        .Base<Engine::MonoBehaviour>()
        .Field<&PhysicSound::TriggerSound>("TriggerSound");
    // The three methods take no arguments and work on soundName, so a caller by name needs only
    // the component.
    TypeRegistry::Class<Sound>("GameCore.Sounds.Sound")
        .Base<Engine::MonoBehaviour>()
        .Field<&Sound::soundName>("soundName")
        .Method<&Sound::Play>("Play")
        .Method<&Sound::Stop>("Stop")
        .Method<&Sound::Pause>("Pause");
    // Adds nothing of its own; soundName and the playback methods are registered on Sound.
    TypeRegistry::Class<ButtonSound>("GameCore.Sounds.ButtonSound").Base<Sound>();
}

}  // namespace GameCore
