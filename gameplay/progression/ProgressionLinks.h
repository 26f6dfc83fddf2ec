#pragma once
// What the progression layer needs from the layers above it (the loading
// window and the main menu of the user interface) and what it tells them
// (analytics and the app's event lines). The higher layers install their parts
// once per process at start-up; every link has a plain default, so the
// progression works on its own in tests and headless runs. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"

namespace Scenes::Flarnow::Scripts::World {

class LevelConfig;
class WorldConfig;

/// The screen that covers the view while a level scene loads.
class ILoadingScreen {
public:
    virtual ~ILoadingScreen() = default;
    /// Shows the screen and calls `shown` once it covers the view (at once when
    /// it already does). `shown` is called at most once.
    virtual void Show(std::function<void()> shown) = 0;
    /// Hides the screen after `delay` seconds, fading for `duration` seconds.
    virtual void Hide(float delay, float duration) = 0;
};

struct ProgressionLinks {
    /// The loading screen used by level loads; null (the default): none, the
    /// scene loads at once.
    static void SetLoadingScreen(std::shared_ptr<ILoadingScreen> screen);
    static ILoadingScreen* LoadingScreen();

    /// Loads the main menu. Default: a single load of the scene "MainMenu".
    static void SetMainMenuLoader(std::function<void()> loader);
    static void LoadMainMenu();
};

/// Progress notifications, raised synchronously at the moment of the change.
/// Process-wide: subscribe once and remove by identity.
struct ProgressionEvents {
    /// A level scene was loaded for the first time over the life of the stored data.
    static Engine::Event<LevelConfig&>& LevelStart();
    /// A level is being completed; its completion counter is not yet incremented.
    static Engine::Event<LevelConfig&>& LevelComplete();
    /// A world's last level was completed (after its completion was counted).
    static Engine::Event<WorldConfig&>& WorldComplete();
    /// A chunk was set up (its index in the level).
    static Engine::Event<int>& CheckpointStart();
    /// A chunk pass was counted (its index in the level).
    static Engine::Event<int>& CheckpointComplete();
};

}  // namespace Scenes::Flarnow::Scripts::World
