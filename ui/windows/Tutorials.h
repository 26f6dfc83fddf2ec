#pragma once
// Short tutorials. A Tutorial (designer asset) names the object to display;
// the persistent TutorialsController shows it in the tutorial window with the
// physics frozen and the sound muted, remembers that it was shown (one flag
// per tutorial, keyed by the asset's name), and when the window hides runs the
// caller's continuation once and gives back the freeze and the mute it took
// (a freeze or mute that was already on stays on). The window's confirmation
// button fades in and becomes usable only after the tutorial's delay. A
// TutorialShowButton opens the window directly. Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game_framework/UserData/UserDataValues.h"
#include "ui/windows/Window.h"

namespace UI::TutorialPopup {

class Tutorial : public Engine::ScriptableObject {
public:
    /// The template shown in the window (instantiated on the first show).
    Engine::Ref<Engine::GameObject> tutorialObject;
    float gotItButtonDelay = 7;  ///< seconds before the confirmation fades in, >= 0

    /// Whether the tutorial was shown (persisted under the asset's name).
    bool WasShown();
    void SetWasShown(bool value);

private:
    GameCore::Utils::UserData::UserDataBool& Flag();
    std::unique_ptr<GameCore::Utils::UserData::UserDataBool> wasShown;
};

class TutorialPopup : public GameCore::UI::WindowSingleton<TutorialPopup> {
public:
    /// The tutorial being shown (set by the controller and the show buttons).
    static Engine::Ref<Tutorial>& currentTutorial();
    /// The window is fully shown: from the end of its show to the end of its hide.
    static bool IsShown();

    Engine::Ref<Engine::CanvasGroup> gotItButton;

    /// The confirmation: hides the window once the button is usable.
    void GotIt();
    Engine::Tween GotItButtonTween() const { return gotItButtonTween; }

    void OnDestroy() override;

protected:
    void OnShow() override;
    void OnShown() override;
    void OnHide() override;
    void OnHidden() override;

private:
    void ShowGotItButton();
    Engine::Tween gotItButtonTween;
};

class TutorialsController : public Engine::MonoBehaviour {
public:
    static constexpr const char* TemplatePath = "TutorialsController";
    /// Found in the loaded scenes, else made from the template; kept across scene loads.
    static TutorialsController* Instance();

    Engine::Ref<GameCore::UI::WindowConfig> tutorialWindow;

    /// Shows `tutorial` (or only runs `completeCallback` when there is none).
    void Show(Tutorial* tutorial, std::function<void()> completeCallback);
    /// The window hides: runs the stored continuation once, gives back the
    /// freeze and mute it took, and puts the tutorial's object away.
    void Hide(Tutorial* tutorial);
    /// The object shown for `tutorial`, or null before its first show.
    Engine::GameObject* LoadedObject(Tutorial* tutorial) const;
    bool HoldsFreeze() const { return holding; }

private:
    void Release();

    std::function<void()> onCompleted;
    std::map<const Tutorial*, Engine::Ref<Engine::GameObject>> loadedTutorials;
    bool holding = false;
    bool wasFrozen = false;
    bool wasMuted = false;
};

/// Opens the tutorial window for `tutorial` (without the freeze or mute).
class TutorialShowButton : public Engine::MonoBehaviour {
public:
    Engine::Ref<Tutorial> tutorial;
    Engine::Ref<GameCore::UI::WindowConfig> tutorialPopup;
    Engine::Ref<Engine::Button> button;

    void Awake() override;
    void OnDestroy() override;

private:
    void Clicked();
};

void RegisterTutorialTypes();

}  // namespace UI::TutorialPopup

namespace UI::AssemblyView {

/// Shows the build tutorial through the tutorials controller the first time
/// the build view is shown (the flag "wasBuildTutorial" remembers it).
class AssemblyViewTutorialTrigger : public Engine::MonoBehaviour {
public:
    static constexpr const char* WasBuildTutorialKey = "wasBuildTutorial";

    Engine::Ref<UI::TutorialPopup::Tutorial> buildTutorial;
    Engine::Ref<GameCore::UI::WindowConfig> tutorialPopup;

    bool WasBuildTutorial();
    void Awake() override;
    void OnEnable() override;

private:
    std::unique_ptr<GameCore::Utils::UserData::UserDataBool> wasBuildTutorial;
};

}  // namespace UI::AssemblyView
