/*
 * Describes the core's logging, configuration and utility types to the engine's TypeRegistry, and
 * ties the core's static state to the runtime's reset. RegisterCoreTypes is the entry point: it
 * runs the three registration functions, then subscribes ResetCoreState to the reset event. Each
 * registration pairs a C++ type, member or enumerator with a text name written out by hand. The
 * names are separate from the C++ identifiers, so renaming one side does not rename the other.
 */
#include "core_services/CoreTypes.h"

#include <string>

#include "core_services/ConfigHashValue.h"
#include "core_services/config/Config.h"
#include "core_services/config/ConfigNode.h"
#include "core_services/config/ConfigNodeExtension.h"
#include "core_services/config/ConfigTools.h"
#include "core_services/config/CoreConfigNodes.h"
#include "core_services/config/GoogleSheetsCache.h"
#include "core_services/logging/Exceptions.h"
#include "core_services/logging/Logger.h"
#include "core_services/logging/LoggerConfiguratorConfigNode.h"
#include "core_services/logging/LoggerOutputs.h"
#include "core_services/serialization/GenericData.h"
#include "core_services/serialization/JsonProperty.h"
#include "core_services/serialization/JsonTypes.h"
#include "core_services/utility/Application.h"
#include "core_services/utility/FileUtility.h"
#include "core_services/utility/NativeProxyUtility.h"
#include "core_services/utility/PluginRecords.h"
#include "core_services/utility/Stopwatch.h"
#include "core_services/utility/TextUtility.h"
#include "engine/runtime/Runtime.h"
#include "engine/core/TypeRegistry.h"

namespace Pelmark::Data::Config {
/// The digest of the shipped configuration document, found by name at run time.
struct ConfigHash {
    // Each new ConfigHash starts with the generated digest, so a default-constructed object
    // already holds the value and nothing has to be loaded first.
    std::string HashValue = Generated::kShippedConfigDigest;
};
}  // namespace Pelmark::Data::Config

