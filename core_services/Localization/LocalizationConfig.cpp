/*
 * Works out the culture tag of a configured language. An explicit tag wins and is checked for
 * shape only; a malformed one gives an empty string and does not fall back to the table. Without
 * an explicit tag, the language name is matched, letter case included, against a fixed list.
 */
#include "core_services/Localization/LocalizationConfig.h"

#include <cctype>
#include <utility>

namespace Pelmark::Localization {
namespace {

constexpr std::pair<const char*, const char*> kCultures[] = {
    {"English", "en-US"},   {"Arabic", "ar-SA"},     {"ChineseSimplified", "zh-CN"}, {"ChineseTraditional", "zh-HK"},
    {"Danish", "da-DK"},    {"Dutch", "nl-NL"},      {"Finnish", "fi-FI"},           {"French", "fr-FR"},
    {"German", "de-DE"},    {"Hindi", "hi-IN"},      {"Indonesian", "id-ID"},        {"Italian", "it-IT"},
    {"Japanese", "ja-JP"},  {"Korean", "ko-KR"},     {"Malay", "ms-MY"},             {"Norwegian", "nb-NO"},
    {"Polish", "pl-PL"},    {"Portuguese", "pt-PT"}, {"Russian", "ru-RU"},           {"Spanish", "es-ES"},
    {"Swedish", "sv-SE"},   {"Thai", "th-TH"},       {"Turkish", "tr-TR"},           {"Vietnamese", "vi-VN"},
};

/// A language tag: 2-3 letters, then "-" separated parts of 2-8 letters or digits.
bool IsCultureName(const std::string& name) {
    std::size_t part = 0, length = 0;
    // Runs one step past the last character so that the final part goes through the same length
    // check as the parts ended by '-'.
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '-') {
            // For "zh-CN", part 0 has length 2 and part 1 has length 2, so both fit. "en-" fails
            // because its last part has length 0, and an empty name fails for the same reason at
            // part 0.
            bool fits = part == 0 ? length >= 2 && length <= 3 : length >= 2 && length <= 8;
            if (!fits) return false;
            ++part;
            length = 0;
        } else if (std::isalnum(static_cast<unsigned char>(name[i])) && (part > 0 || std::isalpha(static_cast<unsigned char>(name[i])))) {
            ++length;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string Language::CultureInfo() const {
    if (!cultureInfoName.empty()) return IsCultureName(cultureInfoName) ? cultureInfoName : std::string();
    for (const auto& [language, culture] : kCultures)
        if (name == language) return culture;
    return {};
}

}  // namespace Pelmark::Localization
