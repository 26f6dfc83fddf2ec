/*
 * Pays out the reward of a finished run, either plainly or multiplied after a rewarded video, and
 * shows the credited amount. The paths here end in CreditLevelReward, which consumes the reward in
 * LevelStatistics; that shared consumed state is what the buttons test before they act, so the
 * first one to collect wins. A video click goes from OnClicked through RequestVideo to
 * OnVideoSuccess, which credits first, then lets GameOverRewardView reveal the amount and runs the
 * coin flight and completion event when the reveal is tapped. The clock variant picks its
 * multiplier by stopping a swinging needle over sectors built in Awake from remote values. A
 * failed video leaves the reward unconsumed, so the buttons can be used again.
 */
#include "ui/screens/RewardButtons.h"

#include <charconv>
#include <cmath>

#include "core_services/Localization/GameLocalization.h"
#include "engine/core/Debug.h"
#include "engine/core/TypeRegistry.h"
#include "engine/data/Instantiate.h"
#include "engine/math/Format.h"
#include "engine/math/Random.h"
#include "game_framework/toolbox/Currency.h"
#include "game_framework/upgrades/AdvertAccess.h"
#include "gameplay/progression/LevelChunks.h"
#include "ui/windows/CurrencyAnimation.h"
#include "ui/windows/UiToolkit.h"

