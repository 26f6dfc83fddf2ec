/*
 * Registers the SDK's components and services with the engine's type registry and ties the SDK's
 * static state to the runtime's reset. RegisterSdkTypes does the whole job: the two Firebase
 * services through RegisterSdkServiceTypes, then the components with their base class and named
 * callbacks, and last the reset handler. When the runtime raises its reset, that handler runs
 * ResetSdkState, which clears static state class by class and leaves the registrations alone.
 */
#include "ads_sdk/SdkTypes.h"

#include "ads_sdk/Ads/AdImpressionTracker.h"
#include "ads_sdk/Ads/BannerMechanism.h"
#include "ads_sdk/Ads/HuaweiAdsService.h"
#include "ads_sdk/Ads/InterstitialMechanism.h"
#include "ads_sdk/Ads/IronSourceProvider.h"
#include "ads_sdk/Ads/MoPubProvider.h"
#include "ads_sdk/Ads/RewardedMechanism.h"
#include "ads_sdk/Attribution/AppsFlyerProvider.h"
#include "ads_sdk/Firebase/FirebaseBinding.h"
#include "ads_sdk/Firebase/FirebaseManager.h"
#include "ads_sdk/Firebase/FirebaseRemoteConfig.h"
#include "ads_sdk/Probes/AndroidUtils.h"
#include "ads_sdk/QBSDK.h"
#include "ads_sdk/Services/FirebaseServices.h"
#include "core_services/Initialization/CoreService.h"
#include "engine/core/TypeRegistry.h"
#include "engine/runtime/Runtime.h"

