#pragma once
// The configured languages and the "localization" configuration node.
// Translations are not part of the node: look-ups read the raw branch
// "localization/languageTranslationsCollection/<lower-cased language name>".
//
// Threading: main thread only (the culture cache is filled on first read).

#include <string>
#include <vector>

#include "core_services/Localization/ILocalizationService.h"
#include "core_services/config/ConfigNode.h"

namespace Pelmark::Localization {

class Language final : public ILanguage {
public:
    Language() = default;
    Language(std::string name, std::string translatedName, std::string cultureInfoName, bool rightToLeft = false)
        : name(std::move(name)), translatedName(std::move(translatedName)), rightToLeft(rightToLeft),
          cultureInfoName(std::move(cultureInfoName)) {}

    const std::string& Name() const override { return name; }
    const std::string& TranslatedName() const override { return translatedName; }
    bool RightToLeft() const override { return rightToLeft; }
    /// `cultureInfoName`, else the culture of `name` in the fixed table; an
    /// unrecognised name or no entry gives the invariant culture ("").
    std::string CultureInfo() const override;

    std::string name;
    bool isSupported = true;
    std::string translatedName;
    bool rightToLeft = false;
    std::string cultureInfoName;
};

struct FontConfiguration {
    std::string fontName;
    float lineHeightOffset = 1;
    std::vector<std::string> unsupportedLanguages;
};

}  // namespace Pelmark::Localization

namespace Pelmark::Localization::Configuration {

class LocalizationConfigNode final : public Pelmark::Config::ConfigNode {
public:
    std::string Key() const override { return "localization"; }

    bool useSystemLanguageDetectionInEditor = false;
    std::string languagesSheetUrl;
    std::string languagesDocSheetName = "languages";
    bool forceEditorLanguage = false;
    std::string activeEditorLanguage = "English";
    bool forceDefaultLanguage = false;
    std::string defaultLanguage = "English";
    bool returnDebugInfoInLocalizedStrings = false;
    std::vector<Language> languages{Language("English", "English", "en-US")};
    std::vector<FontConfiguration> fontsConfiguration{FontConfiguration{"Arial", 0.94873f, {}}};
};

}  // namespace Pelmark::Localization::Configuration
