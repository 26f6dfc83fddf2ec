#pragma once
// The currency reward animation: coins fly as particles from where a reward
// appeared to the currency's label in the top bar while that label counts up.
// It only shows a change; callers credit the currency themselves (before they
// start the animation). Coins and count run on the scaled frame time.
// Main thread only.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/media/Media.h"
#include "engine/runtime/MonoBehaviour.h"
#include "game_framework/toolbox/Currency.h"
#include "game_framework/toolbox/Singletons.h"

namespace UI::TopBarView {

/// The top bar: one currency label per currency.
class TopBarView : public GameCore::Utils::Singletons::SceneSingleton<TopBarView> {
public:
    /// The first label under the bar (inactive ones too) showing `node`'s
    /// currency (the node itself or a node of the same id), or null.
    GameCore::Currency::CurrencyLabel* GetCurrencyLabel(const GameCore::Currency::CurrencyNode* node);

private:
    std::vector<Engine::Ref<GameCore::Currency::CurrencyLabel>> lables;
    bool collected = false;
};

}  // namespace UI::TopBarView

namespace GamePlay::GameUI {

/// The coin particles of a reward; the window manager's generic set holds one.
class CurrencyAnimation : public Engine::MonoBehaviour {
public:
    /// By currency (the game registers none).
    static std::map<const GameCore::Currency::CurrencyNode*, Engine::Ref<CurrencyAnimation>>& currencyAnimations();
    /// The map's entry of `node`, or null.
    static CurrencyAnimation* GetCurrencyAnimation(const GameCore::Currency::CurrencyNode* node);

    std::function<void()> OnUpdate;
    std::function<void()> OnCompleted;

    int ParticlesCountDecreesGap = 80;
    float ParticlesCountMultipler = 1;  ///< applied to amounts above the gap, >= 0
    /// The fraction of the way to the target a particle covers per frame, by its age (0..1).
    Engine::AnimationCurve particlesPosCurve;
    std::string AnimationStartedSound;
    float vibrationDelayTime = 0;  ///< seconds
    float vibrationDuration = 0;   ///< seconds
    bool isVibrating = false;
    float vibrationCounter = 0;

    /// The number of coins shown for `amount`: the amount itself up to `gap`,
    /// else floor(amount x multiplier); never below 0.
    static int ParticleCount(int amount, int gap, float multiplier);

    /// Emits the coins for `amount` at `fromPos` (local z 0) flying to `targetPos`
    /// (world space). A play during a play retargets the running coins.
    void PlayAnimation(int amount, Engine::Vector3 fromPos, Engine::Vector3 targetPos);
    bool IsPlaying() const { return isPlaying; }
    int Amount() const { return amount; }
    Engine::Vector3 Target() const { return toPos; }
    Engine::ParticleSystem* Particles();

    void Update() override;

private:
    Engine::Ref<Engine::ParticleSystem> _ps;
    Engine::Vector3 toPos;
    bool isPlaying = false;
    int amount = 0;
};

}  // namespace GamePlay::GameUI

namespace GameCore::UI {

/// The entry of the currency reward animation.
class CurrencyAnimator {
public:
    /// The top bar's label of `node` counts from the balance to balance +
    /// `amountDiff`; coins fly from `startPosition` (world space) to it.
    static void Play(Currency::CurrencyNode* node, Engine::Vector3 startPosition, int amountDiff);
    /// The same from the top bar's own position.
    static void Play(Currency::CurrencyNode* node, int amountDiff);
    /// The label counts from `startAmount` to `startAmount` + `amountDiff`.
    /// Without a top bar label for the currency nothing is shown (logged).
    static void Play(Currency::CurrencyNode* node, Engine::Vector3 startPosition, int startAmount, int amountDiff);
    static void Play(Currency::CurrencyNode* node, int startAmount, int amountDiff);
};

void RegisterCurrencyAnimationTypes();

}  // namespace GameCore::UI
