#pragma once
// Windows: a designer asset (WindowConfig) names a window template; the window
// is created on first use under the canvas of the persistent WindowsManager
// and shown and hidden through its UiAnimation. The asset relays the four
// moments of the animation as StartShow, Shown, StartHide and Hidden, each
// after the window's own hook. There is no stack or queue: callers show and
// hide windows directly. Main thread only.

#include <string>

#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/data/Resources.h"
#include "engine/ui/Canvas.h"
#include "game_framework/toolbox/SceneQuery.h"
#include "ui/windows/UiAnimation.h"


namespace GameCore::UI {

/// Base of every window: the UiAnimation on its object and the hooks that follow it.
class Window : public Engine::MonoBehaviour {
public:
    /// The animation on the window's object (null when the template has none).
    UiAnimation* UIAnimation();

    /// Shows the animation with its current durations (multiplier 1).
    virtual void Show();
    /// Sets both animation durations to `duration` and the show delay to `delay`, shows, then enables the window.
    void Show(float delay, float duration);
    void Hide();
    /// Sets both animation durations to `duration` and the hide delay to `delay`, then hides.
    void Hide(float delay, float duration);

    /// Attaches the hooks to the animation once, then runs Init. Called when the
    /// window wakes and by the manager after creating it.
    void SetUp();
    void Awake() override;

protected:
    virtual void Init() {}
    /// Show end.
    virtual void OnShown() {}
    /// Show start.
    virtual void OnShow() {}
    /// Hide start.
    virtual void OnHide() {}
    /// Hide end, after the window component was disabled.
    virtual void OnHidden() {}

private:
    Engine::Ref<UiAnimation> uiAnimation;
    bool isSetUp = false;
};

/// A window of which one instance is shown at a time. Instance() searches the
/// loaded scenes (active objects only) while none is cached; it never creates one.
template <typename T>
class WindowSingleton : public Window {
public:
    static T* Instance() {
        if (!instance()) instance() = Utils::FindObjectOfType<T>();
        return instance().Get();
    }
    static bool InstanceExists() { return Instance() != nullptr; }

private:
    static Engine::Ref<T>& instance() {
        static Engine::Ref<T> cached;
        return cached;
    }
};

/// The designer asset of one window.
class WindowConfig : public Engine::ScriptableObject {
public:
    struct Options {
        float delay = 0;
        float duration = 0.5f;
    };

    Engine::Ref<Engine::GameObject> windowTemplate;
    Engine::Ref<Window> window;
    Options defaultOptions;

    Engine::Event<> StartShow;
    Engine::Event<> Shown;
    Engine::Event<> StartHide;
    Engine::Event<> Hidden;

    void Show() { Show(defaultOptions); }
    void Show(float delay, float duration) { Show(Options{delay, duration}); }
    void Show(const Options& options);
    void Hide() { Hide(defaultOptions); }
    void Hide(float delay, float duration) { Hide(Options{delay, duration}); }
    void Hide(const Options& options);

    /// The window, created on first access; null (logged) when the asset or its template is incomplete.
    Window* GetWindow();
    bool IsLoaded() const { return static_cast<bool>(window); }
    /// Whether the window's animation reports shown (creating the window when needed).
    bool IsShown();
    /// Shown and no longer animating: a Shown event will not come again for this show.
    bool IsFullyShown();
    void Load();
};

/// The persistent owner of every window: its canvas is where windows are created.
class WindowsManager : public Engine::MonoBehaviour {
public:
    static constexpr const char* TemplatePath = "UI/WindowsManager";

    struct GenericUI {
        Engine::Ref<Engine::Component> coinsAnimation;
        Engine::Ref<WindowConfig> infoMessage;
        Engine::Ref<WindowConfig> processingScreen;
        Engine::Ref<WindowConfig> loadingWindow;
        Engine::Ref<WindowConfig> idfa;
        Engine::Ref<WindowConfig> rateMe;
    };
    struct GameUI {
        Engine::Ref<WindowConfig> rewardView;
    };

    Engine::Ref<Engine::Canvas> canvas;
    Engine::Ref<Engine::Transform> parent;
    GenericUI generic;
    GameUI game;

    /// The manager: the cached one, else one found in the loaded scenes, else a
    /// copy of the template at TemplatePath; kept across scene loads. Null (logged)
    /// when there is none and the template is missing.
    static WindowsManager* Instance();
    /// The generic window set (an empty set when there is no manager).
    static GenericUI& Generic();
    static GameUI& Game();

    /// Instantiates `windowTemplate` under the canvas and returns its window (null, logged, when it has none).
    Window* Load(Engine::GameObject* windowTemplate);
};

/// The advertising-identifier popup: a window with no behaviour of its own.
class IdfaPopup : public WindowSingleton<IdfaPopup> {};

void RegisterWindowBaseTypes();

}  // namespace GameCore::UI
