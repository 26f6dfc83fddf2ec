#pragma once
// HTTP servers for tests, on 127.0.0.1 only, at a free port, stopped (and
// joined) when they go out of scope.
//
// LoopbackServer is a cpp-httplib server: add handlers through server(), then
// Start(). Handlers that stall should wait with SleepUnlessStopping so that the
// server stops promptly.
//
// RawLoopbackServer speaks no HTTP: it accepts connections and then, per its
// mode, never answers, or resets the connection at once, or sends a fixed
// text and closes. For transport failures the HTTP server cannot produce.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace Platform {

class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return *server_; }
    /// Binds a free port on 127.0.0.1 and serves on a thread until destroyed.
    void Start();
    void Stop();
    int port() const { return port_; }
    /// "http://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path = "/") const;
    bool stopping() const { return stopping_; }
    /// Sleeps up to `ms` milliseconds, less when the server is stopping; returns !stopping().
    bool SleepUnlessStopping(int ms) const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> loopEnded_{false};
    int port_ = 0;
};

class RawLoopbackServer {
public:
    enum class Mode { Silent, Reset, Reply };
    explicit RawLoopbackServer(Mode mode, std::string reply = {});
    ~RawLoopbackServer();
    RawLoopbackServer(const RawLoopbackServer&) = delete;
    RawLoopbackServer& operator=(const RawLoopbackServer&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path = "/") const;
    /// Connections accepted so far.
    int accepted() const { return accepted_; }

private:
    void Run();
    Mode mode_;
    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::vector<int> open_;
    std::thread thread_;
};

/// A loopback port that refuses every connection: a socket is bound to it but
/// never listens, so no other server (of this process or another) can take the
/// port while the object lives.
class RefusingLoopbackPort {
public:
    RefusingLoopbackPort();
    ~RefusingLoopbackPort();
    RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
    RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;

    int port() const { return port_; }
    std::string Url(const std::string& path = "/") const;

private:
    int socket_ = -1;
    int port_ = 0;
};

}  // namespace Platform
