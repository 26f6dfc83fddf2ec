#pragma once
// Objectives of a chunk (the one kind here: reach the chunk's goal) and the
// target arrow. Each objective has a type asset with a description, an icon
// and a completion flag kept per world, level and chunk; a progress from 0 to
// 1; designer events for completed, failed and reset. The scene's registry
// collects the enabled objectives (an objective registers while enabled, so
// the chunk that is set up decides which count), gives their mean progress and
// a reward figure, and stops the run once all are complete. The arrow turns to
// the nearest objective that asks for it.
//
// The objectives are level elements: the runner's hooks drive them (its
// registration runs InitElement, a launch StartElement, every frame of a run
// UpdateTime, the end of a run StopElement, a restart ResetElement). A stop
// without a launch since the last reset (the one at the start of every
// restart) raises no failure. The reach objective measures by the player's
// figure (HeroPlayer). Main thread only.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/data/DesignerEvent.h"
#include "engine/data/Resources.h"
#include "engine/math/Math.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/ui/UiAssets.h"
#include "game_framework/toolbox/Pool.h"
#include "game_framework/toolbox/Singletons.h"
#include "gameplay/vehicle/LevelElements.h"

namespace Game {
class LevelBase;
}

namespace Scenes::Flarnow::Scripts::LevelChunks {
class MetaTrigger;
}

namespace Scenes::Flarnow::Scripts::Hero {

/// Marks the player's figure (it sits on the pilot piece, which the placer may
/// copy and park): the instance is the one enabled last that is still active.
class HeroPlayer : public Engine::MonoBehaviour {
public:
    static HeroPlayer* Instance();
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Scenes::Flarnow::Scripts::Hero

namespace Scenes::Flarnow::Scripts {

/// A position the target arrow can point at.
class IArrowTargetPosition {
public:
    virtual ~IArrowTargetPosition() = default;
    virtual Engine::Vector3 TargetPosition() = 0;
};

}  // namespace Scenes::Flarnow::Scripts

namespace Scenes::Flarnow::Scripts::Achievements {

class AchievementBase;

/// The HUD icon an objective is bound to (the interface's icon derives from it).
class AchievementIconBase : public GameCore::Utils::Pool::SceneObjectPoolItem {
public:
    /// The objective reached a step (its goal).
    virtual void ShowStepCompleted() = 0;
};

class AchievementType : public Engine::ScriptableObject {
public:
    std::string description;
    Engine::Ref<Engine::Sprite> icon;

