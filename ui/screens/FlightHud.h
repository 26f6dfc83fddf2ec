#pragma once
// The flight HUD of the level interface: the chunk progress bar (numbered
// points joined by segments, filled up to the active chunk, with the level's
// title and the chunk's objectives placed at the next point) and the objective
// icons (one pooled icon per registered objective with its progress in
// percent, a pulse when it completes and a fly-in when it reaches a step).
// Both are set up each time the interface's state animations enable their
// object. Main thread only.

#include <optional>
#include <vector>

#include "engine/math/Math.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/runtime/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game_framework/toolbox/Pool.h"
#include "game_framework/toolbox/PoolItems.h"
#include "gameplay/progression/Achievements.h"

namespace UI::ProgressBar {

/// One piece of the bar: a point (with a number) or a segment.
class ProgressBarPart : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Image> barEmpty;
    Engine::Ref<Engine::Image> barFilled;
    Engine::Ref<Engine::Image> frame;
    Engine::Ref<Engine::Image> tickImage;
    Engine::Ref<Engine::Label> numberText;
};

/// The objectives' widget at the bar's next point.
class ProgressBarObjective : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Image> icon;
    Engine::Ref<Engine::Label> description;
    Engine::Ref<Engine::GameObject> indicator;
    Engine::Vector3 focusScale{1.2f, 1.2f, 1.2f};
    Engine::Sequence focusTween;

    void Redraw(const Engine::Vector3& indicatorPosition, Scenes::Flarnow::Scripts::Achievements::AchievementBase* objective,
                float focusAnimDelay);
    void ToggleIndicator(bool value);
    /// After `delay`: to focusScale over 0.5 s and back, then to 1 over 2 s; again without delay.
    void StartFocusAnimation(float delay);
    void OnDisable() override;
};

class ProgressBar : public Engine::MonoBehaviour {
public:
    enum class AnimationBehaviour { NoAnimation = 0, PlayOnce = 1, PlayAlways = 2 };

    AnimationBehaviour animationBehaviour = AnimationBehaviour::NoAnimation;
    bool muteSound = true;
    Engine::Ease fillEase = Engine::Ease::Unset;
    float fillDuration = 1;
    Engine::Ref<ProgressBarPart> startPart, endPart;
    std::vector<Engine::Ref<ProgressBarPart>> continueParts, pointParts;
    Engine::Color numberInitColor = Engine::Color::White();
    Engine::Ref<Engine::Label> levelText;
    std::vector<Engine::Ref<ProgressBarObjective>> objectives;

    /// The parts in use, in bar order (start, point 1, segment, point 2, …, end).
    const std::vector<Engine::Ref<ProgressBarPart>>& DrawnProgressBar() const { return drawnProgressBar; }
    bool WasFirstAnimation() const { return wasFirstAnimation; }

    void Setup(int pointsCount, int currentPoint);
    void Draw(int pointsCount);
    void FillParts(int currentPoint);
    Engine::Routine DrawObjective(int currentPoint);
    void HideAllParts();

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Engine::Ref<ProgressBarPart>> drawnProgressBar;
    Engine::Sequence fillSequence;
    bool wasFirstAnimation = false;
    bool objectivesGathered = false;
};

}  // namespace UI::ProgressBar

namespace UI::GameplayView {

class GamePlayAchievementIcon : public Scenes::Flarnow::Scripts::Achievements::AchievementIconBase {
public:
    Engine::Ref<Engine::Image> icon;
    Engine::Ref<Engine::Image> progress;
    Engine::Ref<Engine::Label> progressText;

    Scenes::Flarnow::Scripts::Achievements::AchievementBase* Objective() const { return achievementBase.Get(); }
    bool Inited() const { return inited; }
    Engine::RectTransform* rectTransform();

    void Redraw(Scenes::Flarnow::Scripts::Achievements::AchievementBase* objective);
    void OnCompleted(Scenes::Flarnow::Scripts::Achievements::AchievementBase* objective);
    void ShowStepCompletedAnimation();
    void ShowStepCompleted() override;
    void ReturnObjectToPool() override;
    /// The progress fill and its text ("{0}%", halves to even).
    void Refresh();
    void Update() override;

private:
    Engine::Ref<Scenes::Flarnow::Scripts::Achievements::AchievementBase> achievementBase;
    bool inited = false;
    Engine::Ref<Engine::RectTransform> _rectTransform;
    Engine::Tween completedTween;
    Engine::Ref<Engine::RectTransform> parent;
    std::optional<GameCore::Utils::Pool::SceneObjectPool<GameCore::Utils::Pool::Generic::ImagePoolObject>> images;
};

class GamePlayAchievementsView : public Engine::MonoBehaviour {
public:
    GameCore::Utils::Pool::SceneObjectPool<GamePlayAchievementIcon> icons;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace UI::GameplayView

namespace UI {
/// Registers the progress bar and the objective icons.
void RegisterFlightHudTypes();
}  // namespace UI
