// Cost of committing preference changes to a real database file.
//
//   CommitFrame/<kind>/<n>: the end-of-frame commit after n writes of that kind
//     in the frame, each to its own key (n = 0 is the idle frame).
//   Save/AllChanged/<n>:    Save after every entry of an n-entry store changed.
//   Save/OneChanged/<n>:    Save after one entry of an n-entry store changed.
//   Open/<n>:               opening (checking and loading) an n-entry store.
// Only the measured call is timed; the writes before it are not.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/prefs/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;
using Engine::PreferenceStore;

// A database file in a fresh temp folder, removed afterwards.
class ScratchFile {
public:
    ScratchFile() {
        std::string pattern = (fs::temp_directory_path() / "prefs-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = pattern;
    }
    ~ScratchFile() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path File() const { return dir_ / "player.db"; }

private:
    fs::path dir_;
};

std::vector<std::string> MakeKeys(size_t n) {
    std::vector<std::string> keys;
    keys.reserve(n);
    for (size_t i = 0; i < n; ++i) keys.push_back("progress.level" + std::to_string(i) + ".best");
    return keys;
}

enum class Kind { Int, Float, String };

// Writes a value to every key that differs from the last round's (round = iteration).
void WriteAll(PreferenceStore& store, const std::vector<std::string>& keys, Kind kind, int round) {
    for (size_t i = 0; i < keys.size(); ++i) {
        const int v = round * 7919 + static_cast<int>(i);
        switch (kind) {
            case Kind::Int: store.SetInt(keys[i], v); break;
            case Kind::Float: store.SetFloat(keys[i], static_cast<float>(v) * 0.25f); break;
            case Kind::String: store.SetString(keys[i], "item-" + std::to_string(v)); break;
        }
    }
}

void CommitFrame(benchmark::State& state, Kind kind) {
    ScratchFile scratch;
    PreferenceStore store(scratch.File());
    const auto keys = MakeKeys(static_cast<size_t>(state.range(0)));
    WriteAll(store, keys, kind, 0);
    store.Save();
    int round = 1;
    for (auto _ : state) {
        if (!keys.empty()) {
            state.PauseTiming();
            WriteAll(store, keys, kind, round++);
            state.ResumeTiming();
        }
        store.CommitFrame();
    }
    if (store.PendingCount() != 0) state.SkipWithError("commit failed");
    state.counters["rows"] = static_cast<double>(keys.size());
}

void BM_CommitFrameInt(benchmark::State& state) { CommitFrame(state, Kind::Int); }
void BM_CommitFrameFloat(benchmark::State& state) { CommitFrame(state, Kind::Float); }
void BM_CommitFrameString(benchmark::State& state) { CommitFrame(state, Kind::String); }
BENCHMARK(BM_CommitFrameInt)->Name("CommitFrame/Int")->Arg(0)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitFrameFloat)->Name("CommitFrame/Float")->Arg(0)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CommitFrameString)->Name("CommitFrame/String")->Arg(0)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SaveAllChanged(benchmark::State& state) {
    ScratchFile scratch;
    PreferenceStore store(scratch.File());
    const auto keys = MakeKeys(static_cast<size_t>(state.range(0)));
    WriteAll(store, keys, Kind::Int, 0);
    store.Save();
    int round = 1;
    for (auto _ : state) {
        state.PauseTiming();
        WriteAll(store, keys, Kind::Int, round++);
        state.ResumeTiming();
        store.Save();
    }
    if (store.PendingCount() != 0) state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveAllChanged)->Name("Save/AllChanged")->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_SaveOneChanged(benchmark::State& state) {
    ScratchFile scratch;
    PreferenceStore store(scratch.File());
    const auto keys = MakeKeys(static_cast<size_t>(state.range(0)));
    WriteAll(store, keys, Kind::Int, 0);
    store.Save();
    int round = 1;
    for (auto _ : state) {
        store.SetInt(keys[static_cast<size_t>(round) % keys.size()], -round);
        ++round;
        store.Save();
    }
    if (store.PendingCount() != 0) state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveOneChanged)->Name("Save/OneChanged")->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_Open(benchmark::State& state) {
    ScratchFile scratch;
    const auto keys = MakeKeys(static_cast<size_t>(state.range(0)));
    {
        PreferenceStore store(scratch.File());
        WriteAll(store, keys, Kind::String, 0);
    }
    for (auto _ : state) {
        PreferenceStore store(scratch.File());
        benchmark::DoNotOptimize(store.HasKey(keys[0]));
    }
}
BENCHMARK(BM_Open)->Name("Open")->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
