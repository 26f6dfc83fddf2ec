#pragma once
// The filtered logger behind Log. One instance per process (rebuilt after a
// runtime reset); see Log.h for the calling side.
//
// Threading: Write and CanDisplayLog may run on any thread; they read an
// immutable snapshot of the output configurations, which configuration changes
// (main thread) replace as a whole.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <source_location>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core_services/logging/LoggerTypes.h"

namespace Pelmark::FilteredLogger {

class Logger {
public:
    /// The logger, made on first use.
    static std::shared_ptr<Logger> Instance();
    static bool IsCreated();
    /// Drops the logger; the next use makes a fresh one (runtime reset, tests).
    static void Reset();

    /// The dotted categories of a function as the compiler names it
    /// ("void Pelmark::Assets::AssetsService::Load(int)" gives "Pelmark",
    /// "Pelmark.Assets", "Pelmark.Assets.AssetsService", "Pelmark.Assets.AssetsService.Load").
    static std::vector<std::string> CategoriesOf(std::string_view functionName);

    void Write(Severity severity, std::uint32_t priority, const std::function<std::string()>& text,
               const Engine::Object* context, const std::vector<std::string>& categories,
               const std::source_location& where);
    bool CanDisplayLog(Severity severity, std::uint32_t priority, const std::vector<std::string>& categories,
                       const std::source_location& where);

    void AddConfig(std::shared_ptr<ILoggerOutputConfig> config);
    void RemoveConfig(const std::shared_ptr<ILoggerOutputConfig>& config);

    bool AutogenerateCategories() const { return autogenerate_.load(); }
    void SetAutogenerateCategories(bool value) { autogenerate_.store(value); }

    Logger();
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

private:
    struct OutputConfiguration {
        std::shared_ptr<ILoggerOutputConfig> config;
        std::shared_ptr<ILoggerOutput> output;
        std::vector<Config::CategoryConfig> categories;  // most specific first, no duplicates
        std::unordered_map<std::string, std::size_t> position;
        Severity typeFilter = kAllSeverities;
        bool disablesBuiltIn = false;
    };
    struct Snapshot {
        std::vector<std::shared_ptr<const OutputConfiguration>> configurations;
        std::shared_ptr<const OutputConfiguration> defaultConfiguration;
    };

    std::shared_ptr<const Snapshot> Current() const;
    void Publish(std::vector<std::shared_ptr<const OutputConfiguration>> list);
    static bool Accepts(const OutputConfiguration* configuration, Severity severity, std::uint32_t priority,
                        const std::vector<std::string>& categories);
    const std::vector<std::string>& GeneratedCategories(const std::source_location& where);
    std::vector<std::string> MessageCategories(const OutputConfiguration* configuration,
                                               const std::vector<std::string>& given, const std::source_location& where);
    void AttachLoaders();
    void RecomputeAutogenerate();

    mutable std::mutex snapshotMutex_;
    std::shared_ptr<const Snapshot> snapshot_;
    std::recursive_mutex changeMutex_;  // serialises configuration changes (re-entered by loaders)
    std::shared_ptr<const OutputConfiguration> builtIn_;
    std::atomic<bool> autogenerate_{true};
    std::atomic<bool> loadersAttached_{false};

    struct LoaderEntry {
        std::shared_ptr<ILoggerOutputConfigLoader> loader;
        std::shared_ptr<ILoggerOutputConfig> config;
    };
    std::vector<LoaderEntry> loaders_;

    std::mutex categoryMutex_;
    std::unordered_map<const char*, std::vector<std::string>> categoryCache_;
};

}  // namespace Pelmark::FilteredLogger
