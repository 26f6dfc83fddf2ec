/*
 * Runs interstitials, rewarded videos and a banner through the ironSource SDK and turns the SDK's
 * callbacks into the events of the shared provider base. Initialize subscribes first, then sends
 * segment and consent, then starts the SDK; initialized_ keeps the result and gates loading,
 * readiness queries, interstitial shows and banner calls. Calls and callbacks meet in shared
 * flags: whileCachingInterstitial holds back a second load, while isAdShow and isVideoShowed
 * decide whether a close event counts.
 */
#include "ads_sdk/Ads/IronSourceProvider.h"

#include <algorithm>

#include "ads_sdk/Attribution/AppsFlyerProvider.h"
#include "ads_sdk/Probes/AndroidUtils.h"
#include <nlohmann/json.hpp>

#include "ads_sdk/QBSDK.h"
#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "platform/device/Device.h"

namespace Tollane::Quilbo {
namespace {

// Only the address is used: with `this` it keys the delegates that Subscribe adds.
const char kTag = 0;

// The search resumes behind the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: an empty string is found at every position and the loop would
// not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// The callbacks fetch the SDK at each call instead of holding a reference. They capture `this`, so
// the provider must keep its address for as long as banner_ can call them.
IronSourceProvider::IronSourceProvider()
    : banner_(*this, {[this] { Sdk().LoadBanner("SMART", "BOTTOM"); },
                      [this](bool visible) {
                          if (visible) Sdk().DisplayBanner();
                          else Sdk().HideBanner();
                      },
                      [this] { Sdk().DestroyBanner(); }}) {}

Platform::IIronSource& IronSourceProvider::Sdk() const { return ::Platform::Device::Current().ironSource(); }

int IronSourceProvider::CancelPercent() {
    const int showed = Engine::PlayerPrefs::GetInt(kShowedVideoKey, 0);
    const int canceled = Engine::PlayerPrefs::GetInt(kCanceledVideoKey, 0);
    // Also keeps zero out of the division below.
    if (showed < 1 || canceled < 1) return 0;
    // More cancellations than shows, such as 7 against 5, give 100 rather than 140.
    if (canceled > showed) return 100;
    // The product is formed in long long because a 32-bit int would overflow once canceled passes
    // 21,474,836. The division truncates: 3 cancelled of 8 shown gives 300 / 8 = 37.
    return static_cast<int>(static_cast<long long>(canceled) * 100 / showed);
}

std::map<std::string, std::string> IronSourceProvider::SegmentProperties() const {
    std::map<std::string, std::string> properties;
    const std::string name = QBSDK::GetRemoteParameter("ironsource_segment_custom_property_name");
    const std::string value = QBSDK::GetRemoteParameter("ironsource_segment_custom_property_value");
    // The remote pair needs both halves. It goes in first, so if its name equals a key assigned
    // below, the value below replaces it.
    if (!name.empty() && !value.empty()) properties[name] = value;
    properties["CancelPercent"] = std::to_string(CancelPercent());
    properties["RAMMemory"] = std::to_string(::Platform::Device::Current().systemMemoryMb());
    // A version 1.2.3 is sent as 1dot2dot3.
    properties["QBSDKVersion"] = Replace(QBSDKVersion::Version, ".", "dot");
    if (Engine::PlayerPrefs::HasKey(AppsFlyerProvider::kAdSourceKey)) {
        std::string source = Engine::PlayerPrefs::GetString(AppsFlyerProvider::kAdSourceKey);
        // Strips hyphens, underscores and spaces: "my_ad-source 1" becomes "myadsource1".
        source.erase(std::remove_if(source.begin(), source.end(), [](char c) { return c == '-' || c == '_' || c == ' '; }),
                     source.end());
        properties["AdSource"] = source;
    }
    // Without a whitelist mechanism the segment says "FALSE", the same as for not installed.
    const bool fb = WhitelistMechanism::instance && WhitelistMechanism::instance->IsFbInstalled();
    properties["FbInstalled"] = fb ? "TRUE" : "FALSE";
    return properties;
}

void IronSourceProvider::Initialize(const std::vector<std::string>& ids, bool autoCacheInterstitial) {
    RecordHandover("Initialize", nlohmann::json{{"ids", ids}, {"autoCacheInterstitial", autoCacheInterstitial}}.dump());
    Engine::Debug::Log("START Init IronSource");
    CreateImpressionTracker();
    autoInterstitialCaching = autoCacheInterstitial;
    // Handlers go in before Init so that events raised during the start already find them.
    Subscribe();
    // With no ids the key is empty, and the start is still attempted.
    const std::string appKey = ids.empty() ? std::string() : ids[0];
    Native("segment", [this] { Sdk().SetSegment(SegmentProperties()); });
    Native("consent", [this] {
        Sdk().SetConsent(consent_);
        Sdk().SetMetaData("do_not_sell", consent_ ? "false" : "true");
    });
    if (AttributionStarted())
        Native("ad revenue", [] { ::Platform::Device::Current().attribution().StartAdRevenue(AdMediationName); });
    // The remaining calls stay closed if this start fails; a later Initialize may try again, since
    // nothing here blocks a repeat.
    initialized_ = Native("SDK start", [&] { Sdk().Init(appKey); });
    Native("client-side callbacks", [this] { Sdk().SetClientSideCallbacks(true); });
    // The first load waits a frame, so it runs after Initialize has returned to its caller.
    if (initialized_ && autoInterstitialCaching) NextFrame([this] { LoadInterstitial(); });
    Engine::Debug::Log("END Init IronSource");
}

void IronSourceProvider::Subscribe() {
    // A repeated Initialize must not add the handlers twice, or each SDK event would be handled
    // twice.
    if (subscribed_) return;
    subscribed_ = true;
    auto& e = Sdk().Events();
    using S = std::string;
    e.ImpressionDataReady.Add(Engine::Delegate<void(Platform::ImpressionData)>::Keyed(
        this, &kTag, [this](Platform::ImpressionData data) {
            // Read for each impression, so a changed parameter applies without subscribing again.
            // The match is exact: "true" does not switch tracking off.
            const bool track = QBSDK::GetParameter("QBSDK_DISABLE_SENDING_IMPRESSION_DATA_IS") != "TRUE";
            ReportImpression(data.json, data.publisherRevenue, AdMediationName, "ironSource", track, "USD");
        }));

    e.InterstitialReady.Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] {
        whileCachingInterstitial = false;
        interstitialFailCoint = 0;
        InterstitialCachedSuccessfulEvent.Invoke();
    }));
    // The flag is freed so that a later readiness query or StartCachingInterstitial can load
    // again.
    e.InterstitialLoadFailed.Add(Engine::Delegate<void(S)>::Keyed(this, &kTag, [this](S) {
        whileCachingInterstitial = false;
        InterstitialCachedFailEvent.Invoke();
    }));
    // isAdShow is cleared before listeners run, so they already see the show as over; the
    // replacement load comes last.
    e.InterstitialShowFailed.Add(Engine::Delegate<void(S)>::Keyed(this, &kTag, [this](S) {
        isAdShow = false;
        AdFailEvent.Invoke();
        LoadInterstitial();
    }));
    e.InterstitialOpened.Add(Engine::Delegate<void()>::Keyed(
        this, &kTag, [this] { InterstitialDisplayEvent.Invoke(lastInterstitialPlacement); }));
    e.InterstitialClicked.Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] { InterstitialClickedEvent.Invoke(); }));
    // The first close clears isAdShow, so a second close, or one after a failed show, neither
    // reports an end nor loads again.
    e.InterstitialClosed.Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] {
        if (!isAdShow) return;
        isAdShow = false;
        EndOfAdEvent.Invoke();
        LoadInterstitial();
    }));

    // Only the change to available is passed on; a loss of availability raises no event here.
    e.RewardedVideoAvailabilityChanged.Add(Engine::Delegate<void(bool)>::Keyed(this, &kTag, [this](bool available) {
        if (available) {
            videoFailCount = 0;
            VideoCachedSuccessfulEvent.Invoke();
        }
    }));
    e.RewardedVideoOpened.Add(
        Engine::Delegate<void()>::Keyed(this, &kTag, [this] { VideoDisplayEvent.Invoke(lastRewardedPlacement); }));
    e.RewardedVideoRewarded.Add(Engine::Delegate<void(S)>::Keyed(this, &kTag, [this](S) { wasRewarded = true; }));
    // The reward callback merely sets wasRewarded. The empty argument means no reload follows, as
    // this class never requests rewarded videos itself.
    e.RewardedVideoClosed.Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] {
        if (isVideoShowed) RewardedClosed({});
    }));
    e.RewardedVideoShowFailed.Add(Engine::Delegate<void(S)>::Keyed(this, &kTag, [this](S) { RewardedFailedToPlay(); }));
    e.RewardedVideoClicked.Add(Engine::Delegate<void(S)>::Keyed(this, &kTag, [this](S) { VideoClickEvent.Invoke(); }));

    e.BannerLoaded.Add(Engine::Delegate<void()>::Keyed(this, &kTag, [this] { banner_.Loaded(); }));
    e.BannerLoadFailed.Add(Engine::Delegate<void(S)>::Keyed(this, &kTag, [this](S) { banner_.Failed(); }));
    e.BannerClicked.Add(
        Engine::Delegate<void()>::Keyed(this, &kTag, [this] { ClickOnBannerEvent.Invoke(AdMediationName); }));
}

