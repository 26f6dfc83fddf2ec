#pragma once
// The headless player: it looks at the screen the way a person would and acts
// through the same input the touch screen gives — taps on the visible,
// interactable buttons of the current screen and a held drag on the flight
// joystick. It acts at most every few frames so that panels finish their
// show animations first, as a person waits for a screen to settle.
//
// In the build view it picks, for each offered type, one of the offered parts
// it has unlocked (any offered part while none of the type is unlocked), drawn
// from its own random sequence (the --seed). In flight it holds the stick
// forward and changes how far now and then, as a thumb does. On the results
// screen it first takes a reward button (the clock wheel's video after a win,
// the plain reward after a loss, or when no
// video is ready or the video failed) and collects the reward's reveal, then takes
// continue after a win and repeat after a loss. In the build view
// of each level it loads it buys the cheapest upgrade it can afford, once. A tutorial is confirmed
// as soon as its confirmation can be pressed; the rate-me popup is put off the
// first time and answered with five stars the next. A crate it taps until it
// opens. At start-up it closes the advertising-identifier window with its OK.
// In the first build view it visits the settings pages once (SettingsVisit).

#include <functional>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/math/Random.h"
#include "engine/math/Vector2.h"
#include "app/SettingsVisit.h"

namespace Flarnow {

class AutoPlayer {
public:
    using Report = std::function<void(const std::string&)>;
    explicit AutoPlayer(unsigned long seed = 1, Report report = nullptr);
    ~AutoPlayer();
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    /// Runs after each frame's late update; actions take effect in the next frame's input phase.
    void Tick();
    /// The player does nothing until `ready` answers true (another driver has the screen).
    void HoldUntil(std::function<bool()> ready) { holdUntil_ = std::move(ready); }

private:
    /// Presses the screen at `point`; released in the next frame.
    void TapAt(Engine::Vector2 point);
    bool TapObject(Engine::GameObject* target);
    bool TapMapLevel();
    /// The OK of the advertising-identifier window, when it is fully shown.
    bool TapIdfaOk();
    bool PickPart();
    /// Brings `item` into its scroll view first: false while it has to wait or swipe.
    bool ScrolledIntoView(Engine::GameObject* item);
    /// Goes on with a swipe in progress; false when there is none.
    bool Swipe();
    bool BuyUpgrade();
    /// The one visit of the settings pages (the quality button, the connection page).
    bool VisitSettings();
    /// Windows in front of the screen: the tutorial, the rate-me popup, the reward reveal.
    bool AnswerPopups();
    bool TakeReward(bool won);
    void Steer();
    void ReleaseStick();

    std::function<bool()> holdUntil_;
    Report report_;
    Engine::Ref<Engine::GameObject> pick_;  // the part chosen for the current type
    int swipeSteps_ = 0;                    // moves left in a swipe in progress
    Engine::Vector2 swipeAt_, swipeStep_;
    bool swiped_ = false;
    const void* reportedMap_ = nullptr;     // the map and level of the last badge line
    int reportedLevel_ = -1;                   // the strip was swiped for the current pick
    int systemId_ = 0;
    int waitFrames_ = 0;
    bool fingerDown_ = false;  // a tap in progress: release next frame
    Engine::Vector2 tapPoint_;
    bool steering_ = false;
    Engine::Vector2 stickCentre_;
    Engine::Vector2 stickRadius_;
    Engine::Vector2 stickAim_;  // the held offset, in stick radii
    int steerFrames_ = 0;
    int nextChange_ = 0;
    Engine::Rng rng_;
    bool upgradeDue_ = false;
    bool clockTried_ = false;  // this results screen's wheel was tapped
    int rateMeAnswers_ = 0;
    SettingsVisit settings_;
};

/// Whether a person would see and be able to press the object: active, not
/// faded out, and (when it has a selectable) interactable.
bool IsPressable(Engine::GameObject* object);
/// The centre of the object's rect on the screen.
Engine::Vector2 ScreenCentre(Engine::GameObject* object);

}  // namespace Flarnow
