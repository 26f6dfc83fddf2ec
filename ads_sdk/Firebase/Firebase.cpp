/*
 * Connects the SDK to the platform's analytics and remote configuration. Analytics calls pass
 * through a queue that holds them until SetConsent has run, then go to the native layer with
 * failures logged. FirebaseManager stores the ids and tokens that arrive and announces them.
 * FirebaseRemoteConfig starts and fetches through its single instance, keeps the values as text,
 * and reports the end of a fetch through static flags and events. The Reset methods return this
 * static state to its starting point.
 */
#include <functional>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads_sdk/Firebase/FirebaseBinding.h"
#include "ads_sdk/Firebase/FirebaseManager.h"
#include "ads_sdk/Firebase/FirebaseRemoteConfig.h"
#include "ads_sdk/Probes/AndroidUtils.h"
#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "platform/device/Device.h"

namespace Tollane::Quilbo {
namespace {

::Platform::IFirebaseAnalytics& Analytics() { return ::Platform::Device::Current().analytics(); }

// Shared by all FirebaseBinding calls. The flag records that the player's answer was passed on,
// not that it was yes.
struct BindingState {
    bool consentApplied = false;
    std::vector<std::function<void()>> waiting;  ///< calls made before the consent was passed on
};
BindingState& Binding() {
    static BindingState state;
    return state;
}

/// Runs `call` now when the consent was passed on, otherwise when it is.
void WhenConsentApplied(std::function<void()> call) {
    // Queued calls run later from SetConsent, in the order they were made, so a callable must own
    // what it uses; the callers below capture their strings by copy.
    if (Binding().consentApplied) call();
    else Binding().waiting.push_back(std::move(call));
}

/// A native call whose failure is logged, never thrown into the caller.
void Native(const char* what, const std::function<void()>& call) {
    // Handles std::exception and types derived from it; anything else still passes through to the
    // caller.
    try {
        call();
    } catch (const std::exception& e) {
        Engine::Debug::LogError(std::string("[FirebaseBinding] ") + what + " failed: " + e.what());
    }
}

}  // namespace

// ---- FirebaseBinding --------------------------------------------------------

void FirebaseBinding::LogEvent(const std::string& name) {
    WhenConsentApplied([name] {
        // Checked when the call runs, not when it is queued.
        if (AndroidUtils::IsHmsOnly()) return;
        Native("logEvent", [&] { Analytics().LogEvent(name); });
    });
}

void FirebaseBinding::LogEvent(const std::string& name, const AnalyticsParameters& parameters) {
    WhenConsentApplied([name, parameters] {
        if (AndroidUtils::IsHmsOnly()) return;
        ::Platform::Bundle bundle = AndroidUtils::CreateAndroidBundleFromDictionary(parameters);
        Native("logEvent", [&] { Analytics().LogEvent(name, bundle); });
    });
}

void FirebaseBinding::LogEventOnce(const std::string& name) {
    // For "no_tablet" the key is "event_no_tablet_tracked". It lives in PlayerPrefs, so the event
    // stays once-only across app starts.
    const std::string key = "event_" + name + "_tracked";
    if (Engine::PlayerPrefs::GetInt(key, 0) != 0) return;
    Engine::PlayerPrefs::SetInt(key, 1);
    LogEvent(name);
}

void FirebaseBinding::SetProperty(const std::string& name, const std::string& value) {
    WhenConsentApplied([name, value] {
        if (AndroidUtils::IsHmsOnly()) return;
        Native("setUserProperty", [&] { Analytics().SetUserProperty(name, value); });
    });
}

void FirebaseBinding::SetConsent(bool granted) {
    // The native layer gets the answer before the queue is released, so the held events are logged
    // under the right consent. Later calls pass on a changed answer and stop at the next check.
    if (!AndroidUtils::IsHmsOnly()) Native("setConsent", [&] { Analytics().SetConsent(granted); });
    if (Binding().consentApplied) return;
    // Set before the loop: a queued call that logs something itself then runs it directly and does
    // not add to the queue again.
    Binding().consentApplied = true;
    // The loop works on a local copy of the queue, so nothing it calls can change the vector being
    // walked.
    auto waiting = std::move(Binding().waiting);
    Binding().waiting.clear();
    for (auto& call : waiting) call();
}

bool FirebaseBinding::ConsentApplied() { return Binding().consentApplied; }

void FirebaseBinding::RequestAppInstanceId() {
    WhenConsentApplied([] { Native("getAppInstanceId", [] { Analytics().GetAppInstanceId(); }); });
}

void FirebaseBinding::RequestFirebaseInstallationAuthToken() {
    WhenConsentApplied(
        [] { Native("getFirebaseInstallationAuthToken", [] { Analytics().GetFirebaseInstallationAuthToken(); }); });
}

// Empty text means that no id has arrived yet; AppsFlyerProvider relies on this to decide whether
// to wait for AppInstanceIdArrived.
std::string FirebaseBinding::GetAppInstanceId() { return FirebaseManager::AppInstanceId.value_or(""); }

// Calls still waiting for consent are dropped without being run.
void FirebaseBinding::Reset() { Binding() = BindingState{}; }

// ---- FirebaseManager --------------------------------------------------------

std::optional<std::string> FirebaseManager::AppInstanceId;
std::string FirebaseManager::FirebaseInstallationAuthToken;
Engine::Event<const std::string&> FirebaseManager::FirebaseAuthTokenReceived;
Engine::Event<const std::string&> FirebaseManager::AppInstanceIdArrived;

void FirebaseManager::AppInstanceIdReceived(const std::string& id) {
    // Stored before the event, so a handler that calls GetAppInstanceId already gets the new id.
    AppInstanceId = id;
    AppInstanceIdArrived.Invoke(id);
}

void FirebaseManager::FirebaseInstallationAuthTokenReceived(const std::string& token) {
    FirebaseInstallationAuthToken = token;
    FirebaseAuthTokenReceived.Invoke(token);
}

void FirebaseManager::RequestFirebaseAuthToken() { FirebaseBinding::RequestFirebaseInstallationAuthToken(); }

void FirebaseManager::Reset() {
    AppInstanceId.reset();
    FirebaseInstallationAuthToken.clear();
    // The subscribers go too; whoever wants these events has to subscribe again after a reset.
    FirebaseAuthTokenReceived.Clear();
    AppInstanceIdArrived.Clear();
}

// ---- FirebaseRemoteConfig ---------------------------------------------------

bool FirebaseRemoteConfig::FirebaseConfigInitialized = false;
// Ready means that a fetch has succeeded at some point. Fetched means that one has ended, well or
// badly, so fetched without ready tells a waiting caller to go on with defaults.
bool FirebaseRemoteConfig::firebaseConfigReady = false;
bool FirebaseRemoteConfig::firebaseConfigFetched = false;
FirebaseRemoteConfig* FirebaseRemoteConfig::instance = nullptr;
Engine::Event<> FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent;
Engine::Event<> FirebaseRemoteConfig::FirebaseRemoteConfigInitializedFailEvent;
Engine::Event<> FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent;
Engine::Event<> FirebaseRemoteConfig::FirebaseRemoteConfigForceFetchedSuccessfulEvent;
Engine::Event<> FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent;

void FirebaseRemoteConfig::Initialize() {
    // Set even when there is no instance; it says that initialization was asked for, not that it
    // worked.
    FirebaseConfigInitialized = true;
    if (instance) instance->_Initialize(3600);
}

void FirebaseRemoteConfig::TestMode() {
    if (instance) instance->_Initialize(0);
}

void FirebaseRemoteConfig::FetchFirebaseRemoteConfig() {
    if (instance) instance->_FetchRemoteConfig();
}

// A missing instance, an unknown key and an empty value all give the same empty text, so callers
// cannot tell them apart.
std::string FirebaseRemoteConfig::GetValueForKey(const std::string& key) {
    if (!instance) return {};
    auto it = instance->remoteConfigs_.find(key);
    return it == instance->remoteConfigs_.end() ? std::string() : it->second;
}

void FirebaseRemoteConfig::_Initialize(int minimumFetchInterval) {
    auto& native = ::Platform::Device::Current().remoteConfig();
    // Stays false on an HMS-only device, without a native object, or when a native call throws;
    // all three lead to the failure report below.
    bool started = false;
    if (!AndroidUtils::IsHmsOnly()) {
        try {
            hasNativeObject_ = native.GetInstance();
            if (hasNativeObject_) {
                native.Initialize(minimumFetchInterval);
                started = true;
            }
        } catch (const std::exception& e) {
            Engine::Debug::LogError(std::string("[FirebaseRemoteConfig] initialize failed: ") + e.what());
        }
    }
    if (!started) {
        // No fetch can ever end: say so now, so that whoever waits for one goes on.
        Engine::Debug::LogWarning("[FirebaseRemoteConfig] remote configuration is not available on this device");
        FetchFailed();
    }
}

void FirebaseRemoteConfig::_FetchRemoteConfig() {
    // Returns without raising an event. For both of these conditions _Initialize is the place that
    // reports the failure.
    if (AndroidUtils::IsHmsOnly() || !hasNativeObject_) return;
    try {
        ::Platform::Device::Current().remoteConfig().Fetch();
    } catch (const std::exception& e) {
        Engine::Debug::LogError(std::string("[FirebaseRemoteConfig] fetch failed: ") + e.what());
        FetchFailed();
    }
}

void FirebaseRemoteConfig::OnInitializeSucceeded() { FirebaseRemoteConfigInitializedSuccessfulEvent.Invoke(); }
void FirebaseRemoteConfig::ConfigInitialized(const std::string&) { OnInitializeSucceeded(); }
void FirebaseRemoteConfig::OnInitializeFailed() { FetchFailed(); }
void FirebaseRemoteConfig::OnFetchFailed() { FetchFailed(); }
void FirebaseRemoteConfig::ConfigLoadFailed(const std::string&) { FetchFailed(); }

void FirebaseRemoteConfig::FetchFailed() {
    // Leaves firebaseConfigReady and the stored values alone, so values from an earlier successful
    // fetch remain usable after a failed one.
    firebaseConfigFetched = true;
    FirebaseRemoteConfigFetchedFailEvent.Invoke();
}

bool FirebaseRemoteConfig::ReadValues() {
    try {
        // Read before the map is cleared: if this throws, the previous values are still there.
        // When a key occurs twice, the later entry wins.
        auto entries = ::Platform::Device::Current().remoteConfig().GetRemoteConfigs();
        remoteConfigs_.clear();
        for (auto& entry : entries) remoteConfigs_[entry.key] = std::move(entry.value);
        return true;
    } catch (const std::exception& e) {
        Engine::Debug::LogError(std::string("[FirebaseRemoteConfig] reading the fetched values failed: ") + e.what());
        return false;
    }
}

void FirebaseRemoteConfig::OnFetchSucceeded() {
    if (!ReadValues()) return FetchFailed();
    // Both flags are set before the event, so handlers can read the configuration straight away.
    firebaseConfigReady = firebaseConfigFetched = true;
    FirebaseRemoteConfigFetchedSuccessfulEvent.Invoke();
}

void FirebaseRemoteConfig::OnForceFetchSucceeded() {
    if (!ReadValues()) return FetchFailed();
    firebaseConfigReady = firebaseConfigFetched = true;
    FirebaseRemoteConfigForceFetchedSuccessfulEvent.Invoke();
}

void FirebaseRemoteConfig::ConfigJsonReceiver(const std::string& json) {
    // Empty text skips the parsing, keeps the current values and still counts as a successful
    // fetch.
    if (!json.empty()) {
        nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) {
            Engine::Debug::LogError("[FirebaseRemoteConfig] the remote configuration is not a JSON object; the "
                                    "previous values stay");
            return FetchFailed();
        }
        std::map<std::string, std::string> values;
        for (auto it = parsed.begin(); it != parsed.end(); ++it) {
            const auto& value = it.value();
            // Values are stored as text: "abc" loses its quotes, null becomes empty, and 5 or true
            // is kept as written in JSON.
            values[it.key()] = value.is_string() ? value.get<std::string>() : value.is_null() ? "" : value.dump();
        }
        // The new map replaces the old one as a whole, so keys missing from this JSON disappear.
        remoteConfigs_ = std::move(values);
    }
    firebaseConfigReady = firebaseConfigFetched = true;
    FirebaseRemoteConfigFetchedSuccessfulEvent.Invoke();
}

void FirebaseRemoteConfig::OnDestroy() {
    // The check keeps a component that is destroyed late from clearing a newer instance.
    if (instance == this) instance = nullptr;
}

void FirebaseRemoteConfig::Reset() {
    FirebaseConfigInitialized = firebaseConfigReady = firebaseConfigFetched = false;
    // Until an instance is set again, the static fetch and test calls do nothing and
    // GetValueForKey returns empty text.
    instance = nullptr;
    FirebaseRemoteConfigInitializedSuccessfulEvent.Clear();
    FirebaseRemoteConfigInitializedFailEvent.Clear();
    FirebaseRemoteConfigFetchedSuccessfulEvent.Clear();
    FirebaseRemoteConfigForceFetchedSuccessfulEvent.Clear();
    FirebaseRemoteConfigFetchedFailEvent.Clear();
}

}  // namespace Tollane::Quilbo
