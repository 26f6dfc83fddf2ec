#pragma once
// The bridge to the native analytics class: every analytics event, user
// property and the analytics consent of the system pass through it, and the
// app-instance id is asked for here (FirebaseManager receives it).
//
// Consent: nothing leaves before the analytics consent has been passed on with
// SetConsent. Until then events, user properties and the id requests wait, in
// order; the first SetConsent sends the consent flag and then everything that
// waited. On a device without Google services (AndroidUtils::IsHmsOnly) events,
// properties and the consent are dropped.
//
//   FirebaseBinding::LogEvent("ad_fill", {{"ad_type", std::string("rewarded")}});
//   FirebaseBinding::LogEventOnce("no_tablet");     // once per installation
//
// Threading: main thread only. State: static, cleared when the runtime resets.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Tollane::Quilbo {

/// A parameter value of a kind the native bundle cannot hold (left out when sent).
struct UnsupportedValue {
    std::string typeName;
};
/// One analytics parameter value; null and unsupported values are left out of the bundle.
using AnalyticsValue =
    std::variant<std::nullptr_t, std::string, bool, int32_t, int64_t, float, double, UnsupportedValue>;
/// Parameters of an event, in order.
using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

class FirebaseBinding {
public:
    static void LogEvent(const std::string& name);
    static void LogEvent(const std::string& name, const AnalyticsParameters& parameters);
    /// Sends `name` once per installation (preference "event_" + name + "_tracked").
    static void LogEventOnce(const std::string& name);
    static void SetProperty(const std::string& name, const std::string& value);
    /// Passes the analytics consent on; the first call also releases what waited for it.
    static void SetConsent(bool granted);
    /// Whether the analytics consent has been passed on in this run.
    static bool ConsentApplied();
    static void RequestAppInstanceId();
    static void RequestFirebaseInstallationAuthToken();
    /// FirebaseManager's app-instance id ("" while unknown).
    static std::string GetAppInstanceId();
    /// Nothing on this platform.
    static void InitializeConfig() {}
    static void FetchConfig() {}
    static void ManualRegisterNotification() {}

    /// Clears the static state (the runtime's reset calls it).
    static void Reset();
};

}  // namespace Tollane::Quilbo
