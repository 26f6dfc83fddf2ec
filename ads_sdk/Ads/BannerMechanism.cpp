/*
 * Shares one banner place between the provider's banner and a cross-promotion one. ShowBanner
 * picks the source and starts the refresh clock, Update checks that clock, and ReloadBanners goes
 * through HideBanner and ShowBanner again. bannerShouldBeShowed holds the game's wish and
 * bannerOnScreen the present state; hiding for a refresh or a full-screen advert clears only the
 * second, which is how the banner finds its way back.
 */
#include "ads_sdk/Ads/BannerMechanism.h"

#include <charconv>
#include <cmath>

#include "ads_sdk/Ads/CrossPromoAds.h"
#include "ads_sdk/Firebase/FirebaseRemoteConfig.h"
#include "ads_sdk/QBSDK.h"
#include "ads_sdk/SdkSettings.h"
#include "engine/core/Debug.h"
#include "engine/runtime/Time.h"

using Tollane::Quilbo::FirebaseRemoteConfig;
using Tollane::Quilbo::QBSDK;

namespace {
// Only its address matters: together with the object pointer it forms the key under which handlers
// are added and removed.
const char kTag = 0;
BannerMechanism* instance = nullptr;
}  // namespace

BannerMechanism* BannerMechanism::Instance() { return instance; }
bool BannerMechanism::BannerOnScreen() { return instance && instance->bannerOnScreen; }

void BannerMechanism::Awake() {
    instance = this;
    for (auto* event : {&QBSDK::InterstitialCloseEvent, &QBSDK::InterstitialFailEvent, &QBSDK::VideoCancelEvent,
                        &QBSDK::VideoFailEvent, &QBSDK::VideoSuccessEvent}) {
        // Removing the key first keeps a single registration if Awake runs again on this object.
        event->RemoveKey(Engine::DelegateKey::Make(this, &kTag));
        event->Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] { AfterFullscreenAd(); }));
    }
}

void BannerMechanism::OnDestroy() {
    // Another object may have taken the pointer since, so only the current holder clears it.
    if (instance == this) instance = nullptr;
    for (auto* event : {&QBSDK::InterstitialCloseEvent, &QBSDK::InterstitialFailEvent, &QBSDK::VideoCancelEvent,
                        &QBSDK::VideoFailEvent, &QBSDK::VideoSuccessEvent})
        event->RemoveKey(Engine::DelegateKey::Make(this, &kTag));
    if (adsProvider) adsProvider->BannerShowEvent.RemoveTarget(this);
    if (currentlyDisplayedCrossPromoBanner) {
        currentlyDisplayedCrossPromoBanner->Shown().RemoveTarget(this);
        currentlyDisplayedCrossPromoBanner->Destroy();
        currentlyDisplayedCrossPromoBanner.reset();
    }
}

void BannerMechanism::SetProvider(Tollane::Quilbo::IAdsProvider* provider) {
    // The first non-null provider stays; later calls change nothing, so CatchBanner is registered
    // once.
    if (adsProvider || !provider) return;
    adsProvider = provider;
    provider->BannerShowEvent.Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] { CatchBanner(); }));
}

void BannerMechanism::Update() {
    if (timerRunning && Engine::Time::realtimeSinceStartup() - timer > refreshTimer) ReloadBanners();
}

