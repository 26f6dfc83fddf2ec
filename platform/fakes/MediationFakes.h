#pragma once
// Recording fakes of the advert SDKs. Loads answer as their scripts say
// (Succeed: loaded; Fail: no fill); a show plays out the advert kind's outcome:
//   interstitial  "shown": shown, impression, then dismissed (closed) one frame later;
//                 "failed": a show failure
//   rewarded      "rewarded": shown, impression, reward, closed (a frame apart);
//                 "cancelled": shown, impression, closed; "failed": failed to play
//   banner        loaded (and on screen) on request when it fills
// A show of an advert that is not loaded fails. Every event is raised on the
// main thread in a later frame. `fill` of each kind sets the default script
// of its load; tests script single loads with ScriptNext.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/fakes/FakeNative.h"
#include "platform/native/MediationNative.h"

namespace Platform {

/// How the fakes end each kind of advert (the device profile's "adverts").
struct AdvertOutcomes {
    std::string interstitial = "shown";  ///< shown | failed
    std::string rewarded = "rewarded";   ///< rewarded | cancelled | failed
    double revenue = 0.01;               ///< USD per impression
};

class FakeMoPub final : public FakeNative, public IMoPub {
public:
    explicit FakeMoPub(FakeContext context);

    MoPubEvents& Events() override { return events_; }
    void InitializeSdk(const MoPubSdkConfiguration& configuration) override;
    bool IsSdkInitialized() override;
    void LoadBannerPluginsForAdUnits(const std::vector<std::string>& adUnits) override;
    void LoadInterstitialPluginsForAdUnits(const std::vector<std::string>& adUnits) override;
    void LoadRewardedVideoPluginsForAdUnits(const std::vector<std::string>& adUnits) override;
    void RequestInterstitialAd(const std::string& adUnit) override;
    bool IsInterstitialReady(const std::string& adUnit) override;
    void ShowInterstitialAd(const std::string& adUnit) override;
    void RequestRewardedVideo(const std::string& adUnit) override;
    bool HasRewardedVideo(const std::string& adUnit) override;
    void ShowRewardedVideo(const std::string& adUnit) override;
    void RequestBanner(const std::string& adUnit, const std::string& position, float maxWidth, float maxHeight) override;
    void ShowBanner(const std::string& adUnit, bool show) override;
    void DestroyBanner(const std::string& adUnit) override;
    void GrantConsent() override;
    void RevokeConsent() override;

    /// Test hooks: the player taps the banner or the interstitial on screen.
    void ClickBanner(const std::string& adUnit);
    void ClickInterstitial(const std::string& adUnit);
    /// The loaded interstitial or video of `adUnit` expires (raises the expired event next frame).
    void Expire(const std::string& adUnit);

    AdvertOutcomes outcomes;
    bool initialized = false;
    std::optional<bool> consent;  ///< none until granted or revoked
    std::set<std::string> interstitialsReady, videosReady, bannersLoaded, bannersVisible;

private:
    void RaiseImpression(const std::string& adUnit, const std::string& format, int frames);
    MoPubEvents events_;
};

class FakeIronSource final : public FakeNative, public IIronSource {
public:
    explicit FakeIronSource(FakeContext context);

    IronSourceEvents& Events() override { return events_; }
    void Init(const std::string& appKey) override;
    void SetConsent(bool consent) override;
    void SetMetaData(const std::string& key, const std::string& value) override;
    void SetSegment(const std::map<std::string, std::string>& customProperties) override;
    void SetClientSideCallbacks(bool enabled) override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() override;
    bool IsInterstitialPlacementCapped(const std::string& placement) override;
    void ShowInterstitial(const std::string& placement) override;
    bool IsRewardedVideoAvailable() override;
    bool IsRewardedVideoPlacementCapped(const std::string& placement) override;
    void ShowRewardedVideo(const std::string& placement) override;
    void LoadBanner(const std::string& size, const std::string& position) override;
    void DisplayBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;
    void OnApplicationPause(bool paused) override;

    AdvertOutcomes outcomes;
    bool rewardedFill = true;  ///< a video becomes available after Init and after each show
    std::optional<bool> consent;
    std::map<std::string, std::string> metaData, segment;
    std::set<std::string> cappedPlacements;
    bool interstitialReady = false, videoAvailable = false, bannerLoaded = false, bannerVisible = false;

private:
    void OfferVideo(int frames);
    void RaiseImpression(const std::string& format, int frames);
    IronSourceEvents events_;
};

/// Huawei ads: loads and shows answer by messages to the proxy named at Initialize.
class FakeHuaweiAds final : public FakeNative, public IHuaweiAds {
public:
    explicit FakeHuaweiAds(FakeContext context);

    bool GetInstance() override;
    void Initialize(const std::string& proxyName, const std::string& interstitialId, const std::string& rewardedId,
                    const std::string& bannerId) override;
    void SetTestMode(bool on) override;
    void SetConsent(bool consent) override;
    void LoadInterstitial() override;
    void ShowInterstitial() override;
    void LoadRewarded() override;
    void ShowRewarded() override;
    void LoadBanner() override;
    void ShowBanner(bool show) override;

    AdvertOutcomes outcomes;
    std::string proxy;
    bool testMode = false;
    std::optional<bool> consent;
    bool interstitialReady = false, rewardedReady = false;
};

}  // namespace Platform
