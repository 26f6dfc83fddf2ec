#pragma once
// SystemLocaleProvider: the device's default locale, read once before the first
// scene, as a culture ("pt-BR") and a region ("BR"). The privacy-policy view
// takes the culture's two-letter language to choose localized addresses.
//
// Android reports a few languages by their withdrawn codes ("iw", "in", "ji");
// they are read as today's codes (he, id, yi), so that configuration entries
// written with ISO codes match.
//
// Threading: Initialize on the main thread before the services start; the
// values are read-only afterwards. Lifetime: process-wide; Reset (runtime
// reset) puts the initial values back.

#include <string>

namespace Pelmark::Privacy {

namespace Globalization {
/// A culture: a language, optionally with a country. The invariant culture has
/// an empty name and the language "iv".
struct CultureInfo {
    std::string Name;                      ///< "pt-BR", "pt", "" (invariant)
    std::string TwoLetterISOLanguageName;  ///< "pt"; "iv" for the invariant culture
    static CultureInfo Invariant() { return {"", "iv"}; }
    friend bool operator==(const CultureInfo&, const CultureInfo&) = default;
};
/// A region (country).
struct RegionInfo {
    std::string Name;  ///< "BR"
    std::string TwoLetterISORegionName() const { return Name; }
    friend bool operator==(const RegionInfo&, const RegionInfo&) = default;
};
/// The culture of `name` ("pt-BR", "de"), or none when the runtime does not
/// know its language or its country.
bool TryGetCulture(const std::string& name, CultureInfo& culture);
/// The region of a two-letter country code, or none when it is not one.
bool TryGetRegion(const std::string& code, RegionInfo& region);
/// The runtime's own culture and region (the process's locale; "en-US" headless).
CultureInfo CurrentCulture();
RegionInfo CurrentRegion();
}  // namespace Globalization

class SystemLocaleProvider {
public:
    /// The device culture; the invariant culture before Initialize.
    static const Globalization::CultureInfo& CultureInfo();
    /// The device region; the runtime's region before Initialize.
    static const Globalization::RegionInfo& RegionInfo();
    /// Reads the device's default locale (Platform::ILocale). A failure of the
    /// native call passes out, the values keeping what they held.
    static void Initialize();
    static void Reset();
};

}  // namespace Pelmark::Privacy
