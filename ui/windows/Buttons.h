#pragma once
// Small interface pieces that talk to the game framework: the click-sound
// button base, the buttons that set a game state or step back through the
// state history, the data-wiping exit, the level-restart button, the info
// message toast and the yes/no question popup. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game_framework/GameState.h"
#include "ui/windows/UiAnimation.h"
#include "ui/windows/Window.h"

namespace GameCore::UI {

/// A button that plays `buttonSound` when clicked; subclasses add to ButtonClicked.
class UIButton : public Engine::MonoBehaviour {
public:
    std::string buttonSound = "button";

    /// Plays the named sound (no fade, volume 1, at the origin).
    static void ButtonClickedEvent(const std::string& buttonSound);

    void Awake() override;
    void OnDestroy() override;

protected:
    virtual void ButtonClicked() { ButtonClickedEvent(buttonSound); }
    Engine::Button* GetButton() const { return button.Get(); }

private:
    void Clicked() { ButtonClicked(); }
    Engine::Ref<Engine::Button> button;
};

/// Requests `stateToChange`; with `canSetLastState` a click in that state steps back instead.
class ChangeStateButton : public Engine::MonoBehaviour {
public:
    GameState stateToChange = GameState::LAUNCH;
    bool canSetLastState = false;

    GameState StateToChange() const { return stateToChange; }
    void Clicked();

    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::Ref<Engine::Button> button;
    bool buttonLookedUp = false;
};

/// Steps back through the state history, past every state in `ignoreStates`.
/// It stops when a step no longer changes the state, so it never loops.
class SetLastStateButton : public Engine::MonoBehaviour {
public:
    std::vector<GameState> ignoreStates;
    void Clicked();
    void Awake() override;
    void OnDestroy() override;
};

/// Deletes every preference entry, then quits.
class ClearDataAndExit : public Engine::MonoBehaviour {
public:
    void Clicked();
    void Awake() override;
    void OnDestroy() override;
};

/// Restarts the level.
class SkipButtonUI : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Button> _button;
    void Awake() override;
    void OnDestroy() override;

private:
    void Clicked();
};

/// The sound switch: shows `onObject` while the sound system's audio switch is
/// on and `offObject` while it is off; a click plays "button" and flips it.
class MusicToggle : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::GameObject> onObject;
    Engine::Ref<Engine::GameObject> offObject;
    Engine::Ref<Engine::Button> button;

    void Redraw();
    void Awake() override;
    void OnDestroy() override;

private:
    void Clicked();
};

/// The look of a vibration switch; there is no vibration to switch, so it does nothing.
class VibrationsToggle : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::GameObject> onObject;
    Engine::Ref<Engine::GameObject> offObject;
    Engine::Ref<Engine::Button> button;
};

/// The toast window: shows `message` (a text key or a text) for `duration`
/// seconds of scaled time from the start of its show, moves it out, then hides.
class InfoMessage : public WindowSingleton<InfoMessage> {
public:
    static float duration;
    static std::string message;

    Engine::Ref<Engine::Label> text;
    Engine::Vector3 fadeOutPosOffset;
    Engine::Ref<Engine::Transform> content;
    float hideDuration = 0.5f;
    Engine::Ref<UiAnimation> uiAnim;

    /// Shows the generic info-message window. While one is displayed, its text
    /// and display time are replaced at once.
    static void Show(const std::string& msg, float newduration);

    void Update() override;
    void OnDestroy() override;

protected:
    void OnShow() override;

private:
    void Display();
    void StartHide();

    Engine::Sequence animation;
    std::optional<Engine::Vector3> initPos;
    float timeCounter = 0;
    bool isShowing = false;
};

/// The yes/no popup.
class QuestionPopUp : public UiAnimation {
public:
    Engine::Ref<Engine::Label> QuestionText;
    Engine::Ref<Engine::GameObject> buttonYes;
    Engine::Ref<Engine::GameObject> buttonNo;

    /// The registered popup, else one found in the loaded scenes.
    static QuestionPopUp* Instance();
    /// Shows the question; the no button only when `onNo` is given.
    void Show(const std::string& question, std::function<void()> onYes, std::function<void()> onNo,
              Engine::TextAlignment alignment);
    using UiAnimation::Show;
    void YesClicked();
    void NoClicked();

    void Awake() override;
    void Start() override;

private:
    std::function<void()> onYes;
    std::function<void()> onNo;
};

void RegisterButtonTypes();

}  // namespace GameCore::UI
