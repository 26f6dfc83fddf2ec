#pragma once
// The "logger" configuration node and the loader that hands it to the logger.
//
//   "logger": {
//     "releaseBuildFilterSettings": {"outputType": "Pelmark.FilteredLogger.Output.EngineConsoleOutput",
//                                    "typeFilter": 7, "autogenerateCategories": true},
//     "predefinedCategories": {"name": "Predefined Categories", "categories": [...]},
//     "customCategories": [{"category": "Pelmark.Assets", "logTypeFilter": 6, "minimumPriority": 0}],
//     "groupedCategories": [{"name": "...", "categories": [...]}]
//   }
//
// The node answers the output-configuration contract from the release settings.
// Threading: main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core_services/config/ConfigNode.h"
#include "core_services/logging/LoggerTypes.h"

namespace Pelmark::FilteredLoggerConfigurator {

using FilteredLogger::Severity;
using FilteredLogger::Config::CategoryConfig;

struct BuildFilterSettings {
    std::string outputType = "Pelmark.FilteredLogger.Output.EngineConsoleOutput";
    Severity typeFilter = FilteredLogger::kAllSeverities;
    bool autogenerateCategories = true;
};

struct CategoryGroup {
    bool disableNameChanges = false;
    bool disableCategoriesChanges = false;
    std::string name = "New Group";
    std::vector<CategoryConfig> categories;
};

class LoggerConfiguratorConfigNode final : public Config::ConfigNode, public FilteredLogger::ILoggerOutputConfig {
public:
    LoggerConfiguratorConfigNode() { predefinedCategories.name = "Predefined Categories"; }

    std::string Key() const override { return "logger"; }

    BuildFilterSettings releaseBuildFilterSettings;
    BuildFilterSettings devBuildFilterSettings;
    BuildFilterSettings editorFilterSettings;
    CategoryGroup predefinedCategories;
    std::vector<CategoryConfig> customCategories;
    std::vector<CategoryGroup> groupedCategories;

    /// The predefined group's categories, then the custom ones, then each group's (built once
    /// per content: an external update rebuilds the list).
    std::vector<CategoryConfig> Categories() const override;
    Severity TypeFilter() const override { return releaseBuildFilterSettings.typeFilter; }
    const Engine::TypeInfo* OutputProviderType() const override;
    bool DisableBuiltInOutput() const override { return true; }

    /// Rewrites an output class given by a short or former name to its current full name.
    void OnDeserialization(const void* sender) override;
    void OnContentExternallyUpdated() override;

private:
    mutable std::optional<std::vector<CategoryConfig>> categories_;
};

/// Reads "logger" from the configuration; none when the configuration has no such node.
class LoggerConfiguratorConfigLoader final : public FilteredLogger::ILoggerOutputConfigLoader {
public:
    ~LoggerConfiguratorConfigLoader() override;
    bool AutogenerateCategories() const override;
    std::shared_ptr<FilteredLogger::ILoggerOutputConfig> Load() override;

private:
    std::shared_ptr<LoggerConfiguratorConfigNode> node_;
};

}  // namespace Pelmark::FilteredLoggerConfigurator
