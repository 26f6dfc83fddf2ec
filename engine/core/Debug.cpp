/*
 * Sends each log line to standard error and to the registered listeners, all through one shared
 * console. The logging helpers end in Write, which decides on the echo first and then calls the
 * listeners on the logging thread. LogCapture is such a listener: it registers itself on
 * construction, collects lines under its own mutex and unregisters on destruction. Guard turns an
 * escaping exception into an error line.
 */
#include "engine/core/Debug.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <map>

namespace Engine {
namespace {

// The mutex guards the listeners and nextToken; the echo settings are atomics, read without it.
// Tokens only count up, so the map's key order is the order of registration.
struct Console {
    std::mutex mutex;
    std::map<int, Debug::Listener> listeners;
    int nextToken = 1;
    std::atomic<int> echoLevel{static_cast<int>(LogType::Warning)};
    std::atomic<bool> echo{true};
};

Console& TheConsole() {
    static Console console;
    return console;
}

// Ranks types for the echo test, because the enum's own numbers are not in order of severity:
// Exception is 4 but ranks 0, with Error and Assert. With the default level Warning (rank 1),
// ranks 0 and 1 are echoed and Log (rank 2) is not.
int Severity(LogType type) {
    switch (type) {
        case LogType::Error:
        case LogType::Assert:
        case LogType::Exception: return 0;
        case LogType::Warning: return 1;
        case LogType::Log: return 2;
    }
    return 2;
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Error: return "Error";
        case LogType::Assert: return "Assert";
        case LogType::Warning: return "Warning";
        case LogType::Log: return "Log";
        case LogType::Exception: return "Exception";
    }
    return "Log";
}

void Debug::Log(const std::string& message) { Write(LogType::Log, message); }
void Debug::LogWarning(const std::string& message) { Write(LogType::Warning, message); }
void Debug::LogError(const std::string& message) { Write(LogType::Error, message); }

void Debug::LogException(const std::exception& e, const std::string& context) {
    std::string text = context.empty() ? std::string(e.what()) : context + ": " + e.what();
    // The context goes out twice, as the prefix of the message and as the listeners' stack-trace
    // text.
    Write(LogType::Exception, text, context);
}

void Debug::Write(LogType type, const std::string& message, const std::string& stackTrace) {
    auto& console = TheConsole();
    if (console.echo.load() && Severity(type) <= Severity(static_cast<LogType>(console.echoLevel.load()))) {
        std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), message.c_str());
    }
    // Listeners are copied under the lock and called after it is released. The mutex is not
    // recursive, so a listener that adds or removes listeners would otherwise deadlock.
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(console.mutex);
        listeners.reserve(console.listeners.size());
        for (auto& [token, l] : console.listeners) listeners.push_back(l);
    }
    for (auto& l : listeners) l(message, stackTrace, type);
}

int Debug::AddListener(Listener listener) {
    auto& console = TheConsole();
    std::lock_guard lock(console.mutex);
    int token = console.nextToken++;
    console.listeners.emplace(token, std::move(listener));
    return token;
}

void Debug::RemoveListener(int token) {
    auto& console = TheConsole();
    std::lock_guard lock(console.mutex);
    console.listeners.erase(token);
}

void Debug::SetEchoLevel(LogType level) { TheConsole().echoLevel = static_cast<int>(level); }
void Debug::SetEcho(bool on) { TheConsole().echo = on; }

LogCapture::LogCapture() {
    // The listener holds a raw this, which is why the destructor must remove it by token.
    token_ = Debug::AddListener([this](const std::string& message, const std::string&, LogType type) {
        std::lock_guard lock(mutex_);
        lines_.push_back({type, message});
    });
}

LogCapture::~LogCapture() { Debug::RemoveListener(token_); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can walk it while other threads keep
    // logging.
    return lines_;
}

bool LogCapture::Contains(LogType type, const std::string& fragment) const {
    std::lock_guard lock(mutex_);
    for (auto& l : lines_)
        if (l.type == type && l.message.find(fragment) != std::string::npos) return true;
    return false;
}

bool LogCapture::Contains(const std::string& fragment) const {
    std::lock_guard lock(mutex_);
    for (auto& l : lines_)
        if (l.message.find(fragment) != std::string::npos) return true;
    return false;
}

size_t LogCapture::Count(LogType type) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    // The comparison adds 1 for a matching line and 0 for others.
    for (auto& l : lines_) n += l.type == type;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void Debug::Guard(const char* what, const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        LogError(std::string("Exception in ") + what + ": " + e.what());
    } catch (...) {
        LogError(std::string("Exception in ") + what + ": unknown exception");
    }
}

}  // namespace Engine
