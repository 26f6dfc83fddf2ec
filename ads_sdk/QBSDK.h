#pragma once
// QBSDK: the publisher SDK's facade. One persistent scene object "QBSDK" owns
// the advert mechanisms and provider, install attribution, the Firebase bridge
// objects, the probes and the advert analytics; a static API lets the game and
// the SDK's own parts reach them.
//
// Start-up (StartQBSDK) creates the object and its children, reads the
// settings (SdkSettings, "Android/AndroidConfiguration"), and runs the gate
// CheckAndInitProviders, again on every consent change and when the social SDK
// has started. Consent rules of the gate:
//   - before the Analytics consent is answered nothing leaves for analytics,
//     attribution or the social SDK (the analytics bridge keeps what waits);
//   - at the answer the analytics consent and crash collection are set first,
//     then remote configuration and attribution start, then the social SDK;
//   - attribution starts only when Analytics is Granted; when it is Denied the
//     adverts start without waiting for conversion data ("ad_network" "unknown");
//   - a later change is passed on to analytics, crash collection and the
//     advert provider.
// Adverts: once attribution has started (or Analytics is Denied) the advert
// wait routine runs once: end of frame, the deep-link wait of the first
// session, the conversion data (or its 10 s time-out), then InitAds chooses
// the provider. With "initialize_after_remote_config" "TRUE" it first waits
// for the first remote fetch to end, at most 10 s (plus the remote start delay).
//
//   QBSDK::StartQBSDK();
//   QBSDK::VideoSuccessEvent.Add(...);
//   std::string mediation = QBSDK::GetParameter("ads_mediation");
//
// Threading: main thread only. Lifetime: the object lives until the runtime
// resets or it is destroyed; once destroyed the SDK never starts again and the
// advert operations do nothing. Static state is cleared by the runtime's reset.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ads_sdk/Ads/AdsInterfaces.h"
#include "ads_sdk/Firebase/FirebaseBinding.h"
#include "ads_sdk/SdkSettings.h"
#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/runtime/Routine.h"
#include "privacy/ConsentTypes.h"

namespace Pelmark::Privacy {
class IConsentService;
}
namespace Pelmark::Native {
class IFirebaseCrashlyticsService;
class IFirebaseMessagingService;
}

namespace Tollane::Quilbo {

class AppsFlyerProvider;
class AnalyticsTracker;
class ConversionReporter;
class DeviceRegionMechanism;
class WhitelistMechanism;

struct QBSDKVersion {
    static constexpr const char* Version = "1.27.1";
};

class QBSDK final : public Engine::MonoBehaviour {
public:
    static constexpr const char* kFirstSessionKey = "QBSDK_FIRST_SESSION";
    /// Longest wait of the advert start for the first remote fetch (real seconds, after the remote start delay).
    static constexpr double kRemoteConfigHoldSeconds = 10.0;
    /// The deep-link wait when the settings give none (real seconds).
    static constexpr double kDefaultDeeplinkWaitSeconds = 6.0;

    QBSDK();
    ~QBSDK() override;

    // ---- start-up ----
    /// Creates the SDK (nothing once destroyed, or when it exists).
    static void StartQBSDK();
    /// The gate: starts each outside service once its preconditions hold.
    void CheckAndInitProviders();
    /// Chooses and starts the advert provider, once.
    void InitAds();

    // ---- static API ----
    /// Null once destroyed; otherwise the facade, started when there is none yet.
    static QBSDK* Instance();
    /// The facade when it exists (never starts it).
    static QBSDK* Existing();
    static bool InitializationComplete();
    /// The property-list text of `key` ("" when absent or once destroyed). Reads
    /// the settings without starting the SDK.
    static std::string GetLocalParameter(const std::string& key);
    static std::string GetRemoteParameter(const std::string& key);
    /// The remote text when not empty, otherwise the local one.
    static std::string GetParameter(const std::string& key);
    static std::string GetAppId();

    static bool IsInterstitialReady(const std::string& placement);
    static bool IsRewardedReady(const std::string& placement);
    static bool IsRewardedShowed();
    static void ShowInterstitial(const std::string& placement);
    static void ShowRewarded(const std::string& placement);
    static void ShowBanner();
    static void HideBanner();
    static void StartCachingInterstitial();

    /// Analytics through the bridge; an empty name is not sent.
    static void SendEvent(const std::string& name);
    static void SendEvent(const std::string& name, const AnalyticsParameters& parameters);
    static void SetProperty(const std::string& name, const std::string& value);
    static void RegisterNotification();
    static void TrackNoRewardedVideo(const std::string& placement);

