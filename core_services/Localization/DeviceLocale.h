#pragma once
// The device's locale as the platform reports it ("de-DE"), and the engine's
// name of the device language derived from it ("German", "ChineseSimplified",
// "Unknown"). Headless runs report "en-US" unless a device profile or a test
// sets another locale.
//
// Threading: safe from any thread (guarded); set it before the services start.

#include <string>

namespace Pelmark::Platform {

/// The device languages the engine names.
enum class SystemLanguage {
    Afrikaans, Arabic, Basque, Belarusian, Bulgarian, Catalan, Chinese, Czech, Danish, Dutch, English,
    Estonian, Faroese, Finnish, French, German, Greek, Hebrew, Hindi, Hungarian, Icelandic, Indonesian,
    Italian, Japanese, Korean, Latvian, Lithuanian, Malay, Norwegian, Polish, Portuguese, Romanian, Russian,
    SerboCroatian, Slovak, Slovenian, Spanish, Swedish, Thai, Turkish, Ukrainian, Vietnamese,
    ChineseSimplified, ChineseTraditional, Unknown
};

/// The engine's name of a system language ("German", "ChineseSimplified").
std::string SystemLanguageName(SystemLanguage language);

class DeviceLocale {
public:
    static std::string Locale();
    static void SetLocale(std::string locale);
    static std::string SystemLanguageName();
    /// The engine's language name for a locale tag.
    static std::string LanguageNameOf(const std::string& locale);
    /// Back to "en-US" (runtime reset).
    static void Reset();
};

}  // namespace Pelmark::Platform
