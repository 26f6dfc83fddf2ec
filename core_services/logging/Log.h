#pragma once
// Log: the framework's static logging facade over the filtered logger.
//
//   Log::Info("Downloading " + url);                    // text
//   Log::Warning([&] { return Expensive(); });          // built only if some output accepts
//   Log::ErrorFormat("Bad value {0} for {1}", v, key);  // formatted only if accepted
//   Log::Info(message, 5u);                             // with a priority (default 0)
//   Log::Info(message, *gameObject);                    // with a context object
//
// Each message carries the categories of its call site ("Pelmark", "Pelmark.Assets",
// "Pelmark.Assets.AssetsService", "Pelmark.Assets.AssetsService.Load") taken from
// the calling function, so category filters work without any code at the call.
// A builder or format runs once per accepting output; a format error never
// throws out of a log call (the pattern is written with the error).
//
// Threading: every call is safe from any thread. The logger is made on first use
// with the built-in engine-console output; the configured outputs (the "logger"
// configuration node) are attached on the first use on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core_services/logging/LoggerTypes.h"
#include "engine/math/Format.h"

namespace Pelmark {

/// A message text, or a builder of one, plus the call site it was logged from.
class LogMessage {
public:
    LogMessage(const char* text, std::source_location where = std::source_location::current())
        : text_(text ? text : ""), where_(where) {}
    LogMessage(std::string text, std::source_location where = std::source_location::current())
        : text_(std::move(text)), where_(where) {}
    LogMessage(std::string_view text, std::source_location where = std::source_location::current())
        : text_(text), where_(where) {}
    template <typename F>
        requires(std::is_invocable_r_v<std::string, F&> && !std::is_convertible_v<F, std::string_view>)
    LogMessage(F&& builder, std::source_location where = std::source_location::current())
        : builder_(std::forward<F>(builder)), where_(where) {}

    /// The text (the builder runs on every call).
    std::string Text() const;
    const std::source_location& Where() const { return where_; }

private:
    std::string text_;
    std::function<std::string()> builder_;
    std::source_location where_;
};

/// A format pattern plus its call site.
class LogFormat {
public:
    LogFormat(const char* pattern, std::source_location where = std::source_location::current())
        : pattern_(pattern ? pattern : ""), where_(where) {}
    LogFormat(std::string_view pattern, std::source_location where = std::source_location::current())
        : pattern_(pattern), where_(where) {}
    LogFormat(const std::string& pattern, std::source_location where = std::source_location::current())
        : pattern_(pattern), where_(where) {}
    const std::string_view& Pattern() const { return pattern_; }
    const std::source_location& Where() const { return where_; }

private:
    std::string_view pattern_;
    std::source_location where_;
};

class Log {
public:
    using Severity = FilteredLogger::Severity;

