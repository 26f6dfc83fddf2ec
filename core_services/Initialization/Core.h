#pragma once
// Core: the static facade through which every framework service is reached.
//
// Start-up: the app calls Core::RunAutomaticStart() once after the first scene
// has loaded (it records the main thread and starts the services when
// "servicesFacade/initializeCoreAutomatically" is set); the splash calls
// Core::Initialize(callback) when Core::IsInitialized() is false and goes on
// from the callback. Services start in dependency order (see CoreInitializer);
// Core::StartOrder() lists them for logging.
//
//   Pelmark::Core::Initialize([](bool ok) { ... });
//   if (auto localization = Pelmark::Core::Localization()) localization->GetString("level");
//
// Threading: main thread only. Lifetime: all state is static and cleared when
// the engine runtime resets; service pointers are empty outside a start.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core_services/Initialization/CoreInitializer.h"
#include "engine/core/Event.h"
#include "engine/scene/Scene.h"

namespace Pelmark {

namespace Config {
class Config;
}
namespace Platform {
class IComponentHostService;
}
namespace Localization {
class ILocalizationService;
}
namespace Assets {
class IAssetsService;
}
namespace Input {
class IInputService;
}
namespace FilteredLoggerConfigurator {
class ILoggerConfiguratorService;
}
class IActivityService;

class Core {
public:
    /// Starts every service. Already initialized: returns at once without calling
    /// `callback`. While a start runs, `callback` is kept and called with that
    /// start's result. Otherwise raises WillInitialize, loads the local
    /// configuration and starts; at the end raises InitializationSucceeded or
    /// InitializationFailed, then calls the callbacks with the result. A corrupt
    /// configuration document raises InitializationFailed and its parse failure
    /// (InvalidJsonFormatException, already logged) leaves this call; nothing was
    /// started and the facade stays idle.
    static void Initialize(std::function<void(bool)> callback = {});
    /// Raises WillDeinitialize, destroys the framework scene's root objects and
    /// stops the services in reverse order; then raises Deinitialized and calls `callback`.
    static void Deinitialize(std::function<void()> callback = {});
    /// As Deinitialize, with IsShuttingDown set while it runs.
    static void ShutDown(std::function<void()> callback = {});
    /// Forwards a back request to a user-interface or state service (none exists here).
    static void RequestBack();

    /// Once, after the first scene loaded: records the main thread and starts the
    /// services when the configuration asks for an automatic start. A corrupt
    /// configuration document throws its parse failure (already logged).
    static void RunAutomaticStart();

    static bool IsInitialized();
    static bool IsInitializing();
    static bool IsDeinitializing();
    static bool IsShuttingDown();

    /// The first service in start order whose class is a T (a contract or a class), or null.
    template <typename T>
    static std::shared_ptr<T> GetService() {
        auto* initializer = Initializer();
        return initializer ? initializer->GetService<T>() : nullptr;
    }
    /// Full class names of the services in start order (empty before a start).
    static std::vector<std::string> StartOrder();

    /// The local configuration (loaded on first use), or null when there is none.
    static std::shared_ptr<Config::Config> Config();
    /// The framework scene; a new empty scene "Core" whenever the stored one is gone.
    static Engine::Scene Scene();

    // ---- one property per configured contract (null when no service answers it) ----
    static std::shared_ptr<Data::IDataService> Data();
    static std::shared_ptr<Platform::IComponentHostService> ComponentHost();
    static std::shared_ptr<IActivityService> Activity();
    static std::shared_ptr<IStateService> States();
    static std::shared_ptr<Input::IInputService> Input();
    static std::shared_ptr<Assets::IAssetsService> Assets();
    static std::shared_ptr<IAdvertsService> Adverts();
    static std::shared_ptr<IAudioService> Audio();
    static std::shared_ptr<Localization::ILocalizationService> Localization();
    static std::shared_ptr<Localization::ILocalizationService> Locale() { return Localization(); }
    static std::shared_ptr<IPluginsService> Plugins();
    static std::shared_ptr<IStoreService> Store();
    static std::shared_ptr<IUIService> UI();
    static std::shared_ptr<FilteredLoggerConfigurator::ILoggerConfiguratorService> LoggerConfigurator();
    static std::shared_ptr<IRemoteConfigHandler> RemoteConfigHandler();

    static Engine::Event<>& WillInitialize();
    static Engine::Event<>& InitializationSucceeded();
    static Engine::Event<>& InitializationFailed();
    static Engine::Event<>& WillDeinitialize();
    static Engine::Event<>& Deinitialized();

    /// The start-up engine (made with the first Initialize or RunAutomaticStart).
    static Initialization::CoreInitializer* Initializer();
    /// Clears every static (the engine runtime's reset calls it).
    static void Reset();
};

}  // namespace Pelmark
