// Advert costs per frame and of the impression queue:
// - a frame of a world holding the three placement mechanisms, the IronSource
//   provider (with its banner on screen and the refresh timer running) and the
//   impression tracker idle, against the same frame of an empty world;
// - the same frame while the tracker's upload is in flight (a loopback server
//   that holds the request);
// - the banner mechanism's own per-frame check;
// - storing and committing an impression queue of 1,000 records.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include "ads_sdk/Ads/AdImpressionTracker.h"
#include "ads_sdk/Ads/BannerMechanism.h"
#include "ads_sdk/Ads/InterstitialMechanism.h"
#include "ads_sdk/Ads/IronSourceProvider.h"
#include "ads_sdk/Ads/RewardedMechanism.h"
#include "ads_sdk/Firebase/FirebaseBinding.h"
#include "ads_sdk/SdkTypes.h"
#include "engine/EngineTypes.h"
#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "platform/testing/LoopbackServer.h"
#include "platform/testing/PlatformHarness.h"

using namespace Tollane::Quilbo;

namespace {

struct Adverts {
    explicit Adverts(const std::string& server = {}) : h(Profile(server)) {
        FirebaseBinding::SetConsent(true);
        interstitial = Engine::GameObject::Create("InterstitialMechanism")->AddComponent<InterstitialMechanism>();
        rewarded = Engine::GameObject::Create("RewardedMechanism")->AddComponent<RewardedMechanism>();
        banner = Engine::GameObject::Create("BannerMechanism")->AddComponent<BannerMechanism>();
        provider = Engine::GameObject::Create("IronSourceProvider")->AddComponent<IronSourceProvider>();
        interstitial->Initialize();
        rewarded->Initialize();
        provider->SetConsent(true);
        provider->Initialize({"bench-key"}, true);
        interstitial->SetProvider(provider);
        rewarded->SetProvider(provider);
        banner->SetProvider(provider);
        h.Step(10);
        banner->ShowBanner();
        h.Step(10);
    }
    static Platform::DeviceProfile Profile(const std::string& server) {
        Platform::DeviceProfile p;
        p.servers.impressions = server;
        return p;
    }
    Platform::PlatformHarness h;
    InterstitialMechanism* interstitial;
    RewardedMechanism* rewarded;
    BannerMechanism* banner;
    IronSourceProvider* provider;
};

void BM_EmptyFrame(benchmark::State& state) {
    Platform::PlatformHarness h;
    for (auto _ : state) h.Step();
}
BENCHMARK(BM_EmptyFrame);

void BM_AdvertsIdleFrame(benchmark::State& state) {
    Adverts a;
    for (auto _ : state) a.h.Step();
}
BENCHMARK(BM_AdvertsIdleFrame);

void BM_AdvertsFrameDuringUpload(benchmark::State& state) {
    Platform::LoopbackServer server;
    server.server().Post(".*", [&server](const httplib::Request&, httplib::Response& res) {
        while (server.SleepUnlessStopping(20)) {
        }
        res.status = 500;
    });
    server.Start();
    Adverts a(server.Url(""));
    auto* tracker = a.provider->impressionTracker();
    tracker->TrackImpression({{"id", "bench"}}, "IronSource", 0.01);
    a.h.StepUntilReal([&] { return tracker->impressionSending(); }, 5);
    for (auto _ : state) a.h.Step();
    state.counters["sending"] = tracker->impressionSending();
}
BENCHMARK(BM_AdvertsFrameDuringUpload);

void BM_BannerCheck(benchmark::State& state) {
    Adverts a;
    for (auto _ : state) a.banner->Update();
}
BENCHMARK(BM_BannerCheck);

void BM_StoreAndCommitQueue(benchmark::State& state) {
    Adverts a;  // no server: the records stay queued
    auto* tracker = a.provider->impressionTracker();
    for (int i = 0; i < state.range(0); ++i)
        tracker->TrackImpression({{"id", "imp-" + std::to_string(i)}, {"adunit_format", "Rewarded Video"},
                                  {"network_name", "Bench"}, {"publisher_revenue", 0.0123}, {"country", "US"}},
                                 "IronSource", std::nullopt);
    for (auto _ : state) tracker->SerializeImpressions(true);
    state.counters["records"] = double(tracker->impressionList().size());
}
BENCHMARK(BM_StoreAndCommitQueue)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Engine::Debug::SetEcho(false);
    Engine::RegisterTypes();
    RegisterSdkTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
