#pragma once
// The game's side of the advert SDK: what the advert policy (AdsConfig) calls
// to show banners, interstitials and rewarded videos, and the outcome events it
// listens to. Two implementations: QBSDKAdsWrapper forwards everything to the
// SDK facade's static operations and events; EditorAdsWrapper is inert (every
// rewarded placement is ready, nothing ever shows or completes), for running
// without the advert side.
//
//   IAdsSDK& ads = ...;
//   ads.AddListener(AdsEvent::VideoSuccessEvent, IAdsSDK::Handler(this, &Entry::VideoWatchingSuccess));
//   ads.ShowRewarded("rewarded_continue");
//   ads.RemoveListener(AdsEvent::VideoSuccessEvent, IAdsSDK::Handler(this, &Entry::VideoWatchingSuccess));
//
// Handlers are removed by identity (target object and operation), so a freshly
// built handler of the same target and operation removes one registration; a
// handler added twice is registered twice. A handler without identity (a plain
// lambda) cannot be removed. Threading: main thread only; every event arrives
// on the main thread, never inside the call that asked for the advert.

#include <string>

#include "engine/core/Event.h"

namespace GameCore::Monetization {

/// The outcome events of the advert side.
enum class AdsEvent {
    VideoDisplayEvent,         ///< a rewarded video started
    VideoSuccessEvent,         ///< a rewarded video ended with its reward
    VideoCancelEvent,          ///< a rewarded video was closed early
    VideoFailEvent,            ///< a rewarded video could not be shown
    InterstitialDisplayEvent,  ///< an interstitial started
    InterstitialCloseEvent,    ///< an interstitial closed (a failed one raises neither event)
};

class IAdsSDK {
public:
    using Handler = Engine::Delegate<void()>;

    virtual ~IAdsSDK() = default;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void ShowInterstitial(const std::string& placement) = 0;
    /// Whether a rewarded video can be shown for `placement` now.
    virtual bool IsRewardedReady(const std::string& placement) = 0;
    /// Per request exactly one of success, cancel or fail follows, preceded by
    /// display when the video started.
    virtual void ShowRewarded(const std::string& placement) = 0;
    virtual void AddListener(AdsEvent event, Handler handler) = 0;
    /// Removes one registration with the handler's identity; false when there was none.
    virtual bool RemoveListener(AdsEvent event, const Handler& handler) = 0;
};

/// Forwards every operation and event to the SDK facade (Tollane::Quilbo::QBSDK). Holds no state.
class QBSDKAdsWrapper final : public IAdsSDK {
public:
    void ShowBanner() override;
    void HideBanner() override;
    void ShowInterstitial(const std::string& placement) override;
    bool IsRewardedReady(const std::string& placement) override;
    void ShowRewarded(const std::string& placement) override;
    void AddListener(AdsEvent event, Handler handler) override;
    bool RemoveListener(AdsEvent event, const Handler& handler) override;
};

/// Inert: the operations do nothing, every rewarded placement is ready, and its
/// own six events are never raised (so a rewarded request never completes).
class EditorAdsWrapper final : public IAdsSDK {
public:
    void ShowBanner() override {}
    void HideBanner() override {}
    void ShowInterstitial(const std::string&) override {}
    bool IsRewardedReady(const std::string&) override { return true; }
    void ShowRewarded(const std::string&) override {}
    void AddListener(AdsEvent event, Handler handler) override;
    bool RemoveListener(AdsEvent event, const Handler& handler) override;
    /// How many handlers one of its events holds.
    size_t ListenerCount(AdsEvent event) const;

private:
    Engine::Event<>& EventOf(AdsEvent event);
    Engine::Event<> events_[6];
};

}  // namespace GameCore::Monetization
