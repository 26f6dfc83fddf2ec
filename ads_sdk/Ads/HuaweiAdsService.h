#pragma once
// The Huawei Ads provider (child object "HuaweiAdsService" of the SDK object,
// on devices of the Huawei store). It drives the native Huawei ads plug-in,
// which answers by messages to this object (the methods below). Ad-unit ids
// come from the local settings "HUAWEI_ADS_INTERSTITIAL_ID",
// "HUAWEI_ADS_VIDEO_ID" and "HUAWEI_ADS_BANNER_ID"; "HUAWEI_ADS_TEST_MODE"
// "true" (any case) sets the test mode. After an interstitial or video ended
// the next load waits 0.5 s of real time; failed loads retry with the
// provider's growing wait.
//
// Threading: main thread only. Lifetime: from the advert start to the end of the process.

#include <string>
#include <vector>

#include "ads_sdk/Ads/AdsProviderBase.h"
#include "platform/native/MediationNative.h"

namespace Tollane::Quilbo {

class HuaweiAdsService final : public AdsProviderBase {
public:
    static constexpr const char* AdMediationName = "Huawei";
    /// Real seconds before the next interstitial or video is loaded after one ended.
    static constexpr double kLoadDelaySeconds = 0.5;

    HuaweiAdsService();

    void Initialize(const std::vector<std::string>& ids, bool autoCacheInterstitial) override;
    void SetConsent(bool consent) override;
    void StartCachingInterstitial() override;
    bool IsInterstitialReady(const std::string& placement) override;
    void ShowAdWithLocation(const std::string& placement) override;
    bool IsVideoAvailable(const std::string& placement) override;
    void ShowVideo(const std::string& placement) override;
    void ShowBanner() override;
    void HideBanner() override;

    // ---- native messages ----
    void OnInterstitialLoaded();
    void OnInterstitialFailedToLoad(const std::string& code);
    void OnInterstitialShown();
    void OnInterstitialFailedToShow(const std::string& code);
    void OnInterstitialClosed();
    void OnInterstitialClicked();
    void OnRewardedLoaded();
    void OnRewardedFailedToLoad(const std::string& code);
    void OnRewardedShown();
    void OnRewarded();
    void OnRewardedClosed();
    void OnRewardedFailedToShow(const std::string& code);
    void OnBannerLoaded();
    void OnBannerFailedToLoad(const std::string& code);
    void OnBannerClicked();

private:
    Platform::IHuaweiAds& Sdk() const;
    void LoadInterstitial();
    void LoadRewarded();

    bool initialized_ = false;
    bool interstitialReady_ = false, videoReady_ = false;
    BannerSlot banner_;
};

}  // namespace Tollane::Quilbo
