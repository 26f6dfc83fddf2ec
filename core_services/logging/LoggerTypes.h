#pragma once
// The contracts of the filtered logger: outputs, output configurations and
// configuration loaders.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core_services/logging/Severity.h"
#include "engine/core/Event.h"

namespace Engine {
class Object;
struct TypeInfo;
}  // namespace Engine

namespace Pelmark::FilteredLogger {

namespace Config {
/// One category filter: messages of the dotted category (or of a deeper one that
/// is not configured itself) pass when their severity is in the filter and their
/// priority reaches the minimum.
struct CategoryConfig {
    std::string category;
    Severity logTypeFilter = kAllSeverities;
    std::uint32_t minimumPriority = 0;
    bool readOnlyCategory = false;
};
}  // namespace Config

/// Where accepted messages go. Implementations must be safe to call from any
/// thread (workers log too).
class ILoggerOutput {
public:
    virtual ~ILoggerOutput() = default;
    /// `context` is the engine object the message is about, or null.
    virtual void Log(const std::string& message, std::uint32_t priority, Severity severity,
                     const Engine::Object* context) = 0;
    void Log(const std::string& message, std::uint32_t priority, Severity severity) {
        Log(message, priority, severity, nullptr);
    }
};

/// One output with its filters.
class ILoggerOutputConfig {
public:
    virtual ~ILoggerOutputConfig() = default;
    virtual std::vector<Config::CategoryConfig> Categories() const = 0;
    virtual Severity TypeFilter() const = 0;
    /// The registered output class, or null when it cannot be found.
    virtual const Engine::TypeInfo* OutputProviderType() const = 0;
    virtual bool DisableBuiltInOutput() const = 0;
};

/// The built-in configuration: the engine console, every severity, no categories.
class DefaultOutputConfig final : public ILoggerOutputConfig {
public:
    std::vector<Config::CategoryConfig> Categories() const override { return {}; }
    Severity TypeFilter() const override { return kAllSeverities; }
    const Engine::TypeInfo* OutputProviderType() const override;
    bool DisableBuiltInOutput() const override { return false; }
};

/// Finds and loads an output configuration; the logger creates one instance of
/// every registered concrete loader class. Called on the main thread.
class ILoggerOutputConfigLoader {
public:
    virtual ~ILoggerOutputConfigLoader() = default;
    /// (new configuration, old configuration).
    Engine::Event<std::shared_ptr<ILoggerOutputConfig>, std::shared_ptr<ILoggerOutputConfig>> LoggerOutputConfigChangedFrom;
    virtual bool AutogenerateCategories() const = 0;
    virtual std::shared_ptr<ILoggerOutputConfig> Load() = 0;
};

}  // namespace Pelmark::FilteredLogger
