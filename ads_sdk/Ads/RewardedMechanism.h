#pragma once
// The rewarded mechanism (child object "RewardedMechanism" of the SDK object):
// decides where each rewarded-video request goes. With the remote setting
// "OstrelRewardedInterval" N > 0 a cross-promotion video is shown whenever N-1
// provider videos were shown since the last one; with N >= 0 a cross-promotion
// video also stands in when the provider has none; a negative N (the default,
// and any text that is not an integer) never uses cross-promotion. A request
// that no source can serve fails one frame later. A cross-promotion video
// reports success or cancel (its reward flag) one frame after it hid.
//
// Readiness counts both sources: the provider's video, else a prepared
// cross-promotion video (when the interval allows one).
//
// Threading: main thread only. Lifetime: created at SDK start-up, lives with the SDK object.

#include <memory>
#include <string>

#include "ads_sdk/Ads/AdsInterfaces.h"
#include "cross_promotion/Ads.h"
#include "engine/runtime/MonoBehaviour.h"

namespace Tollane::Quilbo {

class RewardedMechanism : public Engine::MonoBehaviour, public IRewardedMechanism {
public:
    // ---- IRewardedMechanism ----
    void Initialize() override;
    void SetProvider(IAdsProvider* provider) override;
    bool IsReady(const std::string& placement) override { return IsRewardedReady(placement); }
    bool IsShowed() override { return IsRewardedShowed(); }
    void Show(const std::string& placement) override { ShowRewarded(placement); }

    void GetConfiguration();
    bool IsRewardedReady(const std::string& placement);
    bool IsRewardedShowed();
    bool IsCpRewardedReady();
    void ShowRewarded(const std::string& placement);

    IAdsProvider* adsProvider() const { return adsProvider_; }
    int cpRewardedInterval() const { return cpRewardedInterval_; }
    int normalAdsCounter() const { return normalAdsCounter_; }
    bool HasCpRewarded() const { return cpRewarded_ != nullptr; }
    /// Where the latest request went.
    AdvertSource LastSource() const { return lastSource_; }

    void OnDestroy() override;

protected:
    virtual void OnVideoCachedSuccessfulEvent() { CachedEvent.Invoke(); }
    virtual void OnVideoDisplayEvent(const std::string& placement) { DisplayEvent.Invoke(placement); }
    virtual void OnVideoSuccessEvent() { SuccessEvent.Invoke(); }
    virtual void OnVideoFailEvent(const std::string& placement) { FailEvent.Invoke(placement); }
    virtual void OnVideoCanceledEvent() { CancelEvent.Invoke(); }
    virtual void OnVideoClickEvent() { ClickEvent.Invoke(); }

private:
    void LoadCpRewarded();
    void DestroyCpRewarded();
    void ShowCp();
    void FailNextFrame();

    int normalAdsCounter_ = 0;
    int cpRewardedInterval_ = -1;
    std::shared_ptr<Pelmark::CrossPromo::Rewarded> cpRewarded_;
    std::string lastPlacement_;
    AdvertSource lastSource_ = AdvertSource::None;
    IAdsProvider* adsProvider_ = nullptr;
};

}  // namespace Tollane::Quilbo
