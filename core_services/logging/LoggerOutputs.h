#pragma once
// The two outputs of the filtered logger. Both write the message text unchanged.
// Thread-safe.

#include "core_services/logging/LoggerTypes.h"

namespace Pelmark::FilteredLogger::Output {

/// The engine console: Error, Warning or a plain line; other severities write nothing.
/// The engine console has no context parameter, so the context is not linked.
class EngineConsoleOutput final : public ILoggerOutput {
public:
    using ILoggerOutput::Log;
    void Log(const std::string& message, std::uint32_t priority, Severity severity,
             const Engine::Object* context) override;
};

/// Standard output: one line per Info, Warning or Error message.
class ConsoleOutput final : public ILoggerOutput {
public:
    using ILoggerOutput::Log;
    void Log(const std::string& message, std::uint32_t priority, Severity severity,
             const Engine::Object* context) override;
};

}  // namespace Pelmark::FilteredLogger::Output
