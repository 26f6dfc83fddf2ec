#pragma once
// Native classes of the Firebase plug-ins: analytics, remote configuration,
// crash reporting and push messages.
//
// Threading: main thread. Answers arrive as messages through the MessageBus in
// a later frame, addressed to the scene objects named below.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Platform {

/// One value of an analytics bundle (putString, putBoolean, putInt, putLong, putFloat, putDouble).
using BundleValue = std::variant<std::string, bool, int32_t, int64_t, float, double>;
/// An analytics bundle, entries in order.
using Bundle = std::vector<std::pair<std::string, BundleValue>>;

/// The analytics plug-in.
class IFirebaseAnalytics {
public:
    static constexpr const char* kReceiver = "FirebaseManager";
    static constexpr const char* kAppInstanceIdMessage = "AppInstanceIdReceived";
    static constexpr const char* kAuthTokenMessage = "FirebaseInstallationAuthTokenReceived";

    virtual ~IFirebaseAnalytics() = default;
    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const Bundle& parameters) = 0;
    virtual void SetConsent(bool granted) = 0;
    virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
    /// Answers later with kAppInstanceIdMessage(id) to kReceiver.
    virtual void GetAppInstanceId() = 0;
    /// Answers later with kAuthTokenMessage(token) to kReceiver.
    virtual void GetFirebaseInstallationAuthToken() = 0;
};

struct RemoteConfigEntry {
    std::string key;
    std::string value;
};

/// The remote-configuration plug-in (its instance).
/// Results arrive as messages to kReceiver: OnInitializeSucceeded, OnInitializeFailed,
/// ConfigInitialized(text), OnFetchSucceeded, OnForceFetchSucceeded, OnFetchFailed,
/// ConfigLoadFailed(text), ConfigJsonReceiver(json).
class IRemoteConfig {
public:
    static constexpr const char* kReceiver = "FirebaseRemoteConfig";

    virtual ~IRemoteConfig() = default;
    /// getInstance: makes the native object (false when there is none).
    virtual bool GetInstance() = 0;
    virtual void Initialize(int minimumFetchIntervalSeconds) = 0;
    virtual void Fetch() = 0;
    /// The values of the last successful fetch, in the native list's order.
    virtual std::vector<RemoteConfigEntry> GetRemoteConfigs() = 0;
};

using CustomKeyValue = std::variant<std::string, int, float, bool>;

/// The crash-report plug-in.
class ICrashReporting {
public:
    virtual ~ICrashReporting() = default;
    virtual void SetCustomKey(const std::string& key, const CustomKeyValue& value) = 0;
    virtual void LogMessage(const std::string& text) = 0;
    virtual void SetUserId(const std::string& id) = 0;
    /// The exception as text (type, message and stack trace).
    virtual void LogException(const std::string& exception) = 0;
    virtual void SetCrashlyticsCollectionEnabled(bool enabled) = 0;
    virtual void CrashTest() = 0;
};

/// The push-message plug-in.
class IPushMessaging {
public:
    static constexpr const char* kTokenMessage = "OnTokenFetchSucceeded";

    virtual ~IPushMessaging() = default;
    /// The scene object the plug-in sends its messages to (its static receiver-name field).
    virtual std::string ReceiverName() = 0;
    /// Answers later with kTokenMessage(token) to ReceiverName().
    virtual void FetchToken() = 0;
};

}  // namespace Platform
