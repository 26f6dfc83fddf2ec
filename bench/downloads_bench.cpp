// Downloads and the asset cache: a cached look-up of a temporary resource, the
// start-up cleanup over a large cache, and 100 concurrent 1 MB loopback
// downloads through FileDownloadRequest against the same with libcurl alone
// (one multi handle with as many connections as the request layer has
// workers). The ratio of the two download figures is the cost of the
// request layer (partial file, rename, fsync, events).

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core_services/Assets/AssetsService.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "core_services/Threading/ThreadUtility.h"
#include "core_services/Web/FileDownloadRequest.h"
#include "core_services/utility/Application.h"
#include "engine/testing/TestWorld.h"

namespace {

namespace fs = std::filesystem;
using namespace Pelmark;

constexpr int kDownloads = 100;
// Builds the 1,048,576-byte body once, on the first call; initialising a local static is
// thread-safe, so the server's pool threads can share it.
const std::string& Megabyte() {
    static const std::string body(1 << 20, 'm');
    return body;
}

/// A loopback server with one 1 MB route, alive for the whole program.
class Server {
public:
    // The first call pays for binding and starting the server, so both download benchmarks call
    // this before their timed loop.
    static Server& Get() {
        static Server server;
        return server;
    }
    // The number only makes the addresses differ: the route matches any digits and its handler
    // ignores them, so every index yields the same body.
    std::string Url(int i) const { return "http://127.0.0.1:" + std::to_string(port_) + "/mb/" + std::to_string(i); }

private:
    Server() {
        server_.new_task_queue = [] { return new httplib::ThreadPool(32); };
        server_.Get(R"(/mb/(\d+))", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Megabyte(), "application/octet-stream");
        });
        // Binding comes before the thread starts, so the port is already known when Url() builds
        // an address.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind blocks until stop() is called, hence its own thread; the wait below
        // keeps the constructor from returning before the server runs.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() {
        // Ends the listening loop; without it the join below would never return.
        server_.stop();
        thread_.join();
    }
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

