#include "core_services/Localization/DeviceLocale.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace Pelmark::Platform {
namespace {

std::mutex mutex;
std::string current = "en-US";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    std::replace(text.begin(), text.end(), '_', '-');
    return text;
}

}  // namespace

std::string DeviceLocale::Locale() {
    std::lock_guard lock(mutex);
    return current;
}

void DeviceLocale::SetLocale(std::string locale) {
    std::lock_guard lock(mutex);
    current = std::move(locale);
}

void DeviceLocale::Reset() { SetLocale("en-US"); }

std::string DeviceLocale::SystemLanguageName() { return LanguageNameOf(Locale()); }

std::string DeviceLocale::LanguageNameOf(const std::string& locale) {
    const std::string tag = Lower(locale);
    const std::string language = tag.substr(0, tag.find('-'));
    if (language == "zh") {
        bool traditional = tag.find("hant") != std::string::npos || tag.find("-tw") != std::string::npos ||
                           tag.find("-hk") != std::string::npos || tag.find("-mo") != std::string::npos;
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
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
    for (const auto& [code, name] : kNames)
        if (language == code) return name;
    return "Unknown";
}

}  // namespace Pelmark::Platform
