/*
 * Reveals a list of rewards in fixed slots and holds the flow until the player confirms.
 * ShowConfirmation stores the caller's continuation, lets SetRewards map rewards to slots and
 * total them per currency, then enables the confirm button; Confirm plays the currency counters,
 * runs the continuation and hides the window. The HUD follows the window through OnShow and
 * OnHidden. A separate hint component replays its animation while the player is idle, and
 * InstallRewardPresenter connects the window to RewardGiver.
 */
#include "ui/map/CratesView.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/data/Resources.h"
#include "engine/runtime/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UiAssets.h"
#include "game_framework/sound/Sounds.h"
#include "ui/windows/Canvases.h"
#include "ui/windows/CurrencyAnimation.h"

namespace UI::CratesView {

namespace {

void PlaySound(const std::string& sound) {
    if (auto* sounds = GameCore::Sounds::SoundsController::Instance()) sounds->Play(sound);
}

// An icon that is null or not a sprite gives null, which leaves the slot's image without a sprite.
Engine::Sprite* AsSprite(Engine::Object* icon) { return dynamic_cast<Engine::Sprite*>(icon); }

}  // namespace

// ---- reward slot ----------------------------------------------------------------

void CratesViewRewardItem::Show() {
    if (animator) animator->Play("Show");
}

void CratesViewRewardItem::Hide() {
    if (animator) animator->Play("Hide");
}

void CratesViewRewardItem::Apply(const Engine::Ref<Engine::Label>& label, const std::string& value) {
    if (!label) return;
    // Toggling the parent takes whatever else sits under it along with the label; a label without
    // a parent is toggled itself. An empty value leaves the old text in place, hidden.
    Engine::Transform* parent = label->transform()->parent();
    Engine::GameObject* holder = parent ? parent->gameObject() : label->gameObject();
    holder->SetActive(!value.empty());
    if (!value.empty()) label->SetText(value);
}

// ---- the window -----------------------------------------------------------------

void CratesView::Init() {
    items.clear();
    // The search includes inactive objects (true), since SetRewards switches slots off and they
    // must still be found.
    for (auto* item : GetComponentsInChildren<CratesViewRewardItem>(true)) items.emplace_back(item);
}

void CratesView::OnShow() {
    if (confirm) confirm->SetActive(false);
    SetHudEnabled(false);
}

void CratesView::OnHidden() { SetHudEnabled(true); }

void CratesView::SetHudEnabled(bool enabled) {
    GameCore::UI::MainCanvas* hud = GameCore::UI::MainCanvas::Instance();
    if (!hud) return;
    if (auto* canvas = hud->Canvas()) canvas->SetEnabled(enabled);
    if (auto* raycaster = hud->GraphicRaycaster()) raycaster->SetEnabled(enabled);
}

void CratesView::ShowConfirmation(const std::vector<Reward>& rewards, std::function<void()> confirmedCallback) {
    // Replaces any continuation still waiting from an earlier call, which then does not run.
    onConfirmed = std::move(confirmedCallback);
    PlaySound("OpenChest");
    SetRewards(rewards);
    // SetRewards has just rebuilt rewardsList from slots it checked, so no null test is needed. It
    // also switched every slot off, so the used ones are activated here.
    for (auto& item : rewardsList) {
        item->gameObject()->SetActive(true);
        item->Show();
    }
    if (confirm) confirm->SetActive(true);
    FadeForConfirm();
    // Set last: until then Confirm returns without doing anything.
    canClose = true;
}

void CratesView::SetRewards(const std::vector<Reward>& rewards) {
    // Covers a call that comes before the window has run Init.
    if (items.empty()) Init();
    totalCoinsReward = 0;
    currencyRewards.clear();
    for (auto& item : items)
        if (item) item->gameObject()->SetActive(false);
    rewardsList.clear();
    // Reward i goes to slot i and nothing is compacted: a reward with neither part nor currency
    // leaves its slot hidden, and the next reward still takes the next slot. A reward that has
    // both a part and a currency is shown as a part.
    for (size_t i = 0; i < rewards.size() && i < items.size(); ++i) {
        const Reward& reward = rewards[i];
        CratesViewRewardItem* slot = items[i].Get();
        if (!slot) continue;
        if (reward.part) {
            rewardsList.emplace_back(slot);
            if (slot->image) slot->image->sprite = AsSprite(reward.part->icon.Get());
            slot->SetText(reward.part->Type() ? reward.part->Type()->nameLocalizationKey : std::string());
            slot->SetAdditionalText(reward.part->name());
        } else if (reward.currencyNode) {
            rewardsList.emplace_back(slot);
            totalCoinsReward += reward.currencyAmount;
            slot->SetText(std::to_string(reward.currencyAmount));
            slot->SetAdditionalText("");
            slot->SetAdditionalText2("");
            if (slot->image) slot->image->sprite = AsSprite(reward.currencyNode->icon.Get());
            // Currencies are matched by id, not by node object. Two rewards of 50 and 30 in one
            // currency fill two slots but make one entry with amount 80, whose initCoins is the
            // balance read at the first of them.
            auto same = std::find_if(currencyRewards.begin(), currencyRewards.end(), [&](const CurrencyReward& r) {
                return r.node && r.node->id == reward.currencyNode->id;
            });
            if (same == currencyRewards.end())
                currencyRewards.push_back({reward.currencyNode, reward.currencyNode->Value(), reward.currencyAmount});
            else
                same->amount = GameCore::Currency::SaturatingAdd(same->amount, reward.currencyAmount);
        }
        slot->Show();
    }
}

void CratesView::FadeForConfirm() {
    // Stops a fade still running from an earlier confirmation, so two tweens do not drive the same
    // backdrop.
    if (blackScreenTween) blackScreenTween.Kill();
    if (collectFade) {
        blackScreenTween = Engine::Tweens::Fade(collectFade.Get(), 0.3f, 0.25f);
        // Clears the handle when the fade ends, so the next call does not kill a finished tween.
        blackScreenTween.OnComplete([this] { blackScreenTween = Engine::Tween(); });
    }
    for (auto& item : rewardsList) item->Show();
}

void CratesView::Confirm() {
    if (!canClose) return;
    // Cleared before anything else, so a second tap during the hide animation or inside the
    // continuation has no effect.
    canClose = false;
    for (const CurrencyReward& reward : currencyRewards)
        if (reward.node && reward.amount > 0)
            GameCore::UI::CurrencyAnimator::Play(reward.node.Get(), reward.initCoins, reward.amount);
    for (auto& item : rewardsList)
        if (item) item->Hide();
    // The member is emptied before the call, so the continuation can store a new one without
    // losing it. Hide still follows, so a continuation that wants this window again has to wait
    // for Hidden, as the crates opening does.
    if (auto continuation = std::exchange(onConfirmed, nullptr)) continuation();
    Hide();
}

// ---- hint -----------------------------------------------------------------------

void CratesViewHint::Play() {
    if (animator) animator->SetTrigger(PlayTrigger);
    canUpdate = true;
}

void CratesViewHint::OnEnable() {
    if (!animator) animator = GetComponentInChildren<Engine::Animator>(true);
    // Update does nothing until Play has run after showDelay, so taps during that first wait are
    // not counted.
    canUpdate = false;
    Invoke([this] { Play(); }, showDelay);
}

void CratesViewHint::Update() {
    if (!canUpdate || !animator) return;
    // An enabled animator means the hint is already playing, so nothing is triggered. After a tap
    // the animator is off and the cooldown runs from 1 down to 0; with frames of 0.25 s that takes
    // four frames, and the fifth plays the hint again.
    if (hintCooldown > 0 || animator->enabled()) {
        hintCooldown -= Engine::Time::deltaTime();
    } else {
        animator->SetTrigger(PlayTrigger);
        animator->SetEnabled(true);
    }
    if (Engine::Input::GetMouseButtonDown(0)) {
        hintCooldown = 1;
        // Rebind comes before the switch-off, so the hint is reset and not frozen in the middle of
        // its movement.
        animator->Rebind();
        animator->SetEnabled(false);
    }
}

// ---- presenter ------------------------------------------------------------------

void InstallRewardPresenter() {
    Scenes::Flarnow::Scripts::Crates::RewardGiver::SetPresenter(
        [](const std::vector<Reward>& rewards, std::function<void()> confirmed) {
            GameCore::UI::WindowConfig* window = GameCore::UI::WindowsManager::Game().rewardView.Get();
            if (!window) window = Engine::Resources::Load<GameCore::UI::WindowConfig>(RewardViewPath);
            auto* view = window ? dynamic_cast<CratesView*>(window->GetWindow()) : nullptr;
            if (!view) {
                Engine::Debug::LogError("The reward window is missing; the new part is given without a confirmation");
                // The caller's flow waits for this callback, so it runs at once when there is no
                // window to confirm in.
                if (confirmed) confirmed();
                return;
            }
            window->Show();
            view->ShowConfirmation(rewards, std::move(confirmed));
        });
}

}  // namespace UI::CratesView
