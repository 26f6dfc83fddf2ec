/*
 * Holds the state behind the static Core facade and drives one CoreInitializer through start and
 * stop. Everything sits in a single CoreState; the initializer fills its service fields through
 * the setters made by Slot, and the accessors just read them. Initialize raises its event, loads
 * the configuration and passes it on with a result callback, while Deinitialize and ShutDown both
 * end in StopServices. The initializer is made on first need by Initialize or RunAutomaticStart,
 * and until then the status queries answer false or empty. No step takes a lock, so calls must
 * stay on one thread.
 */
#include "core_services/Initialization/Core.h"

#include <utility>

#include "core_services/Assets/IAssetsService.h"
#include "core_services/Initialization/PlaceholderServices.h"
#include "core_services/Localization/ILocalizationService.h"
#include "core_services/Threading/ComponentHostService.h"
#include "core_services/Threading/ThreadUtility.h"
#include "core_services/config/Config.h"
#include "core_services/config/CoreConfigNodes.h"
#include "core_services/logging/Log.h"
#include "engine/runtime/Runtime.h"

#include "core_services/config/ConfigTools.h"

namespace Pelmark {
namespace {

struct CoreState {
    std::unique_ptr<Initialization::CoreInitializer> initializer;
    bool isShuttingDown = false;
    bool isDeinitializing = false;
    // Loaded on first need by Config() or RunAutomaticStart, and loaded afresh by an Initialize
    // that goes ahead. A stop only clears its weak references, so it stays readable afterwards.
    std::shared_ptr<Config::Config> config;
    Engine::Scene scene;
    std::shared_ptr<Data::IDataService> data;
    std::shared_ptr<Platform::IComponentHostService> componentHost;
    std::shared_ptr<IActivityService> activity;
    std::shared_ptr<IStateService> states;
    std::shared_ptr<Input::IInputService> input;
    std::shared_ptr<Assets::IAssetsService> assets;
    std::shared_ptr<IAdvertsService> adverts;
    std::shared_ptr<IAudioService> audio;
    std::shared_ptr<Localization::ILocalizationService> localization;
    std::shared_ptr<IPluginsService> plugins;
    std::shared_ptr<IStoreService> store;
    std::shared_ptr<IUIService> ui;
    std::shared_ptr<FilteredLoggerConfigurator::ILoggerConfiguratorService> loggerConfigurator;
    std::shared_ptr<IRemoteConfigHandler> remoteConfigHandler;
    Engine::Event<> willInitialize, initializationSucceeded, initializationFailed, willDeinitialize, deinitialized;
    /// Callbacks of Initialize calls made while a start was running.
    std::vector<std::function<void(bool)>> waiting;
    // Set before the automatic start does its work and put back only by Reset, so a start that
    // throws is not tried again.
    bool automaticStartDone = false;
};

// Built on the first call, so its use does not depend on the order in which other statics are
// constructed.
CoreState& State() {
    static CoreState state;
    return state;
}

// Ties a contract to its CoreState field. The setter receives an untyped pointer and casts it
// statically to T, which is correct only if the pointer already addresses the T part of the
// object. CoreInitializer keeps to this by casting to the property's type before it calls the
// setter. An empty pointer clears the field.
template <typename T>
Initialization::FacadeProperty Slot(const char* name, std::shared_ptr<T> CoreState::*member) {
    return {name, Engine::TypeRegistry::Get<T>(),
            [member](std::shared_ptr<void> instance) { State().*member = std::static_pointer_cast<T>(instance); }};
}

// Entries are looked up by type, so their order has no effect. A contract without an entry can
// still run as a service, but no accessor is filled for it.
std::vector<Initialization::FacadeProperty> FacadeProperties() {
    return {
        Slot("Data", &CoreState::data),
        Slot("ComponentHost", &CoreState::componentHost),
        Slot("Activity", &CoreState::activity),
        Slot("States", &CoreState::states),
        Slot("Input", &CoreState::input),
        Slot("Assets", &CoreState::assets),
        Slot("Adverts", &CoreState::adverts),
        Slot("Audio", &CoreState::audio),
        Slot("Localization", &CoreState::localization),
        Slot("Plugins", &CoreState::plugins),
        Slot("Store", &CoreState::store),
        Slot("UI", &CoreState::ui),
        Slot("LoggerConfigurator", &CoreState::loggerConfigurator),
        Slot("RemoteConfigHandler", &CoreState::remoteConfigHandler),
    };
}

Initialization::CoreInitializer& EnsureInitializer() {
    auto& state = State();
    if (!state.initializer)
        state.initializer = std::make_unique<Initialization::CoreInitializer>(
            "Pelmark.Core", FacadeProperties(), Initialization::ServiceTypeSource::Registry());
    return *state.initializer;
}

/// The local configuration; a corrupt document throws (already logged by the loader).
std::shared_ptr<Config::Config> LoadLocalConfig() { return Config::ConfigTools::LoadConfig(); }

// Calls the callback that launched the start first, then the waiting ones in the order they came.
// The list is taken out of the state beforehand, so a callback that calls Initialize again can
// queue new entries without disturbing this loop.
void AnswerAll(bool succeeded, std::function<void(bool)> first) {
    auto waiting = std::exchange(State().waiting, {});
    if (first) first(succeeded);
    for (auto& callback : waiting) callback(succeeded);
}

// Calls `done` at once when no initializer exists. Otherwise `done` runs when the initializer's
// stop ends, which can be after this function has returned if a service stops asynchronously.
void StopServices(std::function<void()> done) {
    auto& state = State();
    if (!state.initializer) {
        done();
        return;
    }
    state.initializer->Deinitialize([done = std::move(done)] {
        if (State().config) State().config->ClearWeakReferences();
        done();
    });
}

}  // namespace

void Core::Initialize(std::function<void(bool)> callback) {
    auto& initializer = EnsureInitializer();
    if (initializer.IsInitialized()) return;
    if (initializer.IsInitializing()) {
        // Answered when the running start ends.
        if (callback) State().waiting.push_back(std::move(callback));
        return;
    }
    State().willInitialize.Invoke();
    try {
        // Reads the configuration again even if RunAutomaticStart has just loaded it. If the load
        // throws, the assignment does not take place and the earlier configuration stays.
        State().config = LoadLocalConfig();
    } catch (...) {
        // Nothing was started: the facade stays idle, and the failure goes on to the caller.
        State().initializationFailed.Invoke();
        throw;
    }
    // When the services all answer synchronously, the whole start, this lambda included, runs
    // before Initialize returns. The initializer has already updated its flags by then, so event
    // handlers and callbacks see the final IsInitialized.
    initializer.Initialize(State().config, [callback = std::move(callback)](bool succeeded) mutable {
        // No state service exists in this system, so there is no start-up step to hand over.
        if (succeeded) State().initializationSucceeded.Invoke();
        else State().initializationFailed.Invoke();
        AnswerAll(succeeded, std::move(callback));
    });
}

// WillDeinitialize is raised before the flag is set, so its handlers still see IsDeinitializing as
// false and the services running. The root objects are destroyed before the services stop. The
// flag is cleared before Deinitialized is raised.
void Core::Deinitialize(std::function<void()> callback) {
    auto& state = State();
    state.willDeinitialize.Invoke();
    state.isDeinitializing = true;
    // The shut-down step (no state service takes it over here).
    for (auto* root : Scene().GetRootGameObjects()) Engine::Object::Destroy(root);
    StopServices([callback = std::move(callback)] {
        State().isDeinitializing = false;
        State().deinitialized.Invoke();
        if (callback) callback();
    });
}

// Unlike Deinitialize, this leaves the root objects of the framework scene alone. Both flags are
// cleared before Deinitialized and the callback run, so neither of those sees a shut-down in
// progress.
void Core::ShutDown(std::function<void()> callback) {
    auto& state = State();
    state.isShuttingDown = true;
    state.willDeinitialize.Invoke();
    state.isDeinitializing = true;
    StopServices([callback = std::move(callback)] {
        State().isShuttingDown = false;
        State().isDeinitializing = false;
        State().deinitialized.Invoke();
        if (callback) callback();
    });
}

void Core::RequestBack() {}

void Core::RunAutomaticStart() {
    auto& state = State();
    if (state.automaticStartDone) return;
    state.automaticStartDone = true;
    Utility::ThreadUtility::SetMainThreadId();
    // Made even when no automatic start follows, so Initializer() is not null after this call.
    EnsureInitializer();
    if (!state.config) state.config = LoadLocalConfig();
    auto node = state.config ? state.config->GetDeserializedPropertyTree<Config::ServicesFacadeConfigNode>("servicesFacade")
                             : nullptr;
    if (node && node->initializeCoreAutomatically) Initialize();
}

bool Core::IsInitialized() { return State().initializer && State().initializer->IsInitialized(); }
bool Core::IsInitializing() { return State().initializer && State().initializer->IsInitializing(); }
bool Core::IsDeinitializing() { return State().isDeinitializing; }
bool Core::IsShuttingDown() { return State().isShuttingDown; }

std::vector<std::string> Core::StartOrder() {
    return State().initializer ? State().initializer->StartOrder() : std::vector<std::string>{};
}

// A null result is not remembered: while there is no configuration, each call tries to load it
// again.
std::shared_ptr<Config::Config> Core::Config() {
    if (!State().config) State().config = LoadLocalConfig();
    return State().config;
}

// The stored handle can outlive its scene, for instance after an unload, so both checks run on
// each call. Callers should ask again instead of keeping the returned scene.
Engine::Scene Core::Scene() {
    auto& state = State();
    if (!state.scene.IsValid() || !state.scene.isLoaded())
        state.scene = Engine::Scene(Engine::Runtime::Instance().Scenes().Create("Core", ""));
    return state.scene;
}

std::shared_ptr<Data::IDataService> Core::Data() { return State().data; }
std::shared_ptr<Platform::IComponentHostService> Core::ComponentHost() { return State().componentHost; }
std::shared_ptr<IActivityService> Core::Activity() { return State().activity; }
std::shared_ptr<IStateService> Core::States() { return State().states; }
std::shared_ptr<Input::IInputService> Core::Input() { return State().input; }
std::shared_ptr<Assets::IAssetsService> Core::Assets() { return State().assets; }
std::shared_ptr<IAdvertsService> Core::Adverts() { return State().adverts; }
std::shared_ptr<IAudioService> Core::Audio() { return State().audio; }
std::shared_ptr<Localization::ILocalizationService> Core::Localization() { return State().localization; }
std::shared_ptr<IPluginsService> Core::Plugins() { return State().plugins; }
std::shared_ptr<IStoreService> Core::Store() { return State().store; }
std::shared_ptr<IUIService> Core::UI() { return State().ui; }
std::shared_ptr<FilteredLoggerConfigurator::ILoggerConfiguratorService> Core::LoggerConfigurator() {
    return State().loggerConfigurator;
}
std::shared_ptr<IRemoteConfigHandler> Core::RemoteConfigHandler() { return State().remoteConfigHandler; }

Engine::Event<>& Core::WillInitialize() { return State().willInitialize; }
Engine::Event<>& Core::InitializationSucceeded() { return State().initializationSucceeded; }
Engine::Event<>& Core::InitializationFailed() { return State().initializationFailed; }
Engine::Event<>& Core::WillDeinitialize() { return State().willDeinitialize; }
Engine::Event<>& Core::Deinitialized() { return State().deinitialized; }

Initialization::CoreInitializer* Core::Initializer() { return State().initializer.get(); }

void Core::Reset() {
    auto& state = State();
    // The initializer goes first: dropping it releases every service and empties the properties.
    state.initializer.reset();
    // Puts the remaining fields back to their defaults, automaticStartDone among them, so
    // RunAutomaticStart can act once more.
    state = CoreState{};
}

}  // namespace Pelmark