void IronSourceProvider::OnDestroy() {
    // The handlers capture `this` and must leave the SDK's events before the object goes. Sdk()
    // goes through the device, so the device's existence is checked first.
    if (!subscribed_ || !::Platform::Device::Exists()) return;
    auto& e = Sdk().Events();
    e.ImpressionDataReady.RemoveTarget(this);
    e.InterstitialReady.RemoveTarget(this);
    e.InterstitialLoadFailed.RemoveTarget(this);
    e.InterstitialShowFailed.RemoveTarget(this);
    e.InterstitialOpened.RemoveTarget(this);
    e.InterstitialClicked.RemoveTarget(this);
    e.InterstitialClosed.RemoveTarget(this);
    e.RewardedVideoAvailabilityChanged.RemoveTarget(this);
    e.RewardedVideoOpened.RemoveTarget(this);
    e.RewardedVideoRewarded.RemoveTarget(this);
    e.RewardedVideoClosed.RemoveTarget(this);
    e.RewardedVideoShowFailed.RemoveTarget(this);
    e.RewardedVideoClicked.RemoveTarget(this);
    e.BannerLoaded.RemoveTarget(this);
    e.BannerLoadFailed.RemoveTarget(this);
    e.BannerClicked.RemoveTarget(this);
}

void IronSourceProvider::SetConsent(bool consent) {
    RecordHandover("SetConsent", consent ? "true" : "false");
    const bool changed = consent != consent_;
    consent_ = consent;
    // Before the start the value is only stored, and Initialize sends it. Note the inversion:
    // consent given means do_not_sell is "false".
    if (changed && initialized_)
        Native("consent", [this] {
            Sdk().SetConsent(consent_);
            Sdk().SetMetaData("do_not_sell", consent_ ? "false" : "true");
        });
}

