/*
 * Carries a crate opening from its start to the list of what it held. CratesController::Show puts
 * the game in the CRATE state, fills one crate and reveals it once its window is shown; taps reach
 * Crate::Tap through CrateTap and the controller. The end of the crate's animation gives the
 * rewards and raises Completed, which the controller passes on as the static CrateCompleted after
 * setting TAP_TO_PLAY. InstallCratesOpening listens to that event, hides the crate, lists the
 * rewards in CratesView and calls the depot's continuation after that window has hidden.
 */
#include "ui/map/Crates.h"

#include <stdexcept>

#include "engine/core/Debug.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Resources.h"
#include "game_framework/GameController.h"
#include "game_framework/sound/Sounds.h"
#include "game_framework/toolbox/Singletons.h"
#include "ui/map/CratesView.h"
#include "ui/windows/Canvases.h"

namespace Scenes::Flarnow::Scripts::Crates {

namespace {

constexpr const char* kCanOpen = "CanOpen";

Engine::Ref<CratesController>& Cached() {
    static Engine::Ref<CratesController> cached;
    return cached;
}

// Canvas and raycaster are switched together, so a hidden HUD takes no taps. The controller passes
// false here; CratesView::OnHidden turns the HUD on again.
void SetHudEnabled(bool enabled) {
    GameCore::UI::MainCanvas* hud = GameCore::UI::MainCanvas::Instance();
    if (!hud) return;
    if (auto* canvas = hud->Canvas()) canvas->SetEnabled(enabled);
    if (auto* raycaster = hud->GraphicRaycaster()) raycaster->SetEnabled(enabled);
}

}  // namespace

// ---- crate ----------------------------------------------------------------------

void Crate::SetRewards(const std::vector<Reward>& rewards) {
    // Restore may have switched the object off after an earlier opening, so it is activated before
    // its animators are reset.
    gameObject()->SetActive(true);
    tapCounter = 0;
    rewardsGiven = false;
    if (animator) {
        animator->Rebind();
        animator->SetBool(kCanOpen, false);
    }
    if (crateAnimator) crateAnimator->Rebind();
    currentRewards = rewards;
    // Undoes the 0.5 steps added by taps during the previous opening; three of them would have
    // left the speed at 2.5.
    if (animator) animator->speed = 1;
}

void Crate::Tap() {
    if (animator && animator->GetBool(kCanOpen)) animator->speed += 0.5f;
    // With tapsToOpen at 2 the counter goes from 0 to 2 over two shaking taps and stays there, so
    // the third and later taps call Open. The speed step above needs kCanOpen, which Open sets, so
    // it begins with the fourth tap: 1.5, then 2.
    if (tapCounter >= tapsToOpen) {
        Open();
    } else {
        ++tapCounter;
        if (animator) animator->SetTrigger("Tap");
    }
    if (auto* sounds = GameCore::Sounds::SoundsController::Instance()) sounds->Play("Wood");
}

void Crate::Open() {
    if (!animator) return;
    animator->SetBool(kCanOpen, true);
    animator->SetTrigger("Open");
}

void Crate::CrateLanded() {
    OnLanded.Invoke();
    if (crateAnimator) crateAnimator->Play("Break");
}

void Crate::OnAnimationCompleted() {
    // Replays of the animation can bring this call again. The flag is set before the loop, so a
    // repeat gives nothing, yet Completed is still raised on each call. SetRewards clears the flag
    // for the next opening.
    if (!rewardsGiven) {
        rewardsGiven = true;
        for (const Reward& reward : currentRewards) GiveReward(reward);
    }
    Completed.Invoke();
}

void Crate::GiveReward(const Reward& reward) {
    if (reward.currencyNode) reward.currencyNode->Add(reward.currencyAmount);
}

void CrateTap::Tap() {
    if (CratesController* controller = CratesController::Instance()) controller->Tap();
}

// ---- controller -------------------------------------------------------------------

Engine::Event<> CratesController::CrateCompleted;

CratesController* CratesController::Instance() {
    // The lambda is the fallback that builds the controller from the template. It can return null
    // after logging, so callers check the result.
    return GameCore::Utils::Singletons::FindOrCreatePersistent<CratesController>(Cached(), [] () -> CratesController* {
        auto* templateObject = Engine::Resources::Load<Engine::GameObject>(TemplatePath);
        if (!templateObject) {
            Engine::Debug::LogError(std::string("The crate controller template '") + TemplatePath + "' is missing");
            return nullptr;
        }
        Engine::GameObject* copy = Engine::Instantiate(templateObject);
        auto* controller = copy->GetComponentInChildren<CratesController>(true);
        if (!controller) Engine::Debug::LogError("The crate controller template has no CratesController");
        return controller;
    });
}

Crate* CratesController::GetCrate(CrateType type) {
    switch (type) {
        case CrateType::Common: return common.Get();
        case CrateType::Rare: return rare.Get();
        case CrateType::Epic: return epic.Get();
    }
    // Reached only by a value outside the enum; a known type whose crate is unset returns null,
    // which Show handles.
    throw std::out_of_range("type");
}

void CratesController::Show(CrateType type, const std::vector<Reward>& rewards) {
    Crate* crate = GetCrate(type);
    if (!crate) {
        Engine::Debug::LogError("CratesController: no crate of that type");
        return;
    }
    GameCore::GameController::Instance().SetGameState(GameCore::GameState::CRATE);
    // The container stays hidden until OnWindowShown, so the crate is not seen ahead of its
    // window.
    if (cratesContainer) cratesContainer->SetActive(false);
    // Drops the subscription left by an opening that did not complete; otherwise showing the same
    // crate again would leave two.
    if (currentCrate) currentCrate->Completed.Remove(this, &CratesController::OnCrateCompleted);
    currentCrate = crate;
    crate->SetRewards(rewards);
    crate->Completed.Add(this, &CratesController::OnCrateCompleted);
    if (cratesWindow) {
        // Remembers which window holds the subscription, so OnWindowShown and OnDestroy remove it
        // from that one even if cratesWindow changes meanwhile.
        shownWindow = cratesWindow;
        cratesWindow->Shown.Add(this, &CratesController::OnWindowShown);
        cratesWindow->Show();
    } else {
        OnWindowShown();
    }
}

void CratesController::OnWindowShown() {
    if (shownWindow) shownWindow->Shown.Remove(this, &CratesController::OnWindowShown);
    shownWindow.Reset();
    if (cratesContainer) cratesContainer->SetActive(true);
    SetHudEnabled(false);
}

void CratesController::OnCrateCompleted() {
    GameCore::GameController::Instance().SetGameState(GameCore::GameState::TAP_TO_PLAY);
    // Unsubscribes before telling the listeners, so a replayed animation does not end the opening
    // twice. currentCrate stays set because HideAll still needs it to put the crate away.
    if (currentCrate) currentCrate->Completed.Remove(this, &CratesController::OnCrateCompleted);
    CrateCompleted.Invoke();
}

void CratesController::Tap() {
    if (currentCrate) currentCrate->Tap();
}

void CratesController::HideAll() {
    if (currentCrate) currentCrate->Restore();
    if (cratesContainer) cratesContainer->SetActive(false);
}

// The pointer leads into the current crate's own vector, so the next SetRewards on that crate
// changes what the caller sees.
const std::vector<Reward>* CratesController::CurrentRewards() const {
    return currentCrate ? &currentCrate->CurrentRewards() : nullptr;
}

void CratesController::OnDestroy() {
    if (shownWindow) shownWindow->Shown.Remove(this, &CratesController::OnWindowShown);
    if (currentCrate) currentCrate->Completed.Remove(this, &CratesController::OnCrateCompleted);
}

// ---- the depot's opening -------------------------------------------------------------

void InstallCratesOpening() {
    CratesDepot::SetOpening([](const std::vector<Reward>& rewards, std::function<void()> done) {
        CratesController* controller = CratesController::Instance();
        if (!controller) {
            done();
            return;
        }
        // Only the address of key counts: together with nullptr it identifies the listener for
        // RemoveKey.
        static const int key = 0;
        // Copies of the listener share this one continuation, and the exchange below empties it,
        // so it runs at most once.
        auto pending = std::make_shared<std::function<void()>>(std::move(done));
        Engine::Ref<CratesController> owner(controller);
        CratesController::CrateCompleted.Add(Engine::Delegate<void()>::Keyed(&key, nullptr, [pending, owner, rewards] {
            // CrateCompleted is static and outlives the opening, so the listener takes itself off
            // first; left in place, it would run again for the next crate.
            CratesController::CrateCompleted.RemoveKey(Engine::DelegateKey::Make(&key, static_cast<const void*>(nullptr)));
            // The crate is open: it goes, and the reward window lists what it held
            // until the player confirms.
            if (owner) owner->HideAll();
            GameCore::UI::WindowConfig* window = owner ? owner->cratesWindow.Get() : nullptr;
            auto* view = window ? dynamic_cast<UI::CratesView::CratesView*>(window->GetWindow()) : nullptr;
            auto call = std::exchange(*pending, nullptr);
            if (!view) {
                if (call) call();
                return;
            }
            // OnShow switches the confirm button off and ShowConfirmation switches it on, so the
            // window is shown first.
            window->Show();
            // What follows may show this same window again (the new part): it
            // goes on once the window has hidden after the confirm.
            Engine::Ref<GameCore::UI::WindowConfig> shown(window);
            view->ShowConfirmation(rewards, [shown, call = std::move(call)]() mutable {
                if (!shown) {
                    if (call) call();
                    return;
                }
                static const int hiddenKey = 0;
                auto next = std::make_shared<std::function<void()>>(std::move(call));
                // CratesView::Confirm runs this callback before it calls Hide, so the listener is
                // in place by the time the window hides.
                shown->Hidden.Add(Engine::Delegate<void()>::Keyed(&hiddenKey, nullptr, [shown, next] {
                    if (shown) shown->Hidden.RemoveKey(Engine::DelegateKey::Make(&hiddenKey, static_cast<const void*>(nullptr)));
                    if (auto go = std::exchange(*next, nullptr)) go();
                }));
            });
        }));
        controller->Show(CratesController::CrateType::Rare, rewards);
    });
}

}  // namespace Scenes::Flarnow::Scripts::Crates
