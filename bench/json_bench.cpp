// Parse and write of about 1 MB of JSON: the framework JSON next to nlohmann-json
// and simdjson on the same bytes. Three documents, each minified and pretty:
//   Synthetic  translations for ten languages plus a list of records (the 1 MB
//              configuration the localization and asset cache read);
//   Shipped    the shipped framework configuration (Core/config.json) repeated
//              in an array up to 1 MB.
// Every parse also reports the heap allocations it made per JSON value.
//
// Run from the repository (the repetitions of the parsers interleaved, so that a
// change of the machine's load during the run falls on both sides of a ratio):
//   build-release/bench/json_bench --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "core_services/serialization/Json.h"
#include "core_services/serialization/JsonUtility.h"

// Counts every heap allocation of the process, so a benchmark can report how
// many a parse makes. (g++ takes the inlined malloc/free pair of the replaced
// operators for a mismatch.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long long> allocations{0};
}
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Pelmark::Serialization::Json::Json;
using Pelmark::Serialization::Json::JsonUtility;

std::string Synthetic() {
    std::string out = R"({"servicesFacade":{"initializeCoreAutomatically":false,"servicesConfig":{"assetsServiceType":"Pelmark.Assets.AssetsService"}},)";
    out += R"("localization":{"defaultLanguage":"English","languageTranslationsCollection":{)";
    const char* languages[] = {"english", "german", "french", "spanish", "italian",
                               "polish", "turkish", "russian", "arabic", "japanese"};
    int key = 0;
    for (int l = 0; l < 10; ++l) {
        if (l) out += ',';
        out += '"';
        out += languages[l];
        out += "\":{";
        for (int k = 0; k < 1400; ++k, ++key) {
            if (k) out += ',';
            out += "\"key_" + std::to_string(k) + "\":\"Translated text number " + std::to_string(key) +
                   " with \\\"quotes\\\" and caf\xC3\xA9 \\u00e9\"";
        }
        out += '}';
    }
    out += R"(}},"CoreAssets":{"timeout":60000,"resources":[)";
    for (int r = 0; r < 800; ++r) {
        if (r) out += ',';
        out += R"({"identifier":"res_)" + std::to_string(r) + R"(","defaultVariant":{"requiredVersion":)" +
               std::to_string(r % 17) + R"(,"scale":)" + std::to_string(r) + ".25e-3" +
               R"(,"enabled":true,"tags":[1,2,3,null,false]}})";
    }
    out += "]}}";
    return out;
}

/// The shipped configuration as it is in the repository (pretty, two-space indents).
std::string ShippedConfig() {
    const char* env = std::getenv("FLARNOW_ASSETS");
    // FLARNOW_ASSETS, else the repository's assets beside this file, else ./assets.
    std::filesystem::path assets =
        env ? std::filesystem::path(env) : std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
    if (!env && !std::filesystem::exists(assets)) assets = "assets";
    std::ifstream in(assets / "Resources/Core/config.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().empty()) {
        std::fprintf(stderr, "json_bench: cannot read %s\n", (assets / "Resources/Core/config.json").c_str());
        std::exit(1);
    }
    return text.str();
}

/// `[copy,copy,...]` of one document up to about 1 MB.
std::string Repeated(const std::string& one) {
    std::string out = "[";
    while (out.size() < 1000000) {
        if (out.size() > 1) out += ",\n";
        out += one;
    }
    out += "]";
    return out;
}

enum Doc { kSyntheticMin, kSyntheticPretty, kShippedMin, kShippedPretty };

const std::string& Document(int which) {
    static const std::array<std::string, 4> all = [] {
        const std::string synthetic = Synthetic();
        const std::string shipped = Repeated(ShippedConfig());
        return std::array<std::string, 4>{synthetic, nlohmann::json::parse(synthetic).dump(2),
                                          nlohmann::json::parse(shipped).dump(), shipped};
    }();
    return all[static_cast<std::size_t>(which)];
}

long long CountValues(const nlohmann::json& j) {
    long long n = 1;
    if (j.is_structured())
        for (const auto& item : j) n += CountValues(item);
    return n;
}

