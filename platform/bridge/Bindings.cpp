/*
 * Looks up, in one constant table, the native class and method names that stand for a C++
 * interface and method. Bind and NativeClassOf both go through Find, which scans the rows that
 * Table builds on first use. A name without a row comes back as it was given, or as an empty text
 * from NativeClassOf, so callers have no failure to handle. The results are plain text: nothing
 * here loads a class or calls a native method.
 */
#include "platform/bridge/Bindings.h"

#include <map>
#include <vector>

namespace Platform {
namespace {

// One interface's row. The pointers own nothing, so they must refer to text that lives as long as
// the program, as the string literals in Table do. An empty method list means that Bind keeps the
// C++ spelling for each method of the interface.
struct Binding {
    const char* interfaceName;
    const char* nativeClass;
    std::vector<std::pair<const char*, const char*>> methods;  // C++ name -> native name
};

// The language lets one thread build the static while others wait; after that it is const and read
// without a lock. The rows never move, so the pointers Find returns stay valid while the program
// runs.
const std::vector<Binding>& Table() {
    static const std::vector<Binding> table{
        {"PrivacyPopup", "com.tollane.privacy.PrivacyPopup",
         {{"Configure", "ConfigureTosAndPrivacyPolicyPopup"}, {"Show", "ShowTosAndPrivacyPolicyPopup"}}},
        {"AdvertisingId", "Engine.Application", {{"Request", "RequestAdvertisingIdentifierAsync"}}},
        {"Locale", "java.util.Locale", {{"GetDefault", "getDefault"}}},
        {"FirebaseAnalytics", "com.tollane.sdk.firebase.core.Analytics",
         {{"LogEvent", "logEvent"},
          {"SetConsent", "setConsent"},
          {"SetUserProperty", "setUserProperty"},
          {"GetAppInstanceId", "getAppInstanceId"},
          {"GetFirebaseInstallationAuthToken", "getFirebaseInstallationAuthToken"}}},
        {"RemoteConfig", "com.tollane.sdk.firebaseremoteconfig.NativeFirebaseRemoteConfig",
         {{"GetInstance", "getInstance"},
          {"Initialize", "initialize"},
          {"Fetch", "fetch"},
          {"GetRemoteConfigs", "getRemoteConfigs"}}},
        {"CrashReporting", "com.tollane.sdk.firebase.FCrashlytics",
         {{"SetCustomKey", "setCustomKey"},
          {"LogMessage", "logMessage"},
          {"SetUserId", "setUserId"},
          {"LogException", "logException"},
          {"SetCrashlyticsCollectionEnabled", "setCrashlyticsCollectionEnabled"},
          {"CrashTest", "crashTest"}}},
        {"PushMessaging", "com.tollane.plugins.firebase.messaging.TLFirebaseMessagingService",
         {{"ReceiverName", "receiverName"}, {"FetchToken", "fetchToken"}}},
        {"DeviceUtils", "com.qel.vorinandroidnative.Utils",
         {{"IsHmsOnly", "IsHmsOnly"},
          {"GetAndroidSystemProperty", "GetAndroidSystemProperty"},
          {"GetISOCountry", "getISOCountry"}}},
        {"Activity", "android.app.Activity",
         {{"HasLaunchIntentForPackage", "getPackageManager().getLaunchIntentForPackage"},
          {"GetDisplayMetrics", "getWindowManager().getDefaultDisplay().getMetrics"},
          {"StartActivity", "startActivity"}}},
        {"UrlOpener", "Engine.Application", {{"OpenUrl", "OpenURL"}}},
        {"Attribution", "com.appsflyer.AppsFlyerLib",
         {{"InitSdk", "initSDK"},
          {"SetCustomerUserId", "setCustomerUserId"},
          {"StartSdk", "startSDK"},
          {"SetAdditionalData", "setAdditionalData"},
          {"UpdateServerUninstallToken", "updateServerUninstallToken"},
          {"AttributeAndOpenStore", "attributeAndOpenStore"},
          {"GetAppsFlyerId", "getAppsFlyerUID"},
          {"StartAdRevenue", "startAdRevenue"}}},
        {"SocialSdk", "com.facebook.FacebookSdk",
         {{"Init", "sdkInitialize"},
          {"IsInitialized", "isInitialized"},
          {"SetDataProcessingOptions", "setDataProcessingOptions"},
          {"SetAdvertiserTrackingEnabled", "setAdvertiserIDCollectionEnabled"}}},
        {"AudienceNetworkSettings", "com.facebook.ads.AdSettings",
         {{"SetDataProcessingOptions", "setDataProcessingOptions"}}},
        {"MoPub", "com.mopub.common.MoPub", {}},
        {"IronSource", "com.ironsource.mediationsdk.IronSource", {}},
        {"HuaweiAds", "com.tollane.plugins.huawei.ads.HuaweiAds",
         {{"GetInstance", "getInstance"},
          {"Initialize", "initialize"},
          {"SetTestMode", "setTestMode"},
          {"SetConsent", "setConsent"}}},
        {"WebViewBanner", "com.tollane.crosspromotion.WebViewBanner", {}},
        {"WebViewInterstitial", "com.tollane.crosspromotion.WebViewInterstitial", {}},
        {"WebViewRewarded", "com.tollane.crosspromotion.WebViewRewarded", {}},
        {"WebViewAdEventListener", "com.tollane.crosspromotion.WebViewAdEventListner", {}},
        {"Http", "HttpClient", {}},
    };
    return table;
}

// Compares the characters, case included, not the pointers. The interface name is the only usable
// key: AdvertisingId and UrlOpener share the native class Engine.Application. If a name were
// listed twice, the first row would win.
const Binding* Find(std::string_view interfaceName) {
    for (const auto& b : Table())
        if (interfaceName == b.interfaceName) return &b;
    return nullptr;
}

}  // namespace

// There are three outcomes. "Locale", "GetDefault" matches a row and a method and gives
// "java.util.Locale", "getDefault". "MoPub", "RequestBanner" matches only a row and gives
// "com.mopub.common.MoPub", "RequestBanner". An interface without a row gives both names back
// unchanged.
NativeName Bind(std::string_view interfaceName, std::string_view methodName) {
    const Binding* binding = Find(interfaceName);
    if (!binding) return {std::string(interfaceName), std::string(methodName)};
    for (const auto& [cpp, native] : binding->methods)
        if (methodName == cpp) return {binding->nativeClass, native};
    // Methods the native side spells as we do (the SDK shapes, the web views).
    return {binding->nativeClass, std::string(methodName)};
}

std::string NativeClassOf(std::string_view interfaceName) {
    const Binding* binding = Find(interfaceName);
    return binding ? binding->nativeClass : "";
}

}  // namespace Platform
