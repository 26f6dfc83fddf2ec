#pragma once
// Device probes of the SDK: Google services or not, system properties, the
// store build, the device country, the tablet test, installed social apps.
// Failing native calls count as "no" (not a tablet, not installed).
//
// Threading: main thread only. State: the Google-services answer is cached for
// the process (cleared when the runtime resets).

#include <string>

#include "ads_sdk/Firebase/FirebaseBinding.h"
#include "engine/runtime/MonoBehaviour.h"
#include "platform/native/FirebaseNative.h"

namespace Tollane::Quilbo {

class AndroidUtils {
public:
    enum class Storefront { GooglePlayStore = 0, HuaweiAppGallery = 1 };

    /// Huawei services only: the native answer, or the local setting "FORCE_HMS"
    /// (lower-cased) "true". Computed once.
    static bool IsHmsOnly();
    static std::string GetProp(const std::string& name);
    /// HuaweiAppGallery when the application identifier ends with ".huawei".
    static Storefront GetCurrentStorefront();
    /// The bundle of the parameters, in order: text, bool, 32/64-bit integers and
    /// floats; null and unsupported values are left out.
    static ::Platform::Bundle CreateAndroidBundleFromDictionary(const AnalyticsParameters& parameters);
    /// The diagonal of the screen is 7 inches or more. False when the display
    /// metrics cannot be read or hold no usable pixel density.
    static bool IsTablet();

    static void Reset();
};

/// The ISO 3166 alpha-2 code of an alpha-3 code in the SDK's table (any case);
/// "US" for every other code.
std::string ConvertISO3ToISO2(const std::string& code);

/// The SDK's child "DeviceRegionMechanism".
class DeviceRegionMechanism final : public Engine::MonoBehaviour {
public:
    /// The device country as two letters ("US" when unknown).
    std::string GetDeviceLocalization();
};

/// The SDK's child "WhitelistMechanism": installed-app probes.
class WhitelistMechanism final : public Engine::MonoBehaviour {
public:
    static WhitelistMechanism* instance;
    void Initialize() { instance = this; }
    /// One of the social apps is installed.
    bool IsFbInstalled();
    /// The package has a launch intent; false when it has none or the calls fail.
    bool HasApp(const std::string& package);
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

/// Bridges that do nothing on this platform.
class IOSReviewController {
public:
    static void RequestReview() {}
};
class StoreNativeView {
public:
    static void ShowAppInStore(const std::string&) {}
    static void ShowAppInStore(const std::string&, bool) {}
};

}  // namespace Tollane::Quilbo
