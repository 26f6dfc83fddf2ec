#pragma once
// The SDK's child object "FirebaseRemoteConfig": the remote-configuration
// source. It initialises and fetches through the native remote-configuration
// class, keeps the fetched values as text, and announces the results through
// five static events. Native messages: OnInitializeSucceeded, ConfigInitialized,
// OnInitializeFailed, OnFetchFailed, ConfigLoadFailed, OnFetchSucceeded,
// OnForceFetchSucceeded, ConfigJsonReceiver(json).
//
// Every start ends a fetch one way or another, so that nothing waits for ever:
// when no fetch is possible (no Google services, no native object) the start
// reports a failed fetch at once; a read of the values that throws and a JSON
// text that is not an object report a failed fetch and keep the old values.
//
//   FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Add([] { ... });
//   std::string v = FirebaseRemoteConfig::GetValueForKey("SHOW_BANNER");
//
// Threading: main thread only. State: static, cleared when the runtime resets.

#include <map>
#include <string>

#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"

namespace Tollane::Quilbo {

class FirebaseRemoteConfig final : public Engine::MonoBehaviour {
public:
    /// Initialisation requested.
    static bool FirebaseConfigInitialized;
    /// Values fetched successfully at least once.
    static bool firebaseConfigReady;
    /// A fetch has ended, successfully or not.
    static bool firebaseConfigFetched;
    static FirebaseRemoteConfig* instance;

    static Engine::Event<> FirebaseRemoteConfigInitializedSuccessfulEvent;
    /// Never raised: a failed initialisation is reported as a failed fetch.
    static Engine::Event<> FirebaseRemoteConfigInitializedFailEvent;
    static Engine::Event<> FirebaseRemoteConfigFetchedSuccessfulEvent;
    static Engine::Event<> FirebaseRemoteConfigForceFetchedSuccessfulEvent;
    static Engine::Event<> FirebaseRemoteConfigFetchedFailEvent;

    /// Sets FirebaseConfigInitialized and initialises the instance with a minimum fetch interval of 3600 s.
    static void Initialize();
    static void TestMode();
    static void FetchFirebaseRemoteConfig();
    /// "" without an instance or when the key was not fetched.
    static std::string GetValueForKey(const std::string& key);
    static bool FirebaseConfigReady() { return firebaseConfigReady; }
    static bool FirebaseConfigFetched() { return firebaseConfigFetched; }

    void _Initialize(int minimumFetchInterval);
    void FetchRemoteConfig() { _FetchRemoteConfig(); }
    void _FetchRemoteConfig();
    const std::map<std::string, std::string>& remoteConfigs() const { return remoteConfigs_; }

    // ---- native messages ----
    void OnInitializeSucceeded();
    void ConfigInitialized(const std::string& text);
    void OnInitializeFailed();
    void OnFetchFailed();
    void ConfigLoadFailed(const std::string& text);
    void OnFetchSucceeded();
    void OnForceFetchSucceeded();
    void ConfigJsonReceiver(const std::string& json);

    void Awake() override { instance = this; }
    void OnDestroy() override;

    static void Reset();

private:
    void FetchFailed();
    /// Reads the values from the native object; false (logged, values kept) when the read throws.
    bool ReadValues();

    bool hasNativeObject_ = false;
    std::map<std::string, std::string> remoteConfigs_;
};

}  // namespace Tollane::Quilbo