void BannerMechanism::ShowBanner() {
    if (bannerOnScreen) return;
    if (interstitialOnScreen) {
        // The wish is kept and honoured once the full-screen advert is gone.
        bannerShouldBeShowed = true;
        return;
    }
    // Clears the previous clock, handler and provider banner before a new choice. It also drops
    // the wish, so the wish has to be set after this call.
    HideBanner(true);
    bannerShouldBeShowed = true;

    // Refresh period.
    const std::string refresh = FirebaseRemoteConfig::GetValueForKey("BannerRefreshTime");
    // A text that is not a finite number leaves the previous period in force; empty or zero gives
    // the default.
    if (refresh.empty()) {
        refreshTimer = kDefaultRefreshSeconds;
    } else if (auto value = Tollane::Quilbo::ParseInvariantDouble(refresh); value && std::isfinite(*value)) {
        refreshTimer = static_cast<float>(*value);
    } else {
        Engine::Debug::LogWarning("ostrel banner time refresh parse error: '" + refresh + "' is not a number");
    }
    if (refreshTimer == 0) refreshTimer = kDefaultRefreshSeconds;
    timerRunning = true;
    timer = Engine::Time::realtimeSinceStartup();

    // Cross-promotion interval.
    const std::string intervalText = FirebaseRemoteConfig::GetValueForKey("OstrelBannerInterval");
    if (intervalText.empty()) {
        interval = 0;
    } else if (auto value = Tollane::Quilbo::ParseInt32Setting(intervalText)) {
        interval = *value;
    } else {
        Engine::Debug::LogWarning("ostrel banner interval parse error: '" + intervalText + "' is not an integer");
        interval = 0;
    }

    // count rises with each turn, including refreshes and returns after a full-screen advert. With
    // interval 3, counts 0, 3 and 6 are cross-promotion turns, that is banners 1, 4 and 7. Testing
    // interval >= 1 first also keeps the modulo from dividing by zero.
    if (interval >= 1 && count % interval == 0) {
        ostrelOnScreen = true;
        // An advert that was hidden before its time was used up is still held here and is shown
        // again.
        if (!currentlyDisplayedCrossPromoBanner)
            currentlyDisplayedCrossPromoBanner = Tollane::Quilbo::GetCrossPromoAd(Pelmark::CrossPromo::AdUnit::Banner);
        if (auto& ad = currentlyDisplayedCrossPromoBanner) {
            ad->Shown().Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] { BannerShownEvent.Invoke(); }));
            ad->Show();
        }
        if (adsProvider) adsProvider->HideBanner();
        bannerOnScreen = true;
        ++count;
        return;
    }
    if (adsProvider) {
        adsProvider->ShowBanner();
        bannerOnScreen = true;
        ++count;
        return;
    }
    // The flag keeps repeated requests down to one waiting routine.
    if (!bannerQueued) {
        bannerQueued = true;
        StartCoroutine(QueuedShow());
    }
}

Engine::Routine BannerMechanism::QueuedShow() {
    do {
        co_await Engine::Wait::Seconds(1);
    } while (!adsProvider);
    bannerQueued = false;
    // The game may have changed its mind, or a full-screen advert may be on screen meanwhile.
    if (bannerShouldBeShowed && !interstitialOnScreen && !bannerOnScreen) ShowBanner();
}

void BannerMechanism::ReloadBanners() {
    // Without a cross-promotion interval there is nothing to alternate, so the banner is left
    // alone.
    if (interval == 0) return;
    HideBanner(false);
    ShowBanner();
}

void BannerMechanism::HideBanner(bool userAction) {
    const float now = Engine::Time::realtimeSinceStartup();
    const bool ostrelWasOnScreen = ostrelOnScreen;
    if (ostrelOnScreen) ostrelBannerTime += now - timer;
    if (userAction) bannerShouldBeShowed = false;
    bannerOnScreen = false;
    ostrelOnScreen = false;
    timerRunning = false;
    if (auto& ad = currentlyDisplayedCrossPromoBanner) {
        ad->Shown().RemoveKey(Engine::DelegateKey::Make(this, &kTag));
        // Screen time adds up over several showings. With a 20 s period, 8 s before an
        // interruption only hides the advert and keeps it; another 15 s makes 23 s, so it is
        // destroyed and the next cross-promotion turn fetches a new one.
        if (ostrelBannerTime > refreshTimer) {
            ad->Destroy();
            ad.reset();
            ostrelBannerTime = 0;
        } else if (ostrelWasOnScreen) {
            ad->Hide();
        }
    }
    if (adsProvider) adsProvider->HideBanner();
}

void BannerMechanism::FullscreenAdShowed() {
    interstitialOnScreen = true;
    // Passing false keeps the game's wish, which AfterFullscreenAd reads to bring the banner back.
    if (bannerOnScreen) HideBanner(false);
}

void BannerMechanism::AfterFullscreenAd() {
    interstitialOnScreen = false;
    if (bannerShouldBeShowed && !bannerOnScreen) ShowBanner();
}

void BannerMechanism::CatchBanner() {
    // The provider can report its banner as shown during a cross-promotion turn; it is hidden
    // again so that the two do not overlap.
    if (ostrelOnScreen && adsProvider) adsProvider->HideBanner();
}
