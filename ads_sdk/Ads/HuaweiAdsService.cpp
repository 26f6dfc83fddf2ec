/*
 * Turns provider calls into native Huawei plug-in calls and the plug-in's messages into provider
 * events. For interstitials and videos alike, a caching flag marks a request under way and a ready
 * flag an advert in hand; a show uses up the ready flag, and the end of the show schedules the
 * next load. Initialize has to succeed first, since loads and shows are refused or skipped until
 * initialized_ is set. A native call that fails is mostly fed into the same handler as the
 * matching failure message.
 */
#include "ads_sdk/Ads/HuaweiAdsService.h"

#include <algorithm>
#include <cctype>

#include <nlohmann/json.hpp>

#include "ads_sdk/QBSDK.h"
#include "engine/core/Debug.h"
#include "engine/scene/GameObject.h"
#include "platform/device/Device.h"

namespace Tollane::Quilbo {

// The slot's destroy call only hides the banner, the same native call as setVisible(false).
HuaweiAdsService::HuaweiAdsService()
    : banner_(*this, {[this] { Sdk().LoadBanner(); }, [this](bool visible) { Sdk().ShowBanner(visible); },
                      [this] { Sdk().ShowBanner(false); }}) {}

Platform::IHuaweiAds& HuaweiAdsService::Sdk() const { return ::Platform::Device::Current().huaweiAds(); }

void HuaweiAdsService::Initialize(const std::vector<std::string>& ids, bool autoCacheInterstitial) {
    // The ids passed in are only journalled; the plug-in gets its ad units from the local settings
    // below.
    RecordHandover("Initialize", nlohmann::json{{"ids", ids}, {"autoCacheInterstitial", autoCacheInterstitial}}.dump());
    Engine::Debug::Log("START Init Huawei Ads");
    autoInterstitialCaching = autoCacheInterstitial;
    std::string testMode = QBSDK::GetLocalParameter("HUAWEI_ADS_TEST_MODE");
    // Going through unsigned char keeps tolower defined for bytes above 127.
    std::transform(testMode.begin(), testMode.end(), testMode.begin(), [](unsigned char c) { return std::tolower(c); });
    // An exception from any step leaves initialized_ false, so no load starts. Consent is sent
    // here because SetConsent only stores it before the start.
    initialized_ = Native("Huawei ads start", [&] {
        if (!Sdk().GetInstance()) throw std::runtime_error("no plug-in instance");
        Sdk().Initialize(gameObject()->name(), QBSDK::GetLocalParameter("HUAWEI_ADS_INTERSTITIAL_ID"),
                         QBSDK::GetLocalParameter("HUAWEI_ADS_VIDEO_ID"), QBSDK::GetLocalParameter("HUAWEI_ADS_BANNER_ID"));
        Sdk().SetTestMode(testMode == "true");
        Sdk().SetConsent(consent_);
    });
    if (initialized_) {
        if (autoInterstitialCaching) LoadInterstitial();
        LoadRewarded();
    }
    Engine::Debug::Log("END Init Huawei Ads");
}

void HuaweiAdsService::SetConsent(bool consent) {
    RecordHandover("SetConsent", consent ? "true" : "false");
    const bool changed = consent != consent_;
    consent_ = consent;
    // After the start only a changed value is sent on; repeating the same consent causes no native
    // call.
    if (changed && initialized_) Native("consent", [this] { Sdk().SetConsent(consent_); });
}

void HuaweiAdsService::LoadInterstitial() {
    // One request at a time, and none while an advert is in hand. Callers may therefore ask as
    // often as they like.
    if (!initialized_ || whileCachingInterstitial || interstitialReady_) return;
    GetInterstitialRequestEvent.Invoke();
    // Set before the native call, so that an answer arriving during the call can clear it again.
    whileCachingInterstitial = true;
    if (!Native("interstitial load", [this] { Sdk().LoadInterstitial(); })) OnInterstitialFailedToLoad("native");
}

void HuaweiAdsService::LoadRewarded() {
    if (!initialized_ || whileVideoCaching || videoReady_) return;
    whileVideoCaching = true;
    if (!Native("video load", [this] { Sdk().LoadRewarded(); })) OnRewardedFailedToLoad("native");
}

void HuaweiAdsService::StartCachingInterstitial() { LoadInterstitial(); }

bool HuaweiAdsService::IsInterstitialReady(const std::string&) {
    // Asking also starts a load when nothing is ready, so polling this keeps the cache filling.
    if (!interstitialReady_) LoadInterstitial();
    return interstitialReady_;
}

void HuaweiAdsService::ShowAdWithLocation(const std::string& placement) {
    if (!initialized_) return RefuseInterstitialShow("the plug-in is not started");
    if (isAdShow) return RefuseInterstitialShow("another interstitial is showing");
    if (!interstitialReady_) {
        LoadInterstitial();
        return RefuseInterstitialShow("no interstitial is loaded");
    }
    // The advert counts as used from here, whether or not the show succeeds. isAdShow is set
    // before the native call because the close and failure handlers ignore messages without it.
    interstitialReady_ = false;
    lastInterstitialPlacement = placement;
    isAdShow = true;
    GuardInterstitialShow([this] { OnInterstitialClosed(); });
    if (!Native("interstitial show", [this] { Sdk().ShowInterstitial(); })) OnInterstitialFailedToShow("native");
}

bool HuaweiAdsService::IsVideoAvailable(const std::string&) {
    if (!videoReady_) LoadRewarded();
    return videoReady_;
}

void HuaweiAdsService::ShowVideo(const std::string& placement) {
    lastRewardedPlacement = placement;
    if (!IsVideoAvailable(placement)) {
        // The failure comes a frame later, so the caller has returned from ShowVideo before its
        // handler runs.
        NextFrame([this] { VideoFailEvent.Invoke(lastRewardedPlacement); });
        return;
    }
    videoReady_ = false;
    RewardedShowStarts();
    if (!Native("video show", [this] { Sdk().ShowRewarded(); })) RewardedFailedToPlay();
}

void HuaweiAdsService::ShowBanner() {
    // A request before a successful start is dropped here and does not reach the slot as a wish.
    if (initialized_) banner_.Show();
}

void HuaweiAdsService::HideBanner() {
    if (initialized_) banner_.Hide();
}

// ---- native messages --------------------------------------------------------

void HuaweiAdsService::OnInterstitialLoaded() {
    whileCachingInterstitial = false;
    interstitialReady_ = true;
    interstitialFailCoint = 0;
    InterstitialCachedSuccessfulEvent.Invoke();
}

void HuaweiAdsService::OnInterstitialFailedToLoad(const std::string&) {
    whileCachingInterstitial = false;
    interstitialReady_ = false;
    InterstitialCachedFailEvent.Invoke();
    // The wait grows with failures in a row: the first retry waits 0 s, the second 2 s, the third
    // 4 s. A successful load sets the count back to 0.
    RetryLoad(interstitialFailCoint, [this] { LoadInterstitial(); });
}

void HuaweiAdsService::OnInterstitialShown() { InterstitialDisplayEvent.Invoke(lastInterstitialPlacement); }

void HuaweiAdsService::OnInterstitialFailedToShow(const std::string&) {
    // Only the first end of a show counts. A failure message after the close, or a second one,
    // raises no further event and starts no further load.
    if (!isAdShow) return;
    isAdShow = false;
    AdFailEvent.Invoke();
    AfterRealtime(kLoadDelaySeconds, [this] { LoadInterstitial(); });
}

void HuaweiAdsService::OnInterstitialClosed() {
    // Reached both from the plug-in's message and from the show guard; whichever comes first
    // clears the flag and the other has no effect.
    if (!isAdShow) return;
    isAdShow = false;
    EndOfAdEvent.Invoke();
    AfterRealtime(kLoadDelaySeconds, [this] { LoadInterstitial(); });
}

void HuaweiAdsService::OnInterstitialClicked() { InterstitialClickedEvent.Invoke(); }

void HuaweiAdsService::OnRewardedLoaded() {
    whileVideoCaching = false;
    videoReady_ = true;
    videoFailCount = 0;
    VideoCachedSuccessfulEvent.Invoke();
}

void HuaweiAdsService::OnRewardedFailedToLoad(const std::string&) {
    whileVideoCaching = false;
    videoReady_ = false;
    VideoCachedFailEvent.Invoke();
    RetryLoad(videoFailCount, [this] { LoadRewarded(); });
}

void HuaweiAdsService::OnRewardedShown() { VideoDisplayEvent.Invoke(lastRewardedPlacement); }

// Only notes the reward. Success or cancel is decided after the close, so a reward message that
// arrives shortly after it still counts.
void HuaweiAdsService::OnRewarded() { wasRewarded = true; }

void HuaweiAdsService::OnRewardedClosed() {
    if (!isVideoShowed) return;
    // The next load starts one frame plus 0.5 s after the close, independently of the wait for the
    // outcome.
    RewardedClosed([this] { AfterRealtime(kLoadDelaySeconds, [this] { LoadRewarded(); }); });
}

void HuaweiAdsService::OnRewardedFailedToShow(const std::string&) {
    if (!isVideoShowed) return;
    RewardedFailedToPlay();
    AfterRealtime(kLoadDelaySeconds, [this] { LoadRewarded(); });
}

void HuaweiAdsService::OnBannerLoaded() { banner_.Loaded(); }
void HuaweiAdsService::OnBannerFailedToLoad(const std::string&) { banner_.Failed(); }
void HuaweiAdsService::OnBannerClicked() { ClickOnBannerEvent.Invoke(AdMediationName); }

}  // namespace Tollane::Quilbo
