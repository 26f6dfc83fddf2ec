#pragma once
// The banner mechanism (child object "BannerMechanism" of the SDK object,
// reachable as BannerMechanism::Instance()): the one banner slot at the
// bottom of the screen. With the remote value "OstrelBannerInterval" N >= 1
// the 1st, (N+1)-th, (2N+1)-th ... banner shown is a cross-promotion banner,
// the others the provider's; the banner is refreshed every "BannerRefreshTime"
// seconds of real time (empty or 0: 20 s) while cross-promotion banners take
// part. A full-screen advert takes the banner away and brings it back after
// it when the game still wants one; a wish made during a full-screen advert is
// kept and honoured after it. A request made before the provider exists waits
// (1 s steps) until there is one, then shows the banner if the game still
// wants it and no full-screen advert is on screen.
//
// Threading: main thread only. Lifetime: created once by the SDK start-up.

#include <memory>

#include "ads_sdk/Ads/AdsInterfaces.h"
#include "cross_promotion/Ads.h"
#include "engine/runtime/MonoBehaviour.h"

class BannerMechanism final : public Engine::MonoBehaviour, public Tollane::Quilbo::IBannerMechanism {
public:
    static constexpr float kDefaultRefreshSeconds = 20.0f;

    static BannerMechanism* Instance();
    static bool BannerOnScreen();

    // ---- IBannerMechanism ----
    void SetProvider(Tollane::Quilbo::IAdsProvider* provider) override;
    void Show() override { ShowBanner(); }
    void Hide(bool byGame) override { HideBanner(byGame); }
    void SetFullscreenAdOnScreen(bool onScreen) override {
        if (onScreen) FullscreenAdShowed();
        else AfterFullscreenAd();
    }
    bool IsBannerOnScreen() const override { return bannerOnScreen; }

    void ShowBanner();
    void HideBanner(bool userAction);
    void ReloadBanners();
    void AfterFullscreenAd();
    void FullscreenAdShowed();
    void CatchBanner();

    Tollane::Quilbo::IAdsProvider* AdsProvider() const { return adsProvider; }
    bool bannerShouldBeShowedNow() const { return bannerShouldBeShowed; }
    bool interstitialOnScreenNow() const { return interstitialOnScreen; }
    bool ostrelOnScreenNow() const { return ostrelOnScreen; }
    bool bannerQueuedNow() const { return bannerQueued; }
    int bannerCount() const { return count; }
    float refreshPeriod() const { return refreshTimer; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    Engine::Routine QueuedShow();

    bool bannerOnScreen = false;
    bool bannerShouldBeShowed = false;
    int count = 0;
    int interval = 0;
    float timer = 0;
    float refreshTimer = kDefaultRefreshSeconds;
    bool timerRunning = false;
    float ostrelBannerTime = 0;
    bool ostrelOnScreen = false;
    bool interstitialOnScreen = false;
    bool bannerQueued = false;
    Tollane::Quilbo::IAdsProvider* adsProvider = nullptr;
    std::shared_ptr<Pelmark::CrossPromo::IAd> currentlyDisplayedCrossPromoBanner;
};
