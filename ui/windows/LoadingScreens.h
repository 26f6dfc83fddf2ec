#pragma once
// The screens that cover a change of scene or a wait, and the scene switches
// made behind the loading window.
//
// A scene switch shows the loading window, loads the scene once the window is
// shown (at once when it already is), and hides the window when the scene has
// loaded. One switch runs at a time: a request while one is in progress (a
// double tap) is ignored. An unknown or broken scene is logged and the loading
// window comes down, so the player is never left behind it. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Gradient.h"
#include "engine/ui/Label.h"
#include "game_framework/toolbox/Singletons.h"
#include "ui/windows/Window.h"

namespace GameCore::UI {

/// The loading window: requests the LOADING state when it starts to show.
class LoadingPage : public WindowSingleton<LoadingPage> {
public:
    Engine::Ref<Engine::GameObject> backgroundContent;

protected:
    void OnShow() override;
};

/// One colour of a gradient at a time in [0, 1].
/// Animates a label's characters: each visible character moves by the offset
/// curves and takes the gradient's colour at its own phase, the phases spread
/// over `duration` of one unit of time across the characters.
class LoadingTitle : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::Label> titleText;
    float duration = 1;
    Engine::Gradient textGradient;
    Engine::AnimationCurve xOffset;
    Engine::AnimationCurve yOffset;

    float TimeCounter() const { return timeCounter; }

    void OnEnable() override { timeCounter = 0; }
    void Update() override;

private:
    float timeCounter = 0;
    /// The label's vertices as laid out, taken on first use and again whenever
    /// the label has laid its text out anew (another text, size or rectangle):
    /// its vertices then differ from those last written.
    std::vector<Engine::Vector3> meshInfos;
    std::vector<Engine::Vector3> lastWritten;
};

/// The processing screen: a panel shown over a wait, with one-shot actions for
/// the end of its show and of its hide.
class WaitingScreen : public Utils::Singletons::SceneSingleton<WaitingScreen> {
public:
    static Engine::Event<> ShowStartEvent;
    static Engine::Event<> ShowEndEvent;
    static Engine::Event<> HideStartEvent;
    static Engine::Event<> HideEndEvent;

    Engine::Ref<UiAnimation> content;
    Engine::Ref<Engine::GameObject> backgroundContent;
    float defaultDuration = 0;

    /// Shows the content (duration < 0: its duration at creation); `onShowEnd`
    /// runs once when shown, at once when it already is.
    void Show(std::function<void()> onShowEnd, bool showBackground, float duration);
    /// Hides the content after `delay`; `onHideEnd` runs once when hidden, at
    /// once when nothing is left to hide.
    void Hide(std::function<void()> onHideEnd, float duration, float delay);
    /// Ends a pending hide at once, then shows.
    void InterruptHideAndShow(std::function<void()> onShowEnd, bool showBackground, float duration);

    /// Show or hide the generic processing-screen window with its default options.
    static void Show(Engine::GameObject* caller);
    static void Hide(Engine::GameObject* caller);

    void Awake() override;
    void OnDestroy() override;

private:
    void ContentShown();
    void ContentHidden();
    void ListenShowEnd(bool listen);
    void ListenHideEnd(bool listen);
    void SetContentDuration(float duration);

    std::function<void()> actionOnShowEnd;
    std::function<void()> actionOnHideEnd;
    bool isReady = false;
    bool listeningShowEnd = false;
    bool listeningHideEnd = false;
};

/// A button behaviour that loads the menu scene behind a loading window.
class LoadSceneButton : public Engine::MonoBehaviour {
public:
    Engine::Ref<WindowConfig> loadingWindow;
    std::string menuSceneName = "MainMenu";
    std::string sceneName;

    /// Stores the scene name (designer-bound); loads nothing.
    void LoadScene(const std::string& name) { sceneName = name; }
    /// Loads `menuSceneName` asynchronously behind `loadingWindow`; after the
    /// load the window hides with delay 0.5 s and duration -1 (at once).
    void LoadMenuScene();
};

/// The switch to the main-menu scene behind the generic loading window.
class MainMenu : public Engine::MonoBehaviour {
public:
    static constexpr const char* SceneName = "MainMenu";

    /// Loads the scene "MainMenu" behind the generic loading window.
    static void LoadMainMenu();
    /// Loads the current level of the current world behind the loading window;
    /// ignored (with a warning) while a scene switch is in progress, logged
    /// when there is no world or level to load.
    static void LoadOpenLevel();
    /// Whether a scene switch is in progress.
    static bool IsSwitching();
};

/// Loads the main menu when its button is clicked.
class MainMenuButton : public Engine::MonoBehaviour {
public:
    void Awake() override;
    void OnDestroy() override;

private:
    void Clicked() { MainMenu::LoadMainMenu(); }
};

void RegisterLoadingScreenTypes();

}  // namespace GameCore::UI
