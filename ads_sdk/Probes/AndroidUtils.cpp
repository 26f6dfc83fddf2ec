/*
 * Answers questions about the device by asking the native layer and turning its exceptions into
 * plain fallback values, so that callers need no try blocks of their own. Only the Huawei-services
 * answer is kept between calls; the other probes ask again each time. The country lookup takes the
 * native three-letter code, upper-cases it and maps it through a fixed table to two letters. The
 * social-app test runs a short list of packages through the same launch-intent check that callers
 * can use directly.
 */
#include "ads_sdk/Probes/AndroidUtils.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>

#include "ads_sdk/QBSDK.h"
#include "engine/core/Debug.h"
#include "engine/runtime/Application.h"
#include "engine/ui/Screen.h"
#include "platform/device/Device.h"

namespace Tollane::Quilbo {
namespace {

// An empty optional means "not asked yet", which keeps a cached false distinct from no answer.
std::optional<bool>& HmsOnlyCache() {
    static std::optional<bool> cached;
    return cached;
}

// The character goes through unsigned char because tolower is undefined for negative values, which
// a plain char can hold.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Keys are upper case only, so a lookup must upper-case its code first.
const std::map<std::string, std::string>& Iso3ToIso2() {
    static const std::map<std::string, std::string> table{
        {"AFG", "AF"}, {"ALB", "AL"}, {"ARE", "AE"}, {"ARG", "AR"}, {"ARM", "AM"}, {"AUS", "AU"}, {"AUT", "AT"},
        {"AZE", "AZ"}, {"BEL", "BE"}, {"BGD", "BD"}, {"BGR", "BG"}, {"BHR", "BH"}, {"BIH", "BA"}, {"BLR", "BY"},
        {"BLZ", "BZ"}, {"BOL", "BO"}, {"BRA", "BR"}, {"BRN", "BN"}, {"CAN", "CA"}, {"CHE", "CH"}, {"CHL", "CL"},
        {"CHN", "CN"}, {"COL", "CO"}, {"CRI", "CR"}, {"CZE", "CZ"}, {"DEU", "DE"}, {"DNK", "DK"}, {"DOM", "DO"},
        {"DZA", "DZ"}, {"ECU", "EC"}, {"EGY", "EG"}, {"ESP", "ES"}, {"EST", "EE"}, {"ETH", "ET"}, {"FIN", "FI"},
        {"FRA", "FR"}, {"FRO", "FO"}, {"GBR", "GB"}, {"GEO", "GE"}, {"GRC", "GR"}, {"GRL", "GL"}, {"GTM", "GT"},
        {"HKG", "HK"}, {"HND", "HN"}, {"HRV", "HR"}, {"HUN", "HU"}, {"IDN", "ID"}, {"IND", "IN"}, {"IRL", "IE"},
        {"IRN", "IR"}, {"IRQ", "IQ"}, {"ISL", "IS"}, {"ISR", "IL"}, {"ITA", "IT"}, {"JAM", "JM"}, {"JOR", "JO"},
        {"JPN", "JP"}, {"KAZ", "KZ"}, {"KEN", "KE"}, {"KGZ", "KG"}, {"KHM", "KH"}, {"KOR", "KR"}, {"KWT", "KW"},
        {"LAO", "LA"}, {"LBN", "LB"}, {"LBY", "LY"}, {"LIE", "LI"}, {"LKA", "LK"}, {"LTU", "LT"}, {"LUX", "LU"},
        {"LVA", "LV"}, {"MAC", "MO"}, {"MAR", "MA"}, {"MCO", "MC"}, {"MDV", "MV"}, {"MEX", "MX"}, {"MKD", "MK"},
        {"MLT", "MT"}, {"MNE", "ME"}, {"MNG", "MN"}, {"MYS", "MY"}, {"NGA", "NG"}, {"NIC", "NI"}, {"NLD", "NL"},
        {"NOR", "NO"}, {"NPL", "NP"}, {"NZL", "NZ"}, {"OMN", "OM"}, {"PAK", "PK"}, {"PAN", "PA"}, {"PER", "PE"},
        {"PHL", "PH"}, {"POL", "PL"}, {"PRI", "PR"}, {"PRT", "PT"}, {"PRY", "PY"}, {"QAT", "QA"}, {"ROU", "RO"},
        {"RUS", "RU"}, {"RWA", "RW"}, {"SAU", "SA"}, {"SCG", "CS"}, {"SEN", "SN"}, {"SGP", "SG"}, {"SLV", "SV"},
        {"SRB", "RS"}, {"SVK", "SK"}, {"SVN", "SI"}, {"SWE", "SE"}, {"SYR", "SY"}, {"TAJ", "TJ"}, {"THA", "TH"},
        {"TKM", "TM"}, {"TTO", "TT"}, {"TUN", "TN"}, {"TUR", "TR"}, {"TWN", "TW"}, {"UKR", "UA"}, {"URY", "UY"},
        {"USA", "US"}, {"UZB", "UZ"}, {"VEN", "VE"}, {"VNM", "VN"}, {"YEM", "YE"}, {"ZAF", "ZA"}, {"ZWE", "ZW"},
    };
    return table;
}

}  // namespace

bool AndroidUtils::IsHmsOnly() {
    auto& cached = HmsOnlyCache();
    if (cached) return *cached;
    // Stays false when the native call throws; the local setting alone decides then.
    bool native = false;
    try {
        native = ::Platform::Device::Current().deviceUtils().IsHmsOnly();
    } catch (const std::exception& e) {
        Engine::Debug::LogWarning(std::string("[AndroidUtils] IsHmsOnly failed: ") + e.what());
    }
    // The setting is read only when the native answer is false. The result is stored even after a
    // failed native call, so nothing is asked again until Reset.
    cached = native || Lower(QBSDK::GetLocalParameter("FORCE_HMS")) == "true";
    return *cached;
}

std::string AndroidUtils::GetProp(const std::string& name) {
    try {
        return ::Platform::Device::Current().deviceUtils().GetAndroidSystemProperty(name);
    } catch (const std::exception& e) {
        Engine::Debug::LogWarning(std::string("[AndroidUtils] GetAndroidSystemProperty failed: ") + e.what());
        // The empty string stands for a failed read; the warning is the only other trace of it.
        return {};
    }
}

AndroidUtils::Storefront AndroidUtils::GetCurrentStorefront() {
    const std::string id = Engine::Application::identifier();
    const std::string suffix = ".huawei";
    // The length test must come first: for a shorter identifier the unsigned subtraction would
    // wrap and compare would throw. With "com.a.huawei" (12 characters) and the 7-character
    // suffix, the comparison starts at index 5 and matches.
    bool huawei = id.size() >= suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0;
    return huawei ? Storefront::HuaweiAppGallery : Storefront::GooglePlayStore;
}

::Platform::Bundle AndroidUtils::CreateAndroidBundleFromDictionary(const AnalyticsParameters& parameters) {
    ::Platform::Bundle bundle;
    for (const auto& [key, value] : parameters) {
        std::visit(
            [&bundle, &key = key](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // The lambda is instantiated for each alternative of the variant; for the two
                // left-out types the emplace_back branch is discarded at compile time, so the
                // bundle needs no conversion from them.
                if constexpr (std::is_same_v<V, std::nullptr_t> || std::is_same_v<V, UnsupportedValue>) return;
                else bundle.emplace_back(key, v);
            },
            value);
    }
    return bundle;
}

bool AndroidUtils::IsTablet() {
    ::Platform::DisplayMetrics metrics;
    try {
        metrics = ::Platform::Device::Current().activity().GetDisplayMetrics();
    } catch (const std::exception& e) {
        Engine::Debug::LogWarning(std::string("[AndroidUtils] reading the display metrics failed: ") + e.what());
        return false;
    }
    // A density of zero (or less, or not a number) says nothing about the size: not a tablet.
    if (!(metrics.xdpi > 0) || !(metrics.ydpi > 0) || !std::isfinite(metrics.xdpi) || !std::isfinite(metrics.ydpi))
        return false;
    // Pixels divided by pixels per inch give inches, each axis with its own density. A 1920 x 1200
    // screen at 320 dpi measures 6 by 3.75 inches, a diagonal of about 7.07, and counts as a
    // tablet.
    const double height = Engine::Screen::height() / static_cast<double>(metrics.ydpi);
    const double width = Engine::Screen::width() / static_cast<double>(metrics.xdpi);
    return std::sqrt(height * height + width * width) >= 7.0;
}

void AndroidUtils::Reset() { HmsOnlyCache().reset(); }

std::string ConvertISO3ToISO2(const std::string& code) {
    const auto& table = Iso3ToIso2();
    // "deu" becomes "DEU" and gives "DE"; an empty or unlisted code misses the table and gives
    // "US".
    auto it = table.find(Upper(code));
    return it == table.end() ? std::string("US") : it->second;
}

std::string DeviceRegionMechanism::GetDeviceLocalization() {
    try {
        return ConvertISO3ToISO2(::Platform::Device::Current().deviceUtils().GetISOCountry());
    } catch (const std::exception& e) {
        Engine::Debug::LogWarning(std::string("[DeviceRegionMechanism] getISOCountry failed: ") + e.what());
        return "US";
    }
}

WhitelistMechanism* WhitelistMechanism::instance = nullptr;

bool WhitelistMechanism::IsFbInstalled() {
    // Stops at the first package found. A probe that fails counts as not installed, so the loop
    // goes on to the next name.
    for (const char* package : {"com.facebook.orca", "com.facebook.mlite", "com.facebook.lite", "com.facebook.katana"})
        if (HasApp(package)) return true;
    return false;
}

bool WhitelistMechanism::HasApp(const std::string& package) {
    try {
        return ::Platform::Device::Current().activity().HasLaunchIntentForPackage(package);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace Tollane::Quilbo
