#pragma once
// The results view shown after a run: win or lose header, the finishing place,
// up to three stars, a count-up of the coins and of the race time, and the
// continue and repeat buttons. Each piece redraws from the run's statistics
// whenever its object is enabled. Main thread only.

#include <string>
#include <vector>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/media/Media.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "game_framework/toolbox/Currency.h"
#include "game_framework/toolbox/Singletons.h"

namespace Quarrow::Scripts::UI::GameOverView {

/// A behaviour bound to the button on its object from creation to destruction.
class ActionButton : public Engine::MonoBehaviour {
public:
    Engine::Button* GetButton() const { return button.Get(); }
    void Awake() override;
    void OnDestroy() override;

protected:
    virtual void OnClicked() = 0;

private:
    void Clicked() { OnClicked(); }
    Engine::Ref<Engine::Button> button;
};

/// On to the level map through the level flow. One action per showing: the
/// button stays off after a click until its object is enabled again.
class ContinueButton : public ActionButton {
public:
    void OnEnable() override;

protected:
    void OnClicked() override;
};

/// Restarts the level through the level flow, once per showing like ContinueButton.
class RepeatButton : public ActionButton {
public:
    void OnEnable() override;

protected:
    void OnClicked() override;
};

class GameOverViewHeader : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::GameObject> winObject;
    Engine::Ref<Engine::GameObject> loseObject;
    void OnEnable() override;
};

class GameOverViewPlace : public Engine::MonoBehaviour {
public:
    std::vector<Engine::Ref<Engine::Label>> placeTexts;
    /// "st", "nd", "rd" for 1, 2, 3 and "th" otherwise.
    static std::string GetTextForNumber(int number);
    void OnEnable() override;
};

class GameOverViewStars : public Engine::MonoBehaviour {
public:
    struct Star {
        Engine::Ref<Engine::Image> fullStar;
        Engine::Ref<Engine::Image> emptyStar;
        /// Played when the star has flown in; found next to the full star when not set.
        Engine::Ref<Engine::ParticleSystem> particleSystem;
    };
    std::vector<Star> stars;

    /// Gives every star without a particle system the first one under the parent
    /// of its full star.
    void CacheParticles();

    /// Star i is shown at once when i is below the score the chunk had stored
    /// before the run (LevelStatistics::ScoreBeforeRun).
    bool ShouldBeCompleted(int starIndex) const { return starIndex < storedScore; }
    /// Star i flies in when the run earned it and the chunk had not stored it.
    bool ShouldBeAnimated(int starIndex) const { return starIndex >= storedScore && starIndex < runScore; }
    void DrawStars();
    void OnEnable() override;
    void OnDestroy() override;

private:
    void AddStarToSequence(Star& star);
    Engine::Sequence sequence;
    int storedScore = 0;
    int runScore = 0;
};

/// Counts the run's coins and race time up over `animationDuration` seconds.
class LevelStatisticsView : public Engine::MonoBehaviour {
public:
    float animationDuration = 2;
    Engine::Ref<Engine::Label> coinsValueText;
    Engine::Ref<Engine::Label> timeValueText;
    std::string updateSound;

    /// "mm:ss:ff" of a number of seconds (minutes, seconds, hundredths).
    static std::string FormatTime(double seconds);

    void OnEnable() override;
    void Update() override;

private:
    void Draw();
    std::string CoinsText(int amount) const;

    bool isAnimating = false;
    float timeCounter = 0;
    float progress = 0;
    int levelCoins = 0;
    int raceTime = 0;
    Engine::Ref<GameCore::Currency::CurrencyNode> mainCurrency;
};

}  // namespace Quarrow::Scripts::UI::GameOverView

namespace UI {

/// The results screen's singleton; plays the win sound when told to show.
class GameOverView : public GameCore::Utils::Singletons::SceneSingleton<GameOverView> {
public:
    std::string winSound;
    std::string looseSound;
    void OnShow();
};

void RegisterGameOverViewTypes();

}  // namespace UI
