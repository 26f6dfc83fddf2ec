#pragma once
// The device profile: how the fakes behave in a headless run (`flarnow
// --profile FILE`, JSON). Every key is optional; a missing key keeps the
// default below, which is also the device of a run without a profile: an
// English (US) phone with ad tracking on, Google services, nothing else
// installed, adverts that fill and finish well, remote configuration that
// fetches the given values, organic conversion data, every answer two frames
// after the call.
//
//   {
//     "answerFrames": 2,
//     "locale": {"language": "en", "country": "US"},       (null: no default locale)
//     "advertisingId": {"supported": true, "id": "...", "trackingEnabled": true},
//     "privacyPopup": {"autoClose": true, "closeAfterFrames": 30, "fail": false},  (fail: the plug-in throws)
//     "installedPackages": ["com.facebook.katana"],
//     "adverts": {
//       "interstitial": {"fill": true, "outcome": "shown"},   (shown | failed)
//       "rewarded": {"fill": true, "outcome": "rewarded"},    (rewarded | cancelled | failed)
//       "banner": {"fill": true}
//     },
//     "remoteConfig": {"fetch": "succeed", "values": {"SHOW_BANNER": "true"}},  (succeed | fail | never)
//     "conversionData": {"af_status": "Organic"},           (null: never delivered)
//     "screen": {"width": 1080, "height": 1920, "xdpi": 420, "ydpi": 420},
//     "systemMemoryMb": 4096, "graphicsMemoryMb": 2048, "shaderLevel": 50,
//     "battery": {"level": 0.8, "charging": false},
//     "operatingSystem": "Android OS 11 / API-30 (RP1A.200720.012)", "deviceName": "Pixel 5",
//     "renderFrameMs": 25,   (the headless renderer's work per frame at the full screen size; none: 0)
//     "hmsOnly": false, "isoCountry": "USA", "systemProperties": {"ro.product.model": "Pixel"},
//     "pushToken": "...", "appInstanceId": "...", "appsFlyerId": "...",
//     "servers": {"crossPromotion": "http://127.0.0.1:8080/", "impressions": "...", "connectionTest": "..."}
//   }
//
// "servers" take the place of the configuration's addresses when set (empty:
// the configuration's own addresses), so that a run can be pointed at a local server.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/native/PrivacyNative.h"

namespace Platform {

struct AdvertBehaviour {
    bool fill = true;           ///< a load succeeds
    std::string outcome;        ///< what a show ends with (see above)
};

struct DeviceProfile {
    int answerFrames = 2;  ///< frames from a call to its answer, >= 1

    std::optional<NativeLocale> locale = NativeLocale{"en", "US"};  ///< none: the device has no default locale

    bool advertisingIdSupported = true;
    std::string advertisingId = "38400000-8cf0-11bd-b23e-10b96e40000d";
    bool trackingEnabled = true;

    bool privacyPopupAutoClose = true;
    int privacyPopupCloseAfterFrames = 30;  ///< >= 1
    bool privacyPopupFails = false;         ///< showing the popup throws (no plug-in)

    std::vector<std::string> installedPackages;

    AdvertBehaviour interstitial{true, "shown"};
    AdvertBehaviour rewarded{true, "rewarded"};
    AdvertBehaviour banner{true, "shown"};
    /// How a promotional rewarded video in the native web view ends: "rewarded"
    /// (closed with the reward), "cancelled" (closed without it) or "failed" (it does not show).
    std::string crossPromotionRewarded = "rewarded";

    std::string remoteConfigFetch = "succeed";
    std::map<std::string, std::string> remoteConfigValues;

    /// Conversion data as the attribution SDK sends it; none: never delivered.
    std::optional<nlohmann::json> conversionData = nlohmann::json{{"af_status", "Organic"}, {"is_first_launch", true}};

    int screenWidth = 1080;   ///< pixels
    int screenHeight = 1920;  ///< pixels
    float xdpi = 420;         ///< pixels per inch
    float ydpi = 420;
    int systemMemoryMb = 4096;
    int graphicsMemoryMb = 2048;
    int shaderLevel = 50;
    float batteryLevel = 0.8f;  ///< 0..1
    bool batteryCharging = false;
    std::string operatingSystem = "Android OS 11 / API-30 (RP1A.200720.012)";
    std::string deviceName = "Flarnow Phone";
    /// Milliseconds of render work per frame at the full screen size, scaled by the
    /// share of its pixels that the current resolution draws; 0: none (frames last 1/60 s).
    float renderFrameMs = 0;

    bool hmsOnly = false;
    std::string isoCountry = "USA";  ///< alpha-3
    std::map<std::string, std::string> systemProperties;

    std::string pushToken = "fake-push-token";
    std::string appInstanceId = "fake-app-instance-id";
    std::string appsFlyerId = "1700000000000-0000000000000000000";

    struct Servers {
        std::string crossPromotion;
        std::string impressions;
        std::string connectionTest;
    } servers;

    /// Reads a profile. On a bad document returns none and sets `error` to one
    /// line naming the file and the JSON path ("p.json: screen.width: expected a number").
    static std::optional<DeviceProfile> Load(const std::filesystem::path& file, std::string& error);
    /// As Load, from text; `source` names it in errors.
    static std::optional<DeviceProfile> Parse(const std::string& text, const std::string& source, std::string& error);
};

}  // namespace Platform
