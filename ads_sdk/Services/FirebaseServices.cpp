/*
 * Passes crash-report data and push-token requests on to the device's native plug-ins and turns a
 * std::exception from them into a logged warning. The crash-report calls go through Guarded and
 * look the plug-in up again each time. The push service puts a receiver on a native proxy object
 * and asks for a token; the answer comes back through OnTokenFetchSucceeded and TokenFetched,
 * which stores it and tells the listeners.
 */
#include "ads_sdk/Services/FirebaseServices.h"

#include "ads_sdk/Probes/AndroidUtils.h"
#include "ads_sdk/QBSDK.h"
#include "core_services/utility/NativeProxyUtility.h"
#include "engine/core/Debug.h"
#include "platform/device/Device.h"

namespace TLSDK::FirebaseCrashlytics::Android {
namespace {

::Platform::ICrashReporting& Native() { return ::Platform::Device::Current().crashReporting(); }

/// A crash-report call never throws into the caller (it may run inside an error report).
void Guarded(const std::function<void()>& call) {
    // The plug-in lookup sits inside the call, so a failure to reach the device is caught here as
    // well.
    try {
        call();
    } catch (const std::exception& e) {
        Engine::Debug::LogWarning(std::string("[FirebaseCrashlytics] native call failed: ") + e.what());
    }
}

}  // namespace

const std::map<std::string, std::string>& AndroidFirebaseCrashlyticsService::ModuleVersions() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::map<std::string, std::string> versions{
        {"Pelmark.Core", "1.0.0"}, {"Pelmark.Privacy", "1.0.0"}, {"Tollane.Quilbo", Tollane::Quilbo::QBSDKVersion::Version}};
    return versions;
}

void AndroidFirebaseCrashlyticsService::InitializeService(std::function<void(bool)> done) {
    // Success is reported before the keys are set, so the start-up neither waits for the plug-in
    // nor fails with it.
    done(true);
    SetCustomKey("QBSDK Version", std::string(Tollane::Quilbo::QBSDKVersion::Version));
    for (const auto& [module, version] : ModuleVersions()) SetCustomKey(module, version);
}

void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, const std::string& value) {
    Guarded([&] { Native().SetCustomKey(key, value); });
}
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, int value) {
    Guarded([&] { Native().SetCustomKey(key, value); });
}
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, float value) {
    Guarded([&] { Native().SetCustomKey(key, value); });
}
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, bool value) {
    Guarded([&] { Native().SetCustomKey(key, value); });
}
void AndroidFirebaseCrashlyticsService::LogMessage(const std::string& text) {
    Guarded([&] { Native().LogMessage(text); });
}
void AndroidFirebaseCrashlyticsService::SetUserId(const std::string& id) {
    Guarded([&] { Native().SetUserId(id); });
}
void AndroidFirebaseCrashlyticsService::LogException(const std::exception& exception) {
    Guarded([&] { Native().LogException(exception.what()); });
}
void AndroidFirebaseCrashlyticsService::SetCrashlyticsCollectionEnabled(bool enabled) {
    Guarded([&] { Native().SetCrashlyticsCollectionEnabled(enabled); });
}
void AndroidFirebaseCrashlyticsService::CrashlyticsCrash() {
    Guarded([] { Native().CrashTest(); });
}

}  // namespace TLSDK::FirebaseCrashlytics::Android

namespace TLSDK::FirebaseMessaging::Android {

void FirebaseMessagingReceiver::OnTokenFetchSucceeded(const std::string& token) {
    // service is null until InitializeService links it; a token that comes before that is dropped.
    if (service) service->TokenFetched(token);
}

void AndroidFirebaseMessagingService::InitializeService(std::function<void(bool)> done) {
    if (!Tollane::Quilbo::AndroidUtils::IsHmsOnly()) {
        try {
            auto& native = ::Platform::Device::Current().pushMessaging();
            // Kept before the proxy is made, so that DeinitializeService can still remove it if a
            // later step throws.
            receiverName_ = native.ReceiverName();
            auto* receiver = Pelmark::Native::NativeProxyUtility::GetOrAddNativeProxy<FirebaseMessagingReceiver>(receiverName_);
            // Linked before FetchToken, so that even an immediate answer finds its service.
            if (receiver) receiver->service = this;
            native.FetchToken();
        } catch (const std::exception& e) {
            Engine::Debug::LogWarning(std::string("[FirebaseMessaging] asking for the push token failed: ") + e.what());
        }
    }
    // Reached also when no token was asked for or the request failed: push messages do not hold up
    // the start-up.
    done(true);
}

void AndroidFirebaseMessagingService::DeinitializeService(std::function<void()> done) {
    // Empty when the start-up skipped the native part; clearing it below makes a second call skip
    // the removal.
    if (!receiverName_.empty()) {
        Pelmark::Native::NativeProxyUtility::RemoveNativeProxy<FirebaseMessagingReceiver>(receiverName_);
        receiverName_.clear();
    }
    done();
}

void AndroidFirebaseMessagingService::Fetch() {
    try {
        ::Platform::Device::Current().pushMessaging().FetchToken();
    } catch (const std::exception& e) {
        Engine::Debug::LogWarning(std::string("[FirebaseMessaging] asking for the push token failed: ") + e.what());
    }
}

void AndroidFirebaseMessagingService::TokenFetched(const std::string& token) {
    // Stored before the event, so that a listener calling PushToken() gets the new token.
    pushToken_ = token;
    tokenReceived_.Invoke(token);
}

}  // namespace TLSDK::FirebaseMessaging::Android
