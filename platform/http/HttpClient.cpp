/*
 * Runs HTTP transfers on a small pool of threads and hands each result to a dispatcher. Send puts
 * a job in a shared queue and starts a worker if needed; WorkerLoop takes jobs out, Perform drives
 * one libcurl transfer through the header, body and progress callbacks, and Deliver posts the
 * completion. SendBlocking calls Perform directly on the caller's thread. Queue, running list and
 * stop flag are guarded by one mutex, while cancelling uses an atomic flag per transfer that the
 * progress callback polls.
 */
#include "platform/http/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/runtime/Runtime.h"

namespace Platform {

namespace detail {
// Owned jointly by the job, the running list and the HttpTransfer copies, so a handle stays usable
// after its transfer ends. The flags are atomic because they are read and written without the
// client's mutex.
struct TransferState {
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
};
}  // namespace detail

namespace {

// Clients may be constructed on several threads at once; call_once makes the others wait until
// libcurl's global setup is done.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

/// An error answer's body kept in memory when the 2xx body would go to a file.
constexpr size_t kMaxErrorBody = 1 << 20;

// The user pointer of the libcurl callbacks. It lives on Perform's stack for one transfer and owns
// nothing but the open file, which Perform closes.
struct TransferContext {
    CURL* curl = nullptr;
    const HttpRequest* request = nullptr;
    HttpResponse* response = nullptr;
    detail::TransferState* state = nullptr;
    FILE* file = nullptr;
    bool fileFailed = false;
    int64_t lastProgress = -1;

    long Status() const {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }
    // Called only once a 2xx answer is known, because "wb" truncates: a 404 or a failed connection
    // leaves an existing destination file as it was. Repeated calls return the file already open.
    bool OpenFile() {
        if (file) return true;
        file = std::fopen(request->destination.c_str(), "wb");
        if (!file) {
            fileFailed = true;
            response->fileError = errno;
            return false;
        }
        std::setvbuf(file, nullptr, _IOFBF, 1 << 20);  // large writes for large files
        return true;
    }
};

// Called once per header line, with no terminating zero, so the length bounds the view. Returning
// any other count than the one given makes libcurl abort the transfer, hence length is returned
// for lines that are skipped too.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* ctx = static_cast<TransferContext*>(user);
    size_t length = size * count;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer (after a redirect or an interim 100): its headers replace the last ones.
        ctx->response->headers.clear();
        return length;
    }
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return length;
    std::string_view name = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    ctx->response->headers.emplace_back(std::string(name), std::string(value));
    return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* ctx = static_cast<TransferContext*>(user);
    size_t length = size * count;
    ctx->response->bytesReceived += static_cast<int64_t>(length);
    long status = ctx->Status();
    bool toFile = !ctx->request->destination.empty() && status >= 200 && status < 300;
    if (!toFile) {
        // The limit is tested before appending, so the last chunk may pass it: with 1,048,000
        // bytes held, a chunk of 16,384 is still added, giving 1,064,384, and later chunks are
        // dropped. Dropped bytes still count in bytesReceived. Without a destination there is no
        // limit.
        if (ctx->request->destination.empty() || ctx->response->body.size() < kMaxErrorBody)
            ctx->response->body.append(data, length);
        return length;
    }
    // A count other than length stops the transfer with CURLE_WRITE_ERROR; fileFailed then lets
    // Perform name the file and the errno.
    if (!ctx->OpenFile()) return 0;
    if (std::fwrite(data, 1, length, ctx->file) != length) {
        ctx->fileFailed = true;
        ctx->response->fileError = errno;
        return 0;
    }
    return length;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* ctx = static_cast<TransferContext*>(user);
    // A nonzero return makes libcurl end with CURLE_ABORTED_BY_CALLBACK, which Classify turns into
    // Cancelled. This is how a cancel reaches a running transfer.
    if (ctx->state && ctx->state->cancelled) return 1;
    // libcurl calls this repeatedly even when nothing has moved, so only a changed byte count is
    // passed on. An unknown size comes as total 0 and is reported as -1.
    if (ctx->request->progress && now != ctx->lastProgress && now > 0) {
        ctx->lastProgress = now;
        ctx->request->progress(now, total > 0 ? total : -1);
    }
    return 0;
}

// Groups libcurl's codes by what a caller can act on; a code not listed becomes Other. A new code
// needs a case here only if callers must tell it apart.
TransportFailure Classify(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return TransportFailure::Dns;
        case CURLE_COULDNT_CONNECT: return TransportFailure::Refused;
        case CURLE_OPERATION_TIMEDOUT: return TransportFailure::Timeout;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE: return TransportFailure::Reset;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE: return TransportFailure::Tls;
        case CURLE_ABORTED_BY_CALLBACK: return TransportFailure::Cancelled;
        case CURLE_WRITE_ERROR: return TransportFailure::FileWrite;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return TransportFailure::UnsupportedUrl;
        case CURLE_TOO_MANY_REDIRECTS: return TransportFailure::TooManyRedirects;
        default: return TransportFailure::Other;
    }
}

