#include "ads_sdk/Ads/StandInAdverts.h"

#include <nlohmann/json.hpp>

#include "engine/scene/GameObject.h"
#include "platform/device/Device.h"

namespace Tollane::Quilbo {
namespace {

// A function-local static is built on first use, so it does not depend on the initialization order
// of other files.
AdvertFactories& Installed() {
    static AdvertFactories factories;
    return factories;
}

// The callback is taken by value: the coroutine keeps its own copy across the suspension.
Engine::Routine FailNextFrame(std::function<void()> raise) {
    co_await Engine::Wait::NextFrame();
    raise();
}

}  // namespace

std::string ToString(AdType type) {
    switch (type) {
        case AdType::interstitial: return "interstitial";
        case AdType::rewarded: return "rewarded";
        case AdType::banner: return "banner";
    }
    // Reached for a value outside the enumerators, which is then written as its number.
    return std::to_string(static_cast<int>(type));
}

std::string ProviderObjectName(AdsProviderKind kind) {
    switch (kind) {
        case AdsProviderKind::MoPub: return "MoPubProvider";
        case AdsProviderKind::IronSource: return "IronSourceProvider";
        case AdsProviderKind::Huawei: return "HuaweiAdsService";
    }
    return "AdsProvider";
}

void SetAdvertFactories(AdvertFactories factories) { Installed() = std::move(factories); }

AdvertFactories CurrentAdvertFactories() {
    AdvertFactories factories = Installed();
    if (!factories.interstitial)
        factories.interstitial = [](Engine::GameObject& o) -> IInterstitialMechanism* {
            return o.AddComponent<StandInInterstitialMechanism>();
        };
    if (!factories.rewarded)
        factories.rewarded = [](Engine::GameObject& o) -> IRewardedMechanism* {
            return o.AddComponent<StandInRewardedMechanism>();
        };
    if (!factories.banner)
        factories.banner = [](Engine::GameObject& o) -> IBannerMechanism* {
            return o.AddComponent<StandInBannerMechanism>();
        };
    if (!factories.provider)
        factories.provider = [](Engine::GameObject& o, AdsProviderKind kind) -> IAdsProvider* {
            auto* provider = o.AddComponent<StandInAdsProvider>();
            provider->SetKind(kind);
            return provider;
        };
    return factories;
}

void StandInInterstitialMechanism::Show(const std::string&) {
    StartCoroutine(FailNextFrame([this] { FailEvent.Invoke(); }));
}

void StandInRewardedMechanism::Show(const std::string& placement) {
    // The placement is copied into the lambda because the caller's reference may be gone by the
    // next frame.
    StartCoroutine(FailNextFrame([this, placement] { FailEvent.Invoke(placement); }));
}

void StandInAdsProvider::Record(const std::string& method, const std::string& argument) {
    nlohmann::json args = nlohmann::json::array({ProviderObjectName(kind_)});
    // The argument must be JSON text, since parse throws on anything else. SetConsent(true) on the
    // default kind gives ["IronSourceProvider", true]; an empty argument leaves the name alone in
    // the array.
    if (!argument.empty()) args.push_back(nlohmann::json::parse(argument));
    ::Platform::Device::Current().journal().Record("Tollane.Quilbo.IAdsProvider", method, std::move(args));
}

void StandInAdsProvider::SetConsent(bool consent) {
    consents.push_back(consent);
    Record("SetConsent", consent ? "true" : "false");
}

void StandInAdsProvider::Initialize(const std::vector<std::string>& unitIds, bool autoCache) {
    ids = unitIds;
    autoCacheInterstitial = autoCache;
    // Both inner pairs begin with a string, so the library builds an object here, not an array of
    // arrays.
    nlohmann::json argument = {{"ids", unitIds}, {"autoCacheInterstitial", autoCache}};
    Record("Initialize", argument.dump());
}

void StandInAdsProvider::StartCachingInterstitial() {
    ++cachingRequests;
    Record("StartCachingInterstitial", "");
}

}  // namespace Tollane::Quilbo
