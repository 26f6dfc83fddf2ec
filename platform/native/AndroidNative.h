#pragma once
// Android classes the game reaches directly: the publisher's device utility,
// the current activity with its package and window managers, and the opener of
// outside addresses. Main thread; every call answers at once (and may throw
// NativeException).

#include <string>

namespace Platform {

/// The publisher's device utility (through its instance()).
class IDeviceUtils {
public:
    virtual ~IDeviceUtils() = default;
    /// Whether the device has Huawei services only (no Google services).
    virtual bool IsHmsOnly() = 0;
    virtual std::string GetAndroidSystemProperty(const std::string& name) = 0;
    /// The device country as an ISO 3166 alpha-3 code ("DEU").
    virtual std::string GetISOCountry() = 0;
};

struct DisplayMetrics {
    float xdpi = 0;  ///< pixels per inch across
    float ydpi = 0;  ///< pixels per inch down
    int widthPixels = 0;
    int heightPixels = 0;
};

/// The engine's current activity and the package and window managers it hands out.
class IActivity {
public:
    virtual ~IActivity() = default;
    /// Whether the package manager has a launch intent for `package`: the app is installed.
    virtual bool HasLaunchIntentForPackage(const std::string& package) = 0;
    /// The default display's metrics, from the window manager.
    virtual DisplayMetrics GetDisplayMetrics() = 0;
    /// Starts an activity for an intent with `action` ("android.settings.WIFI_SETTINGS").
    virtual void StartActivity(const std::string& action) = 0;
};

/// Opens an outside address (browser or store) through the operating system.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual void OpenUrl(const std::string& url) = 0;
};

}  // namespace Platform
