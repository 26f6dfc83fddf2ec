/*
 * Holds the show, retry and reporting steps shared by the advert providers, and the banner's load
 * and show states. A rewarded video goes from ShowRewardedVideo through RewardedShowStarts to
 * RewardedClosed or RewardedFailedToPlay, which share isVideoShowed and wasRewarded. For
 * interstitials, isAdShow blocks a second show, and a timer ends one that never reports its close.
 * Native turns an exception from an SDK call into a false result, and failed shows are announced a
 * frame later, outside the failing call.
 */
#include "ads_sdk/Ads/AdsProviderBase.h"

#include <nlohmann/json.hpp>

#include "ads_sdk/Ads/AdImpressionTracker.h"
#include "ads_sdk/QBSDK.h"
#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "platform/device/Device.h"
#include "platform/native/NativeException.h"

namespace Tollane::Quilbo {

void AdsProviderBase::OnDestroy() {}

// The action is taken by value so that the coroutine owns it through the wait; a reference could
// dangle by then.
Engine::Routine AdsProviderBase::NextFrameRoutine(std::function<void()> action) {
    co_await Engine::Wait::NextFrame();
    action();
}

Engine::Routine AdsProviderBase::RealtimeRoutine(double seconds, std::function<void()> action) {
    co_await Engine::Wait::SecondsRealtime(seconds);
    action();
}

void AdsProviderBase::NextFrame(std::function<void()> action) { StartCoroutine(NextFrameRoutine(std::move(action))); }

void AdsProviderBase::AfterRealtime(double seconds, std::function<void()> action) {
    StartCoroutine(RealtimeRoutine(seconds, std::move(action)));
}

// The wait uses the count before it is raised: the first retry waits 0 seconds, the next one step,
// then two. The count is held by reference until the timer fires, so it must be a member that
// lives as long as the provider, and a successful load has to reset it.
void AdsProviderBase::RetryLoad(int& count, std::function<void()> load) {
    const double wait = kRetryStepSeconds * count;
    AfterRealtime(wait, [&count, load = std::move(load)] {
        ++count;
        load();
    });
}

Engine::Routine AdsProviderBase::RewardedEnd(std::function<void()> loadNext) {
    co_await Engine::Wait::NextFrame();
    // The next load starts before the reward wait, so the two overlap.
    if (loadNext) loadNext();
    co_await Engine::Wait::SecondsRealtime(kRewardWaitSeconds);
    // Read only after the wait, so a reward callback that arrives shortly after the close still
    // counts.
    if (wasRewarded) {
        VideoSuccessEvent.Invoke();
    } else {
        AddToCounter(kCanceledVideoKey, 1);
        VideoCaneceledEvent.Invoke();
    }
}

void AdsProviderBase::RewardedClosed(std::function<void()> loadNext) {
    isVideoShowed = false;
    StartCoroutine(RewardedEnd(std::move(loadNext)));
}

void AdsProviderBase::RewardedFailedToPlay() {
    isVideoShowed = false;
    // Takes back the 1 that RewardedShowStarts added, so a failed show leaves the counter
    // unchanged.
    AddToCounter(kShowedVideoKey, -1);
    NextFrame([this] { VideoFailEvent.Invoke(lastRewardedPlacement); });
}

void AdsProviderBase::RewardedShowStarts() {
    isVideoShowed = true;
    GetVideoRequestEvent.Invoke();
    // Cleared for each show; otherwise the reward of an earlier video would make this one count as
    // a success.
    wasRewarded = false;
    AddToCounter(kShowedVideoKey, 1);
}

void AdsProviderBase::ShowRewardedVideo(const std::string& placement, const std::function<void()>& show) {
    // Kept in a member because the failure events fire a frame later, when the placement reference
    // may no longer be valid.
    lastRewardedPlacement = placement;
    if (!IsVideoAvailable(placement)) {
        NextFrame([this] { VideoFailEvent.Invoke(lastRewardedPlacement); });
        return;
    }
    // Runs before the SDK call, so a callback raised inside show finds the state set and is not
    // overwritten afterwards.
    RewardedShowStarts();
    if (!Native("video show", show)) RewardedFailedToPlay();
}

void AdsProviderBase::ShowLoadedInterstitial(const std::string& placement, const std::function<bool()>& loaded,
                                             std::function<void()> load, const std::function<void()>& show) {
    if (isAdShow) return RefuseInterstitialShow("another interstitial is showing");
    if (!loaded()) {
        // The refused show still starts a load, so that a later request can find an advert.
        load();
        return RefuseInterstitialShow("no interstitial is loaded");
    }
    lastInterstitialPlacement = placement;
    isAdShow = true;
    // Armed before the show. If the show fails, isAdShow is false again and the timer ends without
    // effect.
    GuardInterstitialShow([this, load = std::move(load)] {
        isAdShow = false;
        EndOfAdEvent.Invoke();
        load();
    });
    if (!Native("interstitial show", show)) {
        isAdShow = false;
        RefuseInterstitialShow("the SDK refused the show");
    }
}

void AdsProviderBase::GuardInterstitialShow(std::function<void()> closed) {
    // The number ties the timer to its own show: if show 1 has closed and show 2 is on screen when
    // the first timer fires, 1 differs from 2 and show 2 is left alone.
    const int serial = ++showSerial_;
    AfterRealtime(kShowGuardSeconds, [this, serial, closed = std::move(closed)] {
        if (!isAdShow || serial != showSerial_) return;
        Engine::Debug::LogWarning("[Ads] the interstitial sent no closing callback within " +
                                  std::to_string(static_cast<int>(kShowGuardSeconds)) + " s; it counts as closed");
        closed();
    });
}

void AdsProviderBase::RefuseInterstitialShow(const std::string& why) {
    Engine::Debug::LogWarning("[Ads] interstitial show refused: " + why);
    NextFrame([this] { AdFailEvent.Invoke(); });
}

void AdsProviderBase::CreateImpressionTracker() {
    // A second call keeps the existing tracker, so the stored queue is not loaded by two of them.
    if (impressionTracker_) return;
    Engine::GameObject* child = Engine::GameObject::Create("AdImpressionTracker", transform());
    impressionTracker_ = child->AddComponent<AdImpressionTracker>();
    impressionTracker_->Initialize();
}

void AdsProviderBase::ReportImpression(const std::string& rawJson, std::optional<double> revenue,
                                       const std::string& mediation, const std::string& platform, bool track,
                                       const std::string& currencyOverride) {
    nlohmann::json record = nlohmann::json::parse(rawJson, nullptr, false);
    if (record.is_discarded() || !record.is_object()) {
        Engine::Debug::LogWarning("[Ads] an impression record that is not a JSON object is ignored");
        return;
    }
    // The tracker gets its own copy, because the record is still read below. The analytics event
    // goes out whether or not the impression is tracked.
    if (track && impressionTracker_) impressionTracker_->TrackImpression(record, mediation, revenue);

    // Networks name the same field differently; the first key present supplies the text, and an
    // empty string stands for none.
    auto text = [&record](std::initializer_list<const char*> keys) {
        for (const char* key : keys)
            if (auto it = record.find(key); it != record.end()) return it->is_string() ? it->get<std::string>() : it->dump();
        return std::string();
    };
    AnalyticsParameters parameters{
        {"ad_platform", platform},
        {"ad_source", text({"network_name", "ad_network", "adNetwork"})},
        {"ad_format", text({"adunit_format", "ad_unit", "adUnit"})},
        {"ad_unit_name", text({"adunit_name", "instance_name", "instanceName"})},
        {"currency", currencyOverride.empty() ? text({"currency"}) : currencyOverride},
        {"value", revenue.value_or(0.0)},
    };
    QBSDK::SendEvent("ad_impression", parameters);
}

// Catches what derives from std::exception; anything else passes through to the caller.
bool AdsProviderBase::Native(const char* what, const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        Engine::Debug::LogWarning(std::string("[Ads] ") + what + " failed: " + e.what());
        return false;
    }
}

