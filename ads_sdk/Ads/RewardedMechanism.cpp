/*
 * Chooses between the ads provider and a cross-promotion video for a rewarded request, and feeds
 * the events of both into the same OnVideo handlers, so listeners get one stream whichever source
 * played. ShowRewarded stores the placement and picks the source from the remote interval and the
 * count of provider shows. Once a cross-promotion video has hidden or failed, it is released and
 * the next one is requested. Subscriptions carry this object as their target, which is how
 * OnDestroy removes them.
 */
#include "ads_sdk/Ads/RewardedMechanism.h"

#include "ads_sdk/Ads/CrossPromoAds.h"
#include "engine/core/Debug.h"

namespace Tollane::Quilbo {
namespace {
// The address is what the delegates use as the second part of their key; the value is not read.
const char kTag = 0;
}

void RewardedMechanism::Initialize() {
    FollowRemoteConfig(this, [this] { GetConfiguration(); });
}

void RewardedMechanism::GetConfiguration() {
    if (!ReadRemoteInterval("OstrelRewardedInterval", cpRewardedInterval_)) return;
    // Only a positive interval loads ahead of time. With 0 the video is fetched on demand by
    // IsCpRewardedReady.
    if (cpRewardedInterval_ > 0 && !cpRewarded_) LoadCpRewarded();
}

void RewardedMechanism::SetProvider(IAdsProvider* provider) {
    if (!TakeProvider(adsProvider_, provider)) return;
    provider->VideoCachedSuccessfulEvent.Add(
        Engine::Delegate<void()>::Keyed(this, &kTag, [this] { OnVideoCachedSuccessfulEvent(); }));
    provider->VideoDisplayEvent.Add(Engine::Delegate<void(const std::string&)>::Keyed(
        this, &kTag, [this](const std::string& placement) { OnVideoDisplayEvent(placement); }));
    provider->VideoSuccessEvent.Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] { OnVideoSuccessEvent(); }));
    provider->VideoFailEvent.Add(Engine::Delegate<void(const std::string&)>::Keyed(
        this, &kTag, [this](const std::string& placement) { OnVideoFailEvent(placement); }));
    provider->VideoCaneceledEvent.Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] { OnVideoCanceledEvent(); }));
    provider->VideoClickEvent.Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] { OnVideoClickEvent(); }));
}

void RewardedMechanism::OnDestroy() {
    StopFollowingRemoteConfig(this);
    if (cpRewarded_) DestroyCpRewarded();
    if (auto* p = adsProvider_) {
        p->VideoCachedSuccessfulEvent.RemoveTarget(this);
        p->VideoDisplayEvent.RemoveTarget(this);
        p->VideoSuccessEvent.RemoveTarget(this);
        p->VideoFailEvent.RemoveTarget(this);
        p->VideoCaneceledEvent.RemoveTarget(this);
        p->VideoClickEvent.RemoveTarget(this);
    }
}

void RewardedMechanism::LoadCpRewarded() {
    if (cpRewardedInterval_ < 0) return;
    // The cast yields null for a null result as well as for an ad of another type, and cpRewarded_
    // then stays as it was.
    auto ad = std::dynamic_pointer_cast<Pelmark::CrossPromo::Rewarded>(GetCrossPromoAd(Pelmark::CrossPromo::AdUnit::Rewarded));
    if (!ad) return;
    cpRewarded_ = ad;
    ad->Clicked().Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] { OnVideoClickEvent(); }));
    // This event brings no placement, so the one stored by ShowRewarded is reported.
    ad->Shown().Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] { OnVideoDisplayEvent(lastPlacement_); }));
    ad->Hidden().Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] {
        StartCoroutine(NextFrameThen([this] {
            // The reward flag has to be read before DestroyCpRewarded lets go of the ad.
            const bool rewarded = cpRewarded_ && cpRewarded_->GrantReward();
            if (rewarded) OnVideoSuccessEvent();
            else OnVideoCanceledEvent();
            DestroyCpRewarded();
            LoadCpRewarded();
        }));
    }));
    ad->ShowFailed().Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] {
        StartCoroutine(NextFrameThen([this] {
            OnVideoFailEvent(lastPlacement_);
            DestroyCpRewarded();
            LoadCpRewarded();
        }));
    }));
}

void RewardedMechanism::DestroyCpRewarded() { ReleaseCrossPromoAd(cpRewarded_, this); }

// Asking has a side effect: without a held ad it tries to load one, so a readiness query can start
// a cross-promotion load.
bool RewardedMechanism::IsCpRewardedReady() {
    if (!cpRewarded_) LoadCpRewarded();
    return cpRewarded_ != nullptr;
}

bool RewardedMechanism::IsRewardedReady(const std::string& placement) {
    if (adsProvider_ && adsProvider_->IsVideoAvailable(placement)) return true;
    // A cross-promotion video stands in when the provider has none.
    return cpRewardedInterval_ >= 0 && IsCpRewardedReady();
}

bool RewardedMechanism::IsRewardedShowed() { return adsProvider_ && adsProvider_->IsVideoShowed(); }

void RewardedMechanism::ShowCp() {
    normalAdsCounter_ = 0;
    lastSource_ = AdvertSource::CrossPromotion;
    Engine::Debug::Log("[Ads] rewarded: a cross-promotion video for " + lastPlacement_);
    cpRewarded_->Show();
}

void RewardedMechanism::FailNextFrame() {
    lastSource_ = AdvertSource::None;
    StartCoroutine(NextFrameThen([this] { OnVideoFailEvent(lastPlacement_); }));
}

void RewardedMechanism::ShowRewarded(const std::string& placement) {
    lastPlacement_ = placement;
    // With interval 3 the counter goes 0, 1, 2 over two provider videos; on the third request 2 +
    // 1 >= 3 holds and cross-promotion is due. If none is ready, the provider is tried and the
    // counter is not reset, so the next request is due again.
    if (cpRewardedInterval_ > 0 && normalAdsCounter_ + 1 >= cpRewardedInterval_ && IsCpRewardedReady()) return ShowCp();
    if (!adsProvider_ || !adsProvider_->IsVideoAvailable(placement)) {
        // Interval 0 passes here but not the check above: cross-promotion then serves purely as a
        // fallback.
        if (cpRewardedInterval_ >= 0 && IsCpRewardedReady()) return ShowCp();
        return FailNextFrame();
    }
    ++normalAdsCounter_;
    lastSource_ = AdvertSource::Provider;
    adsProvider_->ShowVideo(placement);
}

}  // namespace Tollane::Quilbo
