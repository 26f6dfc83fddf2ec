/*
 * Describes the objectives, their icon base, the objectives' registry and the target arrow to the
 * type registry. Bases and interfaces are named by type, so an entry has to follow the class
 * declaration when its inheritance changes.
 */
#include "gameplay/progression/AchievementTypes.h"

#include "engine/core/TypeRegistry.h"
#include "gameplay/progression/Achievements.h"
#include "gameplay/progression/LevelGoal.h"

namespace Gameplay {

void RegisterAchievementTypes() {
    using Engine::TypeRegistry;
    using namespace Game::Elements;
    using namespace Scenes::Flarnow::Scripts;
    using namespace Scenes::Flarnow::Scripts::Achievements;
    TypeRegistry::Class<Hero::HeroPlayer>("Scenes.Flarnow.Scripts.Hero.HeroPlayer").Base<Engine::MonoBehaviour>();
    // Registered as an interface, because objectives implement it next to their MonoBehaviour
    // base.
    TypeRegistry::Interface<IArrowTargetPosition>("Scenes.Flarnow.Scripts.IArrowTargetPosition");
    TypeRegistry::Class<AchievementType>("Scenes.Flarnow.Scripts.Achievements.AchievementType")
        .Base<Engine::ScriptableObject>()
        .Field<&AchievementType::description>("description")
        .Field<&AchievementType::icon>("icon");
    TypeRegistry::Class<AchievementIconBase>("Scenes.Flarnow.Scripts.Achievements.AchievementIconBase")
        .Base<GameCore::Utils::Pool::SceneObjectPoolItem>();
    // progress and eventStatePropageted are public in the class but have no entry here, as they
    // are run state that ResetElement sets back.
    TypeRegistry::Class<AchievementBase>("Scenes.Flarnow.Scripts.Achievements.AchievementBase")
        .Base<Engine::MonoBehaviour>()
        .Implements<IArrowTargetPosition>()
        .Implements<ILevelInit>().Implements<ILevelStart>().Implements<ILevelUpdate>()
        .Implements<ILevelStop>().Implements<ILevelReset>()
        .Field<&AchievementBase::OnCompleted>("OnCompleted")
        .Field<&AchievementBase::OnFailed>("OnFailed")
        .Field<&AchievementBase::OnReseted>("OnReseted")
        .Field<&AchievementBase::useNavigationArrow>("useNavigationArrow")
        .Field<&AchievementBase::type>("type")
        .Field<&AchievementBase::icon>("icon");
    // Naming AchievementBase as the base links this type to the interfaces and shared fields
    // listed above, so just its own metaTrigger is added. startDistance and reachedMeta are worked
    // out during a run and are left out.
    TypeRegistry::Class<ReachMetaAchievement>("Scenes.Flarnow.Scripts.Achievements.ReachMetaAchievement")
        .Base<AchievementBase>()
        .Field<&ReachMetaAchievement::metaTrigger>("metaTrigger");
    TypeRegistry::Class<AchievementsController>("Scenes.Flarnow.Scripts.Achievements.AchievementsController")
        .Base<Engine::MonoBehaviour>();
    // The class derives from SceneSingleton, while the entry names Engine::MonoBehaviour as its
    // base.
    TypeRegistry::Class<TargetArrow>("Scenes.Flarnow.Scripts.TargetArrow")
        .Base<Engine::MonoBehaviour>()
        .Implements<ILevelStart>().Implements<ILevelStop>().Implements<ILevelReset>().Implements<ILevelUpdate>()
        .Field<&TargetArrow::content>("content");
}

}  // namespace Gameplay
