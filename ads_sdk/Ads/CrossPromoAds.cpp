/*
 * Small helpers for the advert mechanisms: fetching a cross-promotion advert, delaying an action
 * by a frame, following remote settings and accepting a provider once. They keep no state of their
 * own; what they change is the caller's slot or interval, or the handler list of the
 * remote-configuration event.
 */
#include "ads_sdk/Ads/CrossPromoAds.h"

#include "core_services/Initialization/Core.h"
#include "cross_promotion/CrossPromoService.h"
#include "engine/core/Debug.h"

namespace Tollane::Quilbo {

std::shared_ptr<Pelmark::CrossPromo::IAd> GetCrossPromoAd(Pelmark::CrossPromo::AdUnit unit) {
    auto service = Pelmark::Core::GetService<Pelmark::CrossPromo::CrossPromoService>();
    if (!service || !service->IsInitialized()) return nullptr;
    try {
        return service->GetAd(unit);
    } catch (const std::exception& e) {
        Engine::Debug::LogWarning(std::string("[Ads] cross-promotion advert not available: ") + e.what());
        return nullptr;
    }
}

}  // namespace Tollane::Quilbo

#include <charconv>
#include <cstdint>

#include "ads_sdk/SdkSettings.h"

namespace Tollane::Quilbo {

// The by-value parameter lives in the coroutine frame, so the callable outlasts the caller's
// temporary.
Engine::Routine NextFrameThen(std::function<void()> action) {
    co_await Engine::Wait::NextFrame();
    action();
}

std::optional<int> ParseInt32Setting(const std::string& text) {
    auto value = ParseInvariantInt(text);
    // The range is checked before the cast: "3000000000" gives no value instead of a wrapped
    // number.
    if (!value || *value < INT32_MIN || *value > INT32_MAX) return std::nullopt;
    return static_cast<int>(*value);
}

}  // namespace Tollane::Quilbo

#include "ads_sdk/Ads/AdsInterfaces.h"
#include "ads_sdk/Firebase/FirebaseRemoteConfig.h"
#include "ads_sdk/QBSDK.h"

namespace Tollane::Quilbo {
namespace {
const char kRemoteConfigTag = 0;
}

void FollowRemoteConfig(const void* owner, std::function<void()> read) {
    read();
    auto& fetched = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent;
    // One key per owner means a second call replaces the earlier handler instead of reading twice
    // per fetch.
    fetched.RemoveKey(Engine::DelegateKey::Make(owner, &kRemoteConfigTag));
    fetched.Add(Engine::Delegate<void()>::Keyed(owner, &kRemoteConfigTag, std::move(read)));
}

void StopFollowingRemoteConfig(const void* owner) {
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.RemoveKey(
        Engine::DelegateKey::Make(owner, &kRemoteConfigTag));
}

bool ReadRemoteInterval(const std::string& key, int& interval) {
    const std::string text = QBSDK::GetParameter(key);
    if (text.empty()) return false;
    // "3" gives 3 and "abc" gives -1, which the interstitial mechanism treats as cross-promotion
    // switched off.
    interval = ParseInt32Setting(text).value_or(-1);
    return true;
}

bool TakeProvider(IAdsProvider*& slot, IAdsProvider* provider) {
    // True comes back at most once per slot while it stays filled, so callers can hang their event
    // subscriptions on it.
    if (slot || !provider) return false;
    slot = provider;
    return true;
}

}  // namespace Tollane::Quilbo
