/*
 * Brings the SDK up on one persistent object and starts the outside services as consent answers
 * arrive. StartQBSDK builds the mechanisms and probes, then runs CheckAndInitProviders, a gate
 * that runs again on each consent change and leads from the analytics answer to attribution,
 * remote configuration and adverts. The advert road continues through ScheduleAdverts, an optional
 * hold and AdvertWait to InitAds, which creates the provider and hands it to the mechanisms. Flags
 * keep repeated gate runs from starting these twice. Much of the static API works on the existing
 * instance and does nothing, or returns a default, without one.
 */
#include "ads_sdk/QBSDK.h"

#include <algorithm>
#include <cctype>

#include "ads_sdk/Analytics/AnalyticsTracker.h"
#include "ads_sdk/Attribution/AppsFlyerProvider.h"
#include "ads_sdk/Firebase/FirebaseManager.h"
#include "ads_sdk/Firebase/FirebaseRemoteConfig.h"
#include "ads_sdk/Probes/AndroidUtils.h"
#include "core_services/Initialization/Core.h"
#include "core_services/Initialization/ServiceContracts.h"
#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Application.h"
#include "engine/scene/GameObject.h"
#include "platform/device/Device.h"
#include "privacy/IConsentService.h"

namespace Tollane::Quilbo {

using Pelmark::Privacy::ConsentStatus;
using Pelmark::Privacy::ConsentType;

namespace {

// State that outlives the component. Once wasDestroyed is set, StartQBSDK and Instance refuse to
// build a new object until ResetStatics clears it.
struct Statics {
    bool wasDestroyed = false;
    Engine::Ref<QBSDK> instance;
    // Raised at the head of InitAds, before the provider is created, so it marks that the advert
    // start was entered.
    bool initializationComplete = false;
    bool settingsLoaded = false;
    std::optional<SdkSettings> settings;  ///< read once, shared by the facade and the local reads
};
Statics& S() {
    static Statics statics;
    return statics;
}

/// The settings, read on first use (one report of what is missing).
const std::optional<SdkSettings>& Settings() {
    auto& s = S();
    if (!s.settingsLoaded) {
        // Marked before the load, so an empty result is remembered too and the settings are not
        // read a second time.
        s.settingsLoaded = true;
        s.settings = SdkSettings::Load();
    }
    return s.settings;
}

// Tags that give the facade's handlers their identity in events.
const char kConsentTag = 0, kInitTag = 0, kDeinitTag = 0, kRemoteFetchTag = 0, kRemoteInitTag = 0, kHoldTag = 0,
           kConversionTag = 0;

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Runs one step so that its failure does not stop the steps after it. The catch for a missing
// setting stands before the general one, which keeps it silent, while other standard exceptions
// are logged with the step's name.
template <typename F>
void Guarded(const char* what, F&& call) {
    try {
        call();
    } catch (const MissingSettingError&) {
        // Reported once when the settings were read; the step does not run.
    } catch (const std::exception& e) {
        Engine::Debug::LogError(std::string("[QBSDK] ") + what + " failed: " + e.what());
    }
}

// Looked up on each call rather than kept, so the answer follows the framework's current services;
// callers must test it for null.
std::shared_ptr<Pelmark::Native::IFirebaseCrashlyticsService> Crashlytics() {
    return Pelmark::Core::GetService<Pelmark::Native::IFirebaseCrashlyticsService>();
}

}  // namespace

// The events are static, so game code can subscribe before the SDK object exists; ResetStatics
// clears them.
Engine::Event<> QBSDK::VideoSuccessEvent, QBSDK::VideoFailEvent, QBSDK::VideoCancelEvent, QBSDK::VideoDisplayEvent,
    QBSDK::VideoClickEvent;
Engine::Event<> QBSDK::InterstitialCloseEvent, QBSDK::InterstitialDisplayEvent, QBSDK::InterstitialClickEvent,
    QBSDK::InterstitialFailEvent;
Engine::Event<> QBSDK::BannerDisplayEvent;
Engine::Event<> QBSDK::InitializationStartEvent;
// Raised on the return from a pause; the remote-configuration fetch hangs on it as well as game
// code.
Engine::Event<> QBSDK::BackFromBackgroundEvent;
Engine::Event<> QBSDK::FbInitComplete;
Engine::Event<> QBSDK::LoginInGCSuccessfullEvent, QBSDK::LoginInGCFailEvent, QBSDK::LoggedOutGC;

QBSDK::QBSDK() = default;
QBSDK::~QBSDK() = default;

// ---- start-up ---------------------------------------------------------------

void QBSDK::StartQBSDK() {
    auto& s = S();
    // A second call while an instance lives does nothing, which lets Instance() call this freely.
    if (s.wasDestroyed || !Engine::Application::isPlaying() || s.instance) return;

    // 1. The persistent object and the facade.
    Engine::GameObject* object = Engine::GameObject::Create("QBSDK");
    Engine::Object::DontDestroyOnLoad(object);
    QBSDK* sdk = object->AddComponent<QBSDK>();
    // Published before the remaining steps, so a call to Instance() made during them gets this
    // object and does not start a second one.
    s.instance = sdk;

    // 2. The settings.
    sdk->configuration = Settings();

    // 3. The conversion-value reporter (disabled either way).
    if (Upper(sdk->configuration ? sdk->configuration->Get("QB_MidCore") : "") == "TRUE")
        sdk->conversionReporter_ = std::make_unique<MidCoreConversionReporter>();
    else
        sdk->conversionReporter_ = std::make_unique<ConversionReporter>();

    // 4. The interstitial and rewarded mechanisms.
    AdvertFactories factories = CurrentAdvertFactories();
    // The mechanisms are initialised here without a provider; InitAds passes one with SetProvider
    // later. A factory may give null, so later uses test the pointer.
    sdk->interstitialMechanism = factories.interstitial(*sdk->CreateChild("InterstitialMechanism"));
    if (sdk->interstitialMechanism) sdk->interstitialMechanism->Initialize();
    sdk->rewardedMechanism = factories.rewarded(*sdk->CreateChild("RewardedMechanism"));
    if (sdk->rewardedMechanism) sdk->rewardedMechanism->Initialize();

    // 5. The analytics bridge's receiver; the id is asked for (it leaves once the analytics consent is known).
    sdk->CreateChild("FirebaseManager")->AddComponent<FirebaseManager>();
    FirebaseBinding::RequestAppInstanceId();

    // 6. First run.
    if (Engine::PlayerPrefs::GetInt(kFirstSessionKey, 1) == 1) {
        // An absent key reads as 1 and counts as the first run; the 0 written next makes later
        // starts read 0. AdvertWait uses the flag to decide on the deep-link wait.
        sdk->isFirstSession = true;
        Engine::PlayerPrefs::SetInt(kFirstSessionKey, 0);
    }

    // 7. Consent changes run the gate.
    sdk->SubscribeConsent();

    // 8. The probes.
    sdk->whitelistMechanism = sdk->CreateChild("WhitelistMechanism")->AddComponent<WhitelistMechanism>();
    WhitelistMechanism::instance = sdk->whitelistMechanism;
    sdk->deviceRegionMechanism = sdk->CreateChild("DeviceRegionMechanism")->AddComponent<DeviceRegionMechanism>();

    // 9. Advert analytics.
    sdk->analyticsTracker = std::make_unique<AnalyticsTracker>();

    // 10. The gate.
    sdk->CheckAndInitProviders();

    // 11. Follow the framework's restarts.
    Pelmark::Core::InitializationSucceeded().Add(Engine::Delegate<void()>::Keyed(sdk, &kInitTag, [sdk] {
        // Detaches from the service remembered earlier, then looks up the current one, so that a
        // restart which brings a different consent service is followed.
        sdk->UnsubscribeConsent();
        sdk->SubscribeConsent();
    }));
    Pelmark::Core::WillDeinitialize().Add(
        Engine::Delegate<void()>::Keyed(sdk, &kDeinitTag, [sdk] { sdk->UnsubscribeConsent(); }));
}

// Parenting to the SDK's own object keeps the child alive across scene loads together with it.
Engine::GameObject* QBSDK::CreateChild(const std::string& name) {
    return Engine::GameObject::Create(name, gameObject()->transform());
}

void QBSDK::SubscribeConsent() {
    auto consent = consentService();
    // Without a service there is nothing to follow yet; the InitializationSucceeded handler tries
    // again.
    if (!consent) return;
    // Held weakly: the SDK does not keep an old service alive, yet UnsubscribeConsent can still
    // reach the very service it subscribed to.
    subscribedConsent_ = consent;
    consent->ConsentStatusChanged().Add(Engine::Delegate<void(ConsentType, ConsentStatus)>::Keyed(
        this, &kConsentTag, [this](ConsentType, ConsentStatus) { CheckAndInitProviders(); }));
}

void QBSDK::UnsubscribeConsent() {
    // The key is rebuilt from the same owner and tag address, so the delegate itself need not be
    // stored.
    if (auto consent = subscribedConsent_.lock())
        consent->ConsentStatusChanged().RemoveKey(Engine::DelegateKey::Make(this, &kConsentTag));
    subscribedConsent_.reset();
}

// A missing service reads as Unknown, so callers treat it like an unanswered question and keep
// waiting.
ConsentStatus QBSDK::Status(ConsentType type) const {
    auto consent = consentService();
    return consent ? consent->GetConsentStatus(type) : ConsentStatus::Unknown;
}

// Each step tests its own flag or object, so a repeated run does only what has become possible
// since. With analytics Unknown only the banner mechanism is made. Denied applies the refusal and
// schedules adverts without attribution. Granted starts attribution first, and the advert test
// below then passes in the same run.
void QBSDK::CheckAndInitProviders() {
    if (!consentService()) {
        Engine::Debug::LogWarning("[QBSDK] no consent service: outside services wait for one");
        return;
    }
    const ConsentStatus analytics = Status(ConsentType::Analytics);

    // The analytics consent to analytics and crash collection goes first, so that
    // every call after it knows it: at the first answer and at every change.
    if (analytics != ConsentStatus::Unknown && (!fConsent || analytics != appliedAnalytics_))
        ApplyAnalyticsConsent(analytics);

    // Attribution, only with the analytics consent granted.
    if (analytics == ConsentStatus::Granted && !appsFlyer) StartAttribution();

    // The banner mechanism.
    if (!Engine::GameObject::Find("BannerMechanism")) {
        // The guard looks for the object by name, not by pointer: any object found under that name
        // prevents the creation and leaves bannerMechanism as it was.
        bannerMechanism = CurrentAdvertFactories().banner(*CreateChild("BannerMechanism"));
        if (bannerMechanism) bannerMechanism->BannerShownEvent.Add([] { BannerDisplayEvent.Invoke(); });
    }

    // The advert start, scheduled once.
    if (!adsInitialized && !advertsScheduled_ && (appsFlyer || analytics == ConsentStatus::Denied)) ScheduleAdverts();

    // The social SDK and the phone event wait for the analytics answer too.
    if (analytics != ConsentStatus::Unknown) {
        // The update does nothing until the social SDK reports itself initialised; the start's
        // callback runs the gate again, and the update takes effect then.
        StartSocialSdk();
        UpdateSocialSdk();
        if (analyticsTracker) analyticsTracker->TrackNoTablet();
    }

    // A later change of the privacy-policy consent reaches the advert provider.
    UpdateProviderConsent();
}

void QBSDK::StartAttribution() {
    // A non-null appsFlyer is the gate's sign that attribution has begun, so a start that fails
    // below is not tried again.
    appsFlyer = CreateChild("AppsFlyerProvider")->AddComponent<AppsFlyerProvider>();
    appsFlyer->SetConsent(Status(ConsentType::Analytics) == ConsentStatus::Granted);
    // The wait for the conversion data runs whatever happens to the start below.
    appsFlyer->StartConversionTimeout();
    Guarded("attribution start", [this] {
        if (!configuration) throw MissingSettingError("AppsFlyer_devKey");
        // Both settings are read before Initialize, so a missing one leaves the provider
        // uninitialised rather than half configured.
        std::string appId = configuration->Required("AppsFlyer_appId");
        std::string devKey = configuration->Required("AppsFlyer_devKey");
        appsFlyer->Initialize(appId, devKey);
    });
}

void QBSDK::ApplyAnalyticsConsent(ConsentStatus analytics) {
    const bool granted = analytics == ConsentStatus::Granted;
    // Taken before fConsent changes below. Remote configuration starts at the first answer,
    // granted or denied, and only after that answer has reached analytics and crash collection;
    // later changes apply the consent alone.
    const bool first = !fConsent;
    FirebaseBinding::SetConsent(granted);
    if (auto crash = Crashlytics()) crash->SetCrashlyticsCollectionEnabled(granted);
    fConsent = true;
    appliedAnalytics_ = analytics;
    if (first) StartRemoteConfig();
}

void QBSDK::ScheduleAdverts() {
    // Set at once, because adsInitialized is raised only in AdvertWait: a consent change during
    // the hold would otherwise schedule the adverts again.
    advertsScheduled_ = true;
    const bool hold = configuration && configuration->IsTrue("initialize_after_remote_config") &&
                      !FirebaseRemoteConfig::firebaseConfigFetched;
    if (!hold) {
        StartCoroutine(AdvertWait());
        return;
    }
    // One delegate serves success and failure, since either outcome ends the reason to hold.
    auto release = Engine::Delegate<void()>::Keyed(this, &kHoldTag, [this] { ReleaseRemoteConfigHold(); });
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Add(release);
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Add(release);
    double delay = 0;
    if (configuration)
        if (auto value = ParseInvariantDouble(configuration->Get("delay_for_remote_config")); value && *value > 0)
            delay = *value;
    // StartRemoteConfig puts its own start off by the same delay, so the hold is lengthened to
    // match: a setting of 5 gives the fetch the full kRemoteConfigHoldSeconds after those 5
    // seconds. An unreadable, zero or negative value adds nothing.
    StartCoroutine(RemoteConfigHold(kRemoteConfigHoldSeconds + delay));
}

Engine::Routine QBSDK::RemoteConfigHold(double seconds) {
    co_await Engine::Wait::SecondsRealtime(seconds);
    // An event that releases the hold does not cancel this coroutine, so it checks on waking
    // whether there is anything left to do.
    if (remoteHoldReleased_) co_return;
    Engine::Debug::LogWarning("[QBSDK] no remote configuration within " + std::to_string(static_cast<int>(seconds)) +
                              " s; adverts start without it");
    ReleaseRemoteConfigHold();
}

// Reached from either fetch event or from the time-out. The flag lets the first caller start
// AdvertWait and turns away the later ones.
void QBSDK::ReleaseRemoteConfigHold() {
    const auto key = Engine::DelegateKey::Make(this, &kHoldTag);
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.RemoveKey(key);
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.RemoveKey(key);
    if (remoteHoldReleased_) return;
    remoteHoldReleased_ = true;
    StartCoroutine(AdvertWait());
}

double QBSDK::DeeplinkWaitSeconds() const {
    if (!configuration) return kDefaultDeeplinkWaitSeconds;
    std::string text;
    // Two spellings of the key are accepted. The second is looked at only when the first is
    // absent, not when the first holds a bad value.
    if (configuration->Has("deeplink_wait_time")) text = configuration->Get("deeplink_wait_time");
    else if (configuration->Has("deepling_wait_time")) text = configuration->Get("deepling_wait_time");
    else return kDefaultDeeplinkWaitSeconds;
    auto value = ParseInvariantDouble(text);
    // Zero is a valid wait: "0" gives no delay and "2.5" gives 2.5 seconds, while "-1" or
    // unreadable text gives the default.
    return value && *value >= 0 ? *value : kDefaultDeeplinkWaitSeconds;
}

Engine::Routine QBSDK::AdvertWait() {
    // Raised at the head of the wait, long before a provider may exist; it closes the gate's
    // advert test.
    adsInitialized = true;
    co_await Engine::Wait::EndOfFrame();
    if (isFirstSession && configuration && configuration->IsTrue("wait_for_deeplink"))
        co_await Engine::Wait::SecondsRealtime(DeeplinkWaitSeconds());
    if (!appsFlyer) {
        // No attribution (the analytics consent was denied): no conversion data to wait for.
        FirebaseBinding::SetProperty("ad_network", "unknown");
        InitAds();
    } else if (appsFlyer->HasConversionData) {
        InitAds();
    } else {
        // The data has not arrived yet, so InitAds runs when the event comes. The key lets InitAds
        // remove the handler again.
        appsFlyer->ReceivedConversionData.Add(Engine::Delegate<void()>::Keyed(this, &kConversionTag, [this] { InitAds(); }));
    }
}

void QBSDK::InitAds() {
    if (appsFlyer) appsFlyer->ReceivedConversionData.RemoveKey(Engine::DelegateKey::Make(this, &kConversionTag));
    // The second test makes the advert start happen once, whichever road leads here.
    if (!consentService() || S().initializationComplete) return;
    // Set before the event is raised, so a handler that asks InitializationComplete already gets
    // true, although adsProvider is not set yet.
    S().initializationComplete = true;
    InitializationStartEvent.Invoke();

    // Automatic caching is the default, also without any configuration; only the manual setting
    // turns it off.
    const bool autoCache = !(configuration && configuration->IsTrue("manual_interstitial_caching"));
    // A remote value wins over the local one, which is why the start may be held until remote
    // configuration has answered.
    const std::string mediation = GetParameter("ads_mediation");
    AdsProviderKind kind = AdsProviderKind::IronSource;
    std::vector<std::string> ids;
    try {
        // The store build decides before the mediation setting: a Huawei build ignores it and
        // passes no ids. Otherwise "MP" selects MoPub, and any other value, the empty one
        // included, selects IronSource.
        if (AndroidUtils::GetCurrentStorefront() == AndroidUtils::Storefront::HuaweiAppGallery) {
            kind = AdsProviderKind::Huawei;
        } else if (mediation == "MP") {
            kind = AdsProviderKind::MoPub;
            if (!configuration) throw MissingSettingError("MoPub_rewarded");
            // The provider receives a plain list, so position alone tells the ids apart: rewarded,
            // interstitial, banner.
            ids = {configuration->Required("MoPub_rewarded"), configuration->Required("MoPub_interstitial"),
                   configuration->Required("MoPub_banner")};
        } else {
            if (!configuration) throw MissingSettingError("IronSource_id");
            ids = {configuration->Required("IronSource_id")};
        }
    } catch (const MissingSettingError&) {
        return;  // reported when the settings were read: no provider
    }

    adsProvider = CurrentAdvertFactories().provider(*CreateChild(ProviderObjectName(kind)), kind);
    if (!adsProvider) return;
    // Remembered so that UpdateProviderConsent can tell a real change. Unknown counts as not
    // granted.
    providerConsent_ = Status(ConsentType::PrivacyPolicy) == ConsentStatus::Granted;
    // Consent and event handlers go in before Initialize, so the provider starts with the answer
    // set and its earliest events are heard.
    adsProvider->SetConsent(*providerConsent_);
    SetAdEvents();
    if (appsFlyer)
        Guarded("attribution data", [&] {
            ::Platform::Device::Current().attribution().SetAdditionalData({{"mediation", mediation.empty() ? "IS" : mediation}});
        });
    adsProvider->Initialize(ids, autoCache);
    if (bannerMechanism) bannerMechanism->SetProvider(adsProvider);
    if (interstitialMechanism) interstitialMechanism->SetProvider(adsProvider);
    if (rewardedMechanism) rewardedMechanism->SetProvider(adsProvider);
}

void QBSDK::UpdateProviderConsent() {
    if (!adsProvider || !providerConsent_) return;
    // The provider started with the privacy-policy answer; a later change of it is passed on.
    const bool consent = Status(ConsentType::PrivacyPolicy) == ConsentStatus::Granted;
    // Compares the yes-or-no form, not the status: going from Unknown to Denied is false both
    // times and sends nothing, while Granted to Denied does.
    if (consent == *providerConsent_) return;
    providerConsent_ = consent;
    adsProvider->SetConsent(consent);
}

// These handlers are added without keys, so a second call would forward each event twice; the
// initializationComplete test in InitAds prevents that.
void QBSDK::SetAdEvents() {
    if (auto* m = interstitialMechanism) {
        m->CloseEvent.Add([] { InterstitialCloseEvent.Invoke(); });
        // The placement goes to the tracker only; the public event carries no argument.
        m->DisplayEvent.Add([this](const std::string& placement) {
            if (analyticsTracker) analyticsTracker->TrackDisplay(AdType::interstitial, placement);
            InterstitialDisplayEvent.Invoke();
        });
        m->ClickEvent.Add([] { InterstitialClickEvent.Invoke(); });
        m->FailEvent.Add([] { InterstitialFailEvent.Invoke(); });
    }
    if (auto* m = rewardedMechanism) {
        m->CachedEvent.Add([this] {
            if (analyticsTracker) analyticsTracker->TrackFill(AdType::rewarded);
        });
        m->CancelEvent.Add([this] {
            VideoCancelEvent.Invoke();
            if (analyticsTracker) analyticsTracker->TrackFill(AdType::rewarded);
        });
        m->ClickEvent.Add([] { VideoClickEvent.Invoke(); });
        m->SuccessEvent.Add([] { VideoSuccessEvent.Invoke(); });
        m->FailEvent.Add([this](const std::string& placement) {
            if (analyticsTracker) analyticsTracker->TrackAdFail(AdType::rewarded, placement);
            VideoFailEvent.Invoke();
        });
        m->DisplayEvent.Add([this](const std::string& placement) {
            if (analyticsTracker) analyticsTracker->TrackDisplay(AdType::rewarded, placement);
            VideoDisplayEvent.Invoke();
        });
    }
    if (adsProvider) adsProvider->BannerShownEvent().Add([] { BannerDisplayEvent.Invoke(); });
}

// ---- remote configuration ---------------------------------------------------

void QBSDK::StartRemoteConfig() {
    // Only a positive, readable delay postpones the start; an absent, zero or malformed value
    // falls through to InitRemoteConfig at once.
    if (configuration && configuration->Has("delay_for_remote_config"))
        if (auto delay = ParseInvariantDouble(configuration->Get("delay_for_remote_config")); delay && *delay > 0) {
            StartCoroutine(DelayedRemoteConfig(*delay));
            return;
        }
    InitRemoteConfig();
}

Engine::Routine QBSDK::DelayedRemoteConfig(double seconds) {
    co_await Engine::Wait::SecondsRealtime(seconds);
    InitRemoteConfig();
}

void QBSDK::InitRemoteConfig() {
    // Also covers a delayed start that wakes after the configuration was initialised some other
    // way.
    if (FirebaseRemoteConfig::FirebaseConfigInitialized) return;
    CreateChild("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
    // Each return from the background fetches again, so a long-running game picks up new values.
    BackFromBackgroundEvent.Add(
        Engine::Delegate<void()>::Keyed(this, &kRemoteFetchTag, [] { FirebaseRemoteConfig::FetchFirebaseRemoteConfig(); }));
    FirebaseRemoteConfig::Initialize();
    FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent.Add(
        Engine::Delegate<void()>::Keyed(this, &kRemoteInitTag, [] { FirebaseRemoteConfig::FetchFirebaseRemoteConfig(); }));
}

// ---- social SDK -------------------------------------------------------------

void QBSDK::StartSocialSdk() {
    auto& social = ::Platform::Device::Current().socialSdk();
    if (isFbInitStarted) return;
    // Stays false when the query throws, in which case the start is still attempted.
    bool initialized = false;
    Guarded("social SDK", [&] { initialized = social.IsInitialized(); });
    if (initialized) return;
    // Set before Init, so a start that fails is not repeated at the next gate run.
    isFbInitStarted = true;
    Guarded("social SDK start", [&] {
        if (!configuration) throw MissingSettingError("Facebook_appId");
        std::string appId = configuration->Required("Facebook_appId");
        // The callback may arrive after the component is destroyed. A Ref can be tested then,
        // where a captured raw pointer could not; the public event is raised in either case.
        Engine::Ref<QBSDK> self(this);
        social.Init(appId, "en_US", [self] {
            FbInitComplete.Invoke();
            if (QBSDK* sdk = self.Get()) sdk->CheckAndInitProviders();
        });
    });
}

void QBSDK::UpdateSocialSdk() {
    auto& social = ::Platform::Device::Current().socialSdk();
    bool initialized = false;
    Guarded("social SDK", [&] { initialized = social.IsInitialized(); });
    if (!initialized) return;
    if (!isFbCcpaSet && Status(ConsentType::PrivacyPolicy) == ConsentStatus::Granted) {
        Guarded("social SDK options", [&] { social.SetDataProcessingOptions({}); });
        // Set whether or not the guarded call succeeded, so the options are attempted once.
        isFbCcpaSet = true;
    }
    // Unlike the options, the tracking switch is sent on each run, so a changed answer is
    // followed; Unknown sends nothing.
    const ConsentStatus adId = Status(ConsentType::AdvertisingIdentifier);
    if (adId != ConsentStatus::Unknown)
        Guarded("social SDK tracking", [&] { social.SetAdvertiserTrackingEnabled(adId == ConsentStatus::Granted); });
}

// ---- static API -------------------------------------------------------------

QBSDK* QBSDK::Instance() {
    // Once destroyed, the SDK is not rebuilt by a late caller, for instance during shutdown.
    if (S().wasDestroyed) return nullptr;
    if (!S().instance) StartQBSDK();
    return S().instance.Get();
}

// Never starts the SDK, unlike Instance(); the static calls below use it so that a mere query has
// no such side effect.
QBSDK* QBSDK::Existing() { return S().wasDestroyed ? nullptr : S().instance.Get(); }

bool QBSDK::InitializationComplete() { return S().initializationComplete; }

std::string QBSDK::GetLocalParameter(const std::string& key) {
    if (S().wasDestroyed) return {};
    if (QBSDK* sdk = S().instance.Get()) return sdk->configuration ? sdk->configuration->Get(key) : std::string();
    // Works before the SDK object exists by reading the shared settings directly. After
    // destruction the answer is always empty.
    const auto& settings = Settings();
    return settings ? settings->Get(key) : std::string();
}

std::string QBSDK::GetRemoteParameter(const std::string& key) { return FirebaseRemoteConfig::GetValueForKey(key); }

std::string QBSDK::GetParameter(const std::string& key) {
    std::string remote = GetRemoteParameter(key);
    // An empty remote value means "not set", so remote configuration can replace a local setting
    // but cannot blank it.
    return remote.empty() ? GetLocalParameter(key) : remote;
}

std::string QBSDK::GetAppId() { return GetLocalParameter("appId"); }

bool QBSDK::IsInterstitialReady(const std::string& placement) {
    QBSDK* sdk = Existing();
    return sdk && sdk->interstitialMechanism && sdk->interstitialMechanism->IsReady(placement);
}

bool QBSDK::IsRewardedReady(const std::string& placement) {
    QBSDK* sdk = Existing();
    return sdk && sdk->rewardedMechanism && sdk->rewardedMechanism->IsReady(placement);
}

bool QBSDK::IsRewardedShowed() {
    QBSDK* sdk = Existing();
    return sdk && sdk->rewardedMechanism && sdk->rewardedMechanism->IsShowed();
}

void QBSDK::ShowInterstitial(const std::string& placement) {
    QBSDK* sdk = Existing();
    if (!sdk || !sdk->interstitialMechanism) return;
    // The banner gives way only when the advert is ready, so a failed request leaves it on screen.
    // Show is called either way and leaves the not-ready case to the mechanism.
    if (sdk->interstitialMechanism->IsReady(placement) && sdk->bannerMechanism) {
        sdk->bannerMechanism->SetFullscreenAdOnScreen(true);
        if (sdk->bannerMechanism->IsBannerOnScreen()) sdk->bannerMechanism->Hide(false);
    }
    sdk->interstitialMechanism->Show(placement);
}

void QBSDK::ShowRewarded(const std::string& placement) {
    QBSDK* sdk = Existing();
    if (!sdk || !sdk->rewardedMechanism) return;
    // Keeps the same order as ShowInterstitial: mark the full-screen advert, hide the banner if it
    // is visible, then show.
    if (sdk->rewardedMechanism->IsReady(placement) && sdk->bannerMechanism) {
        sdk->bannerMechanism->SetFullscreenAdOnScreen(true);
        if (sdk->bannerMechanism->IsBannerOnScreen()) sdk->bannerMechanism->Hide(false);
    }
    sdk->rewardedMechanism->Show(placement);
}

void QBSDK::ShowBanner() {
    if (QBSDK* sdk = Existing(); sdk && sdk->bannerMechanism) sdk->bannerMechanism->Show();
}

void QBSDK::HideBanner() {
    if (QBSDK* sdk = Existing(); sdk && sdk->bannerMechanism) sdk->bannerMechanism->Hide(true);
}

void QBSDK::StartCachingInterstitial() {
    if (QBSDK* sdk = Existing(); sdk && sdk->adsProvider) sdk->adsProvider->StartCachingInterstitial();
}

void QBSDK::SendEvent(const std::string& name) {
    // Logging and leaving fit in one statement because a void function may return a void call.
    if (name.empty()) return Engine::Debug::LogWarning("[QBSDK] an analytics event without a name is not sent");
    FirebaseBinding::LogEvent(name);
}

void QBSDK::SendEvent(const std::string& name, const AnalyticsParameters& parameters) {
    if (name.empty()) return Engine::Debug::LogWarning("[QBSDK] an analytics event without a name is not sent");
    FirebaseBinding::LogEvent(name, parameters);
}

void QBSDK::SetProperty(const std::string& name, const std::string& value) { FirebaseBinding::SetProperty(name, value); }
void QBSDK::RegisterNotification() { FirebaseBinding::ManualRegisterNotification(); }

// Records the same failure as the mechanism's FailEvent but does not raise VideoFailEvent.
void QBSDK::TrackNoRewardedVideo(const std::string& placement) {
    if (QBSDK* sdk = Existing(); sdk && sdk->analyticsTracker)
        sdk->analyticsTracker->TrackAdFail(AdType::rewarded, placement);
}

void QBSDK::CrashlyticsSetCustomKey(const std::string& key, const std::string& value) {
    // When the crash service is absent the call is dropped without a log; the other Crashlytics
    // functions below do the same.
    if (auto c = Crashlytics()) c->SetCustomKey(key, value);
}
void QBSDK::CrashlyticsSetCustomKey(const std::string& key, int value) {
    if (auto c = Crashlytics()) c->SetCustomKey(key, value);
}
void QBSDK::CrashlyticsSetCustomKey(const std::string& key, float value) {
    if (auto c = Crashlytics()) c->SetCustomKey(key, value);
}
void QBSDK::CrashlyticsSetCustomKey(const std::string& key, bool value) {
    if (auto c = Crashlytics()) c->SetCustomKey(key, value);
}
void QBSDK::CrashlyticsLogMessage(const std::string& text) {
    if (auto c = Crashlytics()) c->LogMessage(text);
}
void QBSDK::CrashlyticsSetUserId(const std::string& id) {
    if (auto c = Crashlytics()) c->SetUserId(id);
}
void QBSDK::CrashlyticsLogException(const std::exception& exception) {
    if (auto c = Crashlytics()) c->LogException(exception);
}
void QBSDK::SetCrashlyticsCollectionEnabled(bool enabled) {
    // ApplyAnalyticsConsent sets the same switch, so a later change of the analytics answer
    // overwrites this value.
    if (auto c = Crashlytics()) c->SetCrashlyticsCollectionEnabled(enabled);
}

std::string QBSDK::GetDeviceRegion() {
    QBSDK* sdk = Existing();
    return sdk && sdk->deviceRegionMechanism ? sdk->deviceRegionMechanism->GetDeviceLocalization() : std::string("US");
}

namespace {
// Catches its own exceptions because SetReviewMode discards the task and nobody would see them. A
// status of Denied ends it without asking again.
Engine::Task<void> AskReviewQuestion() {
    try {
        auto consent = Pelmark::Core::GetService<Pelmark::Privacy::IConsentService>();
        if (!consent || consent->GetConsentStatus(ConsentType::AdvertisingIdentifier) == ConsentStatus::Denied) co_return;
        co_await consent->AskForConsentAsync(ConsentType::AdvertisingIdentifier);
    } catch (const std::exception& e) {
        Engine::Debug::LogError(std::string("Error while showing popup: ") + e.what());
    }
}
}  // namespace

void QBSDK::SetReviewMode(bool on) {
    QBSDK* sdk = Existing();
    if (!on || !sdk || sdk->reviewPopupShowed) return;
    // Tested before the flag is set, so a "false" in any letter case leaves a later call free to
    // ask if the setting has changed.
    if (Upper(GetParameter("QBSDK_SHOW_IDFA_POPUP")) == "FALSE") return;
    // Set before the question opens, so a second call while it is showing does not open another.
    sdk->reviewPopupShowed = true;
    (void)AskReviewQuestion();
}

Engine::Task<void> QBSDK::ShowConsent() {
    auto consent = Pelmark::Core::GetService<Pelmark::Privacy::IConsentService>();
    if (!consent) co_return;
    // The two types are combined into one mask and asked together. Nothing is caught here, so a
    // caller that awaits this must handle a failing ask.
    co_await consent->AskForConsentAsync(ConsentType::PrivacyPolicy | ConsentType::Analytics);
}

void QBSDK::ShowWifiSettings() {
    Guarded("wifi settings", [] { ::Platform::Device::Current().activity().StartActivity("android.settings.WIFI_SETTINGS"); });
}

std::shared_ptr<Pelmark::Native::IFirebaseMessagingService> QBSDK::FirebaseMessaging() const {
    return Pelmark::Core::GetService<Pelmark::Native::IFirebaseMessagingService>();
}
std::shared_ptr<Pelmark::Native::IFirebaseCrashlyticsService> QBSDK::FirebaseCrashlytics() const { return Crashlytics(); }
std::shared_ptr<Pelmark::Privacy::IConsentService> QBSDK::consentService() const {
    return Pelmark::Core::GetService<Pelmark::Privacy::IConsentService>();
}

// ---- lifecycle --------------------------------------------------------------

void QBSDK::OnApplicationPause(bool paused) {
    if (paused) {
        isPaused = true;
        return;
    }
    // A resume without an earlier pause is ignored, so a first call with false raises no event.
    if (!isPaused) return;
    // Raised before isPaused is cleared, so handlers still see the paused state.
    BackFromBackgroundEvent.Invoke();
    isPaused = false;
}

void QBSDK::OnDestroy() {
    // The second test covers an instance reference that already reads empty. A stray second
    // component leaves the live instance alone.
    if (S().instance.Get() == this || !S().instance) {
        S().wasDestroyed = true;
        S().instance = nullptr;
    }
    // The events and services can outlive this component, and several handlers capture it, so each
    // is removed by the key it was added with.
    UnsubscribeConsent();
    Pelmark::Core::InitializationSucceeded().RemoveKey(Engine::DelegateKey::Make(this, &kInitTag));
    Pelmark::Core::WillDeinitialize().RemoveKey(Engine::DelegateKey::Make(this, &kDeinitTag));
    BackFromBackgroundEvent.RemoveKey(Engine::DelegateKey::Make(this, &kRemoteFetchTag));
    FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent.RemoveKey(
        Engine::DelegateKey::Make(this, &kRemoteInitTag));
    const auto hold = Engine::DelegateKey::Make(this, &kHoldTag);
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.RemoveKey(hold);
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.RemoveKey(hold);
}

void QBSDK::ResetStatics() {
    // Also clears wasDestroyed and the loaded settings, so the next start is allowed and reads the
    // settings afresh.
    S() = Statics{};
    // A new static event of this class must join this list, or its subscribers would survive the
    // reset.
    for (auto* e : {&VideoSuccessEvent, &VideoFailEvent, &VideoCancelEvent, &VideoDisplayEvent, &VideoClickEvent,
                    &InterstitialCloseEvent, &InterstitialDisplayEvent, &InterstitialClickEvent, &InterstitialFailEvent,
                    &BannerDisplayEvent, &InitializationStartEvent, &BackFromBackgroundEvent, &FbInitComplete,
                    &LoginInGCSuccessfullEvent, &LoginInGCFailEvent, &LoggedOutGC})
        e->Clear();
}

}  // namespace Tollane::Quilbo