void AdsProviderBase::RecordHandover(const std::string& method, const std::string& argumentJson) {
    // argumentJson must be valid JSON, with quotes around a plain string, because this parse
    // throws otherwise.
    nlohmann::json args = nlohmann::json::array({gameObject()->name(), nlohmann::json::parse(argumentJson)});
    ::Platform::Device::Current().journal().Record("Tollane.Quilbo.IAdsProvider", method, std::move(args));
}

bool AdsProviderBase::AttributionStarted() {
    QBSDK* sdk = QBSDK::Existing();
    return sdk && sdk->attribution();
}

void AdsProviderBase::AddToCounter(const char* key, int delta) {
    // A missing key counts as 0. The change is not committed here.
    Engine::PlayerPrefs::SetInt(key, Engine::PlayerPrefs::GetInt(key, 0) + delta);
}

// ---- banner slot ------------------------------------------------------------

void BannerSlot::Show() {
    if (isBannerCaching) return;
    bannerShowed = true;
    // A cached banner only has to be made visible; no new request is sent.
    if (isBannerCached) {
        owner_.BannerShowEvent.Invoke();
        calls_.setVisible(true);
    } else {
        Load();
    }
}

void BannerSlot::Load() {
    isBannerCached = false;
    isBannerCaching = true;
    // A request that throws is treated as a failed load at once, or isBannerCaching would stay
    // true and block later Show calls.
    if (!owner_.Native("banner request", calls_.request)) {
        isBannerCaching = false;
        Failed();
    }
}

void BannerSlot::Loaded() {
    owner_.BannerShowEvent.Invoke();
    isBannerCached = true;
    isBannerCaching = false;
    failCount_ = 0;
    // The game hid the banner while it was loading. It stays cached, so the next Show needs no
    // load.
    if (!bannerShowed) HideNow();
}

void BannerSlot::Failed() {
    // Clears away the failed banner before a retry requests another.
    owner_.Native("banner destroy", calls_.destroy);
    isBannerCached = false;
    isBannerCaching = false;
    owner_.BannerIsNotShownEvent.Invoke();
    // An unwanted banner is not retried; the next Show starts a new load.
    if (!bannerShowed) return;
    // A wanted banner is asked for again after the growing wait, never once a frame.
    owner_.RetryLoad(failCount_, [this] {
        // Checked again after the wait, since Hide may have dropped the wish or Show may already
        // have started a load.
        if (bannerShowed && !isBannerCaching && !isBannerCached) Load();
    });
}

void BannerSlot::HideNow() {
    owner_.Native("banner hide", [this] { calls_.setVisible(false); });
    owner_.NextFrame([this] { owner_.BannerHideEvent.Invoke(); });
}

void BannerSlot::Hide() {
    // A running load is not cancelled; Loaded hides the banner on arrival, and Failed does not
    // retry.
    if (isBannerCaching) bannerShowed = false;
    else if (isBannerCached) HideNow();
    else bannerShowed = false;  // between failed loads: no retry brings a banner the game hid
}

}  // namespace Tollane::Quilbo
