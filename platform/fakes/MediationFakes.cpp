/*
 * Plays the part of three advert SDKs without any real adverts. A load asks Begin for its script
 * and, when the answer arrives, marks the advert ready and tells the game. A show uses up that
 * ready mark at the call, then plays out the result named in outcomes over the next frames. The
 * MoPub and IronSource fakes report through their events_ object and raise impressions with ids
 * from one shared counter; the Huawei fake sends messages to a proxy, so Initialize has to name it
 * before loads or shows.
 */
#include "platform/fakes/MediationFakes.h"

namespace Platform {
namespace {

// Builds the impression record as JSON text. The ad unit serves as both id and name, and id 7
// becomes "fake-7". Each inner pair starts with a string, which is what makes the library build an
// object here and not an array.
std::string ImpressionJson(const std::string& adUnit, const std::string& format, double revenue, int id) {
    nlohmann::json record{{"adunit_id", adUnit},         {"adunit_name", adUnit},  {"adunit_format", format},
                          {"id", "fake-" + std::to_string(id)}, {"currency", "USD"},   {"publisher_revenue", revenue},
                          {"network_name", "FakeNetwork"}, {"precision", "estimated"}, {"country", "US"}};
    return record.dump();
}

// The counter is shared by all fakes in the process and is not reset between them. The first id is
// 1, but a test should compare ids with each other and not expect a fixed number.
int NextImpressionId() {
    static int next = 0;
    return ++next;
}

}  // namespace

// ---- MoPub shape ----

FakeMoPub::FakeMoPub(FakeContext context) : FakeNative(context, "MoPub") {}

void FakeMoPub::InitializeSdk(const MoPubSdkConfiguration& c) {
    nlohmann::json networks = nlohmann::json::array();
    for (const auto& n : c.networks) networks.push_back({{"adapter", n.adapterClass}, {"settings", n.settings}});
    Script script = Begin("InitializeSdk", {c.adUnitId, c.logLevel, networks});
    // Copied because c is only a reference and may be gone by the time the reply runs.
    std::string unit = c.adUnitId;
    Respond(script, [this, unit](bool success) {
        // A failed start is silent: no event is raised and initialized keeps its value.
        if (!success) return;
        initialized = true;
        events_.SdkInitialized.Invoke(unit);
    });
}

bool FakeMoPub::IsSdkInitialized() {
    Begin("IsSdkInitialized", nlohmann::json::array());
    return initialized;
}

void FakeMoPub::LoadBannerPluginsForAdUnits(const std::vector<std::string>& adUnits) {
    Begin("LoadBannerPluginsForAdUnits", {nlohmann::json(adUnits)});
}

void FakeMoPub::LoadInterstitialPluginsForAdUnits(const std::vector<std::string>& adUnits) {
    Begin("LoadInterstitialPluginsForAdUnits", {nlohmann::json(adUnits)});
}

void FakeMoPub::LoadRewardedVideoPluginsForAdUnits(const std::vector<std::string>& adUnits) {
    Begin("LoadRewardedVideoPluginsForAdUnits", {nlohmann::json(adUnits)});
}

void FakeMoPub::RequestInterstitialAd(const std::string& adUnit) {
    Script script = Begin("RequestInterstitialAd", {adUnit});
    std::string error = script.error;
    Respond(script, [this, adUnit, error](bool success) {
        if (success) {
            // Marked ready before the event, so a handler that checks readiness or shows the
            // advert at once finds it loaded.
            interstitialsReady.insert(adUnit);
            events_.InterstitialLoaded.Invoke(adUnit);
        } else {
            events_.InterstitialFailed.Invoke(adUnit, error);
        }
    });
}

bool FakeMoPub::IsInterstitialReady(const std::string& adUnit) {
    Begin("IsInterstitialReady", {adUnit});
    return interstitialsReady.count(adUnit) > 0;
}

void FakeMoPub::ShowInterstitialAd(const std::string& adUnit) {
    Script script = Begin("ShowInterstitialAd", {adUnit});
    // The advert is used up at the call, not when the reply runs. erase returns 1 if it was loaded
    // and 0 if not, so a second show made before another load reports "no interstitial loaded". A
    // show that fails uses it up too.
    bool wasReady = interstitialsReady.erase(adUnit) > 0;
    Respond(script, [this, adUnit, wasReady](bool success) {
        // The outcome is read when the reply runs, so a test can still change it after the call.
        // Any text other than "failed" plays as shown. Load and show failures raise the same event
        // and differ only in the error text.
        if (!wasReady || !success || outcomes.interstitial == "failed") {
            events_.InterstitialFailed.Invoke(adUnit, wasReady ? "failed to show" : "no interstitial loaded");
            return;
        }
        events_.InterstitialShown.Invoke(adUnit);
        // With 0 frames the impression follows the shown event in the same frame, ahead of the
        // dismissal one frame later.
        RaiseImpression(adUnit, "Fullscreen", 0);
        After(1, [this, adUnit] { events_.InterstitialDismissed.Invoke(adUnit); });
    });
}

void FakeMoPub::RequestRewardedVideo(const std::string& adUnit) {
    Script script = Begin("RequestRewardedVideo", {adUnit});
    std::string error = script.error;
    Respond(script, [this, adUnit, error](bool success) {
        if (success) {
            // The ready mark is set first so that a handler of the loaded event can show the video
            // directly.
            videosReady.insert(adUnit);
            events_.RewardedVideoLoaded.Invoke(adUnit);
        } else {
            events_.RewardedVideoFailed.Invoke(adUnit, error);
        }
    });
}

bool FakeMoPub::HasRewardedVideo(const std::string& adUnit) {
    Begin("HasRewardedVideo", {adUnit});
    return videosReady.count(adUnit) > 0;
}

void FakeMoPub::ShowRewardedVideo(const std::string& adUnit) {
    Script script = Begin("ShowRewardedVideo", {adUnit});
    // Takes the video out of the ready set at once, so each load pays for one show at most.
    bool wasReady = videosReady.erase(adUnit) > 0;
    Respond(script, [this, adUnit, wasReady](bool success) {
        if (!wasReady || !success || outcomes.rewarded == "failed") {
            events_.RewardedVideoFailedToPlay.Invoke(adUnit, wasReady ? "failed to play" : "no video loaded");
            return;
        }
        events_.RewardedVideoShown.Invoke(adUnit);
        RaiseImpression(adUnit, "Rewarded Video", 0);
        // If the video is shown in frame 10, "rewarded" gives the reward in frame 11 and the close
        // in frame 12, so the game knows of the reward before it handles the close. Any other
        // outcome that is not "failed" closes in frame 11 with no reward.
        if (outcomes.rewarded == "rewarded") {
            After(1, [this, adUnit] { events_.RewardedVideoReceivedReward.Invoke(adUnit, "", 1.0f); });
            After(2, [this, adUnit] { events_.RewardedVideoClosed.Invoke(adUnit); });
        } else {
            After(1, [this, adUnit] { events_.RewardedVideoClosed.Invoke(adUnit); });
        }
    });
}

void FakeMoPub::RequestBanner(const std::string& adUnit, const std::string& position, float maxWidth, float maxHeight) {
    Script script = Begin("RequestBanner", {adUnit, position, maxWidth, maxHeight});
    std::string error = script.error;
    Respond(script, [this, adUnit, error](bool success) {
        if (success) {
            // A filled banner goes on screen without a ShowBanner call, so it enters both sets,
            // and its impression is raised here and not on later shows.
            bannersLoaded.insert(adUnit);
            bannersVisible.insert(adUnit);
            events_.BannerLoaded.Invoke(adUnit, 50.0f);
            RaiseImpression(adUnit, "Banner", 0);
        } else {
            events_.BannerFailed.Invoke(adUnit, error);
        }
    });
}

void FakeMoPub::ShowBanner(const std::string& adUnit, bool show) {
    Begin("ShowBanner", {adUnit, show});
    // Ignoring units that are not loaded keeps bannersVisible a subset of bannersLoaded. Hiding
    // leaves the unit loaded, so it can be shown again without a new request.
    if (!bannersLoaded.count(adUnit)) return;
    if (show) bannersVisible.insert(adUnit);
    else bannersVisible.erase(adUnit);
}

void FakeMoPub::DestroyBanner(const std::string& adUnit) {
    Begin("DestroyBanner", {adUnit});
    bannersLoaded.erase(adUnit);
    bannersVisible.erase(adUnit);
}

void FakeMoPub::GrantConsent() {
    Begin("GrantConsent", nlohmann::json::array());
    consent = true;
}

void FakeMoPub::RevokeConsent() {
    Begin("RevokeConsent", nlohmann::json::array());
    consent = false;
}

// Does not look at whether the banner is on screen; the test has to set that up first.
void FakeMoPub::ClickBanner(const std::string& adUnit) {
    After(1, [this, adUnit] { events_.BannerClicked.Invoke(adUnit); });
}

void FakeMoPub::ClickInterstitial(const std::string& adUnit) {
    After(1, [this, adUnit] { events_.InterstitialClicked.Invoke(adUnit); });
}

void FakeMoPub::Expire(const std::string& adUnit) {
    // Both marks are removed at once, so readiness checks turn false before the event arrives a
    // frame later. The two flags remember what was really loaded: a unit with only a video raises
    // only the video event, and a unit with neither raises nothing.
    bool interstitial = interstitialsReady.erase(adUnit) > 0;
    bool video = videosReady.erase(adUnit) > 0;
    After(1, [this, adUnit, interstitial, video] {
        if (interstitial) events_.InterstitialExpired.Invoke(adUnit);
        if (video) events_.RewardedVideoExpired.Invoke(adUnit);
    });
}

void FakeMoPub::RaiseImpression(const std::string& adUnit, const std::string& format, int frames) {
    // The record and its id are fixed here, even if the event is put off, so ids follow the order
    // of the calls. The same revenue goes into the JSON and into the data's own field, and the two
    // must agree.
    ImpressionData data{ImpressionJson(adUnit, format, outcomes.revenue, NextImpressionId()), outcomes.revenue};
    auto raise = [this, adUnit, data] { events_.ImpressionTracked.Invoke(adUnit, data); };
    if (frames <= 0) raise();
    else After(frames, raise);
}

// ---- IronSource shape ----

FakeIronSource::FakeIronSource(FakeContext context) : FakeNative(context, "IronSource") {}

void FakeIronSource::Init(const std::string& appKey) {
    Script script = Begin("Init", {appKey});
    Respond(script, [this](bool success) {
        // A successful start offers a video within the same reply, without a load call. A failed
        // one raises nothing.
        if (success) OfferVideo(0);
    });
}

void FakeIronSource::SetConsent(bool value) {
    Begin("SetConsent", {value});
    consent = value;
}

void FakeIronSource::SetMetaData(const std::string& key, const std::string& value) {
    Begin("SetMetaData", {key, value});
    metaData[key] = value;
}

void FakeIronSource::SetSegment(const std::map<std::string, std::string>& customProperties) {
    Begin("SetSegment", {nlohmann::json(customProperties)});
    // Replaces the whole segment, so properties missing from the new map are gone, while
    // SetMetaData changes one key at a time.
    segment = customProperties;
}

void FakeIronSource::SetClientSideCallbacks(bool enabled) { Begin("SetClientSideCallbacks", {enabled}); }

void FakeIronSource::LoadInterstitial() {
    Script script = Begin("LoadInterstitial", nlohmann::json::array());
    std::string error = script.error;
    Respond(script, [this, error](bool success) {
        if (success) {
            // Set before the event so that a handler may call ShowInterstitial straight away.
            // There is one flag for all placements, not one for each.
            interstitialReady = true;
            events_.InterstitialReady.Invoke();
        } else {
            events_.InterstitialLoadFailed.Invoke(error);
        }
    });
}

bool FakeIronSource::IsInterstitialReady() {
    Begin("IsInterstitialReady", nlohmann::json::array());
    return interstitialReady;
}

bool FakeIronSource::IsInterstitialPlacementCapped(const std::string& placement) {
    Begin("IsInterstitialPlacementCapped", {placement});
    // Interstitials and videos share this set, so capping a name caps it for both. The shows do
    // not consult it; the caller asks first.
    return cappedPlacements.count(placement) > 0;
}

void FakeIronSource::ShowInterstitial(const std::string& placement) {
    Script script = Begin("ShowInterstitial", {placement});
    // Reads the flag and clears it in one step, so the loaded interstitial serves a single show
    // and wasReady tells the reply which error text fits.
    bool wasReady = std::exchange(interstitialReady, false);
    Respond(script, [this, wasReady](bool success) {
        if (!wasReady || !success || outcomes.interstitial == "failed") {
            events_.InterstitialShowFailed.Invoke(wasReady ? "failed to show" : "no interstitial loaded");
            return;
        }
        // Opened comes before show-succeeded, and the close follows a frame later.
        events_.InterstitialOpened.Invoke();
        events_.InterstitialShowSucceeded.Invoke();
        RaiseImpression("interstitial", 0);
        After(1, [this] { events_.InterstitialClosed.Invoke(); });
    });
}

bool FakeIronSource::IsRewardedVideoAvailable() {
    Begin("IsRewardedVideoAvailable", nlohmann::json::array());
    return videoAvailable;
}

bool FakeIronSource::IsRewardedVideoPlacementCapped(const std::string& placement) {
    Begin("IsRewardedVideoPlacementCapped", {placement});
    return cappedPlacements.count(placement) > 0;
}

void FakeIronSource::ShowRewardedVideo(const std::string& placement) {
    Script script = Begin("ShowRewardedVideo", {placement});
    // Availability drops at the call itself, while the event that announces it waits for the
    // reply.
    bool wasAvailable = std::exchange(videoAvailable, false);
    Respond(script, [this, placement, wasAvailable](bool success) {
        if (!wasAvailable || !success || outcomes.rewarded == "failed") {
            events_.RewardedVideoShowFailed.Invoke(wasAvailable ? "failed to play" : "no video available");
            return;
        }
        events_.RewardedVideoAvailabilityChanged.Invoke(false);
        events_.RewardedVideoOpened.Invoke();
        RaiseImpression("rewarded_video", 0);
        // closeAt keeps the later steps in order. Shown in frame 10 as "rewarded": reward in 11,
        // close in 12, next video offered in 13. Shown as "cancelled": close in 11, offer in 12.
        // The offer stays one frame behind the close, so the game hears of a new video only after
        // the old one has ended.
        int closeAt = 1;
        if (outcomes.rewarded == "rewarded") {
            After(1, [this, placement] { events_.RewardedVideoRewarded.Invoke(placement); });
            closeAt = 2;
        }
        After(closeAt, [this] { events_.RewardedVideoClosed.Invoke(); });
        OfferVideo(closeAt + 1);
    });
}

void FakeIronSource::LoadBanner(const std::string& size, const std::string& position) {
    Script script = Begin("LoadBanner", {size, position});
    std::string error = script.error;
    Respond(script, [this, error](bool success) {
        if (success) {
            // The banner is visible as soon as it loads, without DisplayBanner.
            bannerLoaded = bannerVisible = true;
            events_.BannerLoaded.Invoke();
            RaiseImpression("banner", 0);
        } else {
            events_.BannerLoadFailed.Invoke(error);
        }
    });
}

void FakeIronSource::DisplayBanner() {
    Begin("DisplayBanner", nlohmann::json::array());
    // Copies the loaded flag, so displaying before a load, or after a destroy, leaves the banner
    // off screen.
    bannerVisible = bannerLoaded;
}

void FakeIronSource::HideBanner() {
    Begin("HideBanner", nlohmann::json::array());
    // bannerLoaded is left alone, so DisplayBanner can bring the banner back.
    bannerVisible = false;
}

void FakeIronSource::DestroyBanner() {
    Begin("DestroyBanner", nlohmann::json::array());
    bannerLoaded = bannerVisible = false;
}

void FakeIronSource::OnApplicationPause(bool paused) { Begin("OnApplicationPause", {paused}); }

void FakeIronSource::OfferVideo(int frames) {
    // The fill switch is read when the offer is arranged; turning it off later does not withdraw
    // an offer already waiting.
    if (!rewardedFill) return;
    auto offer = [this] {
        // Checked when the offer runs, so two offers close together raise the availability event
        // once.
        if (videoAvailable) return;
        videoAvailable = true;
        events_.RewardedVideoAvailabilityChanged.Invoke(true);
    };
    if (frames <= 0) offer();
    else After(frames, offer);
}

void FakeIronSource::RaiseImpression(const std::string& format, int frames) {
    // There is no real ad unit here, so one is made from the format: "banner" gives
    // "ironsource-banner".
    ImpressionData data{ImpressionJson("ironsource-" + format, format, outcomes.revenue, NextImpressionId()),
                        outcomes.revenue};
    auto raise = [this, data] { events_.ImpressionDataReady.Invoke(data); };
    if (frames <= 0) raise();
    else After(frames, raise);
}

// ---- Huawei ads ----

FakeHuaweiAds::FakeHuaweiAds(FakeContext context) : FakeNative(context, "HuaweiAds") {}

bool FakeHuaweiAds::GetInstance() {
    Script script = Begin("GetInstance", nlohmann::json::array());
    return script.answer != Answer::Fail;
}

void FakeHuaweiAds::Initialize(const std::string& proxyName, const std::string& interstitialId,
                               const std::string& rewardedId, const std::string& bannerId) {
    Begin("Initialize", {proxyName, interstitialId, rewardedId, bannerId});
    // Later loads and shows send to this name. The advert ids are passed to Begin but not kept.
    proxy = proxyName;
}

void FakeHuaweiAds::SetTestMode(bool on) {
    Begin("SetTestMode", {on});
    testMode = on;
}

void FakeHuaweiAds::SetConsent(bool value) {
    Begin("SetConsent", {value});
    consent = value;
}

void FakeHuaweiAds::LoadInterstitial() {
    Script script = Begin("LoadInterstitial", nlohmann::json::array());
    RespondWithMessage(
        script, proxy,
        [](bool success) { return success ? Message{"OnInterstitialLoaded", ""} : Message{"OnInterstitialFailedToLoad", "3"}; },
        [this](bool success) { interstitialReady = success; });
}

void FakeHuaweiAds::ShowInterstitial() {
    Script script = Begin("ShowInterstitial", nlohmann::json::array());
    bool wasReady = std::exchange(interstitialReady, false);
    // The copy ties the whole show to the proxy named at the call, so its later messages go to the
    // same receiver even if Initialize names another in between.
    std::string to = proxy;
    Respond(script, [this, to, wasReady](bool success) {
        if (!wasReady || !success || outcomes.interstitial == "failed") {
            context_.bus.Deliver(to, "OnInterstitialFailedToShow", "1");
            return;
        }
        context_.bus.Deliver(to, "OnInterstitialShown", "");
        After(1, [this, to] { context_.bus.Deliver(to, "OnInterstitialClosed", ""); });
    });
}

void FakeHuaweiAds::LoadRewarded() {
    Script script = Begin("LoadRewarded", nlohmann::json::array());
    RespondWithMessage(
        script, proxy,
        [](bool success) { return success ? Message{"OnRewardedLoaded", ""} : Message{"OnRewardedFailedToLoad", "3"}; },
        [this](bool success) { rewardedReady = success; });
}

void FakeHuaweiAds::ShowRewarded() {
    Script script = Begin("ShowRewarded", nlohmann::json::array());
    // Clears the flag at the call, so one loaded advert cannot be shown twice.
    bool wasReady = std::exchange(rewardedReady, false);
    std::string to = proxy;
    Respond(script, [this, to, wasReady](bool success) {
        if (!wasReady || !success || outcomes.rewarded == "failed") {
            context_.bus.Deliver(to, "OnRewardedFailedToShow", "1");
            return;
        }
        context_.bus.Deliver(to, "OnRewardedShown", "");
        // Same timing as the other fakes: the reward comes one frame after the shown message and
        // the close one frame after that, or the close alone after one frame.
        int closeAt = 1;
        if (outcomes.rewarded == "rewarded") {
            After(1, [this, to] { context_.bus.Deliver(to, "OnRewarded", ""); });
            closeAt = 2;
        }
        After(closeAt, [this, to] { context_.bus.Deliver(to, "OnRewardedClosed", ""); });
    });
}

void FakeHuaweiAds::LoadBanner() {
    Script script = Begin("LoadBanner", nlohmann::json::array());
    // Only the message is sent; no banner state is kept, so tests follow banners through the calls
    // and messages.
    RespondWithMessage(script, proxy, [](bool success) {
        return success ? Message{"OnBannerLoaded", ""} : Message{"OnBannerFailedToLoad", "3"};
    });
}

void FakeHuaweiAds::ShowBanner(bool show) { Begin("ShowBanner", {show}); }

}  // namespace Platform
