/*
 * Test doubles for analytics, remote configuration, crash reporting and push messages. A plug-in
 * call passes its name and arguments as JSON to Begin, which hands back the script for that call.
 * Setters then keep their data in public members for tests to read, while requests answer by
 * message, with the script's outcome choosing the text or the message name. Remote configuration
 * adds an order to respect: what a test puts in values reaches GetRemoteConfigs only through a
 * Fetch that succeeds.
 */
#include "platform/fakes/FirebaseFakes.h"

namespace Platform {
namespace {

// Starts from an explicit empty object, so a bundle with no entries becomes {} and not null.
nlohmann::json BundleJson(const Bundle& bundle) {
    nlohmann::json object = nlohmann::json::object();
    // The init-capture of key is needed because a C++17 lambda cannot capture a structured binding
    // by name.
    for (const auto& [key, value] : bundle)
        std::visit([&object, &key = key](const auto& v) { object[key] = v; }, value);
    return object;
}

nlohmann::json CustomKeyJson(const CustomKeyValue& value) {
    nlohmann::json json;
    std::visit([&json](const auto& v) { json = v; }, value);
    return json;
}

}  // namespace

// ---- analytics ----

FakeFirebaseAnalytics::FakeFirebaseAnalytics(FakeContext context) : FakeNative(context, "FirebaseAnalytics") {}

void FakeFirebaseAnalytics::LogEvent(const std::string& name) {
    Begin("LogEvent", {name});
    // Stored with an empty bundle, so both overloads share one list in call order.
    events.push_back({name, {}});
}

void FakeFirebaseAnalytics::LogEvent(const std::string& name, const Bundle& parameters) {
    Begin("LogEvent", {name, BundleJson(parameters)});
    events.push_back({name, parameters});
}

void FakeFirebaseAnalytics::SetConsent(bool granted) {
    Begin("SetConsent", {granted});
    consent = granted;
}

void FakeFirebaseAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
    Begin("SetUserProperty", {name, value});
    // A repeated name overwrites the earlier value, unlike events, where repeats are kept.
    userProperties[name] = value;
}

void FakeFirebaseAnalytics::GetAppInstanceId() {
    Script script = Begin("GetAppInstanceId", nlohmann::json::array());
    // The id is read through this when the lambda runs, so a test may change it after
    // construction. A failure still sends the message, with an empty text.
    RespondWithMessage(script, kReceiver, kAppInstanceIdMessage,
                       [this](bool success) { return success ? appInstanceId : std::string(); });
}

void FakeFirebaseAnalytics::GetFirebaseInstallationAuthToken() {
    Script script = Begin("GetFirebaseInstallationAuthToken", nlohmann::json::array());
    RespondWithMessage(script, kReceiver, kAuthTokenMessage,
                       [this](bool success) { return success ? authToken : std::string(); });
}

// ---- remote configuration ----

FakeRemoteConfig::FakeRemoteConfig(FakeContext context) : FakeNative(context, "RemoteConfig") {}

bool FakeRemoteConfig::GetInstance() {
    Script script = Begin("GetInstance", nlohmann::json::array());
    // Only Fail gives false; a script set to Never still counts as an instance.
    return script.answer != Answer::Fail;
}

void FakeRemoteConfig::Initialize(int minimumFetchIntervalSeconds) {
    Script script = Begin("Initialize", {minimumFetchIntervalSeconds});
    RespondWithMessage(script, kReceiver, [](bool success) {
        return Message{success ? "OnInitializeSucceeded" : "OnInitializeFailed", ""};
    });
}

void FakeRemoteConfig::Fetch() {
    Script script = Begin("Fetch", nlohmann::json::array());
    RespondWithMessage(
        script, kReceiver, [](bool success) { return Message{success ? "OnFetchSucceeded" : "OnFetchFailed", ""}; },
        [this](bool success) {
            if (!success) return;
            // Copies a snapshot in key order. With values {a:1, b:2} the list becomes a, b;
            // changing a to 3 later stays unseen until the next successful fetch. Clearing first
            // drops keys that have left values, and a failed fetch keeps the previous list.
            fetched_.clear();
            for (const auto& [key, value] : values) fetched_.push_back({key, value});
        });
}

std::vector<RemoteConfigEntry> FakeRemoteConfig::GetRemoteConfigs() {
    Begin("GetRemoteConfigs", nlohmann::json::array());
    return fetched_;
}

void FakeRemoteConfig::SendConfigJson(const std::string& json) { SendMessage(kReceiver, "ConfigJsonReceiver", json); }

// ---- crash reporting ----

FakeCrashReporting::FakeCrashReporting(FakeContext context) : FakeNative(context, "CrashReporting") {}

void FakeCrashReporting::SetCustomKey(const std::string& key, const CustomKeyValue& value) {
    Begin("SetCustomKey", {key, CustomKeyJson(value)});
    // Appends, so setting the same key twice leaves two entries and tests can check the order.
    customKeys.emplace_back(key, value);
}

void FakeCrashReporting::LogMessage(const std::string& text) {
    Begin("LogMessage", {text});
    messages.push_back(text);
}

void FakeCrashReporting::SetUserId(const std::string& id) {
    Begin("SetUserId", {id});
    userId = id;
}

void FakeCrashReporting::LogException(const std::string& exception) {
    Begin("LogException", {exception});
    exceptions.push_back(exception);
}

void FakeCrashReporting::SetCrashlyticsCollectionEnabled(bool enabled) {
    Begin("SetCrashlyticsCollectionEnabled", {enabled});
    collectionEnabled = enabled;
}

void FakeCrashReporting::CrashTest() { Begin("CrashTest", nlohmann::json::array()); }

// ---- push messages ----

FakePushMessaging::FakePushMessaging(FakeContext context) : FakeNative(context, "PushMessaging") {}

std::string FakePushMessaging::ReceiverName() {
    Begin("ReceiverName", nlohmann::json::array());
    return receiverName;
}

void FakePushMessaging::FetchToken() {
    Script script = Begin("FetchToken", nlohmann::json::array());
    // Returns before any message is arranged, so the waiting side gets no sign of the failure.
    if (script.answer == Answer::Fail) return;
    std::string receiver = receiverName;
    RespondWithMessage(script, receiver, kTokenMessage, [this](bool) { return token; });
}

}  // namespace Platform
