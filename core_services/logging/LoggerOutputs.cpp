/*
 * Sends log messages to the engine console or to standard output, and looks up the engine console
 * class as the default output. Both Log methods ignore priority and context, and match single
 * severities, so a combined value such as Info | Error (5) writes nothing.
 */
#include "core_services/logging/LoggerOutputs.h"

#include <cstdio>
#include <mutex>

#include "engine/core/Debug.h"
#include "engine/core/TypeRegistry.h"

namespace Pelmark::FilteredLogger {

const Engine::TypeInfo* DefaultOutputConfig::OutputProviderType() const {
    return Engine::TypeRegistry::Get<Output::EngineConsoleOutput>();
}

namespace Output {

void EngineConsoleOutput::Log(const std::string& message, std::uint32_t, Severity severity, const Engine::Object*) {
    switch (severity) {
        case Severity::Error: Engine::Debug::LogError(message); break;
        case Severity::Warning: Engine::Debug::LogWarning(message); break;
        case Severity::Info: Engine::Debug::Log(message); break;
        default: break;
    }
}

void ConsoleOutput::Log(const std::string& message, std::uint32_t, Severity severity, const Engine::Object*) {
    if (severity != Severity::Info && severity != Severity::Warning && severity != Severity::Error) return;
    static std::mutex mutex;
    // Held across text, newline and flush, so lines from different threads do not mix.
    std::lock_guard lock(mutex);
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace Output
}  // namespace Pelmark::FilteredLogger
