/*
 * Turns locale strings into a culture and a region, checked against ICU's ISO lists, and keeps one
 * of each for the process. Initialize fills both from the device's default locale, or from the
 * runtime's own locale when the device gives none. The getters fill an empty slot on first read,
 * and Initialize overwrites whatever such an early read left.
 */
#include "privacy/Locale/SystemLocaleProvider.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include <unicode/uloc.h>

#include "core_services/Localization/DeviceLocale.h"
#include "platform/device/Device.h"

namespace Pelmark::Privacy {

namespace Globalization {
namespace {

std::string Lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative char values, which
    // bytes outside ASCII can be.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}
std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

bool InList(const char* const* list, const std::string& code) {
    // ICU's lists end with a null pointer. The comparison is exact, so callers bring languages to
    // lower case and countries to upper case first.
    for (; list && *list; ++list)
        if (code == *list) return true;
    return false;
}

/// Today's code of a language Android may still report by its withdrawn one.
std::string CurrentLanguageCode(std::string language) {
    language = Lower(std::move(language));
    if (language == "iw") return "he";
    if (language == "in") return "id";
    if (language == "ji") return "yi";
    return language;
}

bool KnownLanguage(const std::string& code) {
    return code.size() >= 2 && code.size() <= 3 && InList(uloc_getISOLanguages(), code);
}

}  // namespace

bool TryGetRegion(const std::string& code, RegionInfo& region) {
    std::string upper = Upper(code);
    if (upper.size() != 2 || !InList(uloc_getISOCountries(), upper)) return false;
    region = RegionInfo{upper};
    return true;
}

bool TryGetCulture(const std::string& name, CultureInfo& culture) {
    std::string normalized = name;
    std::replace(normalized.begin(), normalized.end(), '_', '-');
    std::string language = normalized.substr(0, normalized.find('-'));
    // Everything after the first dash is the country: "pt_BR" gives "pt" and "BR", while
    // "zh-Hans-CN" gives "Hans-CN", which TryGetRegion refuses. A trailing dash, as in "pt-",
    // leaves the country empty and yields the plain culture "pt".
    std::string country = language.size() < normalized.size() ? normalized.substr(language.size() + 1) : "";
    language = CurrentLanguageCode(language);
    if (!KnownLanguage(language)) return false;
    RegionInfo region;
    if (!country.empty() && !TryGetRegion(country, region)) return false;
    // The name is rebuilt from the checked parts, so "iw_il" becomes "he-IL" with the language
    // "he".
    culture = CultureInfo{country.empty() ? language : language + "-" + region.Name, language};
    return true;
}

CultureInfo CurrentCulture() {
    CultureInfo culture;
    return TryGetCulture(Pelmark::Platform::DeviceLocale::Locale(), culture) ? culture : CultureInfo::Invariant();
}

RegionInfo CurrentRegion() {
    std::string locale = Pelmark::Platform::DeviceLocale::Locale();
    std::replace(locale.begin(), locale.end(), '_', '-');
    RegionInfo region;
    auto dash = locale.find('-');
    // Only two characters after the dash are read, so "en_US.UTF-8" still gives "US".
    if (dash != std::string::npos && TryGetRegion(locale.substr(dash + 1, 2), region)) return region;
    return RegionInfo{"US"};
}

}  // namespace Globalization

namespace {
struct State {
    std::optional<Globalization::CultureInfo> culture;
    std::optional<Globalization::RegionInfo> region;
};
State& Values() {
    static State state;
    return state;
}
}  // namespace

const Globalization::CultureInfo& SystemLocaleProvider::CultureInfo() {
    auto& state = Values();
    if (!state.culture) state.culture = Globalization::CultureInfo::Invariant();
    return *state.culture;
}

const Globalization::RegionInfo& SystemLocaleProvider::RegionInfo() {
    auto& state = Values();
    if (!state.region) state.region = Globalization::CurrentRegion();
    return *state.region;
}

void SystemLocaleProvider::Initialize() {
    // This comes before any slot is written, so an exception here leaves both values as they were.
    std::optional<::Platform::NativeLocale> locale = ::Platform::Device::Current().locale().GetDefault();
    auto& state = Values();
    if (!locale) {
        state.culture = Globalization::CurrentCulture();
        state.region = Globalization::CurrentRegion();
        return;
    }
    Globalization::RegionInfo region;
    state.region = Globalization::TryGetRegion(locale->country, region) ? region : Globalization::CurrentRegion();
    Globalization::CultureInfo culture;
    // Culture and region are settled separately. For "es" with country "419" the full name fails
    // and the culture becomes "es", while the region comes from CurrentRegion.
    if (Globalization::TryGetCulture(locale->language + "-" + locale->country, culture) ||
        Globalization::TryGetCulture(locale->language, culture))
        state.culture = culture;
    else
        state.culture = Globalization::CultureInfo::Invariant();  // not even the language is known
}

void SystemLocaleProvider::Reset() { Values() = {}; }

}  // namespace Pelmark::Privacy
