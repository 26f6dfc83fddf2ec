#pragma once
// The results screen's reward buttons. The plain button collects the run's
// coin reward; a rewarded-video button plays a video first and collects it
// times its multiplier; the clock wheel is a rewarded-video button whose
// needle swings over multiplier sectors and stops on the tap.
//
// Crediting: the run's reward (LevelStatistics::Consume x the button's
// multiplier) goes to the main currency once per run, by the button the
// player takes, before its fly animation starts. Once it is taken every
// reward button ignores taps until the next run; a video that fails or never
// becomes available credits nothing. Main thread only.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Gradient.h"
#include "engine/media/Media.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiAssets.h"
#include "game_framework/toolbox/Singletons.h"

namespace GamePlay::GameUI {

/// Credits the run's reward x `multiplier` to the main currency (once per run)
/// and flies it to the top bar from `from`; answers the amount credited.
int CollectLevelReward(int multiplier, Engine::Vector3 from);

/// A reward button that shows a rewarded video of the reward-multiplier type
/// first and credits the run's reward x rewardMultiplier on its success.
class RewardedVideoButton : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Button> button;
    int rewardMultiplier = 1;
    Engine::Event<> rewardedCompleted;
    Engine::Ref<Engine::Label> multiplierText;

    /// Whether a video asked for by this button has not answered yet.
    bool VideoPending() const { return pending; }

    void Awake() override;
    void OnDestroy() override;

protected:
    virtual void OnClicked();
    virtual void OnVideoDisplayed() {}
    virtual void OnVideoSuccess();
    virtual void OnVideoFail() {}
    /// Asks for the video; exactly one of success or failure answers it.
    void RequestVideo();
    void SetInteractable(bool value);

private:
    void Clicked() { OnClicked(); }
    bool pending = false;
    int request = 0;
};

/// The reward reveal over the results screen: the amount, a fade in, and a tap to go on.
class GameOverRewardView : public GameCore::Utils::Singletons::SceneSingleton<GameOverRewardView> {
public:
    std::vector<Engine::Ref<Engine::Label>> rewardTexts;
    float duration = 2;  ///< seconds (kept for the designer; nothing counts it down)
    float timeToClose = 0;
    Engine::Ref<Engine::CanvasGroup> canvasGroup;

    /// Shows `reward`; `onCompleted` runs once, at the first Click.
    void Show(float reward, std::function<void()> onCompleted);
    /// The view's tap: runs the stored continuation once, then hides.
    void Click();
    void Hide();
    bool IsOpen() const { return static_cast<bool>(completed); }

    void OnDestroy() override;

private:
    std::function<void()> completed;
    Engine::Tween fade;
};

/// One sector of the clock wheel.
class ClockRewardArea : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Label> multiplier;
    Engine::Ref<Engine::Transform> multiplierContainer;
    Engine::Ref<Engine::Image> fill;
    Engine::Ref<Engine::ParticleSystem> winParticles;
    Engine::Color winColor = Engine::Color::White();
    Engine::Color looseColor = Engine::Color(0.4f, 0.4f, 0.4f, 1);
    Engine::Color hoverColor = Engine::Color::White();
    std::string winSound = "RewardedVideoGame";
    Engine::Color originColor = Engine::Color::White();
    int multiplierValue = 1;
    float localEndRot = 0;  ///< degrees: the sector's end relative to its start (<= 0)

    /// Turns the sector to `start` (a fraction of a turn, clockwise), spans it over `size` and labels it.
    void Init(float start, float size, int value);
    /// Whether the needle's world z angle lies inside the sector.
    bool IsInRange(Engine::Transform* needle) const;
    /// How far (degrees) the needle is from the sector's middle.
    float DistanceTo(Engine::Transform* needle) const;
    void Focus();
    void Blur();
    void PlayLooseAnimation();
    int Multiplier() const { return multiplierValue; }

    void OnDestroy() override;

private:
    Engine::Sequence animation;
    Engine::Tween colorTween;
};

/// The clock wheel: a rewarded-video button with a swinging needle over multiplier sectors.
class ClockRewardButton : public RewardedVideoButton {
public:
    static constexpr const char* DefaultMultipliers = "2,4,5,6,8";
    static constexpr float DefaultBottomTime = 0.2f;
    static constexpr float DefaultUpperTime = 0.4f;

    Engine::Gradient areaColor;
    Engine::Ref<Engine::Transform> areaContainer;
    Engine::Ref<Engine::Transform> indicator;
    Engine::AnimationCurve areaSize = Engine::AnimationCurve::Constant(0, 1, 1);
    /// The free share of a turn before the first and after the last sector, 0 <= b < 0.5.
    float boundsOffset = 1.2f;
    Engine::Ref<Engine::CanvasGroup> canvasGroup;
    Engine::Ref<Engine::Transform> normalRewardButton;
    Engine::Ref<Engine::Label> multipliedText;
    std::vector<Engine::Ref<Engine::Label>> currentMultiplierTexts;
    float clock_reward_bottom_time = DefaultBottomTime;  ///< seconds, > 0
    float clock_reward_upper_time = DefaultUpperTime;    ///< seconds, >= bottom
    bool hide_clock_for_first_chunk = true;
    std::vector<Engine::Ref<ClockRewardArea>> areas;
    float animDuration = 0;

    /// The integers of a comma-separated text, in order (other parts skipped).
    static std::vector<int> ParseMultipliers(const std::string& text);
    /// (start, size) of each of `count` sectors, fractions of a turn.
    static std::vector<std::pair<float, float>> Layout(int count, const Engine::AnimationCurve& sizes, float bounds);
    /// The bounds the layout uses: boundsOffset, or 0.1 (logged) when it lies outside [0, 0.5).
    float Bounds() const;
    /// The sector under the needle, else the nearest one (none without sectors).
    ClockRewardArea* SelectedArea() const;
    const std::vector<Engine::Ref<ClockRewardArea>>& Areas() const { return areas; }
    Engine::Tween NeedleTween() const { return indicatorTween; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

protected:
    void OnClicked() override;
    void OnVideoFail() override;

private:
    void ReadRemoteValues();
    void BuildAreas();
    void StartTween();
    void Swing();
    void ApplyNeedle();
    void ShowContent();

    Engine::Tween indicatorTween;
    float needleAngle = 0;
    std::vector<int> multipliers;
};

}  // namespace GamePlay::GameUI

namespace UI {

/// The plain reward button: collects the run's reward without a video.
class NormalRewardButton : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Label> rewardText;
    bool showReward = true;
    Engine::Event<> rewardedCompleted;
    Engine::Ref<Engine::Button> button;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Clicked();
};

namespace GameOver {
/// The clock's caption: "video ad" in review mode, else the translated "get".
class MultiplierGetButton : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Label> clockButtonText;
    void OnEnable() override;
};
}  // namespace GameOver

/// Picks the video icon's sprite set by the remote "continue_video_icon_variant".
class VideoIconTest : public Engine::MonoBehaviour {
public:
    int videoIconVariant = 0;
    Engine::Ref<Engine::SpriteAsset> variant1;
    Engine::Ref<Engine::SpriteAsset> variant2;
    Engine::Ref<Engine::Label> text;

    void Awake() override;
    void OnDestroy() override;

private:
    void Apply();
    bool listening = false;
};

void RegisterRewardButtonTypes();

}  // namespace UI
