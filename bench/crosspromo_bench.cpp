// Cross-promotion selection cost: the next ready creative and the availability
// question over one placement queue, with only the last creative ready (the
// whole queue is walked) and a filter consulted for every creative tested.
#include <benchmark/benchmark.h>

#include <memory>

#include "cross_promotion/Controllers/AdQueue.h"

using namespace Pelmark::CrossPromo;

namespace {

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
BENCHMARK(BM_GetNextReadyCreative)->Arg(10)->Arg(100)->Arg(1000);

void BM_IsNextAdAvailable(benchmark::State& state) {
    auto queue = MakeQueue(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(queue->IsNextAdAvailable(false, true));
}
BENCHMARK(BM_IsNextAdAvailable)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
