#pragma once
// A cpp-httplib server on 127.0.0.1 for download tests: routes are added before
// Start; slow handlers wait on Released() so that the server always stops
// promptly. Stops (and releases every waiting handler) when destroyed.

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace Testing {

class LoopbackServer {
public:
    LoopbackServer() = default;
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return server_; }

    /// Binds a free port on 127.0.0.1 and serves on a thread.
    void Start() {
        // One request per connection: a stop never waits for an idle kept-alive client.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop() {
        released_ = true;
        if (thread_.joinable()) {
            server_.stop();
            thread_.join();
        }
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    int port() const { return port_; }
    /// Requests answered (or begun) so far.
    int Hits() const { return hits_.load(); }
    void CountHit() { ++hits_; }

    /// Whether slow handlers must end now.
    bool Released() const { return released_.load(); }
    /// Sleeps up to `duration`, ending early once released; false when released.
    bool Pause(std::chrono::milliseconds duration) const {
        const auto until = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < until) {
            if (released_) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return !released_;
    }

private:
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> hits_{0};
    std::atomic<bool> released_{false};
};

/// Runs `drain` every few milliseconds until `done` or `limit` passed; true when done.
inline bool WaitFor(const std::function<bool()>& done, const std::function<void()>& drain,
                    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (drain) drain();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (drain) drain();
    return done();
}

}  // namespace Testing