    static void Info(LogMessage message) { Write(Severity::Info, message, 0, nullptr); }
    static void Info(LogMessage message, std::uint32_t priority) { Write(Severity::Info, message, priority, nullptr); }
    static void Info(LogMessage message, const Engine::Object& context) { Write(Severity::Info, message, 0, &context); }
    static void Info(LogMessage message, const Engine::Object& context, std::uint32_t priority) {
        Write(Severity::Info, message, priority, &context);
    }
    static void Warning(LogMessage message) { Write(Severity::Warning, message, 0, nullptr); }
    static void Warning(LogMessage message, std::uint32_t priority) { Write(Severity::Warning, message, priority, nullptr); }
    static void Warning(LogMessage message, const Engine::Object& context) { Write(Severity::Warning, message, 0, &context); }
    static void Warning(LogMessage message, const Engine::Object& context, std::uint32_t priority) {
        Write(Severity::Warning, message, priority, &context);
    }
    static void Error(LogMessage message) { Write(Severity::Error, message, 0, nullptr); }
    static void Error(LogMessage message, std::uint32_t priority) { Write(Severity::Error, message, priority, nullptr); }
    static void Error(LogMessage message, const Engine::Object& context) { Write(Severity::Error, message, 0, &context); }
    static void Error(LogMessage message, const Engine::Object& context, std::uint32_t priority) {
        Write(Severity::Error, message, priority, &context);
    }

#define PELMARK_LOG_FORMAT_FAMILY(Name, Level)                                                                    \
    template <typename... Args>                                                                                   \
        requires(std::is_constructible_v<Engine::FormatArg, const Args&> && ...)                                  \
    static void Name(LogFormat format, const Args&... args) {                                                     \
        WriteFormat(Severity::Level, format, 0, nullptr, args...);                                                \
    }                                                                                                             \
    template <typename... Args>                                                                                   \
        requires(std::is_constructible_v<Engine::FormatArg, const Args&> && ...)                                  \
    static void Name(std::uint32_t priority, LogFormat format, const Args&... args) {                             \
        WriteFormat(Severity::Level, format, priority, nullptr, args...);                                         \
    }                                                                                                             \
    template <typename... Args>                                                                                   \
        requires(std::is_constructible_v<Engine::FormatArg, const Args&> && ...)                                  \
    static void Name(const Engine::Object& context, LogFormat format, const Args&... args) {                      \
        WriteFormat(Severity::Level, format, 0, &context, args...);                                               \
    }                                                                                                             \
    template <typename... Args>                                                                                   \
        requires(std::is_constructible_v<Engine::FormatArg, const Args&> && ...)                                  \
    static void Name(const Engine::Object& context, std::uint32_t priority, LogFormat format, const Args&... args) { \
        WriteFormat(Severity::Level, format, priority, &context, args...);                                        \
    }                                                                                                             \
    static void Name(LogFormat format, const std::vector<Engine::FormatArg>& args) {                              \
        WriteFormatArray(Severity::Level, format, 0, nullptr, args);                                              \
    }
    PELMARK_LOG_FORMAT_FAMILY(InfoFormat, Info)
    PELMARK_LOG_FORMAT_FAMILY(WarningFormat, Warning)
    PELMARK_LOG_FORMAT_FAMILY(ErrorFormat, Error)
#undef PELMARK_LOG_FORMAT_FAMILY

    /// The general form: explicit categories come before the call site's own.
    static void Write(Severity severity, const LogMessage& message, std::uint32_t priority,
                      const Engine::Object* context, const std::vector<std::string>& categories = {});

    /// Whether the default output configuration accepts such a message from the caller.
    static bool CanDisplayLog(Severity severity, std::uint32_t priority = 0,
                              const std::vector<std::string>& categories = {},
                              std::source_location where = std::source_location::current());

    /// Adds or removes an output configuration at run time (main thread).
    static void AddConfig(std::shared_ptr<FilteredLogger::ILoggerOutputConfig> config);
    static void RemoveConfig(const std::shared_ptr<FilteredLogger::ILoggerOutputConfig>& config);

    static bool AutogenerateCategories();
    static void SetAutogenerateCategories(bool value);
    /// True once the logger exists.
    static bool IsCreated();

private:
    template <typename... Args>
    static void WriteFormat(Severity severity, const LogFormat& format, std::uint32_t priority,
                            const Engine::Object* context, const Args&... args) {
        Write(severity,
              LogMessage([&format, &args...] { return SafeFormat(format.Pattern(), {Engine::FormatArg(args)...}); },
                         format.Where()),
              priority, context);
    }
    static void WriteFormatArray(Severity severity, const LogFormat& format, std::uint32_t priority,
                                 const Engine::Object* context, const std::vector<Engine::FormatArg>& args) {
        Write(severity, LogMessage([&format, &args] { return SafeFormat(format.Pattern(), args); }, format.Where()),
              priority, context);
    }
    static std::string SafeFormat(std::string_view pattern, const std::vector<Engine::FormatArg>& args);
};

}  // namespace Pelmark
