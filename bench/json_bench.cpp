// Parse and write of a 1 MB configuration document: the framework JSON next to
// nlohmann-json on the same bytes.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

#include "core_services/serialization/Json.h"

namespace {

using Pelmark::Serialization::Json::Json;

/// A configuration shaped like the shipped one: translations for ten languages plus
/// lists of records with numbers, booleans and nested objects, about 1 MB.
const std::string& Document() {
    static const std::string text = [] {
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
            out += R"({"identifier":"res_)" + std::to_string(r) +
                   R"(","defaultVariant":{"requiredVersion":)" + std::to_string(r % 17) +
                   R"(,"scale":)" + std::to_string(r) + ".25e-3" +
                   R"(,"enabled":true,"tags":[1,2,3,null,false]}})";
        }
        out += "]}}";
        return out;
    }();
    return text;
}

void FrameworkParse(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) benchmark::DoNotOptimize(Json::GetPropertyTreeFromJson(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void NlohmannParse(benchmark::State& state) {
    const std::string& text = Document();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void FrameworkWrite(benchmark::State& state) {
    const auto tree = Json::GetPropertyTreeFromJson(Document());
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = Json::GetJsonFromPropertyTree(*tree);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void NlohmannWrite(benchmark::State& state) {
    const auto json = nlohmann::json::parse(Document());
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = json.dump();
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

BENCHMARK(FrameworkParse)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannParse)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameworkWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(NlohmannWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