void Label(benchmark::State& state) {
    static const char* names[] = {"synthetic/min", "synthetic/pretty", "shipped/min", "shipped/pretty"};
    state.SetLabel(names[state.range(0)]);
}

template <typename Parse>
void RunParse(benchmark::State& state, Parse parse) {
    const std::string& text = Document(static_cast<int>(state.range(0)));
    const long long values = CountValues(nlohmann::json::parse(text));
    long long made = 0;
    for (auto _ : state) {
        const long long before = allocations.load(std::memory_order_relaxed);
        parse(text);
        made = allocations.load(std::memory_order_relaxed) - before;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["allocs_per_value"] = static_cast<double>(made) / static_cast<double>(values);
    Label(state);
}

void FrameworkParse(benchmark::State& state) {
    RunParse(state, [](const std::string& text) { benchmark::DoNotOptimize(Json::GetPropertyTreeFromJson(text)); });
}

void NlohmannParse(benchmark::State& state) {
    RunParse(state, [](const std::string& text) { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
}

void SimdjsonParse(benchmark::State& state) {
    simdjson::dom::parser parser;
    RunParse(state, [&parser](const std::string& text) {
        simdjson::dom::element root;
        if (parser.parse(text).get(root)) std::abort();
        benchmark::DoNotOptimize(root);
    });
}

template <typename Write>
void RunWrite(benchmark::State& state, Write write) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = write();
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    Label(state);
}

void FrameworkWrite(benchmark::State& state) {
    const auto tree = Json::GetPropertyTreeFromJson(Document(static_cast<int>(state.range(0))));
    RunWrite(state, [&] { return Json::GetJsonFromPropertyTree(*tree); });
}

void NlohmannWrite(benchmark::State& state) {
    const auto json = nlohmann::json::parse(Document(static_cast<int>(state.range(0))));
    RunWrite(state, [&] { return json.dump(); });
}

void SimdjsonWrite(benchmark::State& state) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(Document(static_cast<int>(state.range(0)))).get(root)) std::abort();
    RunWrite(state, [&] { return simdjson::to_string(root); });
}

/// The framework's indented form of a tree (compact write, then pretty print).
void FrameworkWritePretty(benchmark::State& state) {
    const auto tree = Json::GetPropertyTreeFromJson(Document(static_cast<int>(state.range(0))));
    RunWrite(state, [&] { return JsonUtility::PrettyPrintJson(Json::GetJsonFromPropertyTree(*tree)); });
}

void NlohmannWritePretty(benchmark::State& state) {
    const auto json = nlohmann::json::parse(Document(static_cast<int>(state.range(0))));
    RunWrite(state, [&] { return json.dump(1, '\t'); });
}

/// One look-up through a large branch (a translation) and one through a small one.
void FrameworkLookup(benchmark::State& state) {
    const auto tree = Json::GetPropertyTreeFromJson(Document(kSyntheticMin));
    const auto english = tree->GetPropertyTree("localization/languageTranslationsCollection/english");
    int k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(english->GetProperty("key_" + std::to_string(k)));
        k = (k + 1) % 1400;
    }
}

#define DOCS Arg(kSyntheticMin)->Arg(kSyntheticPretty)->Arg(kShippedMin)->Arg(kShippedPretty)->Unit(benchmark::kMillisecond)
BENCHMARK(FrameworkParse)->DOCS;
BENCHMARK(NlohmannParse)->DOCS;
BENCHMARK(SimdjsonParse)->DOCS;
BENCHMARK(FrameworkWrite)->Arg(kSyntheticMin)->Arg(kShippedMin)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannWrite)->Arg(kSyntheticMin)->Arg(kShippedMin)->Unit(benchmark::kMillisecond);
BENCHMARK(SimdjsonWrite)->Arg(kSyntheticMin)->Arg(kShippedMin)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameworkWritePretty)->Arg(kSyntheticMin)->Arg(kShippedMin)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannWritePretty)->Arg(kSyntheticMin)->Arg(kShippedMin)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameworkLookup);

}  // namespace

BENCHMARK_MAIN();
