#pragma once
// Remote configuration as the game reads it: every component asks for a remote
// value with its own value as the default, so a missing, empty or unreadable
// remote value changes nothing.
//
//   float delay = 0.5f;
//   RemoteConfig::GetRemoteValue("show_interstitial_delay", delay);   // "0.75" -> 0.75
//   RemoteConfig::AddRemoteConfigReady(Handler(this, &Policy::OnRemote));
//
// Numbers are read in the invariant format whatever the device's culture: a
// decimal point, no group separators ("0.5" reads, "0,5" does not); bools are
// "true"/"false" in any letter case; an enumeration is one of its registered
// value names or its number. A text that does not convert leaves the value as
// it was and logs "Can't parse {key} with value {text}".
//
// The values come from an IRemoteConfig source: the SDK's remote-configuration
// store (QBSDKRemoteConfigWrapper) unless a test installs another.
// Threading: main thread only. State: static, cleared when the runtime resets.

#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/Event.h"
#include "engine/core/TypeRegistry.h"

namespace GameCore::Analytics {

enum class RemoteConfigEvent { FetchSuccess, FetchFail, InitSuccess, InitFail };

/// The source of the remote values.
class IRemoteConfig {
public:
    using Handler = Engine::Delegate<void()>;
    virtual ~IRemoteConfig() = default;
    /// Values were fetched successfully at least once.
    virtual bool IsReady() = 0;
    /// A fetch has ended, successfully or not (nothing more will come without a new fetch).
    virtual bool IsFetchEnded() { return IsReady(); }
    virtual void AddListener(RemoteConfigEvent event, Handler handler) = 0;
    /// Removes one registration with the handler's identity.
    virtual void RemoveListener(RemoteConfigEvent event, const Handler& handler) = 0;
    /// "" for a missing key or before any data.
    virtual std::string GetValueForKey(const std::string& key) = 0;
};

/// The SDK's remote-configuration store (Tollane::Quilbo::FirebaseRemoteConfig).
class QBSDKRemoteConfigWrapper final : public IRemoteConfig {
public:
    bool IsReady() override;
    bool IsFetchEnded() override;
    void AddListener(RemoteConfigEvent event, Handler handler) override;
    void RemoveListener(RemoteConfigEvent event, const Handler& handler) override;
    std::string GetValueForKey(const std::string& key) override;
};

/// Never ready, every value empty; its own events are never raised.
class PlaceholderRemoteConfigWrapper final : public IRemoteConfig {
public:
    bool IsReady() override { return false; }
    void AddListener(RemoteConfigEvent event, Handler handler) override;
    void RemoveListener(RemoteConfigEvent event, const Handler& handler) override;
    std::string GetValueForKey(const std::string&) override { return ""; }

private:
    Engine::Event<> events_[4];
};

}  // namespace GameCore::Analytics

namespace GamePlay::Analytics {

class RemoteConfig {
public:
    using Handler = Engine::Delegate<void()>;

    /// The source in use: a QBSDKRemoteConfigWrapper made on first use.
    static GameCore::Analytics::IRemoteConfig& Source();
    /// Replaces the source (tests); null goes back to the SDK's store.
    static void SetSource(std::shared_ptr<GameCore::Analytics::IRemoteConfig> source);

    static bool IsReady();
    /// A fetch has ended (successfully or not).
    static bool IsFetchEnded();
    /// Runs after every successful fetch, not only the first.
    static void AddRemoteConfigReady(Handler handler);
    static void RemoveRemoteConfigReady(const Handler& handler);
    /// Runs after every failed fetch.
    static void AddRemoteConfigFailed(Handler handler);
    static void RemoveRemoteConfigFailed(const Handler& handler);

    /// The remote text when ready, otherwise "".
    static std::string GetRemoteValue(const std::string& key);
    /// Ready and the value is not empty.
    static bool HasKey(const std::string& key);

    /// Each overwrites `value` when the remote text is present and converts;
    /// returns whether it did.
    static bool GetRemoteValue(const std::string& key, bool& value);
    static bool GetRemoteValue(const std::string& key, int& value);
    static bool GetRemoteValue(const std::string& key, float& value);
    static bool GetRemoteValue(const std::string& key, std::string& value);
    /// `E` must be registered with the type registry (its value names).
    template <typename E>
        requires std::is_enum_v<E>
    static bool GetRemoteValue(const std::string& key, E& value) {
        long long number = 0;
        if (!GetEnumNumber(key, Engine::TypeRegistry::Get<E>(), number)) return false;
        value = static_cast<E>(number);
        return true;
    }

    /// Invariant-culture readers (exposed for the other remote readers of the game).
    static bool ParseInt(const std::string& text, int& value);
    static bool ParseFloat(const std::string& text, float& value);
    static bool ParseBool(const std::string& text, bool& value);

    static void Reset();

private:
    static bool GetEnumNumber(const std::string& key, const Engine::TypeInfo* type, long long& number);
};

}  // namespace GamePlay::Analytics
