/*
 * Supplies the progression code with its user interface: a loading screen built on the generic
 * loading window, the way back to the main menu, and the hooks for rewards, crates and the loading
 * page. The loading window is fetched anew on each use and not stored at installation, so a window
 * set later is picked up.
 */
#include "ui/map/ProgressionScreens.h"

#include <memory>

#include "game_framework/GameController.h"
#include "game_framework/performance/Performance.h"
#include "gameplay/progression/ProgressionLinks.h"
#include "ui/map/Crates.h"
#include "ui/map/CratesView.h"
#include "ui/windows/LoadingScreens.h"
#include "ui/windows/Window.h"

namespace UI::MainMenu {

namespace {

using GameCore::UI::WindowConfig;
using GameCore::UI::WindowsManager;

/// The generic loading window as the progression's loading screen.
class LoadingWindowScreen final : public Scenes::Flarnow::Scripts::World::ILoadingScreen {
public:
    // The callback must not be empty: without a window, or with one already fully shown, it is
    // called at once.
    void Show(std::function<void()> shown) override {
        WindowConfig* window = WindowsManager::Generic().loadingWindow.Get();
        if (!window || window->IsFullyShown()) {
            shown();
            return;
        }
        Engine::Ref<WindowConfig> target(window);
        // Copies of the handler share this one function; it is emptied before the call, so a
        // second Shown event runs nothing.
        auto once = std::make_shared<std::function<void()>>(std::move(shown));
        window->Shown.Add(Engine::Delegate<void()>::Keyed(this, window, [this, target, once] {
            if (target) target->Shown.RemoveKey(Engine::DelegateKey::Make(this, static_cast<const void*>(target.Get())));
            if (auto call = std::exchange(*once, nullptr)) call();
        }));
        // Subscribing comes first, so a window that finishes showing during this call is still
        // noticed.
        window->Show();
    }

    void Hide(float delay, float duration) override {
        if (WindowConfig* window = WindowsManager::Generic().loadingWindow.Get()) window->Hide(delay, duration);
    }
};

}  // namespace

void InstallProgressionScreens() {
    using Scenes::Flarnow::Scripts::World::ProgressionLinks;
    ProgressionLinks::SetLoadingScreen(std::make_shared<LoadingWindowScreen>());
    ProgressionLinks::SetMainMenuLoader([] { GameCore::UI::MainMenu::LoadMainMenu(); });
    UI::CratesView::InstallRewardPresenter();
    Scenes::Flarnow::Scripts::Crates::InstallCratesOpening();
    Performance::LoadingPageLink::Set(
        [] {
            // Without a loading window the game state takes over the job of showing that something
            // loads.
            if (WindowConfig* window = WindowsManager::Generic().loadingWindow.Get()) window->Show();
            else GameCore::GameController::Instance().SetGameState(GameCore::GameState::LOADING);
        },
        [] {
            if (WindowConfig* window = WindowsManager::Generic().loadingWindow.Get()) window->Hide();
        });
}

}  // namespace UI::MainMenu
