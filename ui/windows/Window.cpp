/*
 * Loads windows from templates and drives them through the UiAnimation on their object. A
 * WindowConfig asks the WindowsManager for a copy of its template on first use, keeps it and
 * relays the animation's events as its own. The manager is found or created on demand and puts the
 * copies under its canvas. Each Window hooks itself to its animation in SetUp, which must happen
 * before the animation's first pose, and its Show and Hide pass the request on to that animation.
 */
#include "ui/windows/Window.h"

#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "engine/data/Instantiate.h"
#include "engine/core/TypeRegistry.h"
#include "game_framework/toolbox/Singletons.h"
#include "ui/windows/UiToolkit.h"

namespace GameCore::UI {

// ---- Window ----

UiAnimation* Window::UIAnimation() {
    if (!uiAnimation) uiAnimation = GetComponent<UiAnimation>();
    return uiAnimation.Get();
}

void Window::Awake() { SetUp(); }

void Window::SetUp() {
    if (isSetUp) return;
    // Awake and WindowsManager::Load both come here, in either order. The flag keeps the listeners
    // from being added twice, and it is set even when no animation is found, so the error is
    // logged once.
    isSetUp = true;
    UiAnimation* animation = UIAnimation();
    if (!animation) {
        Engine::Debug::LogError("Window \"" + ObjectName() + "\" has no UiAnimation on its object");
        return;
    }
    animation->OnShow.AddListener(Engine::Delegate<void()>(this, &Window::OnShow));
    animation->OnHide.AddListener(Engine::Delegate<void()>(this, &Window::OnHide));
    animation->OnShowEnd.AddListener(Engine::Delegate<void()>(this, &Window::OnShown));
    Engine::Ref<Window> self(this);
    // Keyed by the window and the address of isSetUp, with a checked reference inside, so the
    // handler does nothing once the window is gone. The component is disabled before OnHidden
    // runs.
    animation->OnHideEnd.AddListener(Engine::Delegate<void()>::Keyed(this, &isSetUp, [self] {
        if (!self) return;
        self->SetEnabled(false);
        self->OnHidden();
    }));
    Init();
}

void Window::Show() {
    if (UiAnimation* animation = UIAnimation()) animation->Show(1.0f);
}

// The values are written into the animation and stay there, so a later Show() without arguments
// uses them too. Both durations change, so the next hide takes as long as this show unless it sets
// its own.
void Window::Show(float delay, float duration) {
    if (UiAnimation* animation = UIAnimation()) {
        animation->ShowDuration = duration;
        animation->HideDuration = duration;
        animation->Delay = delay;
    }
    Show();
    // Undoes the SetEnabled(false) made when the last hide ended.
    SetEnabled(true);
}

void Window::Hide() {
    if (UiAnimation* animation = UIAnimation()) animation->Hide(1.0f);
}

void Window::Hide(float delay, float duration) {
    if (UiAnimation* animation = UIAnimation()) {
        animation->ShowDuration = duration;
        animation->HideDuration = duration;
        animation->OutDelay = delay;
    }
    Hide();
}

// ---- WindowConfig ----

void WindowConfig::Load() {
    // One copy is kept per asset and reused. Every failure below returns with window empty, or
    // with a window that has no animation to relay.
    if (window) return;
    if (!windowTemplate) {
        Engine::Debug::LogError("Window asset \"" + name() + "\" names no window template");
        return;
    }
    WindowsManager* manager = WindowsManager::Instance();
    if (!manager) return;
    window = manager->Load(windowTemplate.Get());
    if (!window) return;
    UiAnimation* animation = window->UIAnimation();
    if (!animation) return;
    // Relays, attached after the window's own hooks so that those run first.
    Engine::Ref<WindowConfig> self(this);
    // The pointer to member selects which event of the asset to raise, so one lambda serves all
    // four relays. The manager has already set the window up by now, so events raised during its
    // initialisation are not relayed.
    auto relay = [self](Engine::Event<> WindowConfig::*event) {
        return Engine::Delegate<void()>([self, event] {
            if (self) ((*self).*event).Invoke();
        });
    };
    animation->OnShowEnd.AddListener(relay(&WindowConfig::Shown));
    animation->OnShow.AddListener(relay(&WindowConfig::StartShow));
    animation->OnHideEnd.AddListener(relay(&WindowConfig::Hidden));
    animation->OnHide.AddListener(relay(&WindowConfig::StartHide));
}

Window* WindowConfig::GetWindow() {
    Load();
    return window.Get();
}

void WindowConfig::Show(const Options& options) {
    if (Window* w = GetWindow()) w->Show(options.delay, options.duration);
}

void WindowConfig::Hide(const Options& options) {
    if (Window* w = GetWindow()) w->Hide(options.delay, options.duration);
}

bool WindowConfig::IsShown() {
    // Asking is enough to load the window when it is not there yet.
    Window* w = GetWindow();
    return w && w->UIAnimation() && w->UIAnimation()->IsShowed();
}

bool WindowConfig::IsFullyShown() {
    // IsShown comes first because it proves that both window and its animation exist before they
    // are dereferenced.
    return IsShown() && !window->UIAnimation()->IsAnimating();
}

// ---- WindowsManager ----

namespace {
// A static inside a function is created at the first call, so it does not depend on the order in
// which other globals are initialised.
Engine::Ref<WindowsManager>& CachedManager() {
    static Engine::Ref<WindowsManager> cached;
    return cached;
}

WindowsManager* CreateManager() {
    auto* windowTemplate = Engine::Resources::Load<Engine::GameObject>(WindowsManager::TemplatePath);
    if (!windowTemplate) {
        Engine::Debug::LogError(std::string("The windows manager template \"") + WindowsManager::TemplatePath +
                                "\" is missing");
        return nullptr;
    }
    Engine::GameObject* copy = Engine::Instantiate(windowTemplate);
    auto* manager = copy ? copy->GetComponentInChildren<WindowsManager>(true) : nullptr;
    if (!manager) Engine::Debug::LogError("The windows manager template holds no WindowsManager");
    return manager;
}
}  // namespace

WindowsManager* WindowsManager::Instance() {
    auto& cached = CachedManager();
    if (cached) return cached.Get();
    WindowsManager* manager = Utils::Singletons::FindOrCreatePersistent<WindowsManager>(cached, CreateManager);
    // Filled once, while parent is empty. Windows go under the first canvas found, or directly
    // under the manager when there is none, so Load has a parent in both cases.
    if (manager && !manager->parent) {
        manager->canvas = Toolkit::FirstCanvas(manager->gameObject());
        manager->parent = manager->canvas ? Toolkit::TransformOf(manager->canvas.Get()) : manager->transform();
    }
    return manager;
}

WindowsManager::GenericUI& WindowsManager::Generic() {
    if (WindowsManager* manager = Instance()) return manager->generic;
    static GenericUI none;
    // The caller gets a reference it may write to, so the shared blank is reset at each call and
    // nothing written earlier shows up here. Game does the same.
    none = {};
    return none;
}

WindowsManager::GameUI& WindowsManager::Game() {
    if (WindowsManager* manager = Instance()) return manager->game;
    static GameUI none;
    none = {};
    return none;
}

Window* WindowsManager::Load(Engine::GameObject* windowTemplate) {
    Engine::GameObject* copy = Engine::Instantiate(windowTemplate, parent.Get());
    if (!copy) return nullptr;
    auto* window = copy->GetComponent<Window>();
    if (!window) {
        Engine::Debug::LogError("Window template \"" + windowTemplate->name() + "\" holds no Window");
        // The copy is already in the scene, so it is destroyed here instead of being left without
        // an owner.
        Engine::Object::Destroy(copy);
        return nullptr;
    }
    // Called directly because a copy that starts inactive gets no Awake yet and would miss its
    // listeners and first pose. A later Awake finds isSetUp true and returns.
    window->SetUp();
    return window;
}

// ---- types ----

void RegisterWindowBaseTypes() {
    using Engine::TypeRegistry;
    TypeRegistry::Class<Window>("GameCore.UI.Window").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<WindowConfig::Options>("GameCore.UI.WindowConfig.Options")
        .Field<&WindowConfig::Options::delay>("delay")
        .Field<&WindowConfig::Options::duration>("duration");
    // The casts choose the Show and Hide overloads without arguments, not the ones that take
    // Options.
    TypeRegistry::Class<WindowConfig>("GameCore.UI.WindowConfig")
        .Base<Engine::ScriptableObject>()
        .Field<&WindowConfig::windowTemplate>("windowTemplate")
        .Field<&WindowConfig::defaultOptions>("defaultOptions")
        .Method<static_cast<void (WindowConfig::*)()>(&WindowConfig::Show)>("Show")
        .Method<static_cast<void (WindowConfig::*)()>(&WindowConfig::Hide)>("Hide");
    TypeRegistry::Class<WindowsManager::GenericUI>("GameCore.UI.WindowsManager.GenericUI")
        .Field<&WindowsManager::GenericUI::coinsAnimation>("coinsAnimation")
        .Field<&WindowsManager::GenericUI::infoMessage>("infoMessage")
        .Field<&WindowsManager::GenericUI::processingScreen>("processingScreen")
        .Field<&WindowsManager::GenericUI::loadingWindow>("loadingWindow")
        .Field<&WindowsManager::GenericUI::idfa>("idfa")
        .Field<&WindowsManager::GenericUI::rateMe>("rateMe");
    TypeRegistry::Class<WindowsManager::GameUI>("GameCore.UI.WindowsManager.GameUI")
        .Field<&WindowsManager::GameUI::rewardView>("rewardView");
    TypeRegistry::Class<WindowsManager>("GameCore.UI.WindowsManager")
        .Base<Engine::MonoBehaviour>()
        .Field<&WindowsManager::generic>("generic")
        .Field<&WindowsManager::game>("game");
    TypeRegistry::Class<IdfaPopup>("GameCore.UI.IdfaPopup").Base<Window>();
}

}  // namespace GameCore::UI
