/*
 * Describes the hero, its hand solver and a group of vehicle effects to the type registry. Each
 * entry ties a string name to a C++ type, then adds its base and, where given, its interfaces,
 * fields and methods. The function keeps no state of its own; what it produces is the set of
 * entries in the registry.
 */
#include "gameplay/hero/HeroTypes.h"

#include "engine/core/TypeRegistry.h"
#include "gameplay/hero/HeroCharacter.h"
#include "gameplay/vehicle/VehicleEffects.h"

namespace Gameplay {

// The member pointers are checked when compiling, but the strings are not. After a rename in C++
// the code still builds with the old string, so anything that looks a type or member up by name
// depends on these spellings.
void RegisterHeroAndEffectsTypes() {
    using Engine::TypeRegistry;
    using namespace Game::Elements;
    using namespace Scenes::Flarnow::Scripts::Hero;
    // The limb needs an entry of its own because leftHand and rightHand of the solver below are
    // fields of this type.
    TypeRegistry::Class<FullBodyBipedIK::Limb>("Scenes.Flarnow.Scripts.Hero.FullBodyBipedIK.Limb")
        .Field<&FullBodyBipedIK::Limb::positionWeight>("positionWeight")
        .Field<&FullBodyBipedIK::Limb::rotationWeight>("rotationWeight");
    TypeRegistry::Class<FullBodyBipedIK>("Scenes.Flarnow.Scripts.Hero.FullBodyBipedIK")
        .Base<Engine::MonoBehaviour>()
        .Field<&FullBodyBipedIK::leftHand>("leftHand")
        .Field<&FullBodyBipedIK::rightHand>("rightHand");
    using Trigger = HeroCharacter::AnimationTrigger;
    // RunTrigger, IdleTrigger and WaveTrigger of the hero below have this type.
    TypeRegistry::Class<Trigger>("Scenes.Flarnow.Scripts.Hero.HeroCharacter.AnimationTrigger")
        .Field<&Trigger::name>("name")
        .Field<&Trigger::rotation>("rotation")
        .Field<&Trigger::RightHandPositionWeight>("RightHandPositionWeight")
        .Field<&Trigger::RightHandRotationWeight>("RightHandRotationWeight")
        .Field<&Trigger::LeftHandPositionWeight>("LeftHandPositionWeight")
        .Field<&Trigger::LeftHandRotationWeight>("LeftHandRotationWeight");
    // Just the set-up is described here, that is the triggers and the solver. The playback state
    // (current, last, the counter and the tween) is private to the class and stays out. Fly has
    // its own name although it plays the idle trigger, and AnimationCompleted has an empty body,
    // so calling it by name has no effect.
    TypeRegistry::Class<HeroCharacter>("Scenes.Flarnow.Scripts.Hero.HeroCharacter")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelInit>().Implements<ILevelReset>()
        .Field<&HeroCharacter::RunTrigger>("RunTrigger")
        .Field<&HeroCharacter::IdleTrigger>("IdleTrigger")
        .Field<&HeroCharacter::WaveTrigger>("WaveTrigger")
        .Field<&HeroCharacter::ik>("ik")
        .Method<&HeroCharacter::Wave>("Wave")
        .Method<&HeroCharacter::Idle>("Idle")
        .Method<&HeroCharacter::Run>("Run")
        .Method<&HeroCharacter::Fly>("Fly")
        .Method<&HeroCharacter::AnimationCompleted>("AnimationCompleted");

    using namespace Zandrel::Scripts::Parts::Utils;
    TypeRegistry::Class<BlendshapeEngine>("Zandrel.Scripts.Parts.Utils.BlendshapeEngine")
        .Base<Engine::MonoBehaviour>()
        .Field<&BlendshapeEngine::animatedMesh>("animatedMesh")
        .Method<&BlendshapeEngine::TrigAnim>("TrigAnim");
    TypeRegistry::Class<AnimationEngine>("Zandrel.Scripts.Parts.Utils.AnimationEngine")
        .Base<Engine::MonoBehaviour>()
        .Field<&AnimationEngine::animator>("animator");
    TypeRegistry::Class<FanEngine>("Zandrel.Scripts.Parts.Utils.FanEngine")
        .Base<Engine::MonoBehaviour>()
        .Field<&FanEngine::localRotationSpeed>("localRotationSpeed")
        .Field<&FanEngine::worldRotationSpeed>("worldRotationSpeed")
        .Field<&FanEngine::unscaledTime>("unscaledTime")
        .Field<&FanEngine::isActive>("isActive");
    using namespace Game::Gameplay::Vehicle;
    // The base named here is the pool item class, unlike the neighbouring entries, which name
    // Engine::MonoBehaviour.
    TypeRegistry::Class<SkidMark>("Game.Gameplay.Vehicle.SkidMark")
        .Base<GameCore::Utils::Pool::SceneObjectPoolItem>()
        .Field<&SkidMark::trail>("trail");
    TypeRegistry::Class<SkidMarksPool>("Game.Gameplay.Vehicle.SkidMarksPool")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelReset>()
        .Field<&SkidMarksPool::maxMarks>("maxMarks")
        .Method<&SkidMarksPool::Restore>("Restore");
    using Zandrel::Scripts::Parts::SpecificParts::WheelPartSmoke;
    TypeRegistry::Class<WheelPartSmoke>("Zandrel.Scripts.Parts.SpecificParts.WheelPartSmoke")
        .Base<Engine::MonoBehaviour>()
        .Field<&WheelPartSmoke::smoke>("smoke")
        .Field<&WheelPartSmoke::rigidbody>("rigidbody");
}

}  // namespace Gameplay