// Frees the list at the end of Perform. libcurl keeps only the pointer, so the list must live
// until the transfer is over.
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void Add(const std::string& line) {
        // A failed append returns null and leaves the old list intact; overwriting list with null
        // would lose and leak the headers added so far.
        if (curl_slist* next = curl_slist_append(list, line.c_str())) list = next;
    }
};

}  // namespace

// Without a running engine the action is dropped, not run, so a completion is then never called.
Dispatcher EngineDispatcher() {
    return [](std::function<void()> action) {
        if (Engine::Runtime::Exists()) Engine::Runtime::Instance().Post(std::move(action));
    };
}

void HttpTransfer::Cancel() {
    // Only raises the flag; the worker sees it before starting the job or at the next progress
    // callback. A default-constructed transfer has no state and ignores the call.
    if (state_) state_->cancelled = true;
}

bool HttpTransfer::Finished() const { return state_ && state_->finished; }

// The mutex guards queue, running and stopping. alive has its own shared pointer so that actions
// waiting in the dispatcher can test it after this struct is gone.
struct HttpClient::Shared {
    HttpClientOptions options;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> queue;
    std::vector<std::shared_ptr<detail::TransferState>> running;
    bool stopping = false;
};

HttpClient::HttpClient(HttpClientOptions options) : shared_(std::make_shared<Shared>()) {
    GlobalInit();
    shared_->options = std::move(options);
    if (!shared_->options.dispatcher) shared_->options.dispatcher = EngineDispatcher();
    shared_->options.workers = std::max(1, shared_->options.workers);
}

// alive is cleared first, so completions already handed to the dispatcher do nothing when they
// run. The threads are moved out under the lock but joined after it is released, because a worker
// needs the same mutex to finish its job and leave its loop.
HttpClient::~HttpClient() {
    *shared_->alive = false;
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopping = true;
        for (auto& job : shared_->queue) job.state->cancelled = true;
        for (auto& state : shared_->running) state->cancelled = true;
        shared_->queue.clear();
        workers.swap(workers_);
    }
    shared_->wake.notify_all();
    for (auto& worker : workers) {
        // Destroyed from inside one of its own workers: that one ends its loop by itself.
        if (worker.get_id() == std::this_thread::get_id()) worker.detach();
        else worker.join();
    }
}

const HttpClientOptions& HttpClient::Options() const { return shared_->options; }

HttpTransfer HttpClient::Send(HttpRequest request, Completion completion) {
    auto state = std::make_shared<detail::TransferState>();
    const HttpClientOptions& options = shared_->options;
    // Recorded before the job is queued and while request still holds its url and body, which are
    // moved away below.
    if (options.journal) {
        bool post = request.method == HttpMethod::Post;
        options.journal->Record("HttpClient", post ? "POST" : "GET",
                                 post ? nlohmann::json::array({request.url, request.body})
                                      : nlohmann::json::array({request.url}));
    }
    // A refused address goes through a worker as well (Perform refuses it before
    // any I/O), so that no dispatcher ever sees a completion inside Send.
    {
        std::lock_guard lock(shared_->mutex);
        if (!shared_->stopping) {
            shared_->queue.push_back(Job{std::move(request), std::move(completion), state});
            // Starts a thread only when the jobs outnumber the threads. With one busy worker and
            // one new job, 1 + 1 > 1 starts a second; with one idle worker, 1 + 0 > 1 is false and
            // that worker is woken instead. The count never passes options.workers.
            if (workers_.size() < static_cast<size_t>(options.workers) &&
                shared_->queue.size() + shared_->running.size() > workers_.size())
                workers_.emplace_back([shared = shared_] { WorkerLoop(shared); });
        }
    }
    shared_->wake.notify_one();
    return HttpTransfer(state);
}

Engine::Task<HttpResponse> HttpClient::SendAsync(HttpRequest request) {
    Engine::TaskCompletionSource<HttpResponse> source;
    Send(std::move(request), [source](const HttpResponse& response) mutable { source.TrySetResult(response); });
    return source.GetTask();
}

HttpResponse HttpClient::SendBlocking(const HttpRequest& request) {
    // One handle per calling thread, so that its connections are reused.
    struct ThreadHandle {
        CURL* curl = curl_easy_init();
        ~ThreadHandle() { curl_easy_cleanup(curl); }
    };
    // Shared by all clients used on this thread; Perform resets the options first, so one client's
    // settings do not reach the next.
    thread_local ThreadHandle handle;
    // No HttpTransfer refers to this state, so a blocking transfer ends only by itself or by its
    // timeouts.
    detail::TransferState state;
    return Perform(shared_->options, handle.curl, request, &state);
}