    static void CrashlyticsSetCustomKey(const std::string& key, const std::string& value);
    static void CrashlyticsSetCustomKey(const std::string& key, int value);
    static void CrashlyticsSetCustomKey(const std::string& key, float value);
    static void CrashlyticsSetCustomKey(const std::string& key, bool value);
    static void CrashlyticsLogMessage(const std::string& text);
    static void CrashlyticsSetUserId(const std::string& id);
    static void CrashlyticsLogException(const std::exception& exception);
    static void SetCrashlyticsCollectionEnabled(bool enabled);

    /// The device country as two letters ("US" without the SDK).
    static std::string GetDeviceRegion();
    /// Asks the advertising-identifier question once in review mode (see the settings' "QBSDK_SHOW_IDFA_POPUP").
    static void SetReviewMode(bool on);
    /// Asks for the privacy-policy and analytics consents; completes with the answer.
    static Engine::Task<void> ShowConsent();
    static void ShowWifiSettings();

    // ---- static events ----
    static Engine::Event<> VideoSuccessEvent, VideoFailEvent, VideoCancelEvent, VideoDisplayEvent, VideoClickEvent;
    static Engine::Event<> InterstitialCloseEvent, InterstitialDisplayEvent, InterstitialClickEvent,
        InterstitialFailEvent;
    static Engine::Event<> BannerDisplayEvent;
    static Engine::Event<> InitializationStartEvent;
    static Engine::Event<> BackFromBackgroundEvent;
    static Engine::Event<> FbInitComplete;
    /// Never raised on this platform.
    static Engine::Event<> LoginInGCSuccessfullEvent, LoginInGCFailEvent, LoggedOutGC;

    // ---- instance accessors ----
    std::shared_ptr<Pelmark::Native::IFirebaseMessagingService> FirebaseMessaging() const;
    std::shared_ptr<Pelmark::Native::IFirebaseCrashlyticsService> FirebaseCrashlytics() const;
    std::shared_ptr<Pelmark::Privacy::IConsentService> consentService() const;

    const SdkSettings* settings() const { return configuration ? &*configuration : nullptr; }
    IAdsProvider* provider() const { return adsProvider; }
    AppsFlyerProvider* attribution() const { return appsFlyer; }
    IInterstitialMechanism* interstitial() const { return interstitialMechanism; }
    IRewardedMechanism* rewarded() const { return rewardedMechanism; }
    IBannerMechanism* banner() const { return bannerMechanism; }
    AnalyticsTracker* tracker() const { return analyticsTracker.get(); }
    bool IsFirstSession() const { return isFirstSession; }
    bool AdsInitialized() const { return adsInitialized; }

    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    /// Clears the static state (the runtime's reset calls it).
    static void ResetStatics();

private:
    Engine::GameObject* CreateChild(const std::string& name);
    void SubscribeConsent();
    void UnsubscribeConsent();
    void StartAttribution();
    void ApplyAnalyticsConsent(Pelmark::Privacy::ConsentStatus analytics);
    void ScheduleAdverts();
    void StartRemoteConfig();
    void InitRemoteConfig();
    void StartSocialSdk();
    void UpdateSocialSdk();
    void UpdateProviderConsent();
    void SetAdEvents();
    double DeeplinkWaitSeconds() const;
    Engine::Routine AdvertWait();
    Engine::Routine RemoteConfigHold(double seconds);
    Engine::Routine DelayedRemoteConfig(double seconds);
    void ReleaseRemoteConfigHold();
    Pelmark::Privacy::ConsentStatus Status(Pelmark::Privacy::ConsentType type) const;

    bool isPaused = false;
    std::optional<SdkSettings> configuration;
    IAdsProvider* adsProvider = nullptr;
    AppsFlyerProvider* appsFlyer = nullptr;
    std::unique_ptr<AnalyticsTracker> analyticsTracker;
    WhitelistMechanism* whitelistMechanism = nullptr;
    DeviceRegionMechanism* deviceRegionMechanism = nullptr;
    bool isFirstSession = false;
    bool adsInitialized = false;
    bool fConsent = false;
    IInterstitialMechanism* interstitialMechanism = nullptr;
    IRewardedMechanism* rewardedMechanism = nullptr;
    IBannerMechanism* bannerMechanism = nullptr;
    bool isFbCcpaSet = false;
    bool reviewPopupShowed = false;
    bool isFbInitStarted = false;

    std::unique_ptr<ConversionReporter> conversionReporter_;
    bool advertsScheduled_ = false;  ///< the advert start has a waiter or a routine (only one ever)
    bool remoteHoldReleased_ = false;
    Pelmark::Privacy::ConsentStatus appliedAnalytics_ = Pelmark::Privacy::ConsentStatus::Unknown;
    std::optional<bool> providerConsent_;
    std::weak_ptr<Pelmark::Privacy::IConsentService> subscribedConsent_;
};

}  // namespace Tollane::Quilbo
