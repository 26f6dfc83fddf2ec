/*
 * Reads the "logger" branch into a node that supplies the output class and category filters, and
 * passes later changes on to listeners. Load drops the previous node, deserializes a new one and
 * subscribes to its update event. Each such event resolves the output names again, clears the
 * cached category list and then raises LoggerOutputConfigChangedFrom.
 */
#include "core_services/logging/LoggerConfiguratorConfigNode.h"

#include "core_services/config/ConfigTools.h"
#include "core_services/serialization/JsonTypes.h"
#include "core_services/utility/ReflectionUtility.h"
#include "engine/core/TypeRegistry.h"

namespace Pelmark::FilteredLoggerConfigurator {
namespace {

// Only the address is used: with the loader's this pointer it forms the key that adds the update
// handler and later removes it.
const char kUpdateTag = 0;

/// The output class named by `name`: full or former name, else a registered output whose
/// short name matches.
const Engine::TypeInfo* FindOutput(const std::string& name) {
    if (const Engine::TypeInfo* t = Utility::ReflectionUtility::GetTypeIncludingFormerNames(name)) return t;
    const Engine::TypeInfo* contract = Engine::TypeRegistry::Get<FilteredLogger::ILoggerOutput>();
    if (!contract || name.empty()) return nullptr;
    for (const Engine::TypeInfo* t : Utility::ReflectionUtility::GetInheritingTypes(contract))
        if (t->ShortName() == name) return t;
    return nullptr;
}

}  // namespace

std::vector<CategoryConfig> LoggerConfiguratorConfigNode::Categories() const {
    if (!categories_) {
        std::vector<CategoryConfig> all = predefinedCategories.categories;
        all.insert(all.end(), customCategories.begin(), customCategories.end());
        for (const auto& group : groupedCategories) all.insert(all.end(), group.categories.begin(), group.categories.end());
        categories_ = std::move(all);
    }
    return *categories_;
}

const Engine::TypeInfo* LoggerConfiguratorConfigNode::OutputProviderType() const {
    return FindOutput(releaseBuildFilterSettings.outputType);
}

void LoggerConfiguratorConfigNode::OnDeserialization(const void*) {
    // A name that resolves to no type stays as written.
    for (BuildFilterSettings* settings : {&releaseBuildFilterSettings, &devBuildFilterSettings, &editorFilterSettings})
        if (const Engine::TypeInfo* t = FindOutput(settings->outputType)) settings->outputType = t->fullName;
    categories_.reset();
}

void LoggerConfiguratorConfigNode::OnContentExternallyUpdated() { categories_.reset(); }

LoggerConfiguratorConfigLoader::~LoggerConfiguratorConfigLoader() {
    // The handler captures this, and callers of Load share the node, so the node can outlive the
    // loader. Without the removal, a later update would call into a destroyed object.
    if (node_) node_->UpdatedExternally.RemoveKey(Engine::DelegateKey::Make(this, &kUpdateTag));
}

bool LoggerConfiguratorConfigLoader::AutogenerateCategories() const {
    return node_ ? node_->releaseBuildFilterSettings.autogenerateCategories : false;
}

std::shared_ptr<FilteredLogger::ILoggerOutputConfig> LoggerConfiguratorConfigLoader::Load() {
    if (node_) node_->UpdatedExternally.RemoveKey(Engine::DelegateKey::Make(this, &kUpdateTag));
    // If loading fails below, node_ stays null and AutogenerateCategories answers false.
    node_.reset();
    std::shared_ptr<Config::Config> config;
    try {
        config = Config::ConfigTools::LoadConfig();
    } catch (const Serialization::Json::InvalidJsonFormatException&) {
        return nullptr;  // logged by the loader; the built-in console output stays
    }
    if (!config || !config->ContainsPropertyTreeKey("logger")) return nullptr;
    node_ = config->GetDeserializedPropertyTree<LoggerConfiguratorConfigNode>("logger");
    if (!node_) return nullptr;
    node_->UpdatedExternally.Add(Engine::Delegate<void()>::Keyed(this, &kUpdateTag, [this] {
        // Runs before the event so that listeners see resolved names and a fresh category list.
        // New and old are the same node here, so listeners cannot compare them to find what
        // changed.
        node_->OnDeserialization(nullptr);
        LoggerOutputConfigChangedFrom.Invoke(node_, node_);
    }));
    return node_;
}

}  // namespace Pelmark::FilteredLoggerConfigurator