namespace Tollane::Quilbo {
namespace {

using Engine::TypeRegistry;

// Only the address matters: it is unique and valid for the whole program, which makes it a stable
// key for the reset handler.
const char kResetTag = 0;

// Static members keep their values for the whole process, so whatever must not carry over a reset
// is cleared here; a class that gains such state needs its own line.
void ResetSdkState() {
    QBSDK::ResetStatics();
    FirebaseBinding::Reset();
    FirebaseManager::Reset();
    FirebaseRemoteConfig::Reset();
    AndroidUtils::Reset();
    // This clears the pointer without destroying the component, so that code after the reset does
    // not find an object from before it.
    WhitelistMechanism::instance = nullptr;
}

}  // namespace

// Can be called without registering the components. Each service is registered together with the
// interface it implements, and its RequiredServicesAttribute is given no services.
void RegisterSdkServiceTypes() {
    TypeRegistry::Class<TLSDK::FirebaseMessaging::Android::AndroidFirebaseMessagingService>(
        "TLSDK.FirebaseMessaging.Android.AndroidFirebaseMessagingService")
        .Base<Pelmark::AsyncCoreService>()
        .Implements<Pelmark::Native::IFirebaseMessagingService>()
        .Attribute(Pelmark::RequiredServicesAttribute{});
    TypeRegistry::Class<TLSDK::FirebaseCrashlytics::Android::AndroidFirebaseCrashlyticsService>(
        "TLSDK.FirebaseCrashlytics.Android.AndroidFirebaseCrashlyticsService")
        .Base<Pelmark::AsyncCoreService>()
        .Implements<Pelmark::Native::IFirebaseCrashlyticsService>()
        .Attribute(Pelmark::RequiredServicesAttribute{});
}

// Each Method call pairs a member pointer with a text. The compiler checks the pointer but not the
// text, so after a member is renamed the old text stays registered until it is changed by hand.
void RegisterSdkTypes() {
    RegisterSdkServiceTypes();
    TypeRegistry::Class<QBSDK>("Tollane.Quilbo.QBSDK").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<FirebaseManager>("Tollane.Quilbo.FirebaseManager")
        .Base<Engine::MonoBehaviour>()
        .Method<&FirebaseManager::AppInstanceIdReceived>("AppInstanceIdReceived")
        .Method<&FirebaseManager::FirebaseInstallationAuthTokenReceived>("FirebaseInstallationAuthTokenReceived");
    TypeRegistry::Class<FirebaseRemoteConfig>("Tollane.Quilbo.FirebaseRemoteConfig")
        .Base<Engine::MonoBehaviour>()
        .Method<&FirebaseRemoteConfig::OnInitializeSucceeded>("OnInitializeSucceeded")
        .Method<&FirebaseRemoteConfig::ConfigInitialized>("ConfigInitialized")
        .Method<&FirebaseRemoteConfig::OnInitializeFailed>("OnInitializeFailed")
        .Method<&FirebaseRemoteConfig::OnFetchFailed>("OnFetchFailed")
        .Method<&FirebaseRemoteConfig::ConfigLoadFailed>("ConfigLoadFailed")
        .Method<&FirebaseRemoteConfig::OnFetchSucceeded>("OnFetchSucceeded")
        .Method<&FirebaseRemoteConfig::OnForceFetchSucceeded>("OnForceFetchSucceeded")
        .Method<&FirebaseRemoteConfig::ConfigJsonReceiver>("ConfigJsonReceiver");
    // These callback texts begin with a small letter, as the members do, unlike those of the other
    // components.
    TypeRegistry::Class<AppsFlyerProvider>("Tollane.Quilbo.AppsFlyerProvider")
        .Base<Engine::MonoBehaviour>()
        .Method<&AppsFlyerProvider::onConversionDataSuccess>("onConversionDataSuccess")
        .Method<&AppsFlyerProvider::onConversionDataFail>("onConversionDataFail")
        .Method<&AppsFlyerProvider::onAppOpenAttribution>("onAppOpenAttribution")
        .Method<&AppsFlyerProvider::onAppOpenAttributionFailure>("onAppOpenAttributionFailure")
        .Method<&AppsFlyerProvider::onInviteLinkGenerated>("onInviteLinkGenerated")
        .Method<&AppsFlyerProvider::onInviteLinkGeneratedFailure>("onInviteLinkGeneratedFailure")
        .Method<&AppsFlyerProvider::onOpenStoreLinkGenerated>("onOpenStoreLinkGenerated");
    TypeRegistry::Class<TLSDK::FirebaseMessaging::Android::FirebaseMessagingReceiver>(
        "TLSDK.FirebaseMessaging.Android.FirebaseMessagingReceiver")
        .Base<Engine::MonoBehaviour>()
        .Method<&TLSDK::FirebaseMessaging::Android::FirebaseMessagingReceiver::OnTokenFetchSucceeded>(
            "OnTokenFetchSucceeded");
    // From here to IronSourceProvider the components register a name and a base class but no
    // callbacks.
    TypeRegistry::Class<WhitelistMechanism>("Tollane.Quilbo.WhitelistMechanism").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<DeviceRegionMechanism>("Tollane.Quilbo.DeviceRegionMechanism").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<InterstitialMechanism>("Tollane.Quilbo.InterstitialMechanism").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<RewardedMechanism>("Tollane.Quilbo.RewardedMechanism").Base<Engine::MonoBehaviour>();
    // The registered name is the bare class name, without the namespace its neighbours carry, so a
    // lookup by name needs exactly this text.
    TypeRegistry::Class<BannerMechanism>("BannerMechanism").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<AdImpressionTracker>("Tollane.Quilbo.AdImpressionTracker").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<MoPubProvider>("Tollane.Quilbo.MoPubProvider").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<IronSourceProvider>("Tollane.Quilbo.IronSourceProvider").Base<Engine::MonoBehaviour>();
    // One component takes the callbacks of interstitials, rewarded adverts and banners, so each
    // callback name carries its format. Earning the reward (OnRewarded) and closing the advert
    // (OnRewardedClosed) are separate callbacks.
    TypeRegistry::Class<HuaweiAdsService>("Tollane.Quilbo.HuaweiAdsService")
        .Base<Engine::MonoBehaviour>()
        .Method<&HuaweiAdsService::OnInterstitialLoaded>("OnInterstitialLoaded")
        .Method<&HuaweiAdsService::OnInterstitialFailedToLoad>("OnInterstitialFailedToLoad")
        .Method<&HuaweiAdsService::OnInterstitialShown>("OnInterstitialShown")
        .Method<&HuaweiAdsService::OnInterstitialFailedToShow>("OnInterstitialFailedToShow")
        .Method<&HuaweiAdsService::OnInterstitialClosed>("OnInterstitialClosed")
        .Method<&HuaweiAdsService::OnInterstitialClicked>("OnInterstitialClicked")
        .Method<&HuaweiAdsService::OnRewardedLoaded>("OnRewardedLoaded")
        .Method<&HuaweiAdsService::OnRewardedFailedToLoad>("OnRewardedFailedToLoad")
        .Method<&HuaweiAdsService::OnRewardedShown>("OnRewardedShown")
        .Method<&HuaweiAdsService::OnRewarded>("OnRewarded")
        .Method<&HuaweiAdsService::OnRewardedClosed>("OnRewardedClosed")
        .Method<&HuaweiAdsService::OnRewardedFailedToShow>("OnRewardedFailedToShow")
        .Method<&HuaweiAdsService::OnBannerLoaded>("OnBannerLoaded")
        .Method<&HuaweiAdsService::OnBannerFailedToLoad>("OnBannerFailedToLoad")
        .Method<&HuaweiAdsService::OnBannerClicked>("OnBannerClicked");
    auto& onReset = Engine::Runtime::OnReset();
    // Removing before adding keeps a single handler however often this function runs: the first
    // call finds nothing to remove, and a second takes out the first one's handler before adding
    // its own. Both lines must build the key from the same pair of addresses.
    onReset.RemoveKey(Engine::DelegateKey::Make(&kResetTag, &kResetTag));
    onReset.Add(Engine::Delegate<void()>::Keyed(&kResetTag, &kResetTag, [] { ResetSdkState(); }));
}

}  // namespace Tollane::Quilbo
