#pragma once
// The HTTP client over libcurl: GET and POST with headers and a body, redirects
// followed or not per client, the body as text or streamed to a file with
// progress and cancel.
//
// Threading: Send and SendAsync may be called from any thread. Transfers run on
// the client's worker threads (a few, each reusing its connections). The
// completion is handed by the worker to the client's dispatcher (the engine's
// main-thread queue unless set: then it runs on the main thread in a later
// frame), never inside Send: even a refused address completes from a worker.
// Progress callbacks run on the worker thread.
//
// Addresses: only http and https, redirects included; any other scheme
// (file:, ftp:, data:, a bare path) fails with UnsupportedUrl before any I/O.
//
// Lifetime: destroying the client cancels its transfers and waits for its
// workers; completions of a destroyed client are never called (also those
// already queued for the main thread).

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/runtime/Routine.h"
#include "platform/http/HttpTypes.h"
#include "platform/journal/Journal.h"

namespace Platform {

/// Runs an action on the main thread later (never inside the call). Thread-safe.
using Dispatcher = std::function<void(std::function<void()>)>;

/// The engine's main-thread queue: the action runs in the routine phase of a frame.
Dispatcher EngineDispatcher();

struct HttpClientOptions {
    bool followRedirects = true;  ///< at most maxRedirects, http and https only
    int maxRedirects = 10;
    HttpTimeouts timeouts = HttpTimeouts::Defaults();
    int workers = 4;          ///< transfers running at once, >= 1
    std::string userAgent = "Flarnow/1.0";
    Dispatcher dispatcher;    ///< empty: EngineDispatcher()
    /// When set, every Send is journalled at the call (target "HttpClient",
    /// method "GET" or "POST", arguments [url] or [url, body]) with the consent
    /// statuses of that moment. The journal must outlive the client.
    Journal* journal = nullptr;
};

namespace detail {
struct TransferState;
}

/// One transfer: cancel it, or ask whether it ended. Copies share the transfer.
class HttpTransfer {
public:
    HttpTransfer() = default;
    /// Ends the transfer soon with Cancelled (a queued one never starts). Any thread.
    void Cancel();
    /// Whether the worker has finished with it (the completion may still be queued).
    bool Finished() const;

private:
    friend class HttpClient;
    explicit HttpTransfer(std::shared_ptr<detail::TransferState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::TransferState> state_;
};

class HttpClient {
public:
    using Completion = std::function<void(const HttpResponse&)>;

    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    const HttpClientOptions& Options() const;

    /// Queues the request; `completion` runs on the main thread with the response.
    HttpTransfer Send(HttpRequest request, Completion completion);
    /// As Send; the task completes on the main thread with the response (it never throws).
    Engine::Task<HttpResponse> SendAsync(HttpRequest request);
    /// Runs the transfer on the calling thread and returns its response (workers,
    /// tools); each calling thread keeps its connections for its next transfers.
    HttpResponse SendBlocking(const HttpRequest& request);

private:
    struct Job {
        HttpRequest request;
        Completion completion;
        std::shared_ptr<detail::TransferState> state;
    };
    /// What the workers share with the client. Each worker holds it too, so a
    /// client destroyed from one of its own workers (a completion dropped there
    /// held the last owner of the client) leaves that worker a live state to
    /// finish its loop on.
    struct Shared;
    static void WorkerLoop(const std::shared_ptr<Shared>& shared);
    static HttpResponse Perform(const HttpClientOptions& options, void* curl, const HttpRequest& request,
                                detail::TransferState* state);
    static void Deliver(Shared& shared, Completion completion, HttpResponse response);

    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> workers_;  ///< guarded by the shared mutex
};

}  // namespace Platform
