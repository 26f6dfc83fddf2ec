/*
 * Forwards the static logging calls to the shared logger, handing the message text over as a
 * callback so that it is built only when an output accepts the message. Standard exceptions thrown
 * by a builder or by formatting are turned into text, so the line is still written with the error
 * in it.
 */
#include "core_services/logging/Log.h"

#include <stdexcept>

#include "core_services/logging/Logger.h"

namespace Pelmark {

using FilteredLogger::Logger;

std::string LogMessage::Text() const {
    if (!builder_) return text_;
    try {
        return builder_();
    } catch (const std::exception& e) {
        return std::string("(log message failed: ") + e.what() + ")";
    }
}

std::string Log::SafeFormat(std::string_view pattern, const std::vector<Engine::FormatArg>& args) {
    try {
        return Engine::Format(pattern, args);
    } catch (const std::exception& e) {
        return std::string(pattern) + " (format error: " + e.what() + ")";
    }
}

// The callback holds the message by reference, which works because the logger calls it before
// Write returns; an output receives the finished string, not the callback.
void Log::Write(Severity severity, const LogMessage& message, std::uint32_t priority, const Engine::Object* context,
                const std::vector<std::string>& categories) {
    Logger::Instance()->Write(severity, priority, [&message] { return message.Text(); }, context, categories,
                              message.Where());
}

bool Log::CanDisplayLog(Severity severity, std::uint32_t priority, const std::vector<std::string>& categories,
                        std::source_location where) {
    // This asks the default configuration only, so false does not mean that every other output
    // would refuse the message too.
    return Logger::Instance()->CanDisplayLog(severity, priority, categories, where);
}

void Log::AddConfig(std::shared_ptr<FilteredLogger::ILoggerOutputConfig> config) {
    Logger::Instance()->AddConfig(std::move(config));
}

void Log::RemoveConfig(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& config) {
    Logger::Instance()->RemoveConfig(config);
}

bool Log::AutogenerateCategories() { return Logger::Instance()->AutogenerateCategories(); }
void Log::SetAutogenerateCategories(bool value) { Logger::Instance()->SetAutogenerateCategories(value); }
bool Log::IsCreated() { return Logger::IsCreated(); }

}  // namespace Pelmark
