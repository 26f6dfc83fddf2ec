#pragma once
// The tappable crate and the persistent crate controller that opens crates in
// their window. An opening runs from CratesController::Show to the crate's
// completion, in the CRATE game state, and leaves the game in TAP_TO_PLAY. A
// crate's rewards are given once per opening, however often its opening
// animation is replayed by further taps. Main thread only.

#include <vector>

#include "engine/data/DesignerEvent.h"
#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/media/Media.h"
#include "gameplay/progression/Collectables.h"
#include "ui/windows/Window.h"

namespace Scenes::Flarnow::Scripts::Crates {

/// A crate opened by taps: taps 1 and 2 shake it, tap 3 opens it, later taps
/// replay the opening faster. Its animation events call CrateLanded and
/// OnAnimationCompleted.
class Crate : public Engine::MonoBehaviour {
public:
    static constexpr int tapsToOpen = 2;

    Engine::DesignerEvent OnLanded;
    Engine::Ref<Engine::Animator> animator;
    /// The animator of the crate's breaking model.
    Engine::Ref<Engine::Animator> crateAnimator;
    /// Raised when the opening animation ended and the rewards were given.
    Engine::Event<> Completed;

    /// Shows the crate closed, holding `rewards`.
    void SetRewards(const std::vector<Reward>& rewards);
    const std::vector<Reward>& CurrentRewards() const { return currentRewards; }
    int TapCount() const { return tapCounter; }
    void Tap();
    void Open();
    void CrateLanded();
    /// The end of the opening animation: gives the rewards (once), then raises Completed.
    void OnAnimationCompleted();
    /// Adds a currency reward to its currency; a part is given by its presenter.
    static void GiveReward(const Reward& reward);
    void Restore() { gameObject()->SetActive(false); }

private:
    std::vector<Reward> currentRewards;
    int tapCounter = 0;
    bool rewardsGiven = false;
};

/// Raises onBroken from the breaking model's animation event.
class CrateAnimationListener : public Engine::MonoBehaviour {
public:
    Engine::DesignerEvent onBroken;
    void OnBroken() { onBroken.Invoke(); }
};

/// Forwards a tap to the crate being opened.
class CrateTap : public Engine::MonoBehaviour {
public:
    void Tap();
};

class CratesController : public Engine::MonoBehaviour {
public:
    enum class CrateType { Common = 0, Rare = 1, Epic = 2 };
    static constexpr const char* TemplatePath = "CratesController";

    /// Raised when an opening is over.
    static Engine::Event<> CrateCompleted;

    Engine::Ref<GameCore::UI::WindowConfig> cratesWindow;
    Engine::Ref<Crate> common;
    Engine::Ref<Crate> rare;
    Engine::Ref<Crate> epic;
    Engine::Ref<Engine::GameObject> cratesContainer;

    /// The controller: found in the loaded scenes, else made from the template
    /// "CratesController"; kept across scene loads. Null (logged) without either.
    static CratesController* Instance();

    /// Opens a crate of `type` with `rewards`. A type outside the three is
    /// refused with std::out_of_range naming "type", before anything changes.
    void Show(CrateType type, const std::vector<Reward>& rewards);
    Crate* GetCrate(CrateType type);
    void Tap();
    void HideAll();
    const std::vector<Reward>* CurrentRewards() const;

    void OnDestroy() override;

private:
    void OnWindowShown();
    void OnCrateCompleted();
    Engine::Ref<Crate> currentCrate;
    Engine::Ref<GameCore::UI::WindowConfig> shownWindow;
};

/// Opens the crates depot's crates with a rare crate of this controller.
void InstallCratesOpening();

}  // namespace Scenes::Flarnow::Scripts::Crates
