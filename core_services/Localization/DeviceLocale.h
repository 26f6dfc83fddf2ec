#pragma once
// The device's locale as the platform reports it ("de-DE"), and the engine's
// name of the device language derived from it ("German", "ChineseSimplified",
// "Unknown"). Headless runs report "en-US" unless a device profile or a test
// sets another locale.
//
// Threading: safe from any thread (guarded); set it before the services start.

#include <string>

namespace Pelmark::Platform {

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
