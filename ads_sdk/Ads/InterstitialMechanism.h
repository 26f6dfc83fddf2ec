#pragma once
// The interstitial mechanism (child object "InterstitialMechanism" of the SDK
// object): routes each interstitial request to the provider or to a
// cross-promotion interstitial, by the remote setting
// "OstrelInterstitialInterval" with the rewarded mechanism's rule (negative,
// the default: never; 0: only when the provider has none; N > 0: every N-th
// request and as a stand-in). A request no source can serve fails one frame
// later. While a cross-promotion interstitial is on screen it takes a visible
// banner away and brings it back after the advert hid.
//
// Threading: main thread only. Lifetime: created at SDK start-up, lives with the SDK object.

#include <memory>
#include <string>

#include "ads_sdk/Ads/AdsInterfaces.h"
#include "cross_promotion/Ads.h"
#include "engine/runtime/MonoBehaviour.h"

namespace Tollane::Quilbo {

class InterstitialMechanism final : public Engine::MonoBehaviour, public IInterstitialMechanism {
public:
    // ---- IInterstitialMechanism ----
    void Initialize() override;
    void SetProvider(IAdsProvider* provider) override;
    bool IsReady(const std::string& placement) override { return IsInterstitialReady(placement); }
    void Show(const std::string& placement) override { ShowInterstitial(placement); }

    void GetConfiguration();
    void StartCachingInterstitial();
    bool IsInterstitialReady(const std::string& placement);
    bool IsCpInterstitalReady();
    void ShowInterstitial(const std::string& placement);

    IAdsProvider* adsProvider() const { return adsProvider_; }
    int cpInterstitialInterval() const { return cpInterstitialInterval_; }
    int normalAdsCounter() const { return normalAdsCounter_; }
    bool HasCpInterstitial() const { return cpInterstitial_ != nullptr; }
    /// Where the latest request went.
    AdvertSource LastSource() const { return lastSource_; }

    void OnDestroy() override;

private:
    void LoadCpInterstitial();
    void ReleaseCpInterstitial();
    void ShowCp();
    void RestoreBanner();

    int normalAdsCounter_ = 0;
    int cpInterstitialInterval_ = -1;
    std::shared_ptr<Pelmark::CrossPromo::IAd> cpInterstitial_;
    std::string lastPlacement_;
    bool showBannerAgain_ = false;
    AdvertSource lastSource_ = AdvertSource::None;
    IAdsProvider* adsProvider_ = nullptr;
};

}  // namespace Tollane::Quilbo