    /// "<asset name>_<world>_<level>_<chunk>".
    std::string dataName(int world, int level, int chunk) const;
    bool IsCompleted(int world, int level, int chunk);
    void SetCompleted(int world, int level, int chunk, bool value);
    const std::string& Description() const { return description; }
    Engine::Sprite* Icon() const { return icon.Get(); }
    /// The flag bound last (by SetCompleted): its key, empty when none.
    const std::string& BoundKey() const { return boundKey; }

private:
    std::string boundKey;
};

class AchievementBase : public Engine::MonoBehaviour,
                        public IArrowTargetPosition,
                        public Game::Elements::ILevelInit,
                        public Game::Elements::ILevelStart,
                        public Game::Elements::ILevelUpdate,
                        public Game::Elements::ILevelStop,
                        public Game::Elements::ILevelReset {
public:
    Engine::DesignerEvent OnCompleted, OnFailed, OnReseted;
    Engine::Event<AchievementBase*> onCompleted;
    bool useNavigationArrow = false;
    Engine::Ref<AchievementType> type;
    Engine::Ref<AchievementIconBase> icon;
    bool eventStatePropageted = false;
    float progress = 0;

    float Progress() const { return progress; }
    AchievementType* Type() const { return type.Get(); }
    Engine::Sprite* Icon() const { return type ? type->Icon() : nullptr; }
    virtual std::string Description() const { return type ? type->Description() : std::string(); }
    Engine::Vector3 TargetPosition() override { return transform()->position(); }
    /// The type's flag for the current world, its current level and the stored chunk.
    bool IsCompleted();
    bool IsCompletedInRun() const { return progress >= 1; }
    void SetAchievementIcon(AchievementIconBase* value) { icon = value; }

    virtual void StartElement();
    virtual void StopElement();
    virtual void ResetElement();
    virtual void InitElement(Game::LevelBase* level);
    virtual void UpdateTime(float time);
    virtual void InternalCompleted();
    virtual void OnStepCompleted();

    // the runner's hooks
    void OnInit() override;
    void OnLevelStart() override { StartElement(); }
    void OnLevelUpdate(float deltaTime) override { UpdateTime(deltaTime); }
    void OnLevelStop() override { StopElement(); }
    void OnLevelReset() override { ResetElement(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    bool ActiveAndEnabled() const;
    void LeaveArrow();
    /// A launch since the last reset.
    bool running = false;
};

/// Reach the chunk's goal: progress = 1 − (distance from the player's figure to
/// the objective) / (the objective's distance from the world origin).
class ReachMetaAchievement : public AchievementBase {
public:
    Engine::Ref<LevelChunks::MetaTrigger> metaTrigger;
    /// Set at the launch: the pilot figure's distance to the objective (the
    /// objective's distance from the world origin when there is no figure).
    float startDistance = 0;
    bool reachedMeta = false;

    /// clamp(1 − distance(hero, objective) / startDistance) (0 for a start distance that is not positive).
    static float ReachProgress(const Engine::Vector3& hero, const Engine::Vector3& objective, float startDistance);

    void InitElement(Game::LevelBase* level) override;
    void StartElement() override;
    void UpdateTime(float time) override;
    void ResetElement() override;
    void OnDestroy() override;

private:
    void OnReachedMeta();
    void Unsubscribe();
    bool subscribed = false;
};

class AchievementsController : public GameCore::Utils::Singletons::SceneSingleton<AchievementsController> {
public:
    Engine::Event<AchievementBase*> AchievementCompleted;

    void RegisterAchievement(AchievementBase* achievement);
    void UnregisterAchievement(AchievementBase* achievement);
    /// The registered objectives in order of registration.
    std::vector<AchievementBase*> Achievements() const;
    int Count() const;
    /// The mean progress (0 without objectives).
    float Progress() const;
    /// Progress × Count × 100, to the nearest integer, halves to even.
    int Reward() const;
    bool AnyCompleted() const;
    bool IsAllCompleted() const;

    void OnDestroy() override;

private:
    void OnAchievementCompleted(AchievementBase* achievement);
    std::vector<Engine::Ref<AchievementBase>> achievements;
};

}  // namespace Scenes::Flarnow::Scripts::Achievements

namespace Scenes::Flarnow::Scripts {

/// Points at the nearest registered target during a run.
class TargetArrow : public GameCore::Utils::Singletons::SceneSingleton<TargetArrow>,
                    public Game::Elements::ILevelStart,
                    public Game::Elements::ILevelStop,
                    public Game::Elements::ILevelReset,
                    public Game::Elements::ILevelUpdate {
public:
    Engine::Ref<Engine::GameObject> content;
    bool haveTargets = false;

    void RegisterTarget(IArrowTargetPosition* target);
    void UnRegisterTarget(IArrowTargetPosition* target);
    /// The target nearest to the arrow; the earliest registered wins ties; null without targets.
    IArrowTargetPosition* FindNearestTarget() const;
    const std::vector<IArrowTargetPosition*>& Targets() const { return targets; }

    void OnLevelStart() override;
    void OnLevelStop() override;
    void OnLevelReset() override;
    void OnLevelUpdate(float deltaTime) override;

private:
    std::vector<IArrowTargetPosition*> targets;
};

}  // namespace Scenes::Flarnow::Scripts
