#pragma once
// The engine console: log lines with a type, and the notification that carries
// each line (with its stack-trace text) to listeners such as crash reporting and
// the tests' capturing sinks. Thread-safe: lines logged off the main thread are
// written at once and notified to listeners on the calling thread.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

class Debug {
public:
    using Listener = std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;

    static void Log(const std::string& message);
    static void LogWarning(const std::string& message);
    static void LogError(const std::string& message);
    static void LogException(const std::exception& e, const std::string& context = {});
    static void Write(LogType type, const std::string& message, const std::string& stackTrace = {});

    /// Adds a listener of every log line; returns a token for RemoveListener.
    static int AddListener(Listener listener);
    static void RemoveListener(int token);

    /// Lowest type still echoed to standard error (Error < Warning < Log); tests and
    /// the app's --log-level set it. Listeners always get every line.
    static void SetEchoLevel(LogType level);
    static void SetEcho(bool on);

    /// Runs `call` and logs an exception escaping it as an engine error naming `what`
    /// (Runtime::Guard is the same for code above the engine).
    static void Guard(const char* what, const std::function<void()>& call);
};

/// Records every log line while alive (tests).
class LogCapture {
public:
    struct Line {
        LogType type;
        std::string message;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    /// Whether any line of `type` contains `fragment`.
    bool Contains(LogType type, const std::string& fragment) const;
    bool Contains(const std::string& fragment) const;
    size_t Count(LogType type) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    int token_ = 0;
};

}  // namespace Engine
