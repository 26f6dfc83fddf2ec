// The HTTP client against loopback transfers, each beside the same transfer made
// with libcurl's easy interface alone and with the curl command line tool:
// 1,000 sequential GETs of 1 KB, and one 100 MB download into a file. The
// ratio to compare is the client's time over the baseline's (1.0: no cost).
//
// Run in a Release build without sanitizers:
//   build-release/bench/http_bench
//
// Measured (Release, 15 shared cores under a load of 40 to 50, so +-25 %),
// milliseconds per 1,000 GETs of 1 KB / per 100 MB download:
//   client (Send, completion through the worker)  205-343 / 346-536
//   client alone on the calling thread (SendBlocking)  130-171
//   libcurl easy interface, one reused handle  115-132 / 279-495
//   curl command line, one process               226-297 / 366-433
// GETs cost about 1.1-1.5x libcurl alone for the transfer itself and 2-3x
// with the hand-off to the worker and back (two thread wake-ups a request,
// slow on a loaded machine); downloads run at 0.9-1.4x libcurl and 0.95-1.2x
// the curl tool: the disk and the loopback server dominate.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "platform/http/HttpClient.h"
#include "platform/testing/LoopbackServer.h"

namespace {

constexpr int kGets = 1000;
constexpr size_t kSmall = 1024;
constexpr size_t kLarge = 100u << 20;

/// One loopback server for the whole run: /1k answers 1 KB, /100m streams 100 MB.
Platform::LoopbackServer& Server() {
    static Platform::LoopbackServer* server = [] {
        auto* s = new Platform::LoopbackServer();
        static const std::string small(kSmall, 's');
        static const std::string chunk(1 << 20, 'L');
        s->server().Get("/1k", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(small, "application/octet-stream");
        });
        s->server().Get("/100m", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kLarge, "application/octet-stream",
                                     [](size_t offset, size_t, httplib::DataSink& sink) {
                                         size_t n = std::min(chunk.size(), kLarge - offset);
                                         return sink.write(chunk.data(), n);
                                     });
        });
        s->Start();
        return s;
    }();
    return *server;
}

std::filesystem::path Scratch(const char* name) { return std::filesystem::temp_directory_path() / name; }

/// A client whose completions run at once on its worker and wake the caller:
/// the bench has no frame loop, and this keeps the client's own path (queue,
/// worker, reused connection) in the measurement.
struct BlockingClient {
    std::mutex mutex;
    std::condition_variable done;
    int completed = 0;
    Platform::HttpClient client;
    BlockingClient() : client(Options(this)) {}
    static Platform::HttpClientOptions Options(BlockingClient* self) {
        Platform::HttpClientOptions o;
        o.workers = 1;
        o.dispatcher = [self](std::function<void()> action) {
            action();
            std::lock_guard lock(self->mutex);
            ++self->completed;
            self->done.notify_all();
        };
        return o;
    }
    Platform::HttpResponse Run(Platform::HttpRequest request) {
        Platform::HttpResponse response;
        int target;
        {
            std::lock_guard lock(mutex);
            target = completed + 1;
        }
        client.Send(std::move(request), [&response](const Platform::HttpResponse& r) { response = r; });
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return completed >= target; });
        return response;
    }
};

void ClientGets(benchmark::State& state) {
    std::string url = Server().Url("/1k");
    BlockingClient c;
    for (auto _ : state) {
        for (int i = 0; i < kGets; ++i) {
            auto r = c.Run(Platform::HttpRequest::Get(url));
            if (r.body.size() != kSmall) state.SkipWithError("short body");
        }
    }
    state.SetItemsProcessed(state.iterations() * kGets);
}

/// The client's transfer alone, on the calling thread: what the worker hand-off costs shows beside ClientGets.
void ClientBlockingGets(benchmark::State& state) {
    std::string url = Server().Url("/1k");
    Platform::HttpClient client;
    for (auto _ : state) {
        for (int i = 0; i < kGets; ++i) {
            auto r = client.SendBlocking(Platform::HttpRequest::Get(url));
            if (r.body.size() != kSmall) state.SkipWithError("short body");
        }
    }
    state.SetItemsProcessed(state.iterations() * kGets);
}

size_t Discard(char*, size_t size, size_t count, void* user) {
    *static_cast<size_t*>(user) += size * count;
    return size * count;
}

void LibcurlGets(benchmark::State& state) {
    std::string url = Server().Url("/1k");
    CURL* curl = curl_easy_init();
    size_t received = 0;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Discard);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    for (auto _ : state) {
        for (int i = 0; i < kGets; ++i) {
            received = 0;
            if (curl_easy_perform(curl) != CURLE_OK || received != kSmall) state.SkipWithError("transfer failed");
        }
    }
    curl_easy_cleanup(curl);
    state.SetItemsProcessed(state.iterations() * kGets);
}

/// One curl process fetching the 1,000 addresses in turn (it reuses its connection).
void CurlToolGets(benchmark::State& state) {
    auto config = Scratch("flarnow-http-bench.curlrc");
    {
        std::ofstream out(config);
        for (int i = 0; i < kGets; ++i) out << "url = \"" << Server().Url("/1k") << "\"\noutput = \"/dev/null\"\n";
    }
    std::string command = "curl -s -K '" + config.string() + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed (is the curl tool installed?)");
    std::filesystem::remove(config);
    state.SetItemsProcessed(state.iterations() * kGets);
}

void ClientDownload(benchmark::State& state) {
    auto file = Scratch("flarnow-http-bench-client.bin");
    BlockingClient c;
    for (auto _ : state) {
        auto request = Platform::HttpRequest::Get(Server().Url("/100m"));
        request.destination = file;
        request.timeouts = Platform::HttpTimeouts{};
        request.timeouts->total = std::chrono::minutes(5);
        auto r = c.Run(request);
        if (!r.Succeeded() || std::filesystem::file_size(file) != kLarge) state.SkipWithError(r.error.c_str());
    }
    std::filesystem::remove(file);
    state.SetBytesProcessed(state.iterations() * kLarge);
}

size_t ToFile(char* data, size_t size, size_t count, void* user) {
    return std::fwrite(data, size, count, static_cast<FILE*>(user)) * size;
}

void LibcurlDownload(benchmark::State& state) {
    auto file = Scratch("flarnow-http-bench-libcurl.bin");
    std::string url = Server().Url("/100m");
    CURL* curl = curl_easy_init();
    for (auto _ : state) {
        FILE* out = std::fopen(file.c_str(), "wb");
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &ToFile);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, out);
        CURLcode code = curl_easy_perform(curl);
        std::fclose(out);
        if (code != CURLE_OK || std::filesystem::file_size(file) != kLarge) state.SkipWithError("transfer failed");
    }
    curl_easy_cleanup(curl);
    std::filesystem::remove(file);
    state.SetBytesProcessed(state.iterations() * kLarge);
}

void CurlToolDownload(benchmark::State& state) {
    auto file = Scratch("flarnow-http-bench-tool.bin");
    std::string command = "curl -s -o '" + file.string() + "' '" + Server().Url("/100m") + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0 || std::filesystem::file_size(file) != kLarge)
            state.SkipWithError("curl failed (is the curl tool installed?)");
    std::filesystem::remove(file);
    state.SetBytesProcessed(state.iterations() * kLarge);
}

BENCHMARK(ClientGets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ClientBlockingGets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(LibcurlGets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(CurlToolGets)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ClientDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(LibcurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(CurlToolDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
