/*
 * Keeps one process-wide locale string behind a mutex and turns locale tags into the engine's
 * language names. A tag is first normalized, then cut to its language part and looked up in a
 * table; Chinese is decided earlier, from the whole tag. A separate switch names the enum values
 * with the same spellings, so a name from either route can be compared as plain text.
 */
#include "core_services/Localization/DeviceLocale.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace Pelmark::Platform {
namespace {

// Guards `current`. It is not recursive, so a function that holds it must not call Locale() or
// SetLocale().
std::mutex mutex;
std::string current = "en-US";

// Brings tags to one form for the comparisons below: "zh_TW" and "zh-TW" both become "zh-tw". The
// unsigned char parameter matters because tolower is undefined for negative values other than EOF.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    std::replace(text.begin(), text.end(), '_', '-');
    return text;
}

}  // namespace

// Keep these spellings equal to the ones LanguageNameOf returns, with no spaces, as in
// "ChineseSimplified". The switch has no default, so a compiler can warn when a new enumerator
// lacks a case.
std::string SystemLanguageName(SystemLanguage language) {
    switch (language) {
        case SystemLanguage::Afrikaans: return "Afrikaans";
        case SystemLanguage::Arabic: return "Arabic";
        case SystemLanguage::Basque: return "Basque";
        case SystemLanguage::Belarusian: return "Belarusian";
        case SystemLanguage::Bulgarian: return "Bulgarian";
        case SystemLanguage::Catalan: return "Catalan";
        case SystemLanguage::Chinese: return "Chinese";
        case SystemLanguage::Czech: return "Czech";
        case SystemLanguage::Danish: return "Danish";
        case SystemLanguage::Dutch: return "Dutch";
        case SystemLanguage::English: return "English";
        case SystemLanguage::Estonian: return "Estonian";
        case SystemLanguage::Faroese: return "Faroese";
        case SystemLanguage::Finnish: return "Finnish";
        case SystemLanguage::French: return "French";
        case SystemLanguage::German: return "German";
        case SystemLanguage::Greek: return "Greek";
        case SystemLanguage::Hebrew: return "Hebrew";
        case SystemLanguage::Hindi: return "Hindi";
        case SystemLanguage::Hungarian: return "Hungarian";
        case SystemLanguage::Icelandic: return "Icelandic";
        case SystemLanguage::Indonesian: return "Indonesian";
        case SystemLanguage::Italian: return "Italian";
        case SystemLanguage::Japanese: return "Japanese";
        case SystemLanguage::Korean: return "Korean";
        case SystemLanguage::Latvian: return "Latvian";
        case SystemLanguage::Lithuanian: return "Lithuanian";
        case SystemLanguage::Malay: return "Malay";
        case SystemLanguage::Norwegian: return "Norwegian";
        case SystemLanguage::Polish: return "Polish";
        case SystemLanguage::Portuguese: return "Portuguese";
        case SystemLanguage::Romanian: return "Romanian";
        case SystemLanguage::Russian: return "Russian";
        case SystemLanguage::SerboCroatian: return "SerboCroatian";
        case SystemLanguage::Slovak: return "Slovak";
        case SystemLanguage::Slovenian: return "Slovenian";
        case SystemLanguage::Spanish: return "Spanish";
        case SystemLanguage::Swedish: return "Swedish";
        case SystemLanguage::Thai: return "Thai";
        case SystemLanguage::Turkish: return "Turkish";
        case SystemLanguage::Ukrainian: return "Ukrainian";
        case SystemLanguage::Vietnamese: return "Vietnamese";
        case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
        case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
        case SystemLanguage::Unknown: return "Unknown";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "Unknown";
}

// Returns a copy made under the lock, so a later SetLocale cannot change the string a caller
// holds.
std::string DeviceLocale::Locale() {
    std::lock_guard lock(mutex);
    return current;
}

void DeviceLocale::SetLocale(std::string locale) {
    std::lock_guard lock(mutex);
    current = std::move(locale);
}

// Takes no lock itself, since SetLocale does.
void DeviceLocale::Reset() { SetLocale("en-US"); }

// Works on a copy of the locale, so the lock is already released during the look-up. The name is
// derived anew on each call and follows a changed locale at once.
std::string DeviceLocale::SystemLanguageName() { return LanguageNameOf(Locale()); }

// "pt_BR" becomes "pt-br", its language part is "pt", and the result is "Portuguese". An empty tag
// matches nothing and gives "Unknown".
std::string DeviceLocale::LanguageNameOf(const std::string& locale) {
    const std::string tag = Lower(locale);
    // Without a hyphen, find returns npos and substr keeps the whole tag, so a bare "de" works
    // too.
    const std::string language = tag.substr(0, tag.find('-'));
    if (language == "zh") {
        // Script or region decides here, so the full tag is searched: "zh-Hant" and "zh-HK" give
        // "ChineseTraditional", while "zh" and "zh-CN" fall through to "ChineseSimplified". The
        // patterns are lower case because the tag is.
        bool traditional = tag.find("hant") != std::string::npos || tag.find("-tw") != std::string::npos ||
                           tag.find("-hk") != std::string::npos || tag.find("-mo") != std::string::npos;
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    // Codes must be lower case to match the normalized tag. Several codes may share a name, as the
    // three Norwegian ones do.
    static const std::pair<const char*, const char*> kNames[] = {
        {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
        {"ca", "Catalan"},   {"cs", "Czech"},      {"da", "Danish"},     {"nl", "Dutch"},      {"en", "English"},
        {"et", "Estonian"},  {"fo", "Faroese"},    {"fi", "Finnish"},    {"fr", "French"},     {"de", "German"},
        {"el", "Greek"},     {"he", "Hebrew"},     {"hi", "Hindi"},      {"hu", "Hungarian"},  {"is", "Icelandic"},
        {"id", "Indonesian"}, {"it", "Italian"},   {"ja", "Japanese"},   {"ko", "Korean"},     {"lv", "Latvian"},
        {"lt", "Lithuanian"}, {"ms", "Malay"},     {"nb", "Norwegian"},  {"nn", "Norwegian"},  {"no", "Norwegian"},
        {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},    {"sr", "SerboCroatian"},
        {"sk", "Slovak"},    {"sl", "Slovenian"},  {"es", "Spanish"},    {"sv", "Swedish"},    {"th", "Thai"},
        {"tr", "Turkish"},   {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
    };
    // The whole language part must be equal, not just its start, so "fil" does not match "fi".
    for (const auto& [code, name] : kNames)
        if (language == code) return name;
    return "Unknown";
}

}  // namespace Pelmark::Platform