void IronSourceProvider::LoadInterstitial() {
    if (!initialized_ || whileCachingInterstitial) return;
    GetInterstitialRequestEvent.Invoke();
    // Set before the SDK call, so that a callback arriving during the call clears the flag and is
    // not overwritten afterwards.
    whileCachingInterstitial = true;
    if (!Native("interstitial load", [this] { Sdk().LoadInterstitial(); })) {
        whileCachingInterstitial = false;
        InterstitialCachedFailEvent.Invoke();
    }
}

void IronSourceProvider::StartCachingInterstitial() {
    if (!initialized_) return;
    bool ready = false;
    Native("interstitial query", [&] { ready = Sdk().IsInterstitialReady(); });
    if (!ready) LoadInterstitial();
}

// Asking can start a load. A loaded advert whose placement is capped answers false without one,
// because another load would not lift the cap.
bool IronSourceProvider::IsInterstitialReady(const std::string& placement) {
    if (!initialized_) return false;
    bool ready = false, capped = false;
    Native("interstitial query", [&] {
        ready = Sdk().IsInterstitialReady();
        if (ready) capped = Sdk().IsInterstitialPlacementCapped(placement);
    });
    if (!ready) LoadInterstitial();
    return ready && !capped;
}

void IronSourceProvider::ShowAdWithLocation(const std::string& placement) {
    if (!initialized_) return RefuseInterstitialShow("the SDK is not started");
    // The show callback holds `placement` by reference, so it must run before this method returns.
    ShowLoadedInterstitial(
        placement,
        [this] {
            bool ready = false;
            Native("interstitial query", [&] { ready = Sdk().IsInterstitialReady(); });
            return ready;
        },
        [this] { LoadInterstitial(); }, [&] { Sdk().ShowInterstitial(placement); });
}

bool IronSourceProvider::IsVideoAvailable(const std::string& placement) {
    if (!initialized_) return false;
    bool available = false, capped = false;
    // The cap is asked only when a video exists. If the query fails, both values keep their false
    // defaults and the answer is false.
    Native("video query", [&] {
        available = Sdk().IsRewardedVideoAvailable();
        if (available) capped = Sdk().IsRewardedVideoPlacementCapped(placement);
    });
    return available && !capped;
}

void IronSourceProvider::ShowVideo(const std::string& placement) {
    ShowRewardedVideo(placement, [&] { Sdk().ShowRewardedVideo(placement); });
}

void IronSourceProvider::ShowBanner() {
    if (initialized_) banner_.Show();
}

void IronSourceProvider::HideBanner() {
    if (initialized_) banner_.Hide();
}

void IronSourceProvider::OnApplicationPause(bool paused) {
    if (initialized_) Native("pause", [&] { Sdk().OnApplicationPause(paused); });
}

}  // namespace Tollane::Quilbo
