#pragma once
// The reward reveal window (the game window set's rewardView): it lists the
// rewards of a crate or the new part given after a run, fades a dark backdrop
// in and waits for the player's confirm tap, then runs the caller's
// continuation once and hides. The flight HUD is off while it is shown. On
// confirm each currency among the rewards counts up on the top bar by its own
// rewards, from its balance when the rewards were set. The view credits
// nothing: rewards are given by their owners. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/media/Media.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "gameplay/progression/Collectables.h"
#include "ui/windows/Window.h"

namespace UI::CratesView {

using Scenes::Flarnow::Scripts::Crates::Reward;

/// One reward slot: an icon and up to three texts, shown and hidden by its animator.
class CratesViewRewardItem : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Label> text;
    Engine::Ref<Engine::Label> additionalText;
    Engine::Ref<Engine::Label> additionalText2;
    Engine::Ref<Engine::Image> image;
    Engine::Ref<Engine::Animator> animator;

    void Show();
    void Hide();
    /// An empty text hides the text's parent object; otherwise shows it with the text.
    void SetText(const std::string& value) { Apply(text, value); }
    void SetAdditionalText(const std::string& value) { Apply(additionalText, value); }
    void SetAdditionalText2(const std::string& value) { Apply(additionalText2, value); }

private:
    static void Apply(const Engine::Ref<Engine::Label>& label, const std::string& value);
};

class CratesView : public GameCore::UI::WindowSingleton<CratesView> {
public:
    /// The dark backdrop.
    Engine::Ref<Engine::CanvasGroup> collectFade;
    /// The confirm button's object.
    Engine::Ref<Engine::GameObject> confirm;

    /// Fills and reveals the slots for `rewards` (extra rewards beyond the
    /// slots are not shown) and waits for Confirm, which runs `confirmedCallback`.
    void ShowConfirmation(const std::vector<Reward>& rewards, std::function<void()> confirmedCallback);
    /// The confirm button's handler: once per confirmation.
    void Confirm();
    bool CanClose() const { return canClose; }
    /// Sum of the currency rewards of the last confirmation (all currencies).
    int TotalCoinsReward() const { return totalCoinsReward; }
    /// The currency rewards of the last confirmation, summed per currency id.
    struct CurrencyReward {
        Engine::Ref<GameCore::Currency::CurrencyNode> node;
        int initCoins = 0;  ///< the balance when the rewards were set
        int amount = 0;
    };
    const std::vector<CurrencyReward>& CurrencyRewards() const { return currencyRewards; }
    const std::vector<Engine::Ref<CratesViewRewardItem>>& RewardsList() const { return rewardsList; }

protected:
    void Init() override;
    void OnShow() override;
    void OnHidden() override;

private:
    void SetRewards(const std::vector<Reward>& rewards);
    void FadeForConfirm();
    static void SetHudEnabled(bool enabled);

    Engine::Tween blackScreenTween;
    bool canClose = false;
    int totalCoinsReward = 0;
    std::vector<CurrencyReward> currencyRewards;
    std::vector<Engine::Ref<CratesViewRewardItem>> items;
    std::vector<Engine::Ref<CratesViewRewardItem>> rewardsList;
    std::function<void()> onConfirmed;
};

/// Invites the player to tap: plays its animator after a delay, and again one
/// second after the player's last tap.
class CratesViewHint : public Engine::MonoBehaviour {
public:
    static constexpr const char* PlayTrigger = "Play";
    float showDelay = 3;
    Engine::Ref<Engine::Animator> animator;

    void Play();
    void OnEnable() override;
    void Update() override;

private:
    bool canUpdate = false;
    float hintCooldown = 0;
};

/// The reward window asset used when the window set names none.
inline constexpr const char* RewardViewPath = "UI/Map/RewardView";

/// Installs the reward presenter (the window set's rewardView, else the asset
/// at RewardViewPath, with this view) for the new part between runs.
void InstallRewardPresenter();

}  // namespace UI::CratesView
