/*
 * Sends real requests through HttpClient to servers on the loopback interface and checks what the
 * completion reports: status, headers and body, or the kind of transport failure. A test registers
 * its handlers, starts the server, sends, and then steps frames, because completions normally wait
 * for the main thread to run them while the transfer goes on elsewhere. An HTTP error status
 * counts as an answer, whereas a refused address, a timeout or a cancel sets the failure field.
 * The clients are locals of the tests, so they end before the harness and server of the fixture.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/http/HttpClient.h"
#include "platform/testing/LoopbackServer.h"
#include "platform/testing/PlatformHarness.h"

namespace {

using namespace Platform;
using namespace std::chrono_literals;

// Members are destroyed in reverse order, so the server stops before the harness goes. Handlers
// have to be registered by the test before it calls Start on the server.
class Http : public ::testing::Test {
protected:
    PlatformHarness h;
    LoopbackServer server;

    /// Sends on `client` and steps frames until the completion ran on the main thread.
    HttpResponse Run(HttpClient& client, HttpRequest request) {
        // Empty until the completion has run, which tells "not answered yet" apart from an answer
        // with an empty body.
        std::optional<HttpResponse> got;
        client.Send(std::move(request), [&](const HttpResponse& r) {
            EXPECT_TRUE(Engine::Runtime::Instance().IsMainThread());
            got = r;
        });
        EXPECT_TRUE(h.StepUntilReal([&] { return got.has_value(); }, 20)) << "no completion";
        // After a wait that ran out, the test goes on with a default response, so its own checks
        // fail as well instead of reading an empty optional.
        return got.value_or(HttpResponse{});
    }
    HttpResponse Get(HttpClient& client, const std::string& url) { return Run(client, HttpRequest::Get(url)); }

    static HttpClientOptions WithLimits(HttpTimeouts limits) {
        HttpClientOptions options;
        options.timeouts = limits;
        return options;
    }
    // Limits small enough for a test to wait for. The total of 1.5 s and the low-speed time of 1 s
    // lie close together, so a test about one of them raises the other to 30 s to know which one
    // ended the transfer.
    static HttpTimeouts Short() {
        HttpTimeouts t;
        t.connect = 2000ms;
        t.total = 1500ms;
        t.lowSpeedTime = 1s;
        return t;
    }
};

TEST_F(Http, GetReturnsStatusHeadersAndBody) {
    server.server().Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("X-Echo", req.get_header_value("X-Token"));
        res.set_content("hi there", "text/plain");
    });
    server.Start();
    HttpClient client;
    HttpRequest request = HttpRequest::Get(server.Url("/hello"));
    request.headers = {{"X-Token", "t1"}};
    HttpResponse r = Run(client, request);
    EXPECT_TRUE(r.Succeeded()) << r.error;
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.StatusName(), "OK");
    EXPECT_EQ(r.body, "hi there");
    // The server sends the name as Content-Type; asking for it in lower case shows that header
    // lookup ignores letter case.
    EXPECT_EQ(r.Header("content-type"), "text/plain");
    EXPECT_EQ(r.Header("X-Echo"), "t1");
}

TEST_F(Http, RequestsAreJournalledWithTheirBodiesWhenAsked) {
    server.server().Post("/send-data/v1", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"status":"ok"})", "application/json");
    });
    server.Start();
    HttpClientOptions options;
    // The client gets only a pointer, so the journal must outlive it. Here it belongs to the
    // harness of the fixture, which does.
    options.journal = &h.journal();
    HttpClient client(options);
    Run(client, HttpRequest::Post(server.Url("/send-data/v1"), R"({"ad_mediation":"MoPub"})", "application/json"));
    auto entry = h.journal().Last("HttpClient", "POST");
    ASSERT_TRUE(entry);
    // A journalled POST holds the address first and the body second, the body as plain text and
    // not as parsed JSON.
    EXPECT_EQ(entry->args, nlohmann::json::array({server.Url("/send-data/v1"), R"({"ad_mediation":"MoPub"})"}));
    // Each entry also carries the consent state at the time of the request. Nothing in this test
    // has set any, hence "Unknown".
    EXPECT_EQ(entry->consent.StatusOf("Analytics"), "Unknown");
}

TEST_F(Http, PostSendsTheBodyAndContentType) {
    server.server().Post("/send", [](const httplib::Request& req, httplib::Response& res) {
        // Sends back what arrived as type, a bar, then body, so one comparison on the client side
        // covers both.
        res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    server.Start();
    HttpClient client;
    HttpRequest request = HttpRequest::Post(server.Url("/send"), "");
    // The content type is given as a header instead of the third argument of Post, and must arrive
    // with its charset part intact.
    request.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    // The ü takes two bytes in UTF-8, so a body cut by character count or re-encoded on the way
    // would not match.
    request.body = R"({"a":"ü"})";
    HttpResponse r = Run(client, request);
    EXPECT_EQ(r.body, R"(application/json; charset=utf-8|{"a":"ü"})");
}

TEST_F(Http, HttpErrorsAreAnswersWithTheirStatusNames) {
    server.server().Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        // matches[0] is the whole path and matches[1] the digits: /status/404 gives "404" and so
        // the status 404.
        res.status = std::stoi(req.matches[1]);
        res.set_content("error page", "text/plain");
    });
    server.Start();
    HttpClient client;
    // 418 stands for the codes without a name, whose StatusName is the number itself.
    const std::pair<int, const char*> cases[] = {
        {404, "NotFound"}, {503, "ServiceUnavailable"}, {500, "InternalServerError"}, {400, "BadRequest"}, {418, "418"}};
    for (auto [code, name] : cases) {
        HttpResponse r = Get(client, server.Url("/status/" + std::to_string(code)));
        // The two checks belong together: an error status is no transport failure, yet the request
        // has not succeeded either. The error page stays readable in the body.
        EXPECT_FALSE(r.IsTransportFailure()) << code << " " << r.error;
        EXPECT_FALSE(r.Succeeded());
        EXPECT_EQ(r.status, code);
        EXPECT_EQ(r.StatusName(), name);
        EXPECT_EQ(r.body, "error page");
    }
}

TEST(HttpStatusName, UnnamedCodesAreTheirNumber) {
    EXPECT_EQ(StatusName(299), "299");
    // 0 is the status of a response that never got one, as after a refused connection, so it needs
    // a printable form too.
    EXPECT_EQ(StatusName(0), "0");
    EXPECT_EQ(StatusName(429), "TooManyRequests");
}

TEST_F(Http, OnlyHttpAndHttpsAreRequestedAndRefusalsMakeNoRequest) {
    // Counts the connections it accepts. The refused addresses with a port point at it, so a count
    // of 0 afterwards shows that the refusal came before any connection was made.
    RawLoopbackServer raw(RawLoopbackServer::Mode::Reply, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    std::string port = std::to_string(raw.port());
    HttpClient client;
    // Covers other schemes, a plain path, a missing scheme, a missing host, an empty address and
    // an unescaped space. The last one is refused for its space, since the upper-case scheme alone
    // is accepted further down.
    const std::string refused[] = {"file:///etc/passwd", "ftp://127.0.0.1:" + port + "/x",
                                   "data:text/plain,hello",  "/etc/passwd",
                                   "127.0.0.1:" + port + "/", "gopher://127.0.0.1:" + port + "/",
                                   "http:///nohost",         "", "HTTP://127.0.0.1:" + port + "/ with space"};
    for (const auto& url : refused) {
        bool called = false;
        std::optional<HttpResponse> got;
        client.Send(HttpRequest::Get(url), [&](const HttpResponse& r) { got = r; });
        // Read straight after Send and before any frame is stepped. A caller may still be setting
        // up its own state at this point, so even an immediate refusal has to arrive later.
        called = got.has_value();
        EXPECT_FALSE(called) << "answered inside Send: " << url;
        ASSERT_TRUE(h.StepUntilReal([&] { return got.has_value(); }, 20)) << url;
        EXPECT_EQ(got->failure, TransportFailure::UnsupportedUrl) << url;
        EXPECT_FALSE(got->error.empty());
    }
    EXPECT_EQ(raw.accepted(), 0);
    // Also with a dispatcher that runs completions at once: never inside Send.
    HttpClientOptions inlineOptions;
    inlineOptions.dispatcher = [](std::function<void()> action) { action(); };
    HttpClient inlineClient(inlineOptions);
    // Atomic because the inline dispatcher runs the completion on another thread. onCaller starts
    // as true, so the test passes only if the completion really clears it.
    std::atomic<bool> answered{false}, onCaller{true};
    const auto caller = std::this_thread::get_id();
    inlineClient.Send(HttpRequest::Get("ftp://127.0.0.1:" + port + "/x"), [&](const HttpResponse& r) {
        EXPECT_EQ(r.failure, TransportFailure::UnsupportedUrl);
        onCaller = std::this_thread::get_id() == caller;
        // Set last: once the main thread sees answered, the value of onCaller is already in place.
        answered = true;
    });
    ASSERT_TRUE(h.StepUntilReal([&] { return answered.load(); }, 20));
    EXPECT_FALSE(onCaller);
    // The blocking form has no completion and hands the same refusal back as its return value.
    EXPECT_EQ(client.SendBlocking(HttpRequest::Get("file:///etc/passwd")).failure, TransportFailure::UnsupportedUrl);
    // Letter case of the scheme does not matter.
    EXPECT_TRUE(Get(client, "HTTP://127.0.0.1:" + port + "/").Succeeded());
}

TEST_F(Http, RedirectsAreFollowedOrHandedBackWithTheirLocation) {
    server.server().Get("/from", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/to", 302); });
    server.server().Get("/to", [](const httplib::Request&, httplib::Response& res) { res.set_content("arrived", "text/plain"); });
    server.Start();

    HttpClient following;
    HttpResponse followed = Get(following, server.Url("/from"));
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "arrived");
    // The response carries the address that finally answered, not the one asked for, and only the
    // headers of that last answer: the Location of the 302 is gone.
    EXPECT_EQ(followed.url, server.Url("/to"));
    EXPECT_FALSE(followed.HasHeader("Location"));

    HttpClientOptions noFollow;
    noFollow.followRedirects = false;
    HttpClient stay(noFollow);
    HttpResponse held = Get(stay, server.Url("/from"));
    EXPECT_EQ(held.status, 302);
    EXPECT_EQ(held.StatusName(), "Found");
    // Without following, the header comes back as the server wrote it. It is still relative, so
    // the caller has to resolve it against the request address.
    EXPECT_EQ(held.Header("Location"), "/to");
}

// The limit to http and https holds for the target of a redirect as well, not just for the address
// the caller passed in.
TEST_F(Http, RedirectToAnotherSchemeIsRefused) {
    server.server().Get("/evil", [](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "file:///etc/passwd");
    });
    server.Start();
    HttpClient client;
    HttpResponse r = Get(client, server.Url("/evil"));
    EXPECT_EQ(r.failure, TransportFailure::UnsupportedUrl) << r.error;
    // The password file of a Unix system has an entry beginning with root:, so finding none in the
    // body shows that the file was not read.
    EXPECT_EQ(r.body.find("root:"), std::string::npos);
}

TEST_F(Http, TransportFailuresAreToldApartFromHttpErrors) {
    HttpClient client;
    // Provides a port on which connections are refused, so the failure comes from the connect step
    // and no status is ever received.
    RefusingLoopbackPort closed;
    HttpResponse refused = Get(client, closed.Url());
    EXPECT_EQ(refused.failure, TransportFailure::Refused) << refused.error;
    EXPECT_EQ(refused.status, 0);

    // Unlike the refused port, this server drops the connection with a reset, which must be
    // reported as its own kind.
    RawLoopbackServer reset(RawLoopbackServer::Mode::Reset);
    HttpResponse r = Get(client, reset.Url());
    EXPECT_EQ(r.failure, TransportFailure::Reset) << r.error;

    // https to a server that speaks plain HTTP: the secure channel fails.
    RawLoopbackServer plain(RawLoopbackServer::Mode::Reply, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    HttpResponse tls = Get(client, "https://127.0.0.1:" + std::to_string(plain.port()) + "/");
    EXPECT_EQ(tls.failure, TransportFailure::Tls) << tls.error;
    EXPECT_EQ(tls.status, 0);
}

TEST_F(Http, ServerThatAcceptsAndNeverAnswersTimesOut) {
    RawLoopbackServer silent(RawLoopbackServer::Mode::Silent);
    HttpClient client(WithLimits(Short()));
    HttpResponse r = Get(client, silent.Url());
    EXPECT_EQ(r.failure, TransportFailure::Timeout) << r.error;
    // One accepted connection shows that connecting worked and that the time ran out while waiting
    // for the answer, with no second attempt.
    EXPECT_EQ(silent.accepted(), 1);
}

TEST_F(Http, BodyThatStallsAfterTheHeadersTimesOutByTheLowSpeedLimit) {
    server.server().Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
            // Only the first call, at offset 0, writes the 16 bytes. Later calls sleep without
            // writing, so the connection stays open but silent. Returning false once the server is
            // stopping ends the handler, which lets the server shut down.
            if (offset == 0) sink.write("part of the body", 16);
            else server.SleepUnlessStopping(100);
            return !server.stopping();
        });
    });
    server.Start();
    HttpTimeouts limits = Short();
    limits.total = 30s;  // only the low-speed limit can end it soon
    limits.lowSpeedBytes = 1024;  // the speed is averaged over a few seconds: the 16 bytes stay in it
    HttpClient client(WithLimits(limits));
    HttpResponse r = Get(client, server.Url("/stall"));
    EXPECT_EQ(r.failure, TransportFailure::Timeout) << r.error;
    // A timeout after the headers keeps what had arrived: status and partial body are set together
    // with the failure, so callers must check the failure and not the status alone.
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "part of the body");
}

TEST_F(Http, BodyThatDripsIsCutByTheTotalTimeout) {
    server.server().Get("/drip", [this](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
            sink.write("x", 1);  // fast enough for the low-speed limit, never done
            return server.SleepUnlessStopping(50);
        });
    });
    server.Start();
    HttpTimeouts limits = Short();
    // Puts the low-speed limit out of reach, leaving the total of 1.5 s to end the transfer. At
    // one byte per 50 ms that is roughly 30 bytes received.
    limits.lowSpeedTime = 30s;
    HttpClient client(WithLimits(limits));
    HttpResponse r = Get(client, server.Url("/drip"));
    EXPECT_EQ(r.failure, TransportFailure::Timeout) << r.error;
    EXPECT_GT(r.bytesReceived, 0);
}

TEST_F(Http, RequestLimitsOverrideTheClientDefaults) {
    RawLoopbackServer silent(RawLoopbackServer::Mode::Silent);
    HttpClient client;  // 60 s total by default
    HttpRequest request = HttpRequest::Get(silent.Url());
    // Limits set on a request win over those of its client, so the silent server is given up after
    // 1.5 s and not after the default 60 s.
    request.timeouts = Short();
    EXPECT_EQ(Run(client, request).failure, TransportFailure::Timeout);
}

// Adds a large, slow download and a missing file to the fixture. SetUp already starts the server,
// so tests using it must not start it again.
class HttpDownload : public Http {
protected:
    // 4 << 20 is 4,194,304 bytes, sent as 64 chunks of 64 KiB. With 5 ms of sleep after each, a
    // download takes at least about 0.3 s, long enough to be cancelled midway.
    static constexpr size_t kSize = 4 << 20;
    void SetUp() override {
        server.server().Get("/big", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kSize, "video/mp4", [this](size_t offset, size_t, httplib::DataSink& sink) {
                // The smaller of the two sizes keeps the last chunk from running past the
                // announced length.
                std::string chunk(std::min<size_t>(64 << 10, kSize - offset), 'v');
                sink.write(chunk.data(), chunk.size());
                server.SleepUnlessStopping(5);
                return !server.stopping();
            });
        });
        server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such file", "text/plain");
        });
        server.Start();
    }
    std::filesystem::path File() { return h.world().tempDir() / "download.bin"; }
};

TEST_F(HttpDownload, StreamsToTheFileWithProgress) {
    HttpClient client;
    // Atomic so that the progress callback may run on a thread other than the one reading the
    // results.
    std::atomic<int64_t> last{0}, total{0};
    std::atomic<bool> backwards{false};
    HttpRequest request = HttpRequest::Get(server.Url("/big"));
    request.destination = File();
    request.progress = [&](int64_t received, int64_t expected) {
        // Progress gives running totals, not the size of each piece, so a value below the previous
        // one would be an error. Equal values are allowed.
        if (received < last) backwards = true;
        last = received;
        total = expected;
    };
    HttpResponse r = Run(client, request);
    EXPECT_TRUE(r.Succeeded()) << r.error;
    // With a destination set, a successful body goes to the file and is not also held in memory.
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(std::filesystem::file_size(File()), kSize);
    EXPECT_EQ(last.load(), static_cast<int64_t>(kSize));
    EXPECT_EQ(total.load(), static_cast<int64_t>(kSize));
    EXPECT_FALSE(backwards);
    EXPECT_EQ(r.Header("Content-Type"), "video/mp4");
}

TEST_F(HttpDownload, CancelledHalfwayLeavesThePartialFileForTheCaller) {
    HttpClient client;
    std::optional<HttpResponse> got;
    HttpTransfer transfer;
    std::atomic<bool> cancelAsked{false};
    HttpRequest request = HttpRequest::Get(server.Url("/big"));
    request.destination = File();
    request.progress = [&](int64_t received, int64_t) {
        // The callback only raises a flag at a quarter of the size, 1,048,576 bytes. The main
        // thread sees it between frames and does the cancelling there.
        if (received >= static_cast<int64_t>(kSize / 4)) cancelAsked = true;
    };
    transfer = client.Send(request, [&](const HttpResponse& r) { got = r; });
    ASSERT_TRUE(h.StepUntilReal([&] { return cancelAsked.load(); }, 20));
    transfer.Cancel();
    // A cancelled transfer still completes, with the failure Cancelled, so code waiting for the
    // completion is not left hanging.
    ASSERT_TRUE(h.StepUntilReal([&] { return got.has_value(); }, 20));
    EXPECT_EQ(got->failure, TransportFailure::Cancelled);
    ASSERT_TRUE(std::filesystem::exists(File()));
    auto size = std::filesystem::file_size(File());
    // The bytes reported as received must already be in the file. About 48 chunks remain at that
    // moment, which leaves time for the cancel to act before the end. Removing the partial file is
    // up to the caller.
    EXPECT_GE(size, kSize / 4);
    EXPECT_LT(size, kSize);
    EXPECT_TRUE(transfer.Finished());
}

TEST_F(HttpDownload, ErrorAnswerWritesNoFileAndKeepsItsBody) {
    HttpClient client;
    HttpRequest request = HttpRequest::Get(server.Url("/missing"));
    request.destination = File();
    HttpResponse r = Run(client, request);
    EXPECT_EQ(r.status, 404);
    // An error page must not pass for the wanted file, so it goes to the body even though a
    // destination was given, and no file is created.
    EXPECT_EQ(r.body, "no such file");
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(HttpDownload, UnwritableDestinationIsAFileFailure) {
    HttpClient client;
    HttpRequest request = HttpRequest::Get(server.Url("/big"));
    // None of these folders exist. The client does not create missing parents, so opening the file
    // fails and the errno value, ENOENT, is handed on in fileError.
    request.destination = h.world().tempDir() / "no" / "such" / "folder" / "f.bin";
    HttpResponse r = Run(client, request);
    EXPECT_EQ(r.failure, TransportFailure::FileWrite) << r.error;
    EXPECT_EQ(r.fileError, ENOENT);
}

TEST_F(Http, SendAsyncCompletesItsTaskOnTheMainThread) {
    server.server().Get("/a", [](const httplib::Request&, httplib::Response& res) { res.set_content("A", "text/plain"); });
    server.Start();
    HttpClient client;
    auto task = client.SendAsync(HttpRequest::Get(server.Url("/a")));
    // Cannot race with a fast server: the task is completed on the main thread, and no frame has
    // been stepped since the send.
    EXPECT_FALSE(task.IsCompleted());
    ASSERT_TRUE(h.StepUntilReal([&] { return task.IsCompleted(); }, 20));
    EXPECT_EQ(task.Result().body, "A");
}

TEST_F(Http, SendWorksFromAnyThreadAndCompletesOnTheMainThread) {
    server.server().Get("/t", [](const httplib::Request&, httplib::Response& res) { res.set_content("T", "text/plain"); });
    server.Start();
    HttpClient client;
    std::atomic<int> done{0};
    std::vector<std::thread> senders;
    for (int i = 0; i < 4; ++i)
        senders.emplace_back([&] {
            client.Send(HttpRequest::Get(server.Url("/t")), [&](const HttpResponse& r) {
                EXPECT_TRUE(Engine::Runtime::Instance().IsMainThread());
                // The sends come from four threads but the completions all run on the main thread.
                // Wrong bodies are not counted, so reaching 4 means each answer was right.
                if (r.body == "T") ++done;
            });
        });
    // Joined before any frame is stepped, so Send must return without waiting for the main thread,
    // or this would hang.
    for (auto& t : senders) t.join();
    EXPECT_TRUE(h.StepUntilReal([&] { return done == 4; }, 20));
}

TEST_F(Http, DestroyedClientCancelsItsTransfersAndNeverCompletesThem) {
    RawLoopbackServer silent(RawLoopbackServer::Mode::Silent);
    bool called = false;
    {
        HttpClient client;
        client.Send(HttpRequest::Get(silent.Url()), [&](const HttpResponse&) { called = true; });
        // Waits for the connection so that the client is destroyed with a transfer under way, and
        // not before it began.
        EXPECT_TRUE(h.StepUntilReal([&] { return silent.accepted() == 1; }, 10));
    }  // the destructor returns once the worker saw the cancel
    // Gives a completion that was wrongly queued a few frames in which to run and be noticed.
    h.Step(5);
    EXPECT_FALSE(called);
}

}  // namespace

namespace {

using namespace Platform;

TEST_F(Http, AClientWhoseLastOwnerDiesOnItsOwnWorkerShutsDownCleanly) {
    // A completion dropped on a worker (no main thread to hand it to) may hold
    // the last owner of the client: the client then ends on that very worker.
    server.server().Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    server.Start();
    std::atomic<bool> ended{false};
    {
        HttpClientOptions options;
        options.dispatcher = [](std::function<void()>) {};  // drops every completion on the worker
        auto client = std::make_shared<HttpClient>(options);
        // Travels inside the completion and holds the client. Its destructor releases the client
        // first and raises the flag afterwards, so a set flag means that releasing the client has
        // returned.
        struct Owner {
            Owner(std::shared_ptr<HttpClient> c, std::atomic<bool>* e) : client(std::move(c)), ended(e) {}
            std::shared_ptr<HttpClient> client;
            std::atomic<bool>* ended;
            ~Owner() {
                client.reset();  // the client's destructor, on its own worker
                *ended = true;
            }
        };
        auto owner = std::make_shared<Owner>(client, &ended);
        // The completion does nothing when called and is there to carry the owner: when the
        // dispatcher drops it, the owner goes with it and releases the client.
        client->Send(HttpRequest::Get(server.Url("/x")), [owner](const HttpResponse&) {});
        // The test gives up both of its references, the owner and the client itself. Keeping
        // either would leave the client alive after the completion is dropped.
        owner.reset();
        client.reset();  // only the queued completion owns the client now
    }
    EXPECT_TRUE(h.StepUntilReal([&] { return ended.load(); }, 10)) << "the client was destroyed on its worker";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the detached worker leaves its loop
}

}  // namespace
