// Throughput of the main-thread dispatcher: four producer threads post actions
// while the main thread drains the queue, as the component host does per frame.

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core_services/Threading/ThreadUtility.h"

namespace {

using Pelmark::Utility::ThreadUtility;

void FourProducersOneConsumer(benchmark::State& state) {
    const int producers = 4;
    const int perProducer = static_cast<int>(state.range(0));
    ThreadUtility::SetMainThreadId();
    ThreadUtility::InvokeAwaitingCallbacks();
    for (auto _ : state) {
        std::atomic<long> ran{0};
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p)
            threads.emplace_back([&] {
                for (int i = 0; i < perProducer; ++i)
                    ThreadUtility::ExecuteOnMainThread([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
            });
        const long total = static_cast<long>(producers) * perProducer;
        while (ran.load(std::memory_order_relaxed) < total) ThreadUtility::InvokeAwaitingCallbacks();
        for (auto& t : threads) t.join();
    }
    state.SetItemsProcessed(state.iterations() * producers * perProducer);
}
BENCHMARK(FourProducersOneConsumer)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
