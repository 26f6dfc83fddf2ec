/*
 * Describes part behaviours, car inputs, water, race elements and enemy cars to
 * Engine::TypeRegistry. Each registration is one chain that gives a class its string name, its
 * base, any level interfaces it takes part in and the members exposed as named fields.
 * RegisterRaceTypes is the entry point for other code and runs the two file-local functions one
 * after the other. No state is kept here; everything goes to the registry. The compiler checks the
 * member pointers, but the strings are plain text, so renaming a class or member in the code
 * leaves its registered name as it was.
 */
#include "gameplay/race/RaceTypes.h"

#include "engine/core/TypeRegistry.h"
#include "gameplay/race/RaceElements.h"
#include "gameplay/vehicle/PartBehaviours.h"

namespace Gameplay {

namespace {

using Engine::TypeRegistry;
using namespace Game::Elements;

// The member pointers are template arguments, so each listed member must be accessible from this
// function, and removing one from its class stops the build until its line here goes too.
void RegisterPartBehaviours() {
    // Unlike the other classes in this function, this one declares no level interface, so its
    // registration says nothing of level start or update.
    TypeRegistry::Class<ForceTriggerActivator>("ForceTriggerActivator")
        .Base<Engine::MonoBehaviour>()
        .Field<&ForceTriggerActivator::workingTypes>("workingTypes")
        .Field<&ForceTriggerActivator::workingParts>("workingParts")
        .Field<&ForceTriggerActivator::starting>("starting");
    TypeRegistry::Class<Fireblower>("Fireblower")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelStart>()
        .Field<&Fireblower::mesh>("mesh")
        .Field<&Fireblower::basePartRB>("basePartRB")
        .Field<&Fireblower::active>("active")
        .Field<&Fireblower::maxDrag>("maxDrag");
    using Zandrel::Scripts::Parts::HoverWheel;
    // The string spells out the namespace, while the using-declaration above only shortens the C++
    // name. The two are independent: moving the class to another namespace does not change the
    // registered name.
    TypeRegistry::Class<HoverWheel>("Zandrel.Scripts.Parts.HoverWheel")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelStart>()
        .Field<&HoverWheel::rb>("rb")
        .Field<&HoverWheel::force>("force")
        .Field<&HoverWheel::hoverHight>("hoverHight");
    // Each Implements call names one interface, so a class that gains another needs a further call
    // in its chain to have it declared.
    TypeRegistry::Class<EasySuspension>("EasySuspension")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelStart>().Implements<ILevelUpdate>()
        .Field<&EasySuspension::naturalFrequency>("naturalFrequency")
        .Field<&EasySuspension::dampingRatio>("dampingRatio")
        .Field<&EasySuspension::forceShift>("forceShift")
        .Field<&EasySuspension::setSuspensionDistance>("setSuspensionDistance")
        .Field<&EasySuspension::wheels>("wheels")
        .Field<&EasySuspension::basePart>("basePart");
    TypeRegistry::Class<HoverWheelsTorqueInput>("HoverWheelsTorqueInput")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelStart>()
        .Field<&HoverWheelsTorqueInput::baseRb>("baseRb")
        .Field<&HoverWheelsTorqueInput::torque>("torque")
        .Field<&HoverWheelsTorqueInput::joint>("joint");
    TypeRegistry::Class<DirArrow>("DirArrow")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelStart>()
        .Field<&DirArrow::started>("started")
        .Field<&DirArrow::orgX>("orgX")
        .Field<&DirArrow::orgZ>("orgZ")
        .Field<&DirArrow::cgb>("cgb");
    // Six field names here appear again under CarInput: turnSpeed, rb, started, grounded, force
    // and maxSpeed. The two classes are registered separately, so a field added to both needs a
    // line in each chain.
    TypeRegistry::Class<CarJoysticInput>("CarJoysticInput")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelStart>()
        .Field<&CarJoysticInput::turnSpeed>("turnSpeed")
        .Field<&CarJoysticInput::rb>("rb")
        .Field<&CarJoysticInput::started>("started")
        .Field<&CarJoysticInput::prevRotTarget>("prevRotTarget")
        .Field<&CarJoysticInput::grounded>("grounded")
        .Field<&CarJoysticInput::force>("force")
        .Field<&CarJoysticInput::maxSpeed>("maxSpeed")
        .Field<&CarJoysticInput::cgb>("cgb");
    TypeRegistry::Class<CarInput>("CarInput")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelStart>()
        .Field<&CarInput::force>("force")
        .Field<&CarInput::turnSpeed>("turnSpeed")
        .Field<&CarInput::rb>("rb")
        .Field<&CarInput::started>("started")
        .Field<&CarInput::grounded>("grounded")
        .Field<&CarInput::maxSpeed>("maxSpeed")
        .Field<&CarInput::rotSpeed>("rotSpeed");
}

void RegisterRaceElements() {
    using Scenes::Flarnow::Scripts::Water;
    // Registered ahead of WaterBuoyancy, which names Water as its base, so the base has already
    // been described when the derived class refers to it.
    TypeRegistry::Class<Water>("Scenes.Flarnow.Scripts.Water")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelInit>().Implements<ILevelStart>().Implements<ILevelUpdate>().Implements<ILevelReset>()
        .Field<&Water::waterY>("waterY")
        .Field<&Water::top>("top")
        .Field<&Water::timeToInvokeGameOver>("timeToInvokeGameOver")
        .Field<&Water::waterDisplacement>("waterDisplacement")
        .Field<&Water::waterMode>("waterMode")
        .Field<&Water::waterDrag>("waterDrag")
        .Field<&Water::waterAngularDrag>("waterAngularDrag")
        .Field<&Water::deepness>("deepness");
    using namespace Zandrel::Gameplay;
    // The base is Water, not Engine::MonoBehaviour. Init, start and reset are declared again here,
    // while ILevelUpdate and the water fields are listed only under Water.
    TypeRegistry::Class<WaterBuoyancy>("Zandrel.Gameplay.WaterBuoyancy")
        .Base<Water>()
        .Implements<ILevelInit>().Implements<ILevelStart>().Implements<ILevelReset>();
    // Without a Field call the chain gives just a name and a base; Coin, FinishLine and
    // EngineOffTrigger below are registered the same way.
    TypeRegistry::Class<SpeedBoost>("Zandrel.Gameplay.SpeedBoost").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<RearWheelDrive>("Zandrel.Gameplay.RearWheelDrive")
        .Base<Engine::MonoBehaviour>()
        .Field<&RearWheelDrive::wheels>("wheels")
        .Field<&RearWheelDrive::maxAngle>("maxAngle")
        .Field<&RearWheelDrive::maxTorque>("maxTorque")
        .Field<&RearWheelDrive::maxSpeed>("maxSpeed")
        .Field<&RearWheelDrive::rb>("rb");
    // Field names repeat the exact case of the members, so WheelL and wheelPartL are separate
    // fields.
    TypeRegistry::Class<StabilizingBars>("Zandrel.Gameplay.StabilizingBars")
        .Base<Engine::MonoBehaviour>()
        .Field<&StabilizingBars::WheelL>("WheelL")
        .Field<&StabilizingBars::WheelR>("WheelR")
        .Field<&StabilizingBars::wheelPartL>("wheelPartL")
        .Field<&StabilizingBars::wheelPartR>("wheelPartR")
        .Field<&StabilizingBars::AntiRoll>("AntiRoll")
        .Field<&StabilizingBars::rb>("rb");
    TypeRegistry::Class<Coin>("Zandrel.Gameplay.Coin").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<FinishLine>("Zandrel.Gameplay.FinishLine").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<EngineOffTrigger>("Zandrel.Gameplay.EngineOffTrigger").Base<Engine::MonoBehaviour>();
    using namespace Zandrel::Gameplay::EnemyAI;
    TypeRegistry::Class<EnemyCar>("Zandrel.Gameplay.EnemyAI.EnemyCar")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelStart>().Implements<ILevelReset>()
        .Field<&EnemyCar::path>("path")
        .Field<&EnemyCar::rb>("rb")
        .Field<&EnemyCar::force>("force")
        .Field<&EnemyCar::timeStep>("timeStep")
        .Field<&EnemyCar::maxSpeed>("maxSpeed")
        .Field<&EnemyCar::turnSpeed>("turnSpeed");
    // Declares ILevelInit on top of the start and reset that EnemyCar has.
    TypeRegistry::Class<EnemyCarSetup>("Zandrel.Gameplay.EnemyAI.EnemyCarSetup")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelInit>().Implements<ILevelStart>().Implements<ILevelReset>()
        .Field<&EnemyCarSetup::baseRb>("baseRb")
        .Field<&EnemyCarSetup::allPartsRb>("allPartsRb")
        .Field<&EnemyCarSetup::allPartsWithConfJoints>("allPartsWithConfJoints")
        .Field<&EnemyCarSetup::wheelsMeshes>("wheelsMeshes")
        .Field<&EnemyCarSetup::wheelsMat>("wheelsMat");
}

}  // namespace

void RegisterRaceTypes() {
    // Neither call needs a base from the other: Water, the only base besides
    // Engine::MonoBehaviour, is registered in the same function as the class derived from it.
    RegisterPartBehaviours();
    RegisterRaceElements();
}

}  // namespace Gameplay
