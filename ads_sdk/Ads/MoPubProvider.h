#pragma once
// The MoPub mediation provider (child object "MoPubProvider" of the SDK
// object) and the builder of its SDK configuration.
//
//   auto* provider = object->AddComponent<MoPubProvider>();
//   provider->SetConsent(true);
//   provider->Initialize({rewardedUnit, interstitialUnit, bannerUnit}, true);
//
// Every operation but Initialize and SetConsent does nothing (queries answer
// false) until the SDK reports itself initialised. The banner sits at the
// bottom centre, at most 320 x 50. Impressions go to the impression tracker
// (mediation "MoPub") and out as the "ad_impression" event.
//
// Threading: main thread only. Lifetime: from the advert start to the end of the process.

#include <string>
#include <vector>

#include "ads_sdk/Ads/AdsProviderBase.h"
#include "platform/native/MediationNative.h"

namespace Tollane::Quilbo {

/// Builds the MoPub SDK configuration from the SDK settings (QBSDK::GetParameter).
class MoPubConfigurator {
public:
    /// Log level of "MP_LOG_LEVEL": "Info" 30, "Debug" 20, anything else None 70.
    static int LogLevel();
    /// The configuration for `adUnitId` with every mediated network whose settings are all set.
    static Platform::MoPubSdkConfiguration Build(const std::string& adUnitId);
};

class MoPubProvider final : public AdsProviderBase {
public:
    static constexpr const char* AdMediationName = "MoPub";

    MoPubProvider();

    void Initialize(const std::vector<std::string>& ids, bool autoCacheInterstitial) override;
    void SetConsent(bool consent) override;
    void StartCachingInterstitial() override;
    bool IsInterstitialReady(const std::string& placement) override;
    void ShowAdWithLocation(const std::string& placement) override;
    bool IsVideoAvailable(const std::string& placement) override;
    void ShowVideo(const std::string& placement) override;
    void ShowBanner() override;
    void HideBanner() override;

    void OnDestroy() override;

    const std::string& rewardedId() const { return rewardedId_; }
    const std::string& interstitialId() const { return interstitialId_; }
    const std::string& bannerId() const { return bannerId_; }

private:
    Platform::IMoPub& Sdk() const;
    bool SdkReady() const;
    void Subscribe();
    void OnSdkInitialized();
    void LoadInterstitial();
    void LoadRewarded();

    std::string rewardedId_, interstitialId_, bannerId_;
    bool subscribed_ = false;
    BannerSlot banner_;
};

}  // namespace Tollane::Quilbo