namespace GamePlay::GameUI {

using GameCore::Ads::RemoteValues;
using GameCore::Ads::RewardedVideos;
using GameCore::Ads::VideoAdType;
using GameCore::Currency::CurrencyController;
using GameCore::Currency::CurrencyNode;
using Scenes::Flarnow::Scripts::LevelChunks::LevelStatistics;

namespace {

// Null when there is no currency controller or it has no main currency; callers must check.
CurrencyNode* MainCurrency() {
    auto* controller = CurrencyController::Instance();
    return controller ? controller->mainCurrency.Get() : nullptr;
}

/// The run's reward credited to the main currency, with the balance it started from.
struct Credit {
    // Held as a Ref because the flight can start long after the credit, once the player has tapped
    // the reveal.
    Engine::Ref<CurrencyNode> currency;
    int before = 0;
    int amount = 0;
};

// The balance is read before Consume so that the flight can count up from the old value; read
// afterwards, it could already include the reward. A missing currency gives a starting balance of
// 0, and Fly then skips the animation.
Credit CreditLevelReward(int multiplier) {
    Credit credit;
    credit.currency = MainCurrency();
    credit.before = credit.currency ? credit.currency->Value() : 0;
    credit.amount = LevelStatistics::Consume(multiplier);
    return credit;
}

// Only animates: the amount was settled in CreditLevelReward, so skipping the flight loses no
// reward.
void Fly(const Credit& credit, Engine::Vector3 from) {
    if (credit.amount > 0 && credit.currency)
        GameCore::UI::CurrencyAnimator::Play(credit.currency.Get(), from, credit.before, credit.amount);
}

std::string RewardText(int amount) { return Engine::Format("{0}<sprite=0>", amount); }

/// a - b folded into (-180, 180].
float AngleBetween(float a, float b) {
    // fmod keeps the sign of the difference and leaves it within (-360, 360), so a single
    // correction is enough. For a = 350 and b = 10 the difference 340 becomes -20; for a = 10 and
    // b = 350, -340 becomes 20. Exactly -180 becomes 180, which keeps the range half open.
    float d = std::fmod(a - b, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

}  // namespace

// Returns the amount credited, already multiplied, and starts the flight from the given position
// at once, without a reveal.
int CollectLevelReward(int multiplier, Engine::Vector3 from) {
    Credit credit = CreditLevelReward(multiplier);
    Fly(credit, from);
    return credit.amount;
}

// ---- rewarded-video button ----

void RewardedVideoButton::Awake() {
    // A button assigned beforehand is kept; otherwise the one on the same object is used.
    if (!button) button = GetComponent<Engine::Button>();
    if (button) button->onClick.AddListener(Engine::Delegate<void()>(this, &RewardedVideoButton::Clicked));
}

// Removal passes a delegate for the same object and method as Awake did, so the two must be
// changed together.
void RewardedVideoButton::OnDestroy() {
    if (button) button->onClick.RemoveListener(Engine::Delegate<void()>(this, &RewardedVideoButton::Clicked));
}

void RewardedVideoButton::SetInteractable(bool value) {
    if (button) button->SetInteractable(value);
}

// Stops a second request while a video is pending and a request for a reward that another button
// has taken.
void RewardedVideoButton::OnClicked() {
    if (pending || LevelStatistics::IsConsumed()) return;
    SetInteractable(false);
    RequestVideo();
}

// Asks for one video and routes its answer to OnVideoSuccess or OnVideoFail. Without a video
// provider it fails at once, before pending is set, so callers must be ready for OnVideoFail to
// run inside this call.
void RewardedVideoButton::RequestVideo() {
    if (pending) return;
    GameCore::Ads::IRewardedVideos* videos = RewardedVideos::Current();
    if (!videos) {
        OnVideoFail();
        return;
    }
    // Set before ShowVideoAd so that an answer given during that call is still accepted.
    pending = true;
    // Numbers the request so that late answers can be told apart: if request 4 answers while
    // request 5 is pending, its token 4 no longer matches and the answer is dropped.
    const int token = ++request;
    Engine::Ref<RewardedVideoButton> self(this);
    // Only the first answer to the latest request counts; a button destroyed meanwhile hears nothing.
    auto answered = [self, token]() -> RewardedVideoButton* {
        RewardedVideoButton* button = self.Get();
        if (!button || !button->pending || button->request != token) return nullptr;
        button->pending = false;
        return button;
    };
    videos->ShowVideoAd(
        VideoAdType::RewardMultiplier,
        [self, token] {
            // Being displayed is not an answer, so pending stays set and the later success or
            // failure still gets through.
            if (RewardedVideoButton* button = self.Get(); button && button->pending && button->request == token)
                button->OnVideoDisplayed();
        },
        [answered] {
            if (RewardedVideoButton* button = answered()) button->OnVideoSuccess();
        },
        [answered] {
            if (RewardedVideoButton* button = answered()) button->OnVideoFail();
        });
}

// Credits before anything is shown, so the reward does not depend on the player closing the
// reveal. The rest waits in finish, which runs from the view's Click, or at once when there is no
// view or nothing was credited.
void RewardedVideoButton::OnVideoSuccess() {
    Credit credit = CreditLevelReward(rewardMultiplier);
    Engine::Ref<RewardedVideoButton> self(this);
    // Taken now because finish may run after this button is destroyed; the flight then still has
    // its starting point, and only the completion event is skipped.
    const Engine::Vector3 from = transform()->position();
    auto finish = [self, credit, from] {
        Fly(credit, from);
        if (self) self->rewardedCompleted.Invoke();
    };
    // Nothing credited (another button took the reward first): nothing to reveal.
    GameOverRewardView* view = credit.amount > 0 ? GameOverRewardView::Instance() : nullptr;
    if (view) view->Show(static_cast<float>(credit.amount), finish);
    else finish();
}

// ---- reward view ----

void GameOverRewardView::Show(float reward, std::function<void()> onCompleted) {
    // Fills in the group on first use; Hide does the same, so either may be called first.
    if (!canvasGroup) canvasGroup = GetComponent<Engine::CanvasGroup>();
    GameCore::UI::Toolkit::PlaySound("RewardedVideoGame");
    timeToClose = duration;
    SetEnabled(true);
    completed = std::move(onCompleted);
    // Rounds to the nearest whole number, so a float just under 150 still shows as 150 and not
    // 149.
    const std::string text = RewardText(static_cast<int>(std::lround(reward)));
    for (auto& label : rewardTexts)
        if (label) label->SetText(text);
    // A fade still running from an earlier showing would keep writing alpha against the new one.
    fade.Kill();
    if (canvasGroup) {
        canvasGroup->alpha = 0;
        fade = Engine::Tweens::Fade(canvasGroup.Get(), 1, 0.5f);
        // Taps are accepted from the start, without waiting for the half-second fade to end.
        canvasGroup->interactable = true;
        canvasGroup->blocksRaycasts = true;
    }
}

void GameOverRewardView::Click() {
    if (!completed) return;  // a second tap on the same reveal
    SetEnabled(false);
    // The continuation is taken out of the member before it is called, so a Click made from inside
    // it finds completed empty and returns at the check above.
    if (auto continuation = std::exchange(completed, nullptr)) continuation();
    Hide();
}

// Puts the view away without running the continuation; that is left to Click.
void GameOverRewardView::Hide() {
    fade.Kill();
    if (!canvasGroup) canvasGroup = GetComponent<Engine::CanvasGroup>();
    if (!canvasGroup) return;
    canvasGroup->alpha = 0;
    canvasGroup->interactable = false;
    canvasGroup->blocksRaycasts = false;
}

void GameOverRewardView::OnDestroy() {
    fade.Kill();
    SceneSingleton<GameOverRewardView>::OnDestroy();
}

// ---- clock sector ----

void ClockRewardArea::Init(float start, float size, int value) {
    multiplierValue = value;
    transform()->SetLocalEulerAngles(Engine::Vector3(0, 0, start * -360));
    if (multiplierContainer) multiplierContainer->SetLocalEulerAngles(Engine::Vector3(0, 0, size * -180));
    if (fill) fill->SetFillAmount(size);
    localEndRot = size * -360;
    if (multiplier) {
        multiplier->SetText("x" + std::to_string(value));
        // Sets the world rotation, which keeps the text upright whatever the sector's angle; it
        // has to follow the rotations above, or they could tilt the label again.
        multiplier->transform()->SetRotation(Engine::Quaternion::Identity());
    }
    // Remembers the colour that Blur restores, so the fill must have its final colour before Init
    // is called.
    if (fill) originColor = fill->GetColor();
}

// Measures how far the needle is past the sector's start, folded into (-360, 0] for angles given
// in [0, 360). With the start at 324 and localEndRot -72, a needle at 310 gives -14 and is inside;
// one at 340 gives 16, folded to -344, and is outside. The start edge belongs to the sector and
// the far edge does not, so neighbours do not both claim their shared edge, and a sector of size 0
// is never in range.
bool ClockRewardArea::IsInRange(Engine::Transform* needle) const {
    if (!needle) return false;
    float d = needle->eulerAngles().z - transform()->eulerAngles().z;
    if (d > 0) d -= 360;
    return localEndRot < d;
}

// Distance in degrees to the middle of the sector, at most 180 thanks to the folding in
// AngleBetween. A missing needle gives 360, farther than any real distance. A sector starting at
// 324 with localEndRot -72 has its middle at 288, so a needle at 250 is 38 away.
float ClockRewardArea::DistanceTo(Engine::Transform* needle) const {
    if (!needle) return 360;
    const float middle = transform()->eulerAngles().z + localEndRot * 0.5f;
    return std::fabs(AngleBetween(needle->eulerAngles().z, middle));
}

void ClockRewardArea::Focus() {
    if (fill) fill->SetColor(hoverColor);
}

void ClockRewardArea::Blur() {
    if (fill) fill->SetColor(originColor);
}

void ClockRewardArea::PlayLooseAnimation() {
    // Ends the tweens of an earlier losing round so that two of them never drive the same label or
    // fill.
    animation.Kill();
    colorTween.Kill();
    if (multiplier) {
        Engine::Transform* label = multiplier->transform();
        animation = Engine::Tweens::NewSequence();
        animation.SetTarget(this);
        animation.Append(Engine::Tweens::Scale(label, 0.0f, 1).SetEase(Engine::Ease::OutSine));
        animation.Append(Engine::Tweens::Scale(label, 1.0f, 1).SetEase(Engine::Ease::OutSine));
    }
    if (fill) {
        fill->SetColor(looseColor);
        colorTween = Engine::Tweens::ColorTo(fill.Get(), originColor, 2).SetEase(Engine::Ease::OutSine);
    }
}

void ClockRewardArea::OnDestroy() {
    animation.Kill();
    colorTween.Kill();
}

// ---- clock ----

std::vector<int> ClockRewardButton::ParseMultipliers(const std::string& text) {
    std::vector<int> values;
    size_t begin = 0;
    while (begin <= text.size()) {
        size_t end = text.find(',', begin);
        if (end == std::string::npos) end = text.size();
        size_t first = begin, last = end;
        while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
        while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
        int value = 0;
        const char* from = text.data() + first;
        const char* to = text.data() + last;
        if (first < last) {
            // from_chars accepts a minus sign but not a plus, hence the skipped character.
            // Checking that ptr reached the end rejects trailing text such as the y in "5y".
            auto [ptr, ec] = std::from_chars(*from == '+' ? from + 1 : from, to, value);
            if (ec == std::errc() && ptr == to) values.push_back(value);
        }
        begin = end + 1;
    }
    return values;
}

// Splits the wheel into (start, size) pairs as fractions of a turn, leaving a gap of bounds at
// both ends. Sizes are proportional to the curve sampled at i / count, so the curve's value at 1
// is not used. With bounds 0.1 and weights 1, 1, 2 the sum is 4, the usable part 0.8, the sizes
// 0.2, 0.2, 0.4 and the starts 0.1, 0.3, 0.5.
std::vector<std::pair<float, float>> ClockRewardButton::Layout(int count, const Engine::AnimationCurve& sizes,
                                                               float bounds) {
    std::vector<std::pair<float, float>> layout;
    if (count <= 0) return layout;
    std::vector<float> weights(static_cast<size_t>(count));
    float sum = 0;
    for (int i = 0; i < count; ++i) {
        float w = sizes.Evaluate(static_cast<float>(i) / static_cast<float>(count));
        // A negative or non-finite weight would spoil the sum and shift every sector, so it counts
        // as 0 and gives an empty sector.
        if (!std::isfinite(w) || w < 0) w = 0;
        weights[static_cast<size_t>(i)] = w;
        sum += w;
    }
    if (!(sum > 0)) {  // a curve with no positive weight: equal sectors
        std::fill(weights.begin(), weights.end(), 1.0f);
        sum = static_cast<float>(count);
    }
    float start = bounds;
    for (float w : weights) {
        const float size = (1 - 2 * bounds) * w / sum;
        layout.emplace_back(start, size);
        start += size;
    }
    return layout;
}

// The offset must stay below one half because 1 - 2 * bounds is the usable part of the wheel. NaN
// fails the comparison too and falls back to 0.1. Layout and Swing both take this value, which
// keeps the needle's path and the sectors aligned.
float ClockRewardButton::Bounds() const {
    if (boundsOffset >= 0 && boundsOffset < 0.5f) return boundsOffset;
    return 0.1f;
}

void ClockRewardButton::Awake() {
    RewardedVideoButton::Awake();
    if (!(boundsOffset >= 0 && boundsOffset < 0.5f))
        Engine::Debug::LogWarning(Engine::Format(
            "[ClockRewardButton] {0}: bounds offset {1} is outside [0, 0.5); the wheel uses 0.1", gameObject()->name(),
            boundsOffset));
    // Must come before BuildAreas, which makes one sector for each multiplier read here.
    ReadRemoteValues();
    BuildAreas();
}

void ClockRewardButton::ReadRemoteValues() {
    multipliers = ParseMultipliers(RemoteValues::GetString("clock_reward_multipliers", DefaultMultipliers));
    if (multipliers.empty()) {
        Engine::Debug::LogWarning("[ClockRewardButton] \"clock_reward_multipliers\" holds no number; the wheel uses " +
                                  std::string(DefaultMultipliers));
        multipliers = ParseMultipliers(DefaultMultipliers);
    }
    // The values already in the fields serve as defaults when no remote value is set.
    const float bottom = RemoteValues::GetFloat("clock_reward_bottom_time", clock_reward_bottom_time);
    const float upper = RemoteValues::GetFloat("clock_reward_upper_time", clock_reward_upper_time);
    // The pair is accepted or replaced as a whole: a bottom of 3 with an upper of 2 discards both.
    // Equal values are allowed and give a fixed swing time.
    if (std::isfinite(bottom) && std::isfinite(upper) && bottom > 0 && upper >= bottom) {
        clock_reward_bottom_time = bottom;
        clock_reward_upper_time = upper;
    } else {
        Engine::Debug::LogWarning(Engine::Format(
            "[ClockRewardButton] needle times {0}..{1} s are not a positive range; the wheel uses {2}..{3} s", bottom,
            upper, DefaultBottomTime, DefaultUpperTime));
        clock_reward_bottom_time = DefaultBottomTime;
        clock_reward_upper_time = DefaultUpperTime;
    }
    hide_clock_for_first_chunk = RemoteValues::GetBool("hide_clock_for_first_chunk", hide_clock_for_first_chunk);
}

// Copies the template sector once per multiplier, then switches the template off so that only the
// copies show.
void ClockRewardButton::BuildAreas() {
    ClockRewardArea* original = GetComponentInChildren<ClockRewardArea>(true);
    if (!original) {
        Engine::Debug::LogError("[ClockRewardButton] " + gameObject()->name() + " has no sector to copy");
        return;
    }
    const int n = static_cast<int>(multipliers.size());
    const auto layout = Layout(n, areaSize, Bounds());
    Engine::Transform* parent = areaContainer ? areaContainer.Get() : original->transform()->parent();
    for (int i = 0; i < n; ++i) {
        Engine::GameObject* copy = Engine::Instantiate(original->gameObject(), parent);
        copy->SetActive(true);
        auto* area = copy->GetComponent<ClockRewardArea>();
        if (!area) continue;
        // Coloured before Init, which records this colour as the one to restore. Sampling at (i +
        // 1) / n gives the last sector the gradient's end colour: 0.25, 0.5, 0.75 and 1 for four
        // sectors.
        if (area->fill) area->fill->SetColor(areaColor.Evaluate(static_cast<float>(i + 1) / static_cast<float>(n)));
        area->Init(layout[static_cast<size_t>(i)].first, layout[static_cast<size_t>(i)].second,
                   multipliers[static_cast<size_t>(i)]);
        areas.emplace_back(area);
    }
    original->gameObject()->SetActive(false);
}

// Undoes what a click in an earlier showing left behind, such as the hidden normal button, and
// starts a fresh swing.
void ClockRewardButton::OnEnable() {
    ShowContent();
    StartTween();
}

void ClockRewardButton::OnDisable() { indicatorTween.Kill(); }

void ClockRewardButton::OnDestroy() {
    // The tween's callbacks hold a bare this pointer, so it must not outlive the button.
    indicatorTween.Kill();
    RewardedVideoButton::OnDestroy();
}

void ClockRewardButton::ShowContent() {
    if (canvasGroup) {
        canvasGroup->alpha = 1;
        canvasGroup->interactable = true;
        canvasGroup->blocksRaycasts = true;
    }
    if (normalRewardButton) normalRewardButton->SetLocalScale(Engine::Vector3::One());
}

void ClockRewardButton::StartTween() {
    // The object may be enabled again while its video is still pending; the button then stays off
    // although the needle swings.
    SetInteractable(!LevelStatistics::IsConsumed() && !VideoPending());
    Swing();
}

void ClockRewardButton::ApplyNeedle() {
    if (indicator) indicator->SetLocalEulerAngles(Engine::Vector3(0, 0, needleAngle));
}

// Sends the needle across the sectors and back, then starts over with a new random time. With
// bounds 0.1 it runs from -36 to -324 degrees and returns. It goes on until the tween is killed by
// a click, by disabling or by destruction.
void ClockRewardButton::Swing() {
    indicatorTween.Kill();
    const float b = Bounds();
    // The angle is kept in its own field and not read back from the transform, where -36 may come
    // back as 324 and break the tween's downward run.
    needleAngle = b * -360;
    ApplyNeedle();
    const float seconds = Engine::Random::Range(clock_reward_bottom_time, clock_reward_upper_time);
    // A new swing made from the last one's end takes its first step in the next frame.
    indicatorTween = Engine::Tweens::To([this] { return needleAngle; },
                                        [this](float angle) {
                                            needleAngle = angle;
                                            ApplyNeedle();
                                        },
                                        needleAngle + (1 - 2 * b) * -360, seconds)
                         .SetEase(Engine::Ease::InSine)
                         .SetLoops(2, Engine::LoopType::Yoyo)
                         .SetTarget(this)
                         .OnComplete([this] { Swing(); });
}

// Keeps the highlight and the multiplier labels in step with the needle. When the needle is in no
// sector, the labels keep their last text.
void ClockRewardButton::Update() {
    if (!indicator) return;
    for (auto& area : areas) {
        if (!area) continue;
        if (area->IsInRange(indicator.Get())) {
            area->Focus();
            const std::string text = "x" + std::to_string(area->Multiplier());
            for (auto& label : currentMultiplierTexts)
                if (label) label->SetText(text);
        } else {
            area->Blur();
        }
    }
}

// The sector under the needle, or else the nearest by its middle. The fallback matters at the far
// end of the swing: that edge is outside the last sector, and rounding can also leave hairline
// gaps. On equal distances the earlier sector wins; null only when there are no sectors.
ClockRewardArea* ClockRewardButton::SelectedArea() const {
    ClockRewardArea* nearest = nullptr;
    float best = 0;
    for (const auto& area : areas) {
        if (!area) continue;
        if (area->IsInRange(indicator.Get())) return area.Get();
        const float distance = area->DistanceTo(indicator.Get());
        if (!nearest || distance < best) {
            nearest = area.Get();
            best = distance;
        }
    }
    return nearest;
}

void ClockRewardButton::OnClicked() {
    if (VideoPending() || LevelStatistics::IsConsumed()) return;
    SetInteractable(false);
    // Scaled to zero instead of deactivated; ShowContent brings it back by restoring the scale.
    if (normalRewardButton) normalRewardButton->SetLocalScale(Engine::Vector3::Zero());
    // The needle has to stop before the sector is chosen, so that the choice matches where it
    // stays.
    indicatorTween.Kill();
    ClockRewardArea* winner = SelectedArea();
    for (auto& area : areas) {
        if (!area) continue;
        // Stored before the request because OnVideoSuccess credits with rewardMultiplier. With no
        // sectors there is no winner and the previous multiplier stays.
        if (area.Get() == winner) rewardMultiplier = area->Multiplier();
        else area->PlayLooseAnimation();
    }
    // Last on purpose: with no provider this calls OnVideoFail straight away, and hiding the
    // normal button after that would undo its ShowContent.
    RequestVideo();
}

// Brings the normal button back and allows another try. The needle is not restarted, so a retry in
// the same showing lands on the same sector; a new swing starts when the object is next enabled.
void ClockRewardButton::OnVideoFail() {
    ShowContent();
    SetInteractable(!LevelStatistics::IsConsumed());
}

}  // namespace GamePlay::GameUI

namespace UI {

using Scenes::Flarnow::Scripts::LevelChunks::LevelStatistics;

void NormalRewardButton::Awake() {
    if (!button) button = GetComponent<Engine::Button>();
    if (button) button->onClick.AddListener(Engine::Delegate<void()>(this, &NormalRewardButton::Clicked));
}

void NormalRewardButton::OnDestroy() {
    if (button) button->onClick.RemoveListener(Engine::Delegate<void()>(this, &NormalRewardButton::Clicked));
}

// Turns the button back on after a click in an earlier showing, and labels it with either the
// unmultiplied reward or the localized refusal text.
void NormalRewardButton::OnEnable() {
    if (button) button->SetInteractable(true);
    if (!rewardText) return;
    rewardText->SetText(showReward ? GamePlay::GameUI::RewardText(LevelStatistics::TotalReward())
                                   : GameCore::Localization::LocalizationController::GetString("no thanks"));
}

void NormalRewardButton::Clicked() {
    if (LevelStatistics::IsConsumed()) return;  // the reward was taken already (a second tap, another button)
    if (button) button->SetInteractable(false);
    GamePlay::GameUI::CollectLevelReward(1, transform()->position());
    // Raised even when the credited amount is 0, so listeners can move on from the screen; a tap
    // refused above raises nothing.
    rewardedCompleted.Invoke();
}

// The label is chosen anew on each enabling. Without a video provider it takes the localized text,
// the same as outside review mode.
void GameOver::MultiplierGetButton::OnEnable() {
    if (!clockButtonText) return;
    GameCore::Ads::IRewardedVideos* videos = GameCore::Ads::RewardedVideos::Current();
    clockButtonText->SetText(videos && videos->ReviewMode()
                                 ? std::string("<sprite=0>video ad")
                                 : "<sprite=0>" + GameCore::Localization::LocalizationController::GetString("get"));
}

// Applies the icon variant at once if the remote values are ready, and otherwise waits for their
// Ready event.
void VideoIconTest::Awake() {
    if (!text) text = GetComponent<Engine::Label>();
    GameCore::Ads::IRemoteValues* values = GameCore::Ads::RemoteValues::Current();
    if (values && values->IsReady()) {
        Apply();
        return;
    }
    listening = true;
    GameCore::Ads::RemoteValues::Ready().Add(this, &VideoIconTest::Apply);
}

void VideoIconTest::OnDestroy() {
    if (listening) GameCore::Ads::RemoteValues::Ready().Remove(this, &VideoIconTest::Apply);
    listening = false;
}

void VideoIconTest::Apply() {
    // Unsubscribes on the first event, so the icon is set once; clearing the flag keeps OnDestroy
    // from removing the listener a second time.
    if (listening) GameCore::Ads::RemoteValues::Ready().Remove(this, &VideoIconTest::Apply);
    listening = false;
    videoIconVariant = GameCore::Ads::RemoteValues::GetInt("continue_video_icon_variant", videoIconVariant);
    // Only the value 1 selects variant2; every other number falls back to variant1.
    if (text) text->spriteAsset = videoIconVariant == 1 ? variant2 : variant1;
}

// Registers each type under its full name with the fields and methods reachable by name. The
// strings are separate from the C++ identifiers, so renaming a member does not change its
// registered name, and changing a string breaks lookups by the old one.
void RegisterRewardButtonTypes() {
    using Engine::TypeRegistry;
    using namespace GamePlay::GameUI;
    TypeRegistry::Class<RewardedVideoButton>("GamePlay.GameUI.RewardedVideoButton")
        .Base<Engine::MonoBehaviour>()
        .Field<&RewardedVideoButton::button>("button")
        .Field<&RewardedVideoButton::rewardMultiplier>("rewardMultiplier")
        .Field<&RewardedVideoButton::multiplierText>("multiplierText");
    TypeRegistry::Class<GameOverRewardView>("GamePlay.GameUI.GameOverRewardView")
        .Base<Engine::MonoBehaviour>()
        .Field<&GameOverRewardView::rewardTexts>("rewardTexts")
        .Field<&GameOverRewardView::duration>("duration")
        .Field<&GameOverRewardView::canvasGroup>("canvasGroup")
        .Method<&GameOverRewardView::Click>("Click")
        .Method<&GameOverRewardView::Hide>("Hide");
    TypeRegistry::Class<ClockRewardArea>("GamePlay.GameUI.ClockRewardArea")
        .Base<Engine::MonoBehaviour>()
        .Field<&ClockRewardArea::multiplier>("multiplier")
        .Field<&ClockRewardArea::multiplierContainer>("multiplierContainer")
        .Field<&ClockRewardArea::fill>("fill")
        .Field<&ClockRewardArea::winParticles>("winParticles")
        .Field<&ClockRewardArea::winColor>("winColor")
        .Field<&ClockRewardArea::looseColor>("looseColor")
        .Field<&ClockRewardArea::hoverColor>("hoverColor")
        .Field<&ClockRewardArea::winSound>("winSound");
    // Based on RewardedVideoButton, so the inherited button, multiplier and text fields are
    // registered there and not repeated here.
    TypeRegistry::Class<ClockRewardButton>("GamePlay.GameUI.ClockRewardButton")
        .Base<RewardedVideoButton>()
        .Field<&ClockRewardButton::areaColor>("areaColor")
        .Field<&ClockRewardButton::areaContainer>("areaContainer")
        .Field<&ClockRewardButton::indicator>("indicator")
        .Field<&ClockRewardButton::areaSize>("areaSize")
        .Field<&ClockRewardButton::boundsOffset>("boundsOffset")
        .Field<&ClockRewardButton::canvasGroup>("canvasGroup")
        .Field<&ClockRewardButton::normalRewardButton>("normalRewardButton")
        .Field<&ClockRewardButton::multipliedText>("multipliedText")
        .Field<&ClockRewardButton::currentMultiplierTexts>("currentMultiplierTexts")
        .Field<&ClockRewardButton::clock_reward_bottom_time>("clock_reward_bottom_time")
        .Field<&ClockRewardButton::clock_reward_upper_time>("clock_reward_upper_time")
        .Field<&ClockRewardButton::hide_clock_for_first_chunk>("hide_clock_for_first_chunk")
        .Field<&ClockRewardButton::animDuration>("animDuration");
    TypeRegistry::Class<NormalRewardButton>("UI.NormalRewardButton")
        .Base<Engine::MonoBehaviour>()
        .Field<&NormalRewardButton::rewardText>("rewardText")
        .Field<&NormalRewardButton::showReward>("showReward")
        .Field<&NormalRewardButton::button>("button");
    TypeRegistry::Class<GameOver::MultiplierGetButton>("UI.GameOver.MultiplierGetButton")
        .Base<Engine::MonoBehaviour>()
        .Field<&GameOver::MultiplierGetButton::clockButtonText>("clockButtonText");
    TypeRegistry::Class<VideoIconTest>("UI.VideoIconTest")
        .Base<Engine::MonoBehaviour>()
        .Field<&VideoIconTest::videoIconVariant>("videoIconVariant")
        .Field<&VideoIconTest::variant1>("variant1")
        .Field<&VideoIconTest::variant2>("variant2")
        .Field<&VideoIconTest::text>("text");
}

}  // namespace UI
