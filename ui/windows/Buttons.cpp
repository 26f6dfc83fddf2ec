/*
 * Connects buttons, a toast and a yes/no popup to the game controller, the sound system and the
 * windows manager. Click handlers are attached through one shared helper when a component is
 * created or enabled, and detached later with the same owner and method. The toast passes its text
 * and time through static fields, so they are kept until its window shows; displaying it reads
 * them, a per-frame countdown follows, and a tween sequence moves it out before the hide. The
 * popup holds its two answer callbacks until a click picks one.
 */
#include "ui/windows/Buttons.h"

#include "core_services/Localization/GameLocalization.h"
#include "engine/runtime/Application.h"
#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game_framework/GameController.h"
#include "game_framework/sound/Sounds.h"
#include "game_framework/toolbox/SceneQuery.h"
#include "gameplay/vehicle/LevelBase.h"
#include "ui/windows/UiToolkit.h"

namespace GameCore::UI {

namespace {
/// Binds `handler` to the click of the button on `owner`'s object (or `button` when given).
template <typename T>
void BindClick(T* owner, void (T::*handler)(), bool bind, Engine::Button* button = nullptr) {
    // Falls back to the button on the owner's own object when none is passed, which is also where
    // a null field handed over by SkipButtonUI leads. With no button at all the call does nothing.
    if (!button) button = owner->template GetComponent<Engine::Button>();
    if (!button) return;
    // Binding and unbinding each build their own delegate, so removal depends on two delegates
    // with the same owner and handler comparing equal.
    Engine::Delegate<void()> delegate(owner, handler);
    if (bind) button->onClick.AddListener(delegate);
    else button->onClick.RemoveListener(delegate);
}
}  // namespace

// ---- UIButton ----

void UIButton::ButtonClickedEvent(const std::string& buttonSound) { Toolkit::PlaySound(buttonSound); }

void UIButton::Awake() {
    button = GetComponent<Engine::Button>();
    // Clicked forwards to the virtual ButtonClicked, so a subclass override runs without a binding
    // of its own.
    BindClick(this, &UIButton::Clicked, true, button.Get());
}

void UIButton::OnDestroy() {
    if (button) BindClick(this, &UIButton::Clicked, false, button.Get());
}

// ---- state buttons ----

void ChangeStateButton::OnEnable() {
    // The flag, not the pointer, marks the lookup as done: an object without a button is searched
    // once, not again at each enable.
    if (!buttonLookedUp) {
        buttonLookedUp = true;
        button = GetComponent<Engine::Button>();
    }
    if (button) BindClick(this, &ChangeStateButton::Clicked, true, button.Get());
}

void ChangeStateButton::OnDisable() {
    if (button) BindClick(this, &ChangeStateButton::Clicked, false, button.Get());
}

void ChangeStateButton::Clicked() {
    GameController& controller = GameController::Instance();
    // With canSetLastState the button works as a toggle: one click enters stateToChange, and a
    // click while still in it steps back. Without the flag the state is requested again even when
    // it is already current.
    if (canSetLastState && controller.CurrentGameState() == stateToChange) controller.SetLastGameState();
    else controller.SetGameState(stateToChange, {});
}

void SetLastStateButton::Awake() { BindClick(this, &SetLastStateButton::Clicked, true); }
void SetLastStateButton::OnDestroy() { BindClick(this, &SetLastStateButton::Clicked, false); }

void SetLastStateButton::Clicked() {
    GameController& controller = GameController::Instance();
    auto ignored = [this](GameState state) {
        return std::find(ignoreStates.begin(), ignoreStates.end(), state) != ignoreStates.end();
    };
    // Steps back at least once and goes on while the state reached is ignored. With A, then B
    // behind the current state and B ignored, the first step lands on B, the second on A, and the
    // loop ends.
    do {
        const GameState before = controller.CurrentGameState();
        const size_t depth = controller.History().size();
        controller.SetLastGameState();
        // State and depth must both be unchanged to stop. A step between two equal history entries
        // leaves the state as it was, and only the depth shows that it took effect.
        if (controller.CurrentGameState() == before && controller.History().size() == depth) break;
    } while (ignored(controller.CurrentGameState()));
}

void ClearDataAndExit::Awake() { BindClick(this, &ClearDataAndExit::Clicked, true); }
void ClearDataAndExit::OnDestroy() { BindClick(this, &ClearDataAndExit::Clicked, false); }

void ClearDataAndExit::Clicked() {
    Engine::PlayerPrefs::DeleteAll();
    Engine::Application::Quit();
}

void SkipButtonUI::Awake() { BindClick(this, &SkipButtonUI::Clicked, true, _button.Get()); }
void SkipButtonUI::OnDestroy() { BindClick(this, &SkipButtonUI::Clicked, false, _button.Get()); }

void SkipButtonUI::Clicked() {
    // Without a current level the click does nothing.
    if (Game::LevelBase* level = Game::LevelBase::instance()) level->RestartLevel();
}

// ---- MusicToggle ----

void MusicToggle::Awake() {
    if (!button) button = GetComponent<Engine::Button>();
    BindClick(this, &MusicToggle::Clicked, true, button.Get());
    Redraw();
}

void MusicToggle::OnDestroy() {
    if (button) BindClick(this, &MusicToggle::Clicked, false, button.Get());
}

void MusicToggle::Redraw() {
    // Without a sound system there is no switch to show: the toggle keeps its look.
    Sounds::SoundsController* sounds = Sounds::SoundsController::Instance();
    if (!sounds) return;
    const bool on = sounds->IsAudioOn();
    if (onObject) onObject->SetActive(on);
    if (offObject) offObject->SetActive(!on);
}

void MusicToggle::Clicked() {
    // The sound is requested before the switch flips, so the click that turns audio off still asks
    // for it while audio is on.
    UIButton::ButtonClickedEvent("button");
    if (Sounds::SoundsController* sounds = Sounds::SoundsController::Instance()) sounds->SetIsAudioOn(!sounds->IsAudioOn());
    Redraw();
}

// ---- InfoMessage ----

float InfoMessage::duration = 0;
std::string InfoMessage::message;

// Stores the text and time first, because the window may not be loaded yet; Display picks them up
// either directly or through OnShow.
void InfoMessage::Show(const std::string& msg, float newduration) {
    message = msg;
    duration = newduration;
    WindowConfig* window = WindowsManager::Generic().infoMessage.Get();
    if (!window) {
        Engine::Debug::LogError("No info-message window in the windows manager");
        return;
    }
    // Stays null when the window is not loaded or is of another type; both cases go through the
    // ordinary window show.
    auto* shown = dynamic_cast<InfoMessage*>(window->IsLoaded() ? window->window.Get() : nullptr);
    // A message that arrives while the last one moves out takes the window
    // over at once: the move-out would otherwise hide the new message too.
    if (shown && (shown->isShowing || shown->animation.IsActive())) shown->Display();
    else window->Show();
}

void InfoMessage::OnShow() { Display(); }

void InfoMessage::Display() {
    animation.Kill();
    if (content) {
        // The resting position is taken once, at the first display. Later displays may begin with
        // the content partly or fully moved out, and reading it then would make the toast drift by
        // the offset each time.
        if (!initPos) initPos = content->localPosition();
        content->SetLocalPosition(*initPos);
    }
    // The message is first tried as a localization key. An empty result means there is no
    // translation, so the text is shown as it was passed.
    std::string translated = Localization::LocalizationController::GetString(message);
    if (!translated.empty()) message = translated;
    if (text) text->SetText(message);
    isShowing = true;
    timeCounter = duration;
    // Update does the countdown, so the component has to be enabled for the toast to end.
    SetEnabled(true);
    if (uiAnim) uiAnim->Show(1.0f);
}

void InfoMessage::Update() {
    if (!isShowing) return;
    timeCounter -= Engine::Time::deltaTime();
    // A duration of 2 with frames of 0.5 seconds starts the move-out on the fourth update; zero or
    // less starts it on the first.
    if (timeCounter <= 0) StartHide();
}

void InfoMessage::StartHide() {
    // Cleared before the sequence is built, so Update does not start the move-out again on the
    // following frames.
    isShowing = false;
    animation.Kill();
    animation = Engine::Tweens::NewSequence();
    if (content) {
        animation.Append(
            Engine::Tweens::LocalMove(content.Get(), initPos.value_or(Engine::Vector3()) + fadeOutPosOffset, hideDuration));
    }
    Engine::Ref<UiAnimation> anim = uiAnim;
    // Runs after the move, or straight away when there is no content to move. The lambda holds its
    // own reference to the animation and checks it, since the object may be gone by then.
    animation.AppendCallback([anim] {
        if (anim) anim->Hide(1.0f);
    });
    animation.SetTarget(this);
}

// Stops a move-out that is still running, so it does not go on working on a destroyed toast.
void InfoMessage::OnDestroy() { animation.Kill(); }

// ---- QuestionPopUp ----

namespace {
Engine::Ref<QuestionPopUp>& RegisteredPopUp() {
    static Engine::Ref<QuestionPopUp> instance;
    return instance;
}
}  // namespace

QuestionPopUp* QuestionPopUp::Instance() {
    // Searches the scenes only while no popup is registered and keeps the result, so later calls
    // skip the search. The answer is null when none is found.
    if (!RegisteredPopUp()) RegisteredPopUp() = Utils::FindObjectOfType<QuestionPopUp>();
    return RegisteredPopUp().Get();
}

void QuestionPopUp::Awake() {
    // The newest popup to be created takes the registration over from an earlier one.
    RegisteredPopUp() = this;
    UiAnimation::Awake();
}

void QuestionPopUp::Start() { UiAnimation::Start(); }

void QuestionPopUp::Show(const std::string& question, std::function<void()> yes, std::function<void()> no,
                         Engine::TextAlignment alignment) {
    // An empty callback for no turns the popup into a plain confirmation with the yes button
    // alone. The button is set at each show, so it comes back for the next question that has a
    // second answer.
    if (buttonNo) buttonNo->SetActive(static_cast<bool>(no));
    if (QuestionText) {
        QuestionText->SetText(question);
        QuestionText->alignment = alignment;
    }
    onYes = std::move(yes);
    onNo = std::move(no);
    UiAnimation::Show(1.0f);
}

void QuestionPopUp::YesClicked() {
    // An empty callback is allowed: the click then just hides the popup.
    if (onYes) onYes();
    Hide(1.0f);
}

void QuestionPopUp::NoClicked() {
    if (onNo) onNo();
    Hide(1.0f);
}

// ---- types ----

void RegisterButtonTypes() {
    using Engine::TypeRegistry;
    // The registered names are spelled out separately from the C++ scopes: this class lives in
    // GameCore::UI but is registered under UI.
    TypeRegistry::Class<UIButton>("UI.UIButton").Base<Engine::MonoBehaviour>().Field<&UIButton::buttonSound>("buttonSound");
    TypeRegistry::Class<ChangeStateButton>("GameCore.UI.ChangeStateButton")
        .Base<Engine::MonoBehaviour>()
        .Field<&ChangeStateButton::stateToChange>("stateToChange")
        .Field<&ChangeStateButton::canSetLastState>("canSetLastState")
        .Method<&ChangeStateButton::Clicked>("Clicked");
    TypeRegistry::Class<SetLastStateButton>("GameCore.UI.SetLastStateButton")
        .Base<Engine::MonoBehaviour>()
        .Field<&SetLastStateButton::ignoreStates>("ignoreStates");
    TypeRegistry::Class<ClearDataAndExit>("UI.ClearDataAndExit").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<SkipButtonUI>("GamePlay.GameUI.SkipButtonUI")
        .Base<Engine::MonoBehaviour>()
        .Field<&SkipButtonUI::_button>("_button");
    TypeRegistry::Class<MusicToggle>("GamePlay.GameUI.MusicToggle")
        .Base<Engine::MonoBehaviour>()
        .Field<&MusicToggle::onObject>("onObject")
        .Field<&MusicToggle::offObject>("offObject")
        .Field<&MusicToggle::button>("button");
    TypeRegistry::Class<VibrationsToggle>("GamePlay.GameUI.VibrationsToggle")
        .Base<Engine::MonoBehaviour>()
        .Field<&VibrationsToggle::onObject>("onObject")
        .Field<&VibrationsToggle::offObject>("offObject")
        .Field<&VibrationsToggle::button>("button");
    TypeRegistry::Class<InfoMessage>("_Game.Gameplay.Level.UI.InfoMessage")
        .Base<Window>()
        .Field<&InfoMessage::text>("text")
        .Field<&InfoMessage::fadeOutPosOffset>("fadeOutPosOffset")
        .Field<&InfoMessage::content>("content")
        .Field<&InfoMessage::hideDuration>("hideDuration")
        .Field<&InfoMessage::uiAnim>("uiAnim");
    TypeRegistry::Class<QuestionPopUp>("GameCore.UI.QuestionPopUp")
        .Base<UiAnimation>()
        .Field<&QuestionPopUp::QuestionText>("QuestionText")
        .Field<&QuestionPopUp::buttonYes>("buttonYes")
        .Field<&QuestionPopUp::buttonNo>("buttonNo")
        .Method<&QuestionPopUp::YesClicked>("YesClicked")
        .Method<&QuestionPopUp::NoClicked>("NoClicked");
}

}  // namespace GameCore::UI
