/*
 * Supplies the components behind the advert interfaces and the texts for their enums.
 * CurrentAdvertFactories fills the gaps in the set stored by SetAdvertFactories with the entries
 * of AdvertImplementations, so its caller finds each factory callable. The stored set is the only
 * shared state.
 */
#include "ads_sdk/Ads/AdsInterfaces.h"

#include "ads_sdk/Ads/BannerMechanism.h"
#include "ads_sdk/Ads/HuaweiAdsService.h"
#include "ads_sdk/Ads/InterstitialMechanism.h"
#include "ads_sdk/Ads/IronSourceProvider.h"
#include "ads_sdk/Ads/MoPubProvider.h"
#include "ads_sdk/Ads/RewardedMechanism.h"
#include "engine/scene/GameObject.h"

namespace Tollane::Quilbo {
namespace {

// A function-local static is built at first use, so installing factories during static
// initialisation works too.
AdvertFactories& Installed() {
    static AdvertFactories factories;
    return factories;
}

}  // namespace

std::string ToString(AdType type) {
    switch (type) {
        case AdType::interstitial: return "interstitial";
        case AdType::rewarded: return "rewarded";
        case AdType::banner: return "banner";
    }
    // A value outside the enum gives its number, for example "7".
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

AdvertFactories AdvertImplementations() {
    AdvertFactories factories;
    factories.interstitial = [](Engine::GameObject& o) -> IInterstitialMechanism* {
        return o.AddComponent<InterstitialMechanism>();
    };
    factories.rewarded = [](Engine::GameObject& o) -> IRewardedMechanism* { return o.AddComponent<RewardedMechanism>(); };
    factories.banner = [](Engine::GameObject& o) -> IBannerMechanism* { return o.AddComponent<BannerMechanism>(); };
    factories.provider = [](Engine::GameObject& o, AdsProviderKind kind) -> IAdsProvider* {
        switch (kind) {
            case AdsProviderKind::MoPub: return o.AddComponent<MoPubProvider>();
            case AdsProviderKind::Huawei: return o.AddComponent<HuaweiAdsService>();
            // Leaves the switch to share the return below with values outside the enum, so a
            // component is added in every case.
            case AdsProviderKind::IronSource: break;
        }
        return o.AddComponent<IronSourceProvider>();
    };
    return factories;
}

// Replaces the whole set: a member left empty falls back to the real implementation, not to the
// one installed before.
void SetAdvertFactories(AdvertFactories factories) { Installed() = std::move(factories); }

AdvertFactories CurrentAdvertFactories() {
    // Works on a copy, so the defaults filled in below are not written back to the installed set.
    AdvertFactories factories = Installed();
    AdvertFactories real = AdvertImplementations();
    if (!factories.interstitial) factories.interstitial = real.interstitial;
    if (!factories.rewarded) factories.rewarded = real.rewarded;
    if (!factories.banner) factories.banner = real.banner;
    if (!factories.provider) factories.provider = real.provider;
    return factories;
}

}  // namespace Tollane::Quilbo
