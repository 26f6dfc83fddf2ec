// Cross-promotion costs:
// - selection: the next ready creative and the availability question over one
//   placement queue, with only the last creative ready (the whole queue is
//   walked) and a filter consulted for every creative tested;
// - prefetch: 100 creatives of 512 KiB prefetched from a loopback server through
//   the download manager and the core's asset service (temporary downloads into
//   the cache, with their sidecars), against the same 100 downloads through
//   libcurl alone (one multi handle, as many connections as the manager runs
//   downloads at once). Both are given 3 (the shipped setting) and 8 at once.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core_services/CoreTypes.h"
#include "core_services/Initialization/Core.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "cross_promotion/Assets/AssetsDownloadManager.h"
#include "cross_promotion/Controllers/AdQueue.h"
#include "engine/EngineTypes.h"
#include "engine/core/Debug.h"
#include "engine/testing/TestWorld.h"

using namespace Pelmark::CrossPromo;

namespace {

// Builds a queue of `n` creatives of which only the last has a local file path, so with 1000 a
// search has 999 unready ones before it. The filter refuses empty identifiers and so lets all of
// these through; its calls are part of the measured time.
std::unique_ptr<AdQueue> MakeQueue(int n) {
    auto queue = std::make_unique<AdQueue>("default", [](const AdData& d) { return !d.internalIdentifier.empty(); },
                                           nullptr);
    for (int i = 0; i < n; ++i) {
        auto data = std::make_shared<AdData>();
        data->internalIdentifier = "com.promo." + std::to_string(i);
        data->remoteContentAssetUrl = "http://127.0.0.1/" + std::to_string(i) + ".mp4";
        if (i == n - 1) data->localContentAssetUrl = "/cache/last.mp4";
        queue->Add(data);
    }
    return queue;
}

void BM_GetNextReadyCreative(benchmark::State& state) {
    auto queue = MakeQueue(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(queue->GetNextReadyQueueElement(false, true));
}
// The tenfold steps show how the cost grows with the queue: a plain walk to the last creative
// takes about ten times as long at each step.
BENCHMARK(BM_GetNextReadyCreative)->Arg(10)->Arg(100)->Arg(1000);

void BM_IsNextAdAvailable(benchmark::State& state) {
    auto queue = MakeQueue(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(queue->IsNextAdAvailable(false, true));
}
BENCHMARK(BM_IsNextAdAvailable)->Arg(10)->Arg(100)->Arg(1000);

constexpr int kCreatives = 100;
// Built once and used for every response: 512 * 1024 = 524,288 bytes, so a round of 100 creatives
// moves 52,428,800 bytes.
const std::string& Creative() {
    static const std::string body(512 * 1024, 'v');
    return body;
}

/// A loopback server of creatives, alive for the whole program.
class Server {
public:
    static Server& Get() {
        static Server server;
        return server;
    }
    /// A new address for every round, so that no round finds the last one's files in the cache.
    std::string Url(int round, int i) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/creative/" + std::to_string(round) + "/" +
               std::to_string(i) + ".mp4";
    }

private:
    // Binds before the thread starts, so `port_` is known to Url(), and returns only when the
    // server is running, so that the first round's requests find it listening.
    Server() {
        server_.new_task_queue = [] { return new httplib::ThreadPool(16); };
        server_.Get(R"(/creative/(\d+)/(\d+)\.mp4)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(Creative(), "video/mp4");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() ends the listening call, which lets the join return; a thread still joinable at its
    // destruction would end the program.
    ~Server() {
        server_.stop();
        thread_.join();
    }
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

void BM_PrefetchThroughManager(benchmark::State& state) {
    Engine::TestWorld world;
    Engine::Debug::SetEcho(false);  // the manager logs every received asset
    // Written before the restart, so that the config is in place when the core starts.
    world.WriteAsset("Resources/Core/config.json", R"({"diagnostics":{"throwExceptions":false}})");
    world.Restart();
    bool started = false;
    // `started` is read straight after the call, so only a callback that runs inside Initialize
    // counts as a start.
    Pelmark::Core::Initialize([&](bool ok) { started = ok; });
    if (!started) {
        state.SkipWithError("the core did not start");
        return;
    }
    Server& server = Server::Get();
    int round = 0;
    for (auto _ : state) {
        AssetsDownloadManager manager;
        manager.SetMaximumActiveDownloads(static_cast<int>(state.range(0)));
        std::vector<std::shared_ptr<AdData>> creatives;
        ++round;
        for (int i = 0; i < kCreatives; ++i) {
            auto data = std::make_shared<AdData>();
            data->internalIdentifier = "com.promo." + std::to_string(i);
            data->remoteContentAssetUrl = server.Url(round, i);
            creatives.push_back(data);
            manager.QueueAssetDownload(data->remoteContentAssetUrl, true, data, i);
        }
        // A failed creative counts as settled too; otherwise one failure would keep the loop below
        // waiting for ever.
        const auto settled = [&] {
            for (const auto& c : creatives)
                if (!c->IsReady() && !c->failed) return false;
            return true;
        };
        while (!settled()) {
            // Frames are stepped by hand, as no game loop runs here; the short sleep leaves
            // processor time to the server's threads between them.
            world.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        for (const auto& c : creatives)
            if (c->failed) state.SkipWithError("a creative failed");
    }
    Pelmark::Core::Deinitialize();
    state.SetBytesProcessed(state.iterations() * kCreatives * static_cast<int64_t>(Creative().size()));
}
// Real time, because waiting on the network and the work of the server's threads are not in this
// thread's CPU time. With 5 iterations fixed, a run moves 5 * 52,428,800 = 262,144,000 bytes.
BENCHMARK(BM_PrefetchThroughManager)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// curl wants the number of bytes taken while fwrite counts items, hence the factor. A smaller
// number than curl handed over makes it stop that transfer with an error.
size_t WriteFile(char* data, size_t size, size_t count, void* user) {
    return std::fwrite(data, size, count, static_cast<std::FILE*>(user)) * size;
}

void BM_PrefetchWithCurlAlone(benchmark::State& state) {
    namespace fs = std::filesystem;
    Server& server = Server::Get();
    const fs::path folder = fs::temp_directory_path() / ("flarnow-prefetch-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int round = 0;
    for (auto _ : state) {
        ++round;
        CURLM* multi = curl_multi_init();
        // The option is read as a long from variable arguments, so the cast is needed. All 100
        // handles are added at once; those above the limit wait inside curl for a free connection.
        curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(state.range(0)));
        std::vector<CURL*> handles;
        std::vector<std::FILE*> files;
        for (int i = 0; i < kCreatives; ++i) {
            CURL* curl = curl_easy_init();
            std::FILE* file = std::fopen((folder / (std::to_string(i) + ".mp4")).c_str(), "wb");
            // curl keeps its own copy of the URL, so the temporary string may end with this
            // statement.
            curl_easy_setopt(curl, CURLOPT_URL, server.Url(round, i).c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteFile);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, file);
            curl_multi_add_handle(multi, curl);
            handles.push_back(curl);
            files.push_back(file);
        }
        int running = 0;
        do {
            curl_multi_perform(multi, &running);
            // Sleeps until a transfer has something to do, at most 100 ms, instead of spinning;
            // skipped once nothing runs, so the loop ends without a last wait.
            if (running) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        } while (running);
        for (int i = 0; i < kCreatives; ++i) {
            long status = 0;
            curl_easy_getinfo(handles[static_cast<size_t>(i)], CURLINFO_RESPONSE_CODE, &status);
            // A transfer that got no response at all leaves 0 here and counts as failed too.
            if (status != 200) state.SkipWithError("a download failed");
            // The handle leaves the multi handle before its own cleanup, and its file is closed
            // last, when no transfer can write to it any more.
            curl_multi_remove_handle(multi, handles[static_cast<size_t>(i)]);
            curl_easy_cleanup(handles[static_cast<size_t>(i)]);
            std::fclose(files[static_cast<size_t>(i)]);
        }
        curl_multi_cleanup(multi);
    }
    fs::remove_all(folder);
    state.SetBytesProcessed(state.iterations() * kCreatives * static_cast<int64_t>(Creative().size()));
}
BENCHMARK(BM_PrefetchWithCurlAlone)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // The core's services as the game registers them (the asset service does the downloads).
    Engine::RegisterTypes();
    Pelmark::RegisterCoreTypes();
    Pelmark::RegisterServiceTypes({});
    benchmark::Initialize(&argc, argv);
    // A mistyped flag ends the program with 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
