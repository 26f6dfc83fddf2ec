/*
 * Covers waiting times and scene changes with screens. A menu switch takes one process-wide flag,
 * waits until its loading window is fully shown, starts the load, and on success or failure
 * releases the flag and hides the window. WaitingScreen is independent of that: it drives its
 * content's show and hide animations, turns their end events into one-time callbacks and
 * broadcasts static events around them. LoadingTitle moves and colours the letters of a label each
 * frame.
 */
#include "ui/windows/LoadingScreens.h"

#include <cmath>
#include <memory>

#include "engine/core/Debug.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/runtime/Time.h"
#include "engine/core/TypeRegistry.h"
#include "game_framework/GameController.h"
#include "game_framework/toolbox/SceneLoader.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "ui/windows/UiToolkit.h"

namespace GameCore::UI {

namespace {

constexpr const char* kLoadFailedMessage = "Something went wrong, did you load correct scene?";

/// Set while a scene switch runs; cleared by its end and by a runtime reset.
bool& SwitchInProgress() {
    static bool inProgress = false;
    static bool hooked = false;
    // The reset handler is added once, on the first access. Without it a switch cut off by a reset
    // would leave the flag set and every later switch would be refused.
    if (!hooked) {
        hooked = true;
        Engine::Runtime::OnReset().Add(Engine::Delegate<void()>::Keyed(&inProgress, nullptr, [] { inProgress = false; }));
    }
    return inProgress;
}

/// Runs `then` once when `window` is shown: at once when it already is, else
/// at its next Shown after a show request.
void WhenShown(WindowConfig* window, std::function<void()> then) {
    if (window->IsFullyShown()) {
        then();
        return;
    }
    // The allocation serves as a unique identity for this listener. The lambda holds it too, so
    // its address cannot be reused while the handler is registered.
    auto key = std::make_shared<char>();
    Engine::Ref<WindowConfig> self(window);
    window->Shown.Add(Engine::Delegate<void()>::Keyed(key.get(), nullptr, [self, key, then = std::move(then)] {
        // Nothing runs if the window is gone or the handler was already removed, which keeps
        // `then` to a single run even if Shown is raised again.
        if (!self || !self->Shown.RemoveKey(Engine::DelegateKey::Make(key.get(), nullptr))) return;
        then();
    }));
    // Called after the handler is in place, so that a window which finishes showing within this
    // call is still noticed.
    window->Show();
}

/// Listens once for the next scene load or load failure.
void WhenSceneLoadEnds(std::function<void()> onLoaded, std::function<void(const std::string&)> onFailed) {
    auto key = std::make_shared<char>();
    // Both listeners share one key and either outcome removes both; the one left over would
    // otherwise answer a later, unrelated load. Removal comes before the callback, so a load
    // started there is not reported here either.
    auto stop = [key] {
        Engine::SceneManager::sceneLoaded().RemoveKey(Engine::DelegateKey::Make(key.get(), nullptr));
        Engine::SceneManager::sceneLoadFailed().RemoveKey(Engine::DelegateKey::Make(key.get(), nullptr));
    };
    Engine::SceneManager::sceneLoaded().Add(Engine::Delegate<void(Engine::Scene, Engine::LoadSceneMode)>::Keyed(
        key.get(), nullptr, [stop, onLoaded](Engine::Scene, Engine::LoadSceneMode) {
            stop();
            onLoaded();
        }));
    Engine::SceneManager::sceneLoadFailed().Add(Engine::Delegate<void(const std::string&, const std::string&)>::Keyed(
        key.get(), nullptr, [stop, onFailed](const std::string& scene, const std::string& error) {
            stop();
            onFailed(scene + ": " + error);
        }));
}

/// Starts a switch unless one runs; null (and nothing started) otherwise.
WindowConfig* BeginSwitch(WindowConfig* loadingWindow) {
    if (SwitchInProgress()) return nullptr;
    if (!loadingWindow) {
        Engine::Debug::LogError("A scene switch needs a loading window");
        return nullptr;
    }
    // Taken before the window starts to show, so a second tap during its animation is refused.
    // From here on each outcome of the load has to reach EndSwitch.
    SwitchInProgress() = true;
    return loadingWindow;
}

void EndSwitch() { SwitchInProgress() = false; }

}  // namespace

// ---- LoadingPage ----

void LoadingPage::OnShow() { GameController::Instance().SetGameState(GameState::LOADING); }

// ---- LoadingTitle ----

void LoadingTitle::Update() {
    if (!titleText) return;
    timeCounter += Engine::Time::deltaTime();
    Engine::Label* label = titleText.Get();
    const std::vector<Engine::CharacterInfo>& characters = label->characters();
    std::vector<Engine::Vector3>& vertices = label->vertices();
    std::vector<Engine::Color>& colors = label->vertexColors();
    // meshInfos holds the vertices at rest. If the label's vertices differ from what was written
    // last frame, the label has rebuilt them and they become the new rest positions; otherwise the
    // old ones stay, so offsets do not add up from frame to frame.
    if (meshInfos.empty() || vertices != lastWritten) meshInfos = vertices;
    const size_t n = characters.size();
    size_t vertex = 0;
    for (size_t i = 0; i < n; ++i) {
        // An invisible character has no quad but still counts in the phase: in "A B" the B has
        // index 2, yet its four vertices start at 4.
        if (!characters[i].isVisible) continue;
        // The character list may describe more quads than the vertex or colour arrays hold; the
        // rest is then left alone.
        if (vertex + 4 > meshInfos.size() || vertex + 4 > vertices.size() || vertex + 4 > colors.size()) break;
        // Each letter repeats its cycle once per second, and `duration` only spreads the letters
        // over it. With duration 1 and four characters they are 0.25 apart: at time 1.9 the second
        // has phase 2.15, so t is 0.15.
        const float phase = timeCounter + duration * static_cast<float>(i) / static_cast<float>(n);
        const float t = phase - std::floor(phase);
        const Engine::Vector3 offset(xOffset.Evaluate(t), yOffset.Evaluate(t), 0);
        const Engine::Color color = textGradient.Evaluate(t);
        for (size_t k = vertex; k < vertex + 4; ++k) {
            vertices[k] = meshInfos[k] + offset;
            colors[k] = color;
        }
        vertex += 4;
    }
    // Kept so that the next frame can tell its own offsets from a rebuilt mesh.
    lastWritten = vertices;
    label->UpdateVertexData();
}

// ---- WaitingScreen ----

Engine::Event<> WaitingScreen::ShowStartEvent;
Engine::Event<> WaitingScreen::ShowEndEvent;
Engine::Event<> WaitingScreen::HideStartEvent;
Engine::Event<> WaitingScreen::HideEndEvent;

void WaitingScreen::Awake() {
    SceneSingleton::Awake();
    // A duplicate that did not become the registered instance stays not ready, so its Show and
    // Hide only answer their callbacks.
    if (!IsRegisteredInstance()) return;
    // Remembered here because SetContentDuration overwrites the value in the content.
    if (content) defaultDuration = content->ShowDuration;
    isReady = true;
}

void WaitingScreen::OnDestroy() {
    // The content may outlive this object, so its events must not keep handlers pointing here.
    ListenShowEnd(false);
    ListenHideEnd(false);
    SceneSingleton::OnDestroy();
}

void WaitingScreen::ListenShowEnd(bool listen) {
    // The flag makes repeated calls harmless, so the handler is never added twice or removed
    // without having been added.
    if (!content || listen == listeningShowEnd) return;
    listeningShowEnd = listen;
    // Removal passes a freshly built delegate, so it depends on delegates being equal when object
    // and method are the same.
    Engine::Delegate<void()> handler(this, &WaitingScreen::ContentShown);
    if (listen) content->OnShowEnd.AddListener(handler);
    else content->OnShowEnd.RemoveListener(handler);
}

void WaitingScreen::ListenHideEnd(bool listen) {
    if (!content || listen == listeningHideEnd) return;
    listeningHideEnd = listen;
    Engine::Delegate<void()> handler(this, &WaitingScreen::ContentHidden);
    if (listen) content->OnHideEnd.AddListener(handler);
    else content->OnHideEnd.RemoveListener(handler);
}

// A negative duration restores the remembered one, while 0 is taken as given. The content must
// exist; Show and Hide check that first.
void WaitingScreen::SetContentDuration(float duration) { content->ShowDuration = duration < 0 ? defaultDuration : duration; }

void WaitingScreen::Show(std::function<void()> onShowEnd, bool showBackground, float duration) {
    if (!isReady || !content) {
        // Answered at once so that a caller waiting for the screen is not stuck; no event is
        // raised.
        if (onShowEnd) onShowEnd();
        return;
    }
    SetContentDuration(duration);
    if (backgroundContent) backgroundContent->SetActive(showBackground);
    // A hide still pending is superseded: its caller is answered now rather than never.
    ListenHideEnd(false);
    // The member is emptied before the call, so an action stored by the callback itself is not
    // wiped afterwards.
    if (auto superseded = std::exchange(actionOnHideEnd, nullptr)) superseded();
    // Content already shown may raise no further show end, so the caller is answered directly
    // instead of waiting for one.
    if (content->IsShowed()) {
        if (onShowEnd) onShowEnd();
    } else {
        actionOnShowEnd = std::move(onShowEnd);
        ListenShowEnd(true);
    }
    // ContentHidden switched this component off at the end of the last hide.
    SetEnabled(true);
    content->Show(1.0f);
    ShowStartEvent.Invoke();
}

void WaitingScreen::ContentShown() {
    // Stops listening first, then answers the caller and only then tells the general listeners.
    ListenShowEnd(false);
    if (auto action = std::exchange(actionOnShowEnd, nullptr)) action();
    ShowEndEvent.Invoke();
}

void WaitingScreen::Hide(std::function<void()> onHideEnd, float duration, float delay) {
    if (!isReady || !content) {
        if (onHideEnd) onHideEnd();
        return;
    }
    SetContentDuration(duration);
    content->OutDelay = delay > 0 ? delay : 0;
    if (auto superseded = std::exchange(actionOnHideEnd, nullptr)) superseded();
    ListenShowEnd(false);
    // Content part-way through its show is not yet shown but is animating, so it still goes
    // through a real hide.
    const bool nothingToHide = !content->IsShowed() && !content->IsAnimating();
    if (nothingToHide) {
        // On this path only the start event is raised: there is no animation whose end could raise
        // HideEndEvent.
        HideStartEvent.Invoke();
        if (onHideEnd) onHideEnd();
        return;
    }
    actionOnHideEnd = std::move(onHideEnd);
    // Listening begins before the hide, so that an end raised within the call is not missed.
    ListenHideEnd(true);
    content->Hide(1.0f);
    HideStartEvent.Invoke();
}

void WaitingScreen::ContentHidden() {
    ListenHideEnd(false);
    if (auto action = std::exchange(actionOnHideEnd, nullptr)) action();
    SetEnabled(false);
    HideEndEvent.Invoke();
}

void WaitingScreen::InterruptHideAndShow(std::function<void()> onShowEnd, bool showBackground, float duration) {
    // Calls the end handler directly: the pending hide's caller is answered and HideEndEvent
    // raised although the content has not finished hiding, and the new show then starts from a
    // settled state.
    ContentHidden();
    Show(std::move(onShowEnd), showBackground, duration);
}

// The argument is not read. This shows the generic processing window and leaves the content of any
// WaitingScreen instance alone.
void WaitingScreen::Show(Engine::GameObject*) {
    if (WindowConfig* window = WindowsManager::Generic().processingScreen) window->Show();
}

void WaitingScreen::Hide(Engine::GameObject*) {
    if (WindowConfig* window = WindowsManager::Generic().processingScreen) window->Hide();
}

// ---- scene switches ----

void LoadSceneButton::LoadMenuScene() {
    WindowConfig* window = BeginSwitch(loadingWindow.Get());
    if (!window) return;
    sceneName = menuSceneName.empty() ? MainMenu::SceneName : menuSceneName;
    // The window may be destroyed along with the old scene, so the callbacks hold a reference they
    // can check.
    Engine::Ref<WindowConfig> windowRef(window);
    // The scene name is copied into the callback, which therefore does not need this button to
    // live until the window is shown.
    WhenShown(window, [windowRef, scene = sceneName] {
        auto onLoaded = [windowRef](const std::vector<Engine::GameObject*>&) {
            EndSwitch();
            if (windowRef) windowRef->Hide(0.5f, -1.0f);
        };
        auto onFailed = [windowRef] {
            Engine::Debug::LogError(kLoadFailedMessage);
            EndSwitch();
            if (windowRef) windowRef->Hide();
        };
        Utils::SceneLoader::Instance()->LoadSceneAsync(scene, onLoaded, onFailed);
    });
}

void MainMenu::LoadMainMenu() {
    WindowConfig* window = BeginSwitch(WindowsManager::Generic().loadingWindow.Get());
    if (!window) return;
    Engine::Ref<WindowConfig> windowRef(window);
    WhenShown(window, [windowRef] {
        // The listeners are added before LoadScene, so that a failure reported within that call
        // also ends the switch.
        WhenSceneLoadEnds(
            [windowRef] {
                EndSwitch();
                if (windowRef) windowRef->Hide();
            },
            [windowRef](const std::string& error) {
                Engine::Debug::LogError(std::string(kLoadFailedMessage) + " " + error);
                EndSwitch();
                if (windowRef) windowRef->Hide();
            });
        Engine::SceneManager::LoadScene(SceneName);
    });
}

void MainMenu::LoadOpenLevel() {
    using Scenes::Flarnow::Scripts::World::LevelsConfig;
    using Scenes::Flarnow::Scripts::World::WorldConfig;
    using Scenes::Flarnow::Scripts::World::WorldsConfigs;
    // This checks the flag without taking it; the loading itself is handed to the levels
    // configuration.
    if (SwitchInProgress()) {
        Engine::Debug::LogWarning("A scene switch is in progress; the level is not loaded");
        return;
    }
    WorldsConfigs* worlds = WorldsConfigs::Instance();
    // Each lookup passes a null on, so a missing configuration, world or level list ends in the
    // same error below.
    WorldConfig* world = worlds ? worlds->CurrentWorld() : nullptr;
    LevelsConfig* levels = world ? world->GetLevelsConfig() : nullptr;
    if (!levels) {
        Engine::Debug::LogError("There is no open level to load");
        return;
    }
    levels->LoadCurrentLevel();
}

bool MainMenu::IsSwitching() { return SwitchInProgress(); }

void MainMenuButton::Awake() {
    if (Engine::Component* button = Toolkit::ButtonOn(gameObject()))
        Toolkit::AddClickListener(button, Engine::Delegate<void()>(this, &MainMenuButton::Clicked));
}

void MainMenuButton::OnDestroy() {
    // Takes off the handler added in Awake, matched by the same object and method, so the button
    // cannot call a destroyed component.
    if (Engine::Component* button = Toolkit::ButtonOn(gameObject()))
        Toolkit::RemoveClickListener(button, Engine::Delegate<void()>(this, &MainMenuButton::Clicked));
}

// ---- types ----

void RegisterLoadingScreenTypes() {
    using Engine::TypeRegistry;
    TypeRegistry::Class<LoadingPage>("GameCore.UI.LoadingPage")
        .Base<Window>()
        .Field<&LoadingPage::backgroundContent>("backgroundContent");
    TypeRegistry::Class<LoadingTitle>("GameCore.UI.LoadingTitle")
        .Base<Engine::MonoBehaviour>()
        .Field<&LoadingTitle::titleText>("titleText")
        .Field<&LoadingTitle::duration>("duration")
        .Field<&LoadingTitle::textGradient>("textGradient")
        .Field<&LoadingTitle::xOffset>("xOffset")
        .Field<&LoadingTitle::yOffset>("yOffset");
    TypeRegistry::Class<WaitingScreen>("GameCore.UI.WaitingScreen")
        .Base<Engine::MonoBehaviour>()
        .Field<&WaitingScreen::content>("content")
        .Field<&WaitingScreen::backgroundContent>("backgroundContent");
    // sceneName is registered like the other fields, but LoadMenuScene overwrites it with the name
    // it has chosen.
    TypeRegistry::Class<LoadSceneButton>("GameCore.UI.LoadSceneButton")
        .Base<Engine::MonoBehaviour>()
        .Field<&LoadSceneButton::loadingWindow>("loadingWindow")
        .Field<&LoadSceneButton::menuSceneName>("menuSceneName")
        .Field<&LoadSceneButton::sceneName>("sceneName")
        .Method<&LoadSceneButton::LoadScene>("LoadScene")
        .Method<&LoadSceneButton::LoadMenuScene>("LoadMenuScene");
    TypeRegistry::Class<MainMenu>("GamePlay.GameUI.MainMenu.MainMenu").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<MainMenuButton>("GamePlay.GameUI.MainMenu.MainMenuButton").Base<Engine::MonoBehaviour>();
}

}  // namespace GameCore::UI
