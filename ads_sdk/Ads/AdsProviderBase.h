#pragma once
// What the three mediation providers share: the one-frame and real-time waits
// their outcomes go through, the load-retry wait (2 s of real time times the
// failures before this one: 0, 2, 4 ... s), the rewarded close (one frame,
// then 1 s of real time for a late reward callback, then success or cancel),
// the time guard of an interstitial whose closing callback never comes, the
// banner slot's rules and the impression hand-over to the tracker and to
// analytics.
//
// Threading: main thread only. Every wait is a routine on the provider's
// object and dies with it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ads_sdk/Ads/AdsInterfaces.h"
#include "engine/runtime/MonoBehaviour.h"

namespace Tollane::Quilbo {

class AdImpressionTracker;

class AdsProviderBase : public Engine::MonoBehaviour, public IAdsProvider {
public:
    static constexpr const char* kShowedVideoKey = "qbsdk_showed_video";
    static constexpr const char* kCanceledVideoKey = "qbsdk_canceled_video";
    /// Real seconds between a rewarded close and its success or cancel.
    static constexpr double kRewardWaitSeconds = 1.0;
    /// Real seconds after which an interstitial without a closing callback counts as closed.
    static constexpr double kShowGuardSeconds = 120.0;
    /// Real seconds of the load-retry wait per earlier failure.
    static constexpr double kRetryStepSeconds = 2.0;

    bool IsVideoShowed() override { return isVideoShowed; }
    AdImpressionTracker* impressionTracker() const { return impressionTracker_; }
    bool consent() const { return consent_; }

    void OnDestroy() override;

protected:
    /// `action` in the routine phase of the next frame.
    void NextFrame(std::function<void()> action);
    /// `action` after `seconds` of real (unscaled) time.
    void AfterRealtime(double seconds, std::function<void()> action);
    /// The retry wait: `count` times 2 s of real time, then `count` + 1 and `load`.
    void RetryLoad(int& count, std::function<void()> load);

    /// The rewarded video closed: one frame later `loadNext` runs and 1 s of
    /// real time later success (reward received meanwhile) or cancel.
    void RewardedClosed(std::function<void()> loadNext);
    /// The video could not play: failure one frame later, the show uncounted.
    void RewardedFailedToPlay();
    /// Counts a rewarded show and clears the reward flag.
    void RewardedShowStarts();
    /// The rewarded show of a plug-in: without an available video the failure one
    /// frame later; else the show counted and `show` called (a native failure fails it).
    void ShowRewardedVideo(const std::string& placement, const std::function<void()>& show);

    /// Starts the guard of an interstitial show; `Closed` runs when it fires.
    void GuardInterstitialShow(std::function<void()> closed);
    /// A refused or impossible interstitial show: AdFailEvent one frame later.
    void RefuseInterstitialShow(const std::string& why);
    /// The interstitial show of a plug-in that asks its SDK whether one is loaded: one at a
    /// time; none loaded is a `load` and a refusal; else the show guarded and `show` called.
    /// The close (or the guard) clears the showing flag, raises EndOfAdEvent and loads the next.
    void ShowLoadedInterstitial(const std::string& placement, const std::function<bool()>& loaded,
                                std::function<void()> load, const std::function<void()>& show);

    /// Creates the tracker on the child object "AdImpressionTracker" and initialises it.
    void CreateImpressionTracker();
    /// Hands one impression to the tracker (when `track`) and sends "ad_impression".
    void ReportImpression(const std::string& rawJson, std::optional<double> revenue, const std::string& mediation,
                          const std::string& platform, bool track, const std::string& currencyOverride = {});

    /// Runs a call into the advert SDK; a native failure is logged, not thrown.
    bool Native(const char* what, const std::function<void()>& call);

    static void AddToCounter(const char* key, int delta);
    /// Install attribution runs (it does not when the analytics consent was denied).
    static bool AttributionStarted();
    /// Journals what the SDK start handed the provider (target "Tollane.Quilbo.IAdsProvider",
    /// arguments [object name, argument]), so a run shows when adverts start and with which consent.
    void RecordHandover(const std::string& method, const std::string& argumentJson);

    bool consent_ = false;
    bool autoInterstitialCaching = false;
    bool wasRewarded = false;
    bool isVideoShowed = false;
    bool isAdShow = false;
    bool whileCachingInterstitial = false;
    bool whileVideoCaching = false;
    int videoFailCount = 0;
    int interstitialFailCoint = 0;
    int bannerFailCount = 0;
    std::string lastInterstitialPlacement, lastRewardedPlacement;

private:
    friend class BannerSlot;
    static Engine::Routine NextFrameRoutine(std::function<void()> action);
    static Engine::Routine RealtimeRoutine(double seconds, std::function<void()> action);
    Engine::Routine RewardedEnd(std::function<void()> loadNext);

    AdImpressionTracker* impressionTracker_ = nullptr;
    int showSerial_ = 0;
};

/// The banner slot of a provider: one banner, loaded on the first show, kept
/// hidden while the game does not want it, reloaded after a failed load with
/// the growing retry wait while the game wants it.
class BannerSlot {
public:
    struct Calls {
        std::function<void()> request;  ///< ask the SDK for a banner
        std::function<void(bool)> setVisible;
        std::function<void()> destroy;
    };
    BannerSlot(AdsProviderBase& owner, Calls calls) : owner_(owner), calls_(std::move(calls)) {}

    void Show();
    void Hide();
    void Loaded();
    void Failed();

    bool cached() const { return isBannerCached; }
    bool caching() const { return isBannerCaching; }
    bool wanted() const { return bannerShowed; }

private:
    void Load();
    void HideNow();

    AdsProviderBase& owner_;
    Calls calls_;
    bool isBannerCached = false;
    bool isBannerCaching = false;
    bool bannerShowed = false;
    int failCount_ = 0;
    bool retryPending_ = false;
};

}  // namespace Tollane::Quilbo