namespace Pelmark {
namespace {

using Engine::TypeRegistry;

// Interfaces are registered ahead of the classes that list them in Implements. Types from several
// namespaces meet here, so the text name given to each type carries its full namespace path.
void RegisterLogging() {
    using namespace FilteredLogger;
    TypeRegistry::Interface<ILoggerOutput>("Pelmark.FilteredLogger.ILoggerOutput");
    TypeRegistry::Interface<ILoggerOutputConfig>("Pelmark.FilteredLogger.ILoggerOutputConfig");
    TypeRegistry::Interface<ILoggerOutputConfigLoader>("Pelmark.FilteredLogger.ILoggerOutputConfigLoader");
    TypeRegistry::Class<Output::EngineConsoleOutput>("Pelmark.FilteredLogger.Output.EngineConsoleOutput")
        .Implements<ILoggerOutput>();
    TypeRegistry::Class<Output::ConsoleOutput>("Pelmark.FilteredLogger.Output.ConsoleOutput").Implements<ILoggerOutput>();
    // Two classes in this function implement ILoggerOutputConfig, this one and
    // LoggerConfiguratorConfigNode, so the interface alone does not identify a single class.
    TypeRegistry::Class<DefaultOutputConfig>("Pelmark.FilteredLogger.DefaultOutputConfig").Implements<ILoggerOutputConfig>();

    auto& severity = TypeRegistry::Enum<Severity>(
        "Pelmark.FilteredLogger.Severity",
        {{"None", Severity::None}, {"Info", Severity::Info}, {"Warning", Severity::Warning}, {"Error", Severity::Error},
         {"All", Severity::All}});
    // The attribute is added only when the enum does not have it yet. Registering again on the
    // same entry therefore leaves one FlagsEnum, not a growing list of copies.
    if (!severity.GetOwnAttribute<Serialization::Json::FlagsEnum>())
        severity.attributes.emplace_back(Serialization::Json::FlagsEnum{});

    using FilteredLogger::Config::CategoryConfig;
    // Field takes a pointer to the member as a template argument, so removing or renaming the
    // member stops the build here, while a wrong text name compiles without notice.
    TypeRegistry::Class<CategoryConfig>("Pelmark.FilteredLogger.Config.CategoryConfig")
        .Field<&CategoryConfig::category>("category")
        .Field<&CategoryConfig::logTypeFilter>("logTypeFilter")
        .Field<&CategoryConfig::minimumPriority>("minimumPriority")
        .Field<&CategoryConfig::readOnlyCategory>("readOnlyCategory");

    using namespace FilteredLoggerConfigurator;
    TypeRegistry::Class<BuildFilterSettings>("Pelmark.FilteredLoggerConfigurator.BuildFilterSettings")
        .Field<&BuildFilterSettings::outputType>("outputType")
        .Field<&BuildFilterSettings::typeFilter>("typeFilter")
        .Field<&BuildFilterSettings::autogenerateCategories>("autogenerateCategories");
    TypeRegistry::Class<CategoryGroup>("Pelmark.FilteredLoggerConfigurator.CategoryGroup")
        .Field<&CategoryGroup::disableNameChanges>("disableNameChanges")
        .Field<&CategoryGroup::disableCategoriesChanges>("disableCategoriesChanges")
        .Field<&CategoryGroup::name>("name")
        .Field<&CategoryGroup::categories>("categories");
    // Its base, ConfigNode, is registered in RegisterConfiguration, which RegisterCoreTypes runs
    // before this function. The base is written with Pelmark:: in front because FilteredLogger has
    // a Config namespace too, and the using directive above would make a bare Config ambiguous.
    TypeRegistry::Class<LoggerConfiguratorConfigNode>("Pelmark.FilteredLoggerConfigurator.LoggerConfiguratorConfigNode")
        .Base<Pelmark::Config::ConfigNode>()
        .Implements<ILoggerOutputConfig>()
        .Field<&LoggerConfiguratorConfigNode::releaseBuildFilterSettings>("releaseBuildFilterSettings")
        .Field<&LoggerConfiguratorConfigNode::devBuildFilterSettings>("devBuildFilterSettings")
        .Field<&LoggerConfiguratorConfigNode::editorFilterSettings>("editorFilterSettings")
        .Field<&LoggerConfiguratorConfigNode::predefinedCategories>("predefinedCategories")
        .Field<&LoggerConfiguratorConfigNode::customCategories>("customCategories")
        .Field<&LoggerConfiguratorConfigNode::groupedCategories>("groupedCategories");
    TypeRegistry::Class<LoggerConfiguratorConfigLoader>("Pelmark.FilteredLoggerConfigurator.LoggerConfiguratorConfigLoader")
        .Implements<ILoggerOutputConfigLoader>();
}

// Covers the JSON interfaces first, then the configuration tree, the node base types and the
// concrete nodes. A new concrete node in this group needs its own Class entry with
// Base<ConfigNode>, as DiagnosticsConfig has.
void RegisterConfiguration() {
    using namespace Pelmark::Config;
    TypeRegistry::Interface<Serialization::Json::ICustomJsonSerialization>(
        "Pelmark.Serialization.Json.ICustomJsonSerialization");
    TypeRegistry::Interface<Serialization::Json::IDeserializationCallback>(
        "Pelmark.Serialization.Json.IDeserializationCallback");
    TypeRegistry::Interface<Serialization::Json::IGenericDataProvider>(
        "Pelmark.Serialization.Json.IGenericDataProvider");
    TypeRegistry::Enum<Serialization::Json::JsonObjectType>(
        "Pelmark.Serialization.Json.JsonObjectType",
        {{"String", Serialization::Json::JsonObjectType::String},
         {"Object", Serialization::Json::JsonObjectType::Object},
         {"Number", Serialization::Json::JsonObjectType::Number},
         {"Boolean", Serialization::Json::JsonObjectType::Boolean},
         {"Array", Serialization::Json::JsonObjectType::Array},
         {"Null", Serialization::Json::JsonObjectType::Null}});

    TypeRegistry::Class<PropertyTree>("Pelmark.PropertyTree");
    // Spelled out in full because the using directive above brings the class Config into view
    // beside the namespace Config, and the short name would be ambiguous.
    TypeRegistry::Class<Pelmark::Config::Config>("Pelmark.Config.Config").Base<PropertyTree>();
    // Marked abstract, as it serves as a base: DiagnosticsConfig, ServicesFacadeConfigNode and
    // LoggerConfiguratorConfigNode are the nodes registered on top of it.
    TypeRegistry::Class<ConfigNode>("Pelmark.Config.ConfigNode")
        .Abstract()
        .Implements<Serialization::Json::IDeserializationCallback>();
    // Despite its name, this is registered as a ScriptableObject and not as a ConfigNode, so it
    // does not belong to the node hierarchy above.
    TypeRegistry::Class<ConfigNodeExtension>("Pelmark.Config.ConfigNodeExtension")
        .Base<Engine::ScriptableObject>()
        .Abstract();
    using Google::Sheets::GoogleSheetsCache;
    TypeRegistry::Class<GoogleSheetsCache>("Pelmark.Google.Sheets.GoogleSheetsCache")
        .Field<&GoogleSheetsCache::sheetNames>("sheetNames")
        .Field<&GoogleSheetsCache::sheetGuids>("sheetGuids")
        .Field<&GoogleSheetsCache::preferredSheetName>("preferredSheetName");
    TypeRegistry::Class<DiagnosticsConfig>("Pelmark.Config.DiagnosticsConfig")
        .Base<ConfigNode>()
        .Field<&DiagnosticsConfig::throwExceptions>("throwExceptions");
    // Registered with no base, so it is a plain value and not a node of its own;
    // ServicesFacadeConfigNode below exposes one through its servicesConfig field. A service type
    // member added to the struct stays unknown to the registry until it gets a Field line here.
    TypeRegistry::Class<ServicesConfig>("Pelmark.Config.ServicesConfig")
        .Field<&ServicesConfig::dataServiceType>("dataServiceType")
        .Field<&ServicesConfig::pluginsServiceType>("pluginsServiceType")
        .Field<&ServicesConfig::activityModuleType>("activityModuleType")
        .Field<&ServicesConfig::dateTimeServiceType>("dateTimeServiceType")
        .Field<&ServicesConfig::storeServiceType>("storeServiceType")
        .Field<&ServicesConfig::stateServiceType>("stateServiceType")
        .Field<&ServicesConfig::uiModuleType>("uiModuleType")
        .Field<&ServicesConfig::componentHostServiceType>("componentHostServiceType")
        .Field<&ServicesConfig::loggerConfiguratorServiceType>("loggerConfiguratorServiceType")
        .Field<&ServicesConfig::localizationServiceType>("localizationServiceType")
        .Field<&ServicesConfig::inputServiceType>("inputServiceType")
        .Field<&ServicesConfig::audioServiceType>("audioServiceType")
        .Field<&ServicesConfig::assetsServiceType>("assetsServiceType")
        .Field<&ServicesConfig::advertsServiceType>("advertsServiceType");
    TypeRegistry::Class<ServicesFacadeConfigNode>("Pelmark.Config.ServicesFacadeConfigNode")
        .Base<ConfigNode>()
        .Field<&ServicesFacadeConfigNode::initializeCoreAutomatically>("initializeCoreAutomatically")
        .Field<&ServicesFacadeConfigNode::remoteConfigHandlerTypeName>("remoteConfigHandlerTypeName")
        .Field<&ServicesFacadeConfigNode::waitForRemoteConfig>("waitForRemoteConfig")
        .Field<&ServicesFacadeConfigNode::servicesConfig>("servicesConfig")
        .Field<&ServicesFacadeConfigNode::ignoredInitializationFailureTypes>("ignoredInitializationFailureTypes");
    // Code that finds the digest at run time depends on both texts, the type name and "HashValue",
    // so neither can change without changing that lookup as well.
    TypeRegistry::Class<Data::Config::ConfigHash>("Pelmark.Data.Config.ConfigHash")
        .Field<&Data::Config::ConfigHash::HashValue>("HashValue");
}

void RegisterUtilities() {
    using namespace Utility;
    // The text names and the enumerators are paired one by one; an enumerator added to the C++
    // enum has no registered name until it is listed here as well.
    TypeRegistry::Enum<TargetDirectory>("Pelmark.Utility.TargetDirectory",
                                        {{"Global", TargetDirectory::Global},
                                         {"DataPath", TargetDirectory::DataPath},
                                         {"PersistentDataPath", TargetDirectory::PersistentDataPath},
                                         {"Cache", TargetDirectory::Cache},
                                         {"StreamingAssets", TargetDirectory::StreamingAssets}});
    TypeRegistry::Enum<TextCaseFormat>("Pelmark.Utility.TextCaseFormat",
                                       {{"Raw", TextCaseFormat::Raw},
                                        {"UpperCase", TextCaseFormat::UpperCase},
                                        {"LowerCase", TextCaseFormat::LowerCase},
                                        {"SentenceCase", TextCaseFormat::SentenceCase},
                                        {"TitleCase", TextCaseFormat::TitleCase}});
    TypeRegistry::Class<Push>("Pelmark.Push")
        .Field<&Push::text>("text")
        .Field<&Push::additionalData>("additionalData")
        .Field<&Push::when>("when")
        .Field<&Push::type>("type");
    TypeRegistry::Class<FacebookLoginResult>("Pelmark.FacebookLoginResult")
        .Field<&FacebookLoginResult::accessToken>("accessToken");
}

/// The core's static state follows the runtime: a reset drops it all.
void ResetCoreState() {
    // Each call clears the static state of one class. A core class that gains static state needs a
    // call here too, or its values from before a reset would still be there after it.
    FilteredLogger::Logger::Reset();
    Exceptions::Reset();
    Pelmark::Config::ConfigTools::ResetConfigCache();
    Native::NativeProxyUtility::Clear();
    Platform::Application::ClearCache();
    Diagnostics::ExecutionStopwatch::Reset();
}

// Only the address of this constant matters, its value is not read. The address is unique within
// the program, which makes it a key that no other subscriber can hold by accident.
const char kResetTag = 0;

}  // namespace

// Registers every core type and hooks up the reset. Configuration goes first because the logging
// types include a node derived from ConfigNode.
void RegisterCoreTypes() {
    RegisterConfiguration();
    RegisterLogging();
    RegisterUtilities();
    auto& onReset = Engine::Runtime::OnReset();
    // The old handler is removed by key before the new one is added, so repeated calls do not pile
    // up: after two calls ResetCoreState is subscribed once, not twice. Both lines must build the
    // key from the same pair of pointers, or the removal would miss the earlier handler.
    onReset.RemoveKey(Engine::DelegateKey::Make(&kResetTag, &kResetTag));
    onReset.Add(Engine::Delegate<void()>::Keyed(&kResetTag, &kResetTag, [] { ResetCoreState(); }));
}

}  // namespace Pelmark
