/*
 * Runs interstitials, rewarded videos and a banner through the MoPub SDK, one ad unit for each,
 * and builds the SDK's start configuration. Initialize stores the unit ids, subscribes and starts
 * the SDK; the work continues in OnSdkInitialized, which sends the consent and requests the first
 * adverts. From then on the event handlers drive a cycle of load, show and reload. The caching
 * flags allow one pending request per format, so each path that ends a request must clear its flag
 * before loading again.
 */
#include "ads_sdk/Ads/MoPubProvider.h"

#include <nlohmann/json.hpp>

#include "ads_sdk/QBSDK.h"
#include "engine/core/Debug.h"
#include "platform/device/Device.h"

namespace Tollane::Quilbo {
namespace {

// Gives the delegates a common key through its address; the value has no meaning.
const char kTag = 0;

// Maps a value from the SDK settings (settingKey) to the name under which the network's adapter
// expects it (networkKey).
struct NetworkSetting {
    const char* networkKey;
    const char* settingKey;
};
// One mediated network: its Android adapter class and the settings it cannot do without.
struct Network {
    const char* adapterClass;
    std::vector<NetworkSetting> settings;
};

// Built on the first call and shared afterwards. A network added here is picked up by Build
// without further code, as long as its settings can be read by key.
const std::vector<Network>& Networks() {
    static const std::vector<Network> networks = {
        {"com.mopub.mobileads.FyberAdapterConfiguration", {{"KEY_FYBER_APP_ID", "Fyber_AppId"}}},
        {"com.mopub.mobileads.AdColonyAdapterConfiguration",
         {{"appId", "AdColony_appId"}, {"allZoneIds", "adColony_allZoneIds"}}},
        {"com.mopub.mobileads.AppLovinAdapterConfiguration", {{"sdk_key", "AppLovin_id"}}},
        {"com.mopub.mobileads.ChartboostAdapterConfiguration",
         {{"appId", "ChartBoost_id"}, {"appSignature", "ChartBoost_signature"}}},
        {"com.mopub.mobileads.PangleAdapterConfiguration", {{"app_id", "Pangle_id"}}},
        {"com.mopub.mobileads.TapjoyAdapterConfiguration", {{"sdkKey", "Tapjoy_sdk_key"}}},
        {"com.mopub.mobileads.VungleAdapterConfiguration", {{"appId", "Vungle_id"}}},
        {"com.mopub.mobileads.IronSourceAdapterConfiguration", {{"applicationKey", "IronSource_moPub_id"}}},
    };
    return networks;
}

}  // namespace

// ---- configurator -----------------------------------------------------------

int MoPubConfigurator::LogLevel() {
    // The comparison is case-sensitive, so "debug" gives 70 just as an unset value does.
    const std::string level = QBSDK::GetParameter("MP_LOG_LEVEL");
    if (level == "Info") return 30;
    if (level == "Debug") return 20;
    return 70;
}

Platform::MoPubSdkConfiguration MoPubConfigurator::Build(const std::string& adUnitId) {
    Platform::MoPubSdkConfiguration configuration;
    configuration.adUnitId = adUnitId;
    configuration.logLevel = LogLevel();
    for (const Network& network : Networks()) {
        // Logged before the settings are checked, so this line appears even when AppLovin is then
        // left out.
        if (std::string(network.adapterClass) == "com.mopub.mobileads.AppLovinAdapterConfiguration")
            Engine::Debug::Log("MoPubConfiguration :: AddAppLovinIfPossible");
        Platform::MediatedNetworkConfig entry{network.adapterClass, {}};
        bool complete = true;
        for (const NetworkSetting& setting : network.settings) {
            std::string value = QBSDK::GetParameter(setting.settingKey);
            // One empty setting drops the whole network. With AdColony_appId set but
            // adColony_allZoneIds empty, the loop stops at the second setting and AdColony is not
            // added.
            if (value.empty()) {
                complete = false;
                break;
            }
            entry.settings[setting.networkKey] = value;
        }
        if (!complete) continue;
        Engine::Debug::Log(std::string("MoPubConfiguration :: AddProividerIfPossible :: ") + network.adapterClass);
        // entry is moved from here and must not be used afterwards; the next pass creates a new
        // one.
        configuration.networks.push_back(std::move(entry));
    }
    return configuration;
}

// ---- provider ---------------------------------------------------------------

MoPubProvider::MoPubProvider()
    : banner_(*this, {[this] { Sdk().RequestBanner(bannerId_, "BottomCenter", 320, 50); },
                      [this](bool visible) { Sdk().ShowBanner(bannerId_, visible); },
                      [this] { Sdk().DestroyBanner(bannerId_); }}) {}

Platform::IMoPub& MoPubProvider::Sdk() const { return ::Platform::Device::Current().moPub(); }

// Asks the SDK each time instead of keeping a flag. An exception from the query counts as not
// initialised, so callers need no handling of their own.
bool MoPubProvider::SdkReady() const {
    bool ready = false;
    try {
        ready = Sdk().IsSdkInitialized();
    } catch (const std::exception&) {
    }
    return ready;
}

void MoPubProvider::Initialize(const std::vector<std::string>& ids, bool autoCacheInterstitial) {
    RecordHandover("Initialize", nlohmann::json{{"ids", ids}, {"autoCacheInterstitial", autoCacheInterstitial}}.dump());
    Engine::Debug::Log("START Init MoPub");
    CreateImpressionTracker();
    // The order is rewarded, interstitial, banner. Missing entries become empty ids: a list of two
    // leaves bannerId_ empty.
    rewardedId_ = ids.size() > 0 ? ids[0] : std::string();
    interstitialId_ = ids.size() > 1 ? ids[1] : std::string();
    bannerId_ = ids.size() > 2 ? ids[2] : std::string();
    autoInterstitialCaching = autoCacheInterstitial;
    // Must precede InitializeSdk: the first loads hang on the SdkInitialized event, which would be
    // missed if it came before the handler was added.
    Subscribe();
    auto& device = ::Platform::Device::Current();
    // The empty option list is passed only if consent was given beforehand, so SetConsent has to
    // be called before Initialize to have an effect here.
    if (consent_)
        Native("audience network options", [&] { device.audienceNetworkSettings().SetDataProcessingOptions({}, 0, 0); });
    if (AttributionStarted()) Native("ad revenue", [&] { device.attribution().StartAdRevenue(AdMediationName); });
    Native("plug-ins", [&] {
        Sdk().LoadBannerPluginsForAdUnits({bannerId_});
        Sdk().LoadInterstitialPluginsForAdUnits({interstitialId_});
        Sdk().LoadRewardedVideoPluginsForAdUnits({rewardedId_});
    });
    // The rewarded unit serves as the ad unit the SDK is started with; the other units appear only
    // in the plug-in and request calls.
    Platform::MoPubSdkConfiguration configuration = MoPubConfigurator::Build(rewardedId_);
    Native("SDK start", [&] { Sdk().InitializeSdk(configuration); });
    Engine::Debug::Log("END Init MoPub");
}

void MoPubProvider::Subscribe() {
    // Keeps a second Initialize from doubling the handlers, which would double each reported
    // event.
    if (subscribed_) return;
    subscribed_ = true;
    auto& e = Sdk().Events();
    using S = std::string;
    e.SdkInitialized.Add(Engine::Delegate<void(S)>::Keyed(this, &kTag, [this](S) { OnSdkInitialized(); }));
    e.ImpressionTracked.Add(Engine::Delegate<void(S, Platform::ImpressionData)>::Keyed(
        this, &kTag, [this](S, Platform::ImpressionData data) {
            ReportImpression(data.json, data.publisherRevenue, AdMediationName, AdMediationName, true);
        }));

    // Interstitials.
    e.InterstitialLoaded.Add(Engine::Delegate<void(S)>::Keyed(this, &kTag, [this](S unit) {
        // The SDK's events carry a unit id. Events for other units are ignored, so they cannot
        // disturb this provider's flags.
        if (unit != interstitialId_) return;
        whileCachingInterstitial = false;
        interstitialFailCoint = 0;
        InterstitialCachedSuccessfulEvent.Invoke();
    }));
    e.InterstitialFailed.Add(Engine::Delegate<void(S, S)>::Keyed(this, &kTag, [this](S unit, S) {
        if (unit != interstitialId_) return;
        // The same event serves failed shows and failed loads, and isAdShow tells them apart. A
        // failed show is reported through AdFailEvent and reloads at once; a failed load goes
        // through InterstitialCachedFailEvent and RetryLoad.
        if (isAdShow) {
            isAdShow = false;
            AdFailEvent.Invoke();
            LoadInterstitial();
            return;
        }
        whileCachingInterstitial = false;
        InterstitialCachedFailEvent.Invoke();
        RetryLoad(interstitialFailCoint, [this] { LoadInterstitial(); });
    }));
    e.InterstitialExpired.Add(Engine::Delegate<void(S)>::Keyed(this, &kTag, [this](S unit) {
        if (unit != interstitialId_) return;
        // An expired advert is no longer usable. The flag is cleared first because
        // LoadInterstitial returns at once while it is set.
        whileCachingInterstitial = false;
        LoadInterstitial();
    }));
    e.InterstitialShown.Add(Engine::Delegate<void(S)>::Keyed(this, &kTag, [this](S unit) {
        if (unit == interstitialId_) InterstitialDisplayEvent.Invoke(lastInterstitialPlacement);
    }));
    e.InterstitialClicked.Add(Engine::Delegate<void(S)>::Keyed(this, &kTag, [this](S unit) {
        if (unit == interstitialId_) InterstitialClickedEvent.Invoke();
    }));
    e.InterstitialDismissed.Add(Engine::Delegate<void(S)>::Keyed(this, &kTag, [this](S unit) {
        if (unit != interstitialId_) return;
        // A dismissal during a show is its normal end and reloads. Without a running show it is
        // reported as a failed caching instead, and no load is requested here.
        if (isAdShow) {
            isAdShow = false;
            EndOfAdEvent.Invoke();
            LoadInterstitial();
            return;
        }
        whileCachingInterstitial = false;
        InterstitialCachedFailEvent.Invoke();
    }));

    // Rewarded videos.
    e.RewardedVideoLoaded.Add(Engine::Delegate<void(S)>::Keyed(this, &kTag, [this](S unit) {
        if (unit != rewardedId_) return;
        whileVideoCaching = false;
        // Success resets the failure counter that RetryLoad receives, so a later failure starts
        // counting from zero.
        videoFailCount = 0;
        VideoCachedSuccessfulEvent.Invoke();
    }));
    e.RewardedVideoFailed.Add(Engine::Delegate<void(S, S)>::Keyed(this, &kTag, [this](S unit, S) {
        if (unit != rewardedId_) return;
        whileVideoCaching = false;
        VideoCachedFailEvent.Invoke();
        // Here a failure always means loading; failed playback has its own event below.
        RetryLoad(videoFailCount, [this] { LoadRewarded(); });
    }));
    e.RewardedVideoExpired.Add(Engine::Delegate<void(S)>::Keyed(this, &kTag, [this](S unit) {
        if (unit != rewardedId_) return;
        whileVideoCaching = false;
        LoadRewarded();
    }));
    e.RewardedVideoShown.Add(Engine::Delegate<void(S)>::Keyed(this, &kTag, [this](S unit) {
        if (unit == rewardedId_) VideoDisplayEvent.Invoke(lastRewardedPlacement);
    }));
    // Only notes the reward. RewardedClosed runs when the video closes, and the amount and
    // currency from the SDK are not used.
    e.RewardedVideoReceivedReward.Add(Engine::Delegate<void(S, S, float)>::Keyed(this, &kTag, [this](S unit, S, float) {
        if (unit == rewardedId_) wasRewarded = true;
    }));
    e.RewardedVideoClosed.Add(Engine::Delegate<void(S)>::Keyed(this, &kTag, [this](S unit) {
        // Unlike interstitials, the reload is handed over as a callback, so RewardedClosed decides
        // when it runs.
        if (unit == rewardedId_) RewardedClosed([this] { LoadRewarded(); });
    }));
    e.RewardedVideoFailedToPlay.Add(Engine::Delegate<void(S, S)>::Keyed(this, &kTag, [this](S unit, S) {
        if (unit == rewardedId_) RewardedFailedToPlay();
    }));

    // Banner.
    e.BannerLoaded.Add(Engine::Delegate<void(S, float)>::Keyed(this, &kTag, [this](S unit, float) {
        // The reported banner height is ignored.
        if (unit == bannerId_) banner_.Loaded();
    }));
    e.BannerFailed.Add(Engine::Delegate<void(S, S)>::Keyed(this, &kTag, [this](S unit, S) {
        if (unit == bannerId_) banner_.Failed();
    }));
    e.BannerClicked.Add(Engine::Delegate<void(S)>::Keyed(this, &kTag, [this](S unit) {
        if (unit == bannerId_) ClickOnBannerEvent.Invoke(AdMediationName);
    }));
}

void MoPubProvider::OnDestroy() {
    // Nothing to remove without a subscription, and no SDK to reach without a device. A handler
    // added in Subscribe needs its RemoveTarget here, or it would keep a pointer to the destroyed
    // provider.
    if (!subscribed_ || !::Platform::Device::Exists()) return;
    auto& e = Sdk().Events();
    e.SdkInitialized.RemoveTarget(this);
    e.ImpressionTracked.RemoveTarget(this);
    e.InterstitialLoaded.RemoveTarget(this);
    e.InterstitialFailed.RemoveTarget(this);
    e.InterstitialExpired.RemoveTarget(this);
    e.InterstitialShown.RemoveTarget(this);
    e.InterstitialClicked.RemoveTarget(this);
    e.InterstitialDismissed.RemoveTarget(this);
    e.RewardedVideoLoaded.RemoveTarget(this);
    e.RewardedVideoFailed.RemoveTarget(this);
    e.RewardedVideoExpired.RemoveTarget(this);
    e.RewardedVideoShown.RemoveTarget(this);
    e.RewardedVideoReceivedReward.RemoveTarget(this);
    e.RewardedVideoClosed.RemoveTarget(this);
    e.RewardedVideoFailedToPlay.RemoveTarget(this);
    e.BannerLoaded.RemoveTarget(this);
    e.BannerFailed.RemoveTarget(this);
    e.BannerClicked.RemoveTarget(this);
}

void MoPubProvider::OnSdkInitialized() {
    // Consent goes out before any request, so the first adverts are already loaded under the
    // user's choice.
    Native("consent", [this] {
        if (consent_) Sdk().GrantConsent();
        else Sdk().RevokeConsent();
    });
    // Only interstitials depend on the auto-caching flag. The rewarded video is requested in any
    // case, and without waiting a frame.
    if (autoInterstitialCaching) NextFrame([this] { LoadInterstitial(); });
    LoadRewarded();
}

void MoPubProvider::SetConsent(bool consent) {
    RecordHandover("SetConsent", consent ? "true" : "false");
    // Compared before consent_ is overwritten. Repeating the same value is recorded but not sent
    // to the SDK again.
    const bool changed = consent != consent_;
    consent_ = consent;
    // A change after the start reaches the SDK as well.
    if (changed && SdkReady())
        Native("consent", [this] {
            if (consent_) Sdk().GrantConsent();
            else Sdk().RevokeConsent();
        });
}

void MoPubProvider::LoadInterstitial() {
    // Requests arriving while one is pending are dropped, so request events and SDK calls are not
    // duplicated by frequent readiness queries.
    if (whileCachingInterstitial) return;
    GetInterstitialRequestEvent.Invoke();
    whileCachingInterstitial = true;
    // If the call itself fails, no SDK callback can be relied on to clear the flag. It is
    // therefore cleared here, and the failure is reported and retried like one from the SDK.
    if (!Native("interstitial request", [this] { Sdk().RequestInterstitialAd(interstitialId_); })) {
        whileCachingInterstitial = false;
        InterstitialCachedFailEvent.Invoke();
        RetryLoad(interstitialFailCoint, [this] { LoadInterstitial(); });
    }
}

// Same pattern as LoadInterstitial with its own flag and counter, so the two formats load and
// retry independently. No request event is raised for videos.
void MoPubProvider::LoadRewarded() {
    if (whileVideoCaching) return;
    whileVideoCaching = true;
    if (!Native("video request", [this] { Sdk().RequestRewardedVideo(rewardedId_); })) {
        whileVideoCaching = false;
        VideoCachedFailEvent.Invoke();
        RetryLoad(videoFailCount, [this] { LoadRewarded(); });
    }
}

void MoPubProvider::StartCachingInterstitial() {
    if (!SdkReady()) return;
    bool ready = false;
    // ready stays false when the query fails, so a failed query leads to a load request as well.
    Native("interstitial query", [&] { ready = Sdk().IsInterstitialReady(interstitialId_); });
    if (!ready) LoadInterstitial();
}

// The placement plays no part, since readiness belongs to the ad unit. A negative answer also
// requests a load, so repeated polling eventually finds an advert once one has loaded.
bool MoPubProvider::IsInterstitialReady(const std::string&) {
    if (!SdkReady()) return false;
    bool ready = false;
    Native("interstitial query", [&] { ready = Sdk().IsInterstitialReady(interstitialId_); });
    if (!ready) LoadInterstitial();
    return ready;
}

void MoPubProvider::ShowAdWithLocation(const std::string& placement) {
    if (!SdkReady()) return RefuseInterstitialShow("the SDK is not initialised");
    // Readiness is passed as a function so that it can be asked at the time of showing. The second
    // function starts a load, and the third performs the show for the interstitial unit; the
    // placement itself is not sent to the SDK.
    ShowLoadedInterstitial(
        placement,
        [this] {
            bool ready = false;
            Native("interstitial query", [&] { ready = Sdk().IsInterstitialReady(interstitialId_); });
            return ready;
        },
        [this] { LoadInterstitial(); }, [this] { Sdk().ShowInterstitialAd(interstitialId_); });
}

bool MoPubProvider::IsVideoAvailable(const std::string&) {
    if (!SdkReady()) return false;
    bool available = false;
    Native("video query", [&] { available = Sdk().HasRewardedVideo(rewardedId_); });
    // A missing video is requested on the spot; LoadRewarded ignores the call if a request is
    // already pending.
    if (!available) LoadRewarded();
    return available;
}

void MoPubProvider::ShowVideo(const std::string& placement) {
    // The SDK gets only the unit id. The placement goes to the shared code, and the shown event
    // reports lastRewardedPlacement.
    ShowRewardedVideo(placement, [this] { Sdk().ShowRewardedVideo(rewardedId_); });
}

void MoPubProvider::ShowBanner() {
    // A call before the SDK is initialised is dropped, not queued, so the caller has to ask again
    // later.
    if (SdkReady()) banner_.Show();
}

void MoPubProvider::HideBanner() {
    if (SdkReady()) banner_.Hide();
}

}  // namespace Tollane::Quilbo