void CachedTemporaryLookup(benchmark::State& state) {
    Engine::TestWorld world;
    RegisterServiceTypes();
    auto service = std::make_shared<Assets::AssetsService>();
    service->Initialize();
    const std::string url = "https://cdn.example/media/creative_17.mp4";
    const std::string base = Assets::AssetsCache::TemporaryBasePath(url);
    const fs::path root = Pelmark::Platform::Application::PersistentDataPath();
    fs::create_directories(root / "Temp");
    // The fileSize of 4 matches the four bytes of "clip" written next. Each temporary stream
    // closes at the end of its statement, so both files are complete before the first look-up.
    std::ofstream(root / (base + ".meta")) << R"({"fileVersion":1,"mimeType":"video/mp4","fileExtension":".mp4","fileSize":4})";
    std::ofstream(root / (base + ".mp4")) << "clip";
    for (auto _ : state) {
        bool ok = false;
        // The callback writes to a local of this iteration by reference, so it must run before the
        // iteration ends.
        service->DownloadTemporaryResource(url, 1, {}, [&](const auto& request) { ok = !request->DestinationPath().empty(); },
                                           {});
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(CachedTemporaryLookup)->Unit(benchmark::kMicrosecond);

// The files are written once, outside the timing: 5,000 entries make 10,000 files. Every iteration
// builds a new service over the same folder, so the figures are comparable only while the entries
// survive each pass.
void StartUpCleanup(benchmark::State& state) {
    Engine::TestWorld world;
    RegisterServiceTypes();
    const fs::path temp = fs::path(Pelmark::Platform::Application::PersistentDataPath()) / "Temp";
    fs::create_directories(temp);
    for (int i = 0; i < state.range(0); ++i) {
        const std::string name = "entry_" + std::to_string(i);
        std::ofstream(temp / (name + ".meta"))
            << R"({"fileVersion":1,"mimeType":"image/png","fileExtension":".png","fileSize":1,"lastUseTime":"2026-01-01T00:00:00"})";
        std::ofstream(temp / (name + ".png")) << "p";
    }
    for (auto _ : state) {
        auto service = std::make_shared<Assets::AssetsService>();
        service->Initialize();  // nothing is old enough to go: every sidecar is read
        benchmark::DoNotOptimize(service.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StartUpCleanup)->Arg(5000)->Unit(benchmark::kMillisecond);

void HundredDownloadsThroughRequests(benchmark::State& state) {
    Engine::TestWorld world;
    Server& server = Server::Get();
    const fs::path folder = world.tempDir() / "downloads";
    for (auto _ : state) {
        // The handlers capture both counters by reference; waiting for all completions keeps these
        // locals alive while they are in use. They are atomic because this thread only sleeps
        // meanwhile and runs no handlers itself.
        std::atomic<int> done{0}, failed{0};
        std::vector<std::shared_ptr<Web::FileDownloadRequest>> requests;
        for (int i = 0; i < kDownloads; ++i) {
            auto request = Web::FileDownloadRequest::Create(server.Url(i), (folder / std::to_string(i)).string(), 30000);
            // Every iteration downloads to the same 100 paths, so from the second one on the files
            // already exist.
            request->OverwriteIfExists = true;
            request->Executed += [&](Web::FileDownloadRequest& r) {
                // A status of 0 means success here. The failure is counted before done, so once
                // done reaches 100 no failure is still uncounted.
                if (r.StatusCode() != 0) ++failed;
                ++done;
            };
            requests.push_back(request);
        }
        // Starts only after every request has its handler, so no completion can be missed.
        for (auto& request : requests) request->StartDownload();
        while (done.load() < kDownloads) std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (failed) state.SkipWithError("a download failed");
    }
    state.SetBytesProcessed(state.iterations() * kDownloads * static_cast<int64_t>(Megabyte().size()));
}
// Real time is used because the transfers run while this thread sleeps, which its CPU time would
// hardly show.
BENCHMARK(HundredDownloadsThroughRequests)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// fwrite returns whole items, so multiplying by size gives bytes. libcurl aborts the transfer if
// the result differs from the amount it passed in, which is how a short write surfaces.
size_t WriteFile(char* data, size_t size, size_t count, void* user) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(user)) * size;
}

void HundredDownloadsWithCurlAlone(benchmark::State& state) {
    Server& server = Server::Get();
    const fs::path folder = fs::temp_directory_path() / "flarnow-curl-bench";
    fs::create_directories(folder);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (auto _ : state) {
        // A new multi handle per iteration starts without open connections, so each iteration pays
        // for connecting again.
        CURLM* multi = curl_multi_init();
        // As many connections as the request layer's workers, each reused.
        curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(Web::FileDownloadRequest::WorkerCount()));
        std::vector<CURL*> handles;
        std::vector<std::FILE*> files;
        for (int i = 0; i < kDownloads; ++i) {
            CURL* curl = curl_easy_init();
            std::FILE* file = std::fopen((folder / std::to_string(i)).c_str(), "wb");
            // libcurl copies the address, so the temporary string may go at the end of the
            // statement. The file pointer set below is not copied in that way: the file must stay
            // open until its transfer is over.
            curl_easy_setopt(curl, CURLOPT_URL, server.Url(i).c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteFile);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
            curl_multi_add_handle(multi, curl);
            handles.push_back(curl);
            files.push_back(file);
        }
        int running = 0;
        do {
            curl_multi_perform(multi, &running);
            // Sleeps until a socket is active, for at most 100 ms, instead of spinning; skipped
            // once nothing is running, so the last pass adds no wait.
            if (running) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        } while (running);
        for (int i = 0; i < kDownloads; ++i) {
            curl_multi_remove_handle(multi, handles[i]);
            curl_easy_cleanup(handles[i]);
            // Closing flushes what stdio still buffers, so that write falls inside the measured
            // time.
            std::fclose(files[i]);
        }
        curl_multi_cleanup(multi);
    }
    fs::remove_all(folder);
    state.SetBytesProcessed(state.iterations() * kDownloads * static_cast<int64_t>(Megabyte().size()));
}
BENCHMARK(HundredDownloadsWithCurlAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
