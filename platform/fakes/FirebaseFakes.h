#pragma once
// Recording fakes of the Firebase plug-ins. See FakeNative.h for scripts.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/fakes/FakeNative.h"
#include "platform/native/FirebaseNative.h"

namespace Platform {

/// Analytics: events and properties are kept for tests; the two id requests
/// answer by message as their scripts say (Fail: an empty text).
class FakeFirebaseAnalytics final : public FakeNative, public IFirebaseAnalytics {
public:
    explicit FakeFirebaseAnalytics(FakeContext context);

    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const Bundle& parameters) override;
    void SetConsent(bool granted) override;
    void SetUserProperty(const std::string& name, const std::string& value) override;
    void GetAppInstanceId() override;
    void GetFirebaseInstallationAuthToken() override;

    struct LoggedEvent {
        std::string name;
        Bundle parameters;
    };
    std::vector<LoggedEvent> events;
    std::map<std::string, std::string> userProperties;
    std::optional<bool> consent;  ///< none until SetConsent

    std::string appInstanceId = "fake-app-instance-id";
    std::string authToken = "fake-installation-token";
};

/// Remote configuration: Fetch's script decides the message (Succeed:
/// OnFetchSucceeded with `values` readable through GetRemoteConfigs; Fail:
/// OnFetchFailed; Never: nothing). Initialize answers OnInitializeSucceeded
/// or OnInitializeFailed. GetInstance fails (false) when scripted to Fail.
class FakeRemoteConfig final : public FakeNative, public IRemoteConfig {
public:
    explicit FakeRemoteConfig(FakeContext context);

    bool GetInstance() override;
    void Initialize(int minimumFetchIntervalSeconds) override;
    void Fetch() override;
    std::vector<RemoteConfigEntry> GetRemoteConfigs() override;

    /// The values the server holds; a successful fetch makes them readable.
    std::map<std::string, std::string> values;
    /// Sends ConfigJsonReceiver(json) for the next frame (the plug-in's other way to deliver values).
    void SendConfigJson(const std::string& json);

private:
    std::vector<RemoteConfigEntry> fetched_;
};

/// Crash reporting: everything is kept for tests.
class FakeCrashReporting final : public FakeNative, public ICrashReporting {
public:
    explicit FakeCrashReporting(FakeContext context);

    void SetCustomKey(const std::string& key, const CustomKeyValue& value) override;
    void LogMessage(const std::string& text) override;
    void SetUserId(const std::string& id) override;
    void LogException(const std::string& exception) override;
    void SetCrashlyticsCollectionEnabled(bool enabled) override;
    void CrashTest() override;

    std::vector<std::pair<std::string, CustomKeyValue>> customKeys;
    std::vector<std::string> messages;
    std::vector<std::string> exceptions;
    std::string userId;
    std::optional<bool> collectionEnabled;
};

/// Push messages: FetchToken answers OnTokenFetchSucceeded(token) by message
/// to the receiver (Fail: nothing is sent, as the plug-in reports no failure).
class FakePushMessaging final : public FakeNative, public IPushMessaging {
public:
    explicit FakePushMessaging(FakeContext context);

    std::string ReceiverName() override;
    void FetchToken() override;

    std::string receiverName = "TLFirebaseMessagingServiceReceiver";
    std::string token = "fake-push-token";
};

}  // namespace Platform
