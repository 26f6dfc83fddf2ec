/*
 * Describes the vehicle and level classes to the engine's type registry by name and connects the
 * framework's hooks to them. One public function runs five private ones, each covering a group of
 * types, then sets the callbacks through which the framework finds the current level and the
 * follow camera finds its target and top speed. The callbacks look objects up when called and hold
 * no pointers, so they keep working as levels and vehicles come and go. Last, a handler is added
 * that clears shared static state at a runtime reset.
 */
#include "gameplay/vehicle/PartsStatistics.h"
#include "gameplay/vehicle/VehicleTypes.h"

#include "engine/runtime/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "game_framework/cameras/FollowCamera.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/ForcePoint.h"
#include "gameplay/vehicle/JointRepair.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/LevelUtilities.h"
#include "gameplay/vehicle/Part.h"
#include "gameplay/vehicle/PartsAssets.h"
#include "gameplay/vehicle/SplinePath.h"
#include "gameplay/vehicle/StartLights.h"

namespace Gameplay {

namespace {

using Engine::TypeRegistry;

// Each entry pairs a C++ member with a separate name string. The compiler checks the member but
// not the string, so renaming a member leaves its registered name as it was. Members listed here
// must be accessible from outside their class, since the code takes their address.
void RegisterLevelTypes() {
    using namespace Game;
    using namespace Game::Elements;
    // The root interface comes first, ahead of the five phase interfaces that name it as their
    // parent.
    TypeRegistry::Interface<ILevelElement>("Game.Elements.ILevelElement");
    TypeRegistry::Interface<ILevelInit>("Game.Elements.ILevelInit").Implements<ILevelElement>();
    TypeRegistry::Interface<ILevelStart>("Game.Elements.ILevelStart").Implements<ILevelElement>();
    TypeRegistry::Interface<ILevelUpdate>("Game.Elements.ILevelUpdate").Implements<ILevelElement>();
    TypeRegistry::Interface<ILevelStop>("Game.Elements.ILevelStop").Implements<ILevelElement>();
    TypeRegistry::Interface<ILevelReset>("Game.Elements.ILevelReset").Implements<ILevelElement>();
    // Stands apart from the level phases: no ILevelElement parent is declared.
    TypeRegistry::Interface<IPausableElement>("Game.Elements.IPausableElement");

    // PlayLevel, registered here by name, is also what the start lights call directly when their
    // countdown ends.
    TypeRegistry::Class<LevelBase>("Game.LevelBase")
        .Base<Engine::MonoBehaviour>()
        .Field<&LevelBase::autoPlayOnRestart>("autoPlayOnRestart")
        .Field<&LevelBase::camPos>("camPos")
        .Field<&LevelBase::camRot>("camRot")
        .Method<&LevelBase::PlayLevel>("PlayLevel")
        .Method<&LevelBase::StopLevel>("StopLevel")
        .Method<&LevelBase::RestartLevel>("RestartLevel")
        .Method<&LevelBase::GameOver>("GameOver");
    // Registered with its base alone: it has no fields or methods to reach by name.
    TypeRegistry::Class<RunEndRelay>("Game.RunEndRelay").Base<Engine::MonoBehaviour>();

    using GameplayUtils::StartLights;
    // Only the settings are listed. The running coroutine is private state that OnEnable creates
    // anew, so it has no entry. ILevelReset is declared here as well as in the C++ class, and the
    // two lists have to be kept in step by hand.
    TypeRegistry::Class<StartLights>("GameplayUtils.StartLights")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelReset>()
        .Field<&StartLights::lights>("lights")
        .Field<&StartLights::borders>("borders")
        .Field<&StartLights::pauseTimer>("pauseTimer");

    TypeRegistry::Class<LevelBaseHotKeys>("Game.LevelBaseHotKeys").Base<Engine::MonoBehaviour>();
    using Game::Scripts::TimeManager;
    TypeRegistry::Class<TimeManager>("Game.Scripts.TimeManager")
        .Base<Engine::MonoBehaviour>()
        .Field<&TimeManager::gameplayTimeScale>("gameplayTimeScale")
        .Field<&TimeManager::animators>("animators");
    // Takes part in init, start and reset, but declares neither update nor stop.
    TypeRegistry::Class<PhysicElement>("Game.Elements.PhysicElement")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelInit>().Implements<ILevelStart>().Implements<ILevelReset>();
    using ElementsTriggers::EventsElementTrigger;
    // Declares four phases, and four of its fields carry matching names: Inited, Started, Stopped
    // and Reseted. A phase added to one list probably needs its partner in the other.
    TypeRegistry::Class<EventsElementTrigger>("Game.Elements.ElementsTriggers.EventsElementTrigger")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelInit>().Implements<ILevelStart>().Implements<ILevelStop>().Implements<ILevelReset>()
        .Field<&EventsElementTrigger::Started>("Started")
        .Field<&EventsElementTrigger::Stopped>("Stopped")
        .Field<&EventsElementTrigger::Reseted>("Reseted")
        .Field<&EventsElementTrigger::Inited>("Inited")
        .Field<&EventsElementTrigger::triggered>("triggered");
    using GameplayUtils::ReparentAfterStart;
    TypeRegistry::Class<ReparentAfterStart>("GameplayUtils.ReparentAfterStart")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelStart>()
        .Field<&ReparentAfterStart::newPapa>("newPapa");
    TypeRegistry::Class<EnabledEventSender>("Game.Elements.EnabledEventSender")
        .Base<Engine::MonoBehaviour>()
        .Field<&EnabledEventSender::OnEnabledEvent>("OnEnabledEvent")
        .Field<&EnabledEventSender::OnDisabledEvent>("OnDisabledEvent");
    // Written with its full namespace because the two using directives above cover just Game and
    // Game::Elements.
    TypeRegistry::Class<Scenes::Flarnow::Scripts::CollisionsMessageListener>(
        "Scenes.Flarnow.Scripts.CollisionsMessageListener")
        .Base<Engine::MonoBehaviour>();
}

void RegisterForceTypes() {
    using namespace Scenes::Flarnow::Scripts::Forces;
    using namespace Game::Elements;
    // These are the same five values for which GloablPartsStatistics::Fill seeds rows. A new force
    // type has to be added in both places: here to have a name, there to get a row even when no
    // piece uses it.
    TypeRegistry::Enum<ForcePointType>("Scenes.Flarnow.Scripts.Forces.ForcePointType",
                                       {{"Acceleration", ForcePointType::Acceleration},
                                        {"Glide", ForcePointType::Glide},
                                        {"Stabilize", ForcePointType::Stabilize},
                                        {"Boost", ForcePointType::Boost},
                                        {"NONE", ForcePointType::NONE}});
    TypeRegistry::Enum<ForcePoint::WorkType>("Scenes.Flarnow.Scripts.Forces.ForcePoint.WorkType",
                                             {{"AUTOMATIC", ForcePoint::WorkType::AUTOMATIC},
                                              {"INPUT", ForcePoint::WorkType::INPUT}});
    // A plain value type, so no base is given. It is the type of the statistics field in the next
    // entry.
    TypeRegistry::Class<ForceStatistics>("Scenes.Flarnow.Scripts.Forces.ForceStatistics")
        .Field<&ForceStatistics::Type>("Type")
        .Field<&ForceStatistics::Force>("Force")
        .Field<&ForceStatistics::MaxSpeed>("MaxSpeed")
        .Field<&ForceStatistics::Drag>("Drag")
        .Field<&ForceStatistics::DragForce>("DragForce");
    // Enabled pieces are summed from this field each time Fill runs. Its MaxSpeed can be set like
    // the other values but does not enter the totals.
    TypeRegistry::Class<PartAdditionalStatistic>("Scenes.Flarnow.Scripts.Forces.PartAdditionalStatistic")
        .Base<Engine::MonoBehaviour>()
        .Field<&PartAdditionalStatistic::statistics>("statistics");
    TypeRegistry::Interface<IJoystickAxes>("Scenes.Flarnow.Scripts.Forces.IJoystickAxes");
    TypeRegistry::Class<ForcePointSound>("Scenes.Flarnow.Scripts.Forces.ForcePointSound")
        .Base<Engine::MonoBehaviour>()
        .Field<&ForcePointSound::start>("start")
        .Field<&ForcePointSound::loop>("loop")
        .Field<&ForcePointSound::loopStartPercentage>("loopStartPercentage")
        .Field<&ForcePointSound::startFadeOut>("startFadeOut")
        .Field<&ForcePointSound::loopFadeOut>("loopFadeOut");
    // Just the instance's own settings and Explode are named here. The static ExplosionEvent is
    // not, and is emptied by the reset handler at the end of this file.
    TypeRegistry::Class<ExplosionForce>("Scenes.Flarnow.Scripts.Forces.ExplosionForce")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelReset>()
        .Field<&ExplosionForce::explosion>("explosion")
        .Field<&ExplosionForce::force>("force")
        .Field<&ExplosionForce::radius>("radius")
        .Field<&ExplosionForce::useAudio>("useAudio")
        .Field<&ExplosionForce::audioEffect>("audioEffect")
        .Method<&ExplosionForce::Explode>("Explode");
    // Joins init, start, update and reset but not stop. StartWorking and StopWorking are
    // registered as methods, so both can be reached by name.
    TypeRegistry::Class<ForcePoint>("Scenes.Flarnow.Scripts.Forces.ForcePoint")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelInit>().Implements<ILevelStart>().Implements<ILevelUpdate>().Implements<ILevelReset>()
        .Field<&ForcePoint::Type>("Type")
        .Field<&ForcePoint::duration>("duration")
        .Field<&ForcePoint::fuelDrainPerSecond>("fuelDrainPerSecond")
        .Field<&ForcePoint::dragPoint>("dragPoint")
        .Field<&ForcePoint::useDragForcePoint>("useDragForcePoint")
        .Field<&ForcePoint::dragForcePoint>("dragForcePoint")
        .Field<&ForcePoint::useLookAtVector>("useLookAtVector")
        .Field<&ForcePoint::lookAtVector>("lookAtVector")
        .Field<&ForcePoint::_workType>("_workType")
        .Field<&ForcePoint::forcePointSound>("forcePointSound")
        .Field<&ForcePoint::OnStarted>("OnStarted")
        .Field<&ForcePoint::OnStopped>("OnStopped")
        .Field<&ForcePoint::OutOfTime>("OutOfTime")
        .Field<&ForcePoint::Reseted>("Reseted")
        .Field<&ForcePoint::baseRigidBody>("baseRigidBody")
        .Field<&ForcePoint::engineValue>("engineValue")
        .Method<&ForcePoint::StartWorking>("StartWorking")
        .Method<&ForcePoint::StopWorking>("StopWorking");
}

// Two families are registered here: four data types based on ScriptableObject, then the components
// that make up a vehicle. PartInstance stands beside Part and does not derive from it.
void RegisterPartTypes() {
    using namespace Scenes::Flarnow::Scripts::Parts;
    using namespace Game::Elements;
    TypeRegistry::Class<PartTypeSO>("Scenes.Flarnow.Scripts.Parts.PartTypeSO")
        .Base<Engine::ScriptableObject>()
        .Field<&PartTypeSO::nameLocalizationKey>("nameLocalizationKey")
        .Field<&PartTypeSO::icon>("icon")
        .Field<&PartTypeSO::connectionPointMat>("connectionPointMat")
        .Field<&PartTypeSO::uiOrder>("uiOrder")
        .Field<&PartTypeSO::isRoot>("isRoot")
        .Field<&PartTypeSO::color>("color");
    TypeRegistry::Class<PartTemplateSO>("Scenes.Flarnow.Scripts.Parts.PartTemplateSO")
        .Base<Engine::ScriptableObject>()
        .Field<&PartTemplateSO::templateObject>("templateObject")
        .Field<&PartTemplateSO::icon>("icon")
        .Field<&PartTemplateSO::type>("type");
    TypeRegistry::Class<PartsSetSO>("Scenes.Flarnow.Scripts.Parts.PartsSetSO")
        .Base<Engine::ScriptableObject>()
        .Field<&PartsSetSO::templates>("templates");
    TypeRegistry::Class<PartsCollectionSO>("Scenes.Flarnow.Scripts.Parts.PartsCollectionSO")
        .Base<Engine::ScriptableObject>()
        .Field<&PartsCollectionSO::mainSet>("mainSet");

    TypeRegistry::Class<PartInstance>("Scenes.Flarnow.Scripts.Parts.PartInstance")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelInit>().Implements<ILevelStart>().Implements<ILevelReset>()
        .Field<&PartInstance::rootPlace>("rootPlace")
        .Field<&PartInstance::forceStatistics>("forceStatistics")
        .Field<&PartInstance::forceStatisticsMultiplier>("forceStatisticsMultiplier");
    // Common base of the five piece classes that follow. It declares the component base and the
    // init, start, stop and reset phases once; the derived entries name just Part and add their
    // own fields.
    TypeRegistry::Class<Part>("Scenes.Flarnow.Scripts.Parts.Part")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelInit>().Implements<ILevelStart>().Implements<ILevelStop>().Implements<ILevelReset>()
        .Field<&Part::parent>("parent")
        .Field<&Part::breakSound>("breakSound")
        .Field<&Part::basePlacement>("basePlacement");
    // The camera callback below reads camFocus and inputRB from this class, so renaming or
    // removing either one affects the flight camera too.
    TypeRegistry::Class<BasePart>("Scenes.Flarnow.Scripts.Parts.BasePart")
        .Base<Part>()
        .Field<&BasePart::OutOfGround>("OutOfGround")
        .Field<&BasePart::sleepTime>("sleepTime")
        .Field<&BasePart::camFocus>("camFocus")
        .Field<&BasePart::inputRB>("inputRB");
    TypeRegistry::Class<WheelPart>("Scenes.Flarnow.Scripts.Parts.WheelPart")
        .Base<Part>()
        .Field<&WheelPart::maxSpeedChange>("maxSpeedChange");
    // Adds no fields of its own to those of Part, and neither does the next entry.
    TypeRegistry::Class<CharacterPart>("Scenes.Flarnow.Scripts.Parts.CharacterPart").Base<Part>();
    TypeRegistry::Class<AccesoryPart>("Scenes.Flarnow.Scripts.Parts.AccesoryPart").Base<Part>();
    using Zandrel::Scripts::Parts::EnginePart;
    // Lives in another namespace than the other pieces, hence the using line, yet derives from the
    // same Part. The top speed callback below asks this piece for its MaxSpeed().
    TypeRegistry::Class<EnginePart>("Zandrel.Scripts.Parts.EnginePart")
        .Base<Part>()
        .Field<&EnginePart::engineForce>("engineForce")
        .Field<&EnginePart::maxSpeed>("maxSpeed");
}

void RegisterAssemblyTypes() {
    using namespace Scenes::Flarnow::Scripts;
    using namespace Scenes::Flarnow::Scripts::Parts;
    using namespace Game::Elements;
    TypeRegistry::Class<ConnectionPoint>("Scenes.Flarnow.Scripts.Parts.ConnectionPoint")
        .Base<Engine::MonoBehaviour>()
        .Field<&ConnectionPoint::partType>("partType");
    TypeRegistry::Class<ConnectionPointsGroup>("Scenes.Flarnow.Scripts.Parts.ConnectionPointsGroup")
        .Base<Engine::MonoBehaviour>()
        .Field<&ConnectionPointsGroup::points>("points");
    TypeRegistry::Class<Connection::ConnectionPointsRoot>("Scenes.Flarnow.Scripts.Parts.Connection.ConnectionPointsRoot")
        .Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<PartPlacer>("Scenes.Flarnow.Scripts.Parts.PartPlacer").Base<Engine::MonoBehaviour>();
    // Has no fields because the path is not stored: the positions and order of the child objects
    // define it.
    TypeRegistry::Class<SplinePath>("Scenes.Flarnow.Scripts.SplinePath").Base<Engine::MonoBehaviour>();
    // Declares all five level phases, the only entry in this file to do so. Its instance is also
    // the starting point of both camera callbacks below.
    TypeRegistry::Class<Base>("Scenes.Flarnow.Scripts.Base")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelInit>().Implements<ILevelStart>().Implements<ILevelUpdate>()
        .Implements<ILevelStop>().Implements<ILevelReset>()
        .Field<&Base::mainPath>("mainPath");
    using Zandrel::Scripts::Parts::Utils::SnapToCenterOfMass;
    TypeRegistry::Class<SnapToCenterOfMass>("Zandrel.Scripts.Parts.Utils.SnapToCenterOfMass")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelStart>()
        .Field<&SnapToCenterOfMass::x>("x")
        .Field<&SnapToCenterOfMass::y>("y")
        .Field<&SnapToCenterOfMass::z>("z")
        .Field<&SnapToCenterOfMass::offset>("offset");
}

void RegisterRepairTypes() {
    using namespace Scenes::Flarnow::Scripts::Parts;
    using namespace Game::Elements;
    TypeRegistry::Class<JointBreakPartSetup>("Scenes.Flarnow.Scripts.Parts.JointBreakPartSetup")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelInit>().Implements<ILevelStart>().Implements<ILevelReset>()
        .Field<&JointBreakPartSetup::repairTime>("repairTime")
        .Field<&JointBreakPartSetup::partInBaseReference>("partInBaseReference");
    // Both this class and RescuePlayerCar register a method called Rescue. The names do not clash
    // because each belongs to its own class entry.
    TypeRegistry::Class<CarRescue>("Scenes.Flarnow.Scripts.Parts.CarRescue")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelInit>()
        .Field<&CarRescue::jointsInvincibilityAfterReset>("jointsInvincibilityAfterReset")
        .Method<&CarRescue::Rescue>("Rescue");
    TypeRegistry::Class<RescuePlayerCar>("Scenes.Flarnow.Scripts.Parts.RescuePlayerCar")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelInit>()
        .Method<&RescuePlayerCar::Rescue>("Rescue");
    TypeRegistry::Class<Scenes::Flarnow::Scripts::JointBreakListener>("Scenes.Flarnow.Scripts.JointBreakListener")
        .Base<Engine::MonoBehaviour>();
    using Zandrel::Scripts::Parts::Utils::DisableOnJointBreak;
    // Listens for the level reset alone; no other phase is declared.
    TypeRegistry::Class<DisableOnJointBreak>("Zandrel.Scripts.Parts.Utils.DisableOnJointBreak")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelReset>()
        .Field<&DisableOnJointBreak::objToDisable>("objToDisable");
}

}  // namespace

// Calling this again assigns the same three callbacks anew, while the flag near the end keeps the
// reset handler from being added twice. The type groups, however, are registered again on each
// call.
void RegisterVehicleTypes() {
    RegisterLevelTypes();
    RegisterForceTypes();
    RegisterPartTypes();
    RegisterAssemblyTypes();
    RegisterRepairTypes();
    // Asks for the instance on each call, so the framework sees the level that exists at that
    // moment, or null when there is none. The written return type turns the LevelBase pointer into
    // the interface the framework knows.
    GameCore::Utils::LevelLink::CurrentLevel = []() -> GameCore::Utils::ILevelElementRegistry* {
        return Game::LevelBase::instance();
    };
    // The flight camera follows the built vehicle: the root piece under the
    // build site gives its focus and body, the engine piece its top speed.
    using GameCore::Camera::CameraGameplayBehaviour;
    // Without a build site or a root piece the default-made target comes back unchanged. Searching
    // on each call means that a rebuilt vehicle is found without telling the camera.
    CameraGameplayBehaviour::FindFollowTarget = [] {
        CameraGameplayBehaviour::FollowTarget target;
        auto* site = Scenes::Flarnow::Scripts::Base::Instance();
        auto* root = site ? site->GetComponentInChildren<Scenes::Flarnow::Scripts::Parts::BasePart>() : nullptr;
        if (!root) return target;
        target.focus = root->camFocus.Get();
        target.body = root->inputRB.Get();
        return target;
    };
    // Both the site and its engine piece may be absent, for example before an engine is fitted;
    // the answer is then 0, so callers must accept 0 as a speed.
    CameraGameplayBehaviour::BuiltMaxSpeed = [] {
        auto* site = Scenes::Flarnow::Scripts::Base::Instance();
        auto* engine = site ? site->BuildedParts().enginePart() : nullptr;
        return engine ? engine->MaxSpeed() : 0.0f;
    };
    // Being static, the flag outlives the call, so a second call skips the block and a reset
    // clears the state once, not several times.
    static bool resetHooked = false;
    if (!resetHooked) {
        resetHooked = true;
        // Statics survive a runtime reset by themselves, so listeners, pooled parts and the stick
        // finder would otherwise carry over from the previous run. The camera and level callbacks
        // need no clearing because they hold no objects. A new static event or cache among these
        // types belongs in this list too.
        Engine::Runtime::OnReset().Add([] {
            Game::LevelBase::OnLevelBaseCreated.Clear();
            Scenes::Flarnow::Scripts::Parts::PartPool::Clear();
            Scenes::Flarnow::Scripts::Forces::FixedJoystick::SetFinder(nullptr);
            Scenes::Flarnow::Scripts::Forces::ExplosionForce::ExplosionEvent.Clear();
        });
    }
}

}  // namespace Gameplay
