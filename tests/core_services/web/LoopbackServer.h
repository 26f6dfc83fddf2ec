#pragma once
// The platform's loopback server for download tests, with a request counter and
// one request per connection (so that a stop never waits for an idle client
// that keeps its connection).

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/testing/LoopbackServer.h"

namespace Testing {

class LoopbackServer {
public:
    httplib::Server& server() { return server_.server(); }
    void Start() {
        server_.server().set_keep_alive_max_count(1);
        server_.Start();
    }
    void Stop() { server_.Stop(); }
    std::string Url(const std::string& path) const { return server_.Url(path); }

    /// Requests counted by the handlers so far.
    int Hits() const { return hits_.load(); }
    void CountHit() { ++hits_; }
    /// Sleeps up to `duration`, less once the server stops; false when it stops.
    bool Pause(std::chrono::milliseconds duration) const {
        return server_.SleepUnlessStopping(static_cast<int>(duration.count()));
    }

private:
    Platform::LoopbackServer server_;
    std::atomic<int> hits_{0};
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
