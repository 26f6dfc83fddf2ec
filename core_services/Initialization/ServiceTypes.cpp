/*
 * Fills the type registry with what the service start-up reads: base types, configured contracts,
 * service classes with their dependencies, and the localization and asset types used beside them.
 * Contracts and classes are tied together by text names that are looked up at start-up, while
 * registration order settles which of two otherwise unordered services starts first. It also hooks
 * the runtime's reset, so that static state belonging to these systems is cleared with it.
 */
#include "core_services/Initialization/ServiceTypes.h"

#include "core_services/Assets/AssetBundle.h"
#include "core_services/Assets/AssetsConfig.h"
#include "core_services/Assets/AssetsService.h"
#include "core_services/Initialization/Core.h"
#include "core_services/Initialization/PlaceholderServices.h"
#include "core_services/Localization/BidiReorderer.h"
#include "core_services/Localization/DeviceLocale.h"
#include "core_services/Localization/GameLocalization.h"
#include "core_services/Localization/LocalizationConfig.h"
#include "core_services/Localization/LocalizationService.h"
#include "core_services/Localization/LocalizationTypes.h"
#include "core_services/Threading/ComponentHostService.h"
#include "core_services/Threading/ThreadUtility.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/TypeRegistry.h"

namespace Pelmark {
namespace {

using Engine::TypeRegistry;
using Initialization::ServiceIdentifyingTypeAttribute;
using Initialization::ServiceInitializationConfigurationAttribute;

// Shared by the contract's registration and the start-after lists, so the texts cannot drift
// apart. A start-after name that matches no service is allowed, so a misspelt one would lose the
// ordering without an error.
constexpr const char* kLoggerConfigurator = "Pelmark.FilteredLoggerConfigurator.ILoggerConfiguratorService";

/// A configured contract: its configuration key under "servicesFacade/servicesConfig/" and default class.
template <typename I>
void Contract(const char* fullName, const std::string& key, const char* defaultClass) {
    // The key is appended to a fixed path: "inputServiceType" becomes
    // "servicesFacade/servicesConfig/inputServiceType", and the text found there names the class
    // to create. The true flag states outright what a service without the attribute gets anyway:
    // its failed start fails the whole start-up.
    TypeRegistry::Interface<I>(fullName)
        .template Implements<ICoreService>()
        .Attribute(ServiceTypeKeyAttribute{"servicesFacade/servicesConfig/" + key, defaultClass})
        .Attribute(ServiceInitializationConfigurationAttribute{true});
}

// Called without arguments it yields an empty list, which declares that the class requires
// nothing. Names given here are strict: each must be answered by exactly one service, or the
// start-up fails.
RequiredServicesAttribute Requires(std::vector<std::string> names = {}) { return {std::move(names)}; }
// Affects order only. Use it instead of Requires when the other service may be absent.
InitializeAfterServicesAttribute After(std::vector<std::string> names) { return {std::move(names)}; }

// IRemoteConfigHandler is registered without a link to ICoreService because it is not a service;
// the configuration names it separately and the service scan must not pick it up.
void RegisterBases() {
    TypeRegistry::Interface<ICoreService>("Pelmark.ICoreService");
    TypeRegistry::Interface<IAsyncCoreService>("Pelmark.IAsyncCoreService");
    TypeRegistry::Interface<IRemoteConfigHandler>("Pelmark.IRemoteConfigHandler");
    TypeRegistry::Class<CoreService>("Pelmark.CoreService").Implements<ICoreService>();
    TypeRegistry::Class<AsyncCoreService>("Pelmark.AsyncCoreService")
        .Implements<ICoreService>()
        .Implements<IAsyncCoreService>();
}

/// The configured contracts, in scan order.
void RegisterContracts() {
    // The last argument is plain text that has to equal the full name given to a class at
    // registration. The compiler cannot check it: a name that resolves to nothing leaves the
    // contract without a class, and so without an instance. Moving a line here can change the
    // start order of services that have no dependency between them.
    Contract<Data::IDataService>("Pelmark.Data.IDataService", "dataServiceType", "Pelmark.Data.DataService");
    Contract<IPluginsService>("Pelmark.IPluginsService", "pluginsServiceType", "Pelmark.TestPlugins.TestPluginsService");
    Contract<IActivityService>("Pelmark.IActivityService", "activityModuleType", "Pelmark.ActivityService");
    Contract<IDateTimeProviderService>("Pelmark.IDateTimeProviderService", "dateTimeServiceType", "");
    Contract<IStoreService>("Pelmark.IStoreService", "storeServiceType", "VorinStore.StoreService");
    Contract<IStateService>("Pelmark.IStateService", "stateServiceType", "Pelmark.States.StateService");
    Contract<IUIService>("Pelmark.IUIService", "uiModuleType", "Pelmark.UI.UIService");
    Contract<Platform::IComponentHostService>("Pelmark.Platform.IComponentHostService", "componentHostServiceType",
                                              "Pelmark.Platform.ComponentHostService");
    Contract<FilteredLoggerConfigurator::ILoggerConfiguratorService>(
        kLoggerConfigurator, "loggerConfiguratorServiceType",
        "Pelmark.FilteredLoggerConfigurator.LoggerConfiguratorService");
    Contract<Localization::ILocalizationService>("Pelmark.Localization.ILocalizationService",
                                                 "localizationServiceType", "Pelmark.Localization.LocalizationService");
    Contract<Input::IInputService>("Pelmark.Input.IInputService", "inputServiceType", "Pelmark.Input.InputService");
    Contract<IAudioService>("Pelmark.IAudioService", "audioServiceType", "Pelmark.Audio.AudioService");
    Contract<Assets::IAssetsService>("Pelmark.Assets.IAssetsService", "assetsServiceType", "Pelmark.Assets.AssetsService");
    Contract<IAdvertsService>("Pelmark.IAdvertsService", "advertsServiceType", "Pelmark.Advertisements.AdvertsService");

    // These two have no configuration key. The identifying attribute makes the scan file a class
    // implementing the interface under it, so registering such a class is enough to have it
    // started.
    TypeRegistry::Interface<Native::IFirebaseMessagingService>("Pelmark.Native.IFirebaseMessagingService")
        .Implements<ICoreService>()
        .Attribute(ServiceIdentifyingTypeAttribute{});
    TypeRegistry::Interface<Native::IFirebaseCrashlyticsService>("Pelmark.Native.IFirebaseCrashlyticsService")
        .Implements<ICoreService>()
        .Attribute(ServiceIdentifyingTypeAttribute{});
}

/// The service classes. The scanned ones (no configured contract) start in this order on ties:
/// those of the layers above first (the consent and cross-promotion services), then the core's own.
void RegisterServiceClasses(const std::vector<void (*)()>& scannedServices) {
    // Runs ahead of the registrations below because the scan follows registration order. Null
    // entries are skipped, so a caller may leave a slot empty.
    for (auto registerServices : scannedServices)
        if (registerServices) registerServices();

    // The state and UI services are start-after names rather than requirements, so this service
    // still starts in a configuration that has neither.
    TypeRegistry::Class<ActivityService>("Pelmark.ActivityService")
        .Implements<IActivityService>()
        .Attribute(Requires())
        .Attribute(After({kLoggerConfigurator, "Pelmark.IStateService", "Pelmark.IUIService"}));
    // The former name keeps a configuration that still says "ComponentHostService" resolving to
    // this class.
    TypeRegistry::Class<Platform::ComponentHostService>("Pelmark.Platform.ComponentHostService")
        .FormerName("ComponentHostService")
        .Base<CoreService>()
        .Implements<Platform::IComponentHostService>()
        .Attribute(Requires())
        .Attribute(After({kLoggerConfigurator}));
    // Has no start-after list because other services wait for this one; naming one of them here
    // would close a dependency cycle, which fails the start-up. With only the classes registered
    // below the scanned ones, the activity service comes first in contract order, but the
    // depth-first sort puts this one ahead of it: logger configurator, activity, component host,
    // localization, input, assets.
    TypeRegistry::Class<FilteredLoggerConfigurator::LoggerConfiguratorService>(
        "Pelmark.FilteredLoggerConfigurator.LoggerConfiguratorService")
        .Implements<FilteredLoggerConfigurator::ILoggerConfiguratorService>()
        .Attribute(Requires());
    // Starts after the data service when one exists. If the data contract has no class, only the
    // logger configurator holds it back.
    TypeRegistry::Class<Localization::LocalizationService>("Pelmark.Localization.LocalizationService")
        .Base<AsyncCoreService>()
        .Implements<Localization::ILocalizationService>()
        .Attribute(Requires())
        .Attribute(After({kLoggerConfigurator, "Pelmark.Data.IDataService"}));
    TypeRegistry::Class<Input::InputService>("Pelmark.Input.InputService")
        .Implements<Input::IInputService>()
        .Attribute(Requires())
        .Attribute(After({kLoggerConfigurator}));
    // Does not wait for the logger configurator, so its place after it comes from contract order
    // alone. Add a start-after list if that order ever has to be guaranteed.
    TypeRegistry::Class<Assets::AssetsService>("Pelmark.Assets.AssetsService")
        .Base<CoreService>()
        .Implements<Assets::IAssetsService>()
        .Attribute(Requires());
}

void RegisterComponentsAndRecords() {
    TypeRegistry::Class<Platform::HostComponent>("Pelmark.Platform.HostComponent").Base<Engine::MonoBehaviour>();

    using namespace Localization;
    // Each field pairs a member pointer with a separate text name. Renaming the C++ member does
    // not change the registered name, and changing the text does not touch the member, so the two
    // must be kept in step by hand.
    TypeRegistry::Class<Language>("Pelmark.Localization.Language")
        .Field<&Language::name>("name")
        .Field<&Language::isSupported>("isSupported")
        .Field<&Language::translatedName>("translatedName")
        .Field<&Language::rightToLeft>("rightToLeft")
        .Field<&Language::cultureInfoName>("cultureInfoName");
    TypeRegistry::Class<FontConfiguration>("Pelmark.Localization.FontConfiguration")
        .Field<&FontConfiguration::fontName>("fontName")
        .Field<&FontConfiguration::lineHeightOffset>("lineHeightOffset")
        .Field<&FontConfiguration::unsupportedLanguages>("unsupportedLanguages");
    using Configuration::LocalizationConfigNode;
    TypeRegistry::Class<LocalizationConfigNode>("Pelmark.Localization.Configuration.LocalizationConfigNode")
        .Base<Pelmark::Config::ConfigNode>()
        .Field<&LocalizationConfigNode::useSystemLanguageDetectionInEditor>("useSystemLanguageDetectionInEditor")
        .Field<&LocalizationConfigNode::languagesSheetUrl>("languagesSheetUrl")
        .Field<&LocalizationConfigNode::languagesDocSheetName>("languagesDocSheetName")
        .Field<&LocalizationConfigNode::forceEditorLanguage>("forceEditorLanguage")
        .Field<&LocalizationConfigNode::activeEditorLanguage>("activeEditorLanguage")
        .Field<&LocalizationConfigNode::forceDefaultLanguage>("forceDefaultLanguage")
        .Field<&LocalizationConfigNode::defaultLanguage>("defaultLanguage")
        .Field<&LocalizationConfigNode::returnDebugInfoInLocalizedStrings>("returnDebugInfoInLocalizedStrings")
        .Field<&LocalizationConfigNode::languages>("languages")
        .Field<&LocalizationConfigNode::fontsConfiguration>("fontsConfiguration");

    // This type and the next are registered under bare names, so a lookup by name must use them
    // without a namespace prefix.
    TypeRegistry::Class<LanguageBolder>("LanguageBolder")
        .Base<Engine::MonoBehaviour>()
        .Field<&LanguageBolder::thinThisLanguages>("thinThisLanguages");
    TypeRegistry::Class<FontAutoSizeDisabler>("FontAutoSizeDisabler").Base<Engine::MonoBehaviour>();
    RegisterLocalizationTypes();
    Assets::Config::RegisterAssetsConfigTypes();
}

// What is cleared here is static and outlives any single service instance. New static state in
// these systems needs a line here, or its own reset, to keep it from leaking into the next start.
void ResetServiceState() {
    Core::Reset();
    Utility::ThreadUtility::Reset();
    Platform::DeviceLocale::Reset();
    GameCore::Localization::LocalizationController::Reset();
    Localization::BidiReorderer::SetShapingData({});
    Localization::SetDefaultFont(nullptr);
    Assets::AssetBundle::UnloadAll();
}

// Only the address matters, as a key for the reset handler; the value is never read.
const char kResetTag = 0;

}  // namespace

void RegisterPlaceholderNativeServices() {
    TypeRegistry::Class<Native::PlaceholderMessagingService>(
        "TLSDK.FirebaseMessaging.Android.AndroidFirebaseMessagingService")
        .Implements<Native::IFirebaseMessagingService>()
        .Attribute(Requires());
    TypeRegistry::Class<Native::PlaceholderCrashlyticsService>(
        "TLSDK.FirebaseCrashlytics.Android.AndroidFirebaseCrashlyticsService")
        .Implements<Native::IFirebaseCrashlyticsService>()
        .Attribute(Requires());
}

// Must run before the core starts, since the start-up resolves contracts, classes and dependencies
// from what is registered by then.
void RegisterServiceTypes(const std::vector<void (*)()>& scannedServices) {
    RegisterBases();
    RegisterContracts();
    RegisterServiceClasses(scannedServices);
    RegisterComponentsAndRecords();
    auto& onReset = Engine::Runtime::OnReset();
    // Removing the keyed handler before adding it makes repeated calls harmless: after two calls
    // there is still one handler, and a reset clears the state once.
    onReset.RemoveKey(Engine::DelegateKey::Make(&kResetTag, &kResetTag));
    onReset.Add(Engine::Delegate<void()>::Keyed(&kResetTag, &kResetTag, [] { ResetServiceState(); }));
}

}  // namespace Pelmark