void HttpClient::WorkerLoop(const std::shared_ptr<Shared>& shared) {
    CURL* curl = curl_easy_init();
    for (;;) {
        Job job;
        {
            std::unique_lock lock(shared->mutex);
            // The predicate is checked before sleeping and after each wake-up, so a job queued
            // while this worker was busy is not missed.
            shared->wake.wait(lock, [&] { return shared->stopping || !shared->queue.empty(); });
            if (shared->stopping) break;
            job = std::move(shared->queue.front());
            shared->queue.pop_front();
            // Done under the same lock as the pop: the destructor finds each unfinished job in
            // either queue or running and can cancel it.
            shared->running.push_back(job.state);
        }
        HttpResponse response;
        // A job cancelled while queued never reaches the network, but its completion is still
        // delivered, with Cancelled.
        if (job.state->cancelled) {
            response.failure = TransportFailure::Cancelled;
            response.error = "the transfer was cancelled";
            response.url = job.request.url;
        } else {
            response = Perform(shared->options, curl, job.request, job.state.get());
        }
        bool stopping;
        {
            std::lock_guard lock(shared->mutex);
            shared->running.erase(std::find(shared->running.begin(), shared->running.end(), job.state));
            stopping = shared->stopping;
        }
        // Set before delivery, so a completion that asks its own transfer sees it as finished.
        job.state->finished = true;
        if (!stopping) Deliver(*shared, std::move(job.completion), std::move(response));
    }
    curl_easy_cleanup(curl);
}

void HttpClient::Deliver(Shared& shared, Completion completion, HttpResponse response) {
    if (!completion) return;
    auto alive = shared.alive;
    // Captures alive and not the client or Shared, so the action holds neither of them in memory
    // while it waits.
    shared.options.dispatcher([alive, completion = std::move(completion), response = std::move(response)] {
        if (*alive) completion(response);
    });
}

HttpResponse HttpClient::Perform(const HttpClientOptions& options, void* handle, const HttpRequest& request,
                                 detail::TransferState* state) {
    HttpResponse response;
    response.url = request.url;
    // Checked before the handle is touched, so a refused address gives the same answer even where
    // the handle could not be created.
    if (!IsHttpUrl(request.url)) {
        response.failure = TransportFailure::UnsupportedUrl;
        response.error = "only http and https addresses can be requested";
        return response;
    }
    CURL* curl = static_cast<CURL*>(handle);
    if (!curl) {
        response.failure = TransportFailure::Other;
        response.error = "the transfer could not be set up";
        return response;
    }
    // Clears the options of the handle's previous transfer but keeps its open connections and DNS
    // cache, which is what makes reusing it worthwhile.
    curl_easy_reset(curl);
    // A request's own timeouts replace the client's as a whole; the two are not merged field by
    // field.
    const HttpTimeouts& limits = request.timeouts ? *request.timeouts : options.timeouts;
    TransferContext ctx;
    ctx.curl = curl;
    ctx.request = &request;
    ctx.response = &response;
    ctx.state = state;
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, options.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
    // Zero would not mean "at once": libcurl takes it as its default connect timeout here and as
    // no limit for the total time below. Hence the minimum of 1.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<int64_t>(1, limits.connect.count())));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<int64_t>(1, limits.total.count())));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, limits.lowSpeedBytes));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max<int64_t>(1, limits.lowSpeedTime.count())));
    // Keeps libcurl from using signals for timeouts, which does not work with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, options.userAgent.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &ctx);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ctx);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &ctx);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // Null turns the feature off: no Accept-Encoding is sent by libcurl and the body arrives
    // undecoded.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, request.decompress ? "" : nullptr);

    HeaderList headers;
    // libcurl reads "Name:" as an order to remove that header; "Name;" is its form for sending one
    // without a value. So X-Flag with no value is added as "X-Flag;".
    for (const auto& [name, value] : request.headers)
        headers.Add(value.empty() ? name + ";" : name + ": " + value);
    if (request.method == HttpMethod::Post) {
        headers.Add("Expect:");  // no 100-continue round trip
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // libcurl does not copy the body, so request must stay alive until the perform returns.
        // The explicit size lets a body contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
    if (!request.destination.empty()) curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L << 10);

    CURLcode code = curl_easy_perform(curl);
    response.status = static_cast<int>(ctx.Status());
    if (char* last = nullptr; curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &last) == CURLE_OK && last)
        response.url = last;
    // OnBody never ran, so no file exists yet or an older one is still there; opening it leaves an
    // empty file as the result.
    if (code == CURLE_OK && !request.destination.empty() && response.Succeeded() && !ctx.file) ctx.OpenFile();  // empty body
    // fclose writes out what is still buffered, so a full disk may show only here. It stands
    // before the code test so that the file is closed after a failed transfer as well.
    if (ctx.file && std::fclose(ctx.file) != 0 && code == CURLE_OK) {
        ctx.fileFailed = true;
        response.fileError = errno;
    }
    if (code == CURLE_OK && ctx.fileFailed) code = CURLE_WRITE_ERROR;
    if (code != CURLE_OK) {
        response.failure = Classify(code);
        // Tested first, because the errno text says more than libcurl's general write error.
        if (ctx.fileFailed) {
            response.failure = TransportFailure::FileWrite;
            response.error = "cannot write " + request.destination.string() + ": " + std::strerror(response.fileError);
        } else if (response.failure == TransportFailure::Cancelled) {
            response.error = "the transfer was cancelled";
        } else {
            response.error = errorText[0] ? errorText : curl_easy_strerror(code);
        }
    }
    // The list is freed when this function returns, while the handle lives on for the next
    // transfer and must not keep the pointer.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    return response;
}

}  // namespace Platform
