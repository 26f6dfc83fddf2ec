#pragma once
// CoreWebClient: the HTTP client of one download or web request. It applies its
// time-out (ms) to every transfer it makes, runs the transfer on the download
// workers (a small pool shared by all clients), and remembers the last response
// so that the status and headers of the finished transfer can be read.
//
// Time limits of a transfer: the time-out as the connect limit and as the
// stall limit (no byte for that long ends it), and `totalMs` for the whole
// transfer. Only http and https addresses are fetched, redirects included (at
// most FileDownloadRequest::MaxRedirects).
//
// Threading: every member is safe from any thread. The completion and the
// progress run on a worker thread.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/http/HttpClient.h"

namespace Pelmark::Web {

class CoreWebClient {
public:
    using Completion = std::function<void(const ::Platform::HttpResponse&)>;
    using Progress = std::function<void(std::int64_t received, std::int64_t total)>;

    explicit CoreWebClient(int timeoutMs);
    CoreWebClient(const CoreWebClient&) = delete;
    CoreWebClient& operator=(const CoreWebClient&) = delete;

    int TimeoutMs() const { return timeoutMs_; }

    /// Starts `request` with this client's limits (`totalMs` for the whole transfer,
    /// > 0); false (nothing started) while another transfer of this client runs.
    bool SendAsync(::Platform::HttpRequest request, int totalMs, Completion completion);
    /// Cancels the running transfer (it completes with TransportFailure::Cancelled).
    void CancelAsync();
    bool IsBusy() const;

    /// Of the last completed transfer: the HTTP status (0 when none came), a header
    /// ("" when absent), the transport failure and its text.
    int LastStatusCode() const;
    std::string ResponseHeader(std::string_view name) const;
    ::Platform::TransportFailure LastFailure() const;
    std::string LastError() const;

    /// The workers' client (transfers at once: Workers()).
    static ::Platform::HttpClient& Shared();
    static constexpr int Workers() { return 8; }

private:
    int timeoutMs_;
    mutable std::mutex mutex_;
    bool busy_ = false;
    ::Platform::HttpTransfer transfer_;
    ::Platform::HttpResponse last_;
};

}  // namespace Pelmark::Web
