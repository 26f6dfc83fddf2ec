/*
 * Runs one transfer at a time per client on a pool shared by all clients. SendAsync claims the
 * busy flag, turns the time-outs into transfer limits and sends; the completion stores the
 * response, frees the flag and only then calls the caller. The getters read that stored response
 * under the same mutex, so during a transfer they still describe the one before it.
 */
#include "core_services/Web/CoreWebClient.h"

#include <algorithm>

namespace Pelmark::Web {

CoreWebClient::CoreWebClient(int timeoutMs) : timeoutMs_(std::max(1, timeoutMs)) {}

::Platform::HttpClient& CoreWebClient::Shared() {
    static ::Platform::HttpClient client([] {
        ::Platform::HttpClientOptions options;
        options.followRedirects = true;
        options.maxRedirects = 10;
        options.workers = Workers();
        // Completions run on the worker that made the transfer: the requests hand
        // their events to the main thread themselves.
        options.dispatcher = [](std::function<void()> action) { action(); };
        return options;
    }());
    return client;
}

bool CoreWebClient::SendAsync(::Platform::HttpRequest request, int totalMs, Completion completion) {
    {
        // Test and set share one lock, so of two simultaneous calls just one goes on to send.
        std::lock_guard lock(mutex_);
        if (busy_) return false;
        busy_ = true;
    }
    ::Platform::HttpTimeouts limits;
    limits.connect = std::chrono::milliseconds(timeoutMs_);
    limits.total = std::chrono::milliseconds(std::max(1, totalMs));
    limits.lowSpeedBytes = 1;
    // Rounds up to whole seconds: 1500 ms gives 2 s, and 1 ms gives 1 s, where plain division
    // would give 0.
    limits.lowSpeedTime = std::chrono::seconds(std::max(1, (timeoutMs_ + 999) / 1000));
    request.timeouts = limits;
    // The lambda holds a bare `this`, so the owner must keep the client alive until it has run.
    auto transfer = Shared().Send(std::move(request), [this, completion = std::move(completion)](
                                                          const ::Platform::HttpResponse& response) {
        {
            std::lock_guard lock(mutex_);
            last_ = response;
            busy_ = false;
        }
        // Called without the lock, since the completion may use the getters, which take the same
        // mutex.
        if (completion) completion(response);
    });
    std::lock_guard lock(mutex_);
    transfer_ = transfer;
    return true;
}

void CoreWebClient::CancelAsync() {
    std::lock_guard lock(mutex_);
    transfer_.Cancel();
}

bool CoreWebClient::IsBusy() const {
    std::lock_guard lock(mutex_);
    return busy_;
}

int CoreWebClient::LastStatusCode() const {
    std::lock_guard lock(mutex_);
    return last_.status;
}

std::string CoreWebClient::ResponseHeader(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return last_.Header(name);
}

::Platform::TransportFailure CoreWebClient::LastFailure() const {
    std::lock_guard lock(mutex_);
    return last_.failure;
}

std::string CoreWebClient::LastError() const {
    std::lock_guard lock(mutex_);
    return last_.error;
}

}  // namespace Pelmark::Web
