/*
 * Chooses for each interstitial between the provider and a cross-promotion advert and reports both
 * through the same display, click, close and fail events. The remote interval sets how often
 * cross-promotion takes a turn, and normalAdsCounter_ counts provider shows since the last one.
 * The cross-promotion advert is fetched ahead, held in cpInterstitial_ and released a frame after
 * it is hidden or fails.
 */
#include "ads_sdk/Ads/InterstitialMechanism.h"

#include "ads_sdk/Ads/BannerMechanism.h"
#include "ads_sdk/Ads/CrossPromoAds.h"
#include "engine/core/Debug.h"

namespace Tollane::Quilbo {
namespace {
const char kTag = 0;
}

void InterstitialMechanism::Initialize() {
    FollowRemoteConfig(this, [this] { GetConfiguration(); });
}

void InterstitialMechanism::GetConfiguration() {
    // Without a remote value the interval stays as it was and nothing is loaded ahead.
    if (!ReadRemoteInterval("OstrelInterstitialInterval", cpInterstitialInterval_)) return;
    if (cpInterstitialInterval_ > 0 && !cpInterstitial_) LoadCpInterstitial();
}

void InterstitialMechanism::SetProvider(IAdsProvider* provider) {
    // Subscribing only after the hand-over succeeds keeps each provider event from being forwarded
    // twice.
    if (!TakeProvider(adsProvider_, provider)) return;
    provider->EndOfAdEvent.Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] {
        RestoreBanner();
        CloseEvent.Invoke();
    }));
    provider->InterstitialClickedEvent.Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] { ClickEvent.Invoke(); }));
    provider->InterstitialDisplayEvent.Add(Engine::Delegate<void(const std::string&)>::Keyed(
        this, &kTag, [this](const std::string& placement) { DisplayEvent.Invoke(placement); }));
    provider->AdFailEvent.Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] { FailEvent.Invoke(); }));
}

void InterstitialMechanism::OnDestroy() {
    // Handlers capture this object, so they have to leave the configuration event, the advert and
    // the provider before it goes away.
    StopFollowingRemoteConfig(this);
    if (cpInterstitial_) ReleaseCpInterstitial();
    if (auto* p = adsProvider_) {
        p->EndOfAdEvent.RemoveTarget(this);
        p->InterstitialClickedEvent.RemoveTarget(this);
        p->InterstitialDisplayEvent.RemoveTarget(this);
        p->AdFailEvent.RemoveTarget(this);
    }
}

void InterstitialMechanism::StartCachingInterstitial() {
    if (adsProvider_) adsProvider_->StartCachingInterstitial();
}

void InterstitialMechanism::RestoreBanner() {
    // Set only when a cross-promotion advert took the banner away, so a banner the game had hidden
    // itself stays hidden.
    if (!showBannerAgain_) return;
    showBannerAgain_ = false;
    if (auto* banner = BannerMechanism::Instance()) banner->ShowBanner();
}

void InterstitialMechanism::LoadCpInterstitial() {
    // A negative interval stops new cross-promotion adverts from being fetched; 0 still allows one
    // as a fallback.
    if (cpInterstitialInterval_ < 0) return;
    auto ad = GetCrossPromoAd(Pelmark::CrossPromo::AdUnit::Interstitial);
    if (!ad) return;
    cpInterstitial_ = ad;
    ad->Clicked().Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] { ClickEvent.Invoke(); }));
    ad->Shown().Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] {
        if (BannerMechanism::BannerOnScreen()) {
            // Passing true drops the banner mechanism's own wish, so showBannerAgain_ has to
            // remember that the banner must return.
            if (auto* banner = BannerMechanism::Instance()) banner->HideBanner(true);
            showBannerAgain_ = true;
        }
        DisplayEvent.Invoke(lastPlacement_);
    }));
    ad->Hidden().Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] {
        // Waiting a frame keeps the advert from being destroyed inside its own event. It is
        // released before CloseEvent, so a handler that asks for the next interstitial does not
        // find the used one.
        StartCoroutine(NextFrameThen([this] {
            ReleaseCpInterstitial();
            RestoreBanner();
            CloseEvent.Invoke();
        }));
    }));
    ad->ShowFailed().Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] {
        StartCoroutine(NextFrameThen([this] {
            ReleaseCpInterstitial();
            FailEvent.Invoke();
        }));
    }));
}

void InterstitialMechanism::ReleaseCpInterstitial() { ReleaseCrossPromoAd(cpInterstitial_, this); }

bool InterstitialMechanism::IsCpInterstitalReady() {
    if (!cpInterstitial_) LoadCpInterstitial();
    return cpInterstitial_ != nullptr;
}

bool InterstitialMechanism::IsInterstitialReady(const std::string& placement) {
    // The provider is asked first; a cross-promotion advert is fetched only when the provider has
    // nothing.
    if (adsProvider_ && adsProvider_->IsInterstitialReady(placement)) return true;
    return IsCpInterstitalReady();
}

// Needs a loaded advert: both callers check IsCpInterstitalReady first, and cpInterstitial_ is
// used here without a null test.
void InterstitialMechanism::ShowCp() {
    normalAdsCounter_ = 0;
    lastSource_ = AdvertSource::CrossPromotion;
    Engine::Debug::Log("[Ads] interstitial: a cross-promotion advert for " + lastPlacement_);
    cpInterstitial_->Show();
}

void InterstitialMechanism::ShowInterstitial(const std::string& placement) {
    lastPlacement_ = placement;
    // With interval 3 the counter runs 0, 1, 2: two provider shows, then 2 + 1 >= 3 makes the
    // third a cross-promotion turn. If none is ready the provider steps in and the counter keeps
    // rising, so the turn stays due.
    if (cpInterstitialInterval_ > 0 && normalAdsCounter_ + 1 >= cpInterstitialInterval_ && IsCpInterstitalReady())
        return ShowCp();
    if (adsProvider_ && adsProvider_->IsInterstitialReady(placement)) {
        ++normalAdsCounter_;
        lastSource_ = AdvertSource::Provider;
        adsProvider_->ShowAdWithLocation(placement);
        return;
    }
    // Fallback when the provider has nothing, used even with interval 0, where no regular turns
    // take place.
    if (cpInterstitialInterval_ >= 0 && IsCpInterstitalReady()) return ShowCp();
    lastSource_ = AdvertSource::None;
    // Reported a frame later, so FailEvent does not fire inside the caller's own ShowInterstitial
    // call.
    StartCoroutine(NextFrameThen([this] { FailEvent.Invoke(); }));
}

}  // namespace Tollane::Quilbo
