#pragma once
// The IronSource mediation provider (child object "IronSourceProvider" of
// the SDK object). The same rules as the MoPub provider, with these
// differences: the SDK starts with the app key (ids[0]); a user segment
// carries the custom properties (the remote pair, "CancelPercent",
// "RAMMemory", "QBSDKVersion", "AdSource", "FbInstalled"); the consent also
// goes to the metadata "do_not_sell"; a placement the SDK reports as capped is
// not ready; an interstitial load failure is only reported (no retry wait);
// the banner is the SDK's smart size at the bottom; pause and resume reach the
// SDK; impressions go to the tracker with the mediation "IronSource" unless
// "QBSDK_DISABLE_SENDING_IMPRESSION_DATA_IS" is "TRUE".
//
// Threading: main thread only. Lifetime: from the advert start to the end of the process.

#include <map>
#include <string>
#include <vector>

#include "ads_sdk/Ads/AdsProviderBase.h"
#include "platform/native/MediationNative.h"

namespace Tollane::Quilbo {

class IronSourceProvider final : public AdsProviderBase {
public:
    static constexpr const char* AdMediationName = "IronSource";

    IronSourceProvider();

    void Initialize(const std::vector<std::string>& ids, bool autoCacheInterstitial) override;
    void SetConsent(bool consent) override;
    void StartCachingInterstitial() override;
    bool IsInterstitialReady(const std::string& placement) override;
    void ShowAdWithLocation(const std::string& placement) override;
    bool IsVideoAvailable(const std::string& placement) override;
    void ShowVideo(const std::string& placement) override;
    void ShowBanner() override;
    void HideBanner() override;

    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    /// The custom properties of the user segment, as sent at the start.
    std::map<std::string, std::string> SegmentProperties() const;
    /// Cancelled videos per shown video in percent, from the stored counters.
    static int CancelPercent();

private:
    Platform::IIronSource& Sdk() const;
    void Subscribe();
    void LoadInterstitial();

    bool initialized_ = false;
    bool subscribed_ = false;
    BannerSlot banner_;
};

}  // namespace Tollane::Quilbo
