#pragma once
// The localization contract: the configured languages, the active one, text
// look-up by key with fallbacks, formatting, right-to-left display order and
// font checks. See LocalizationService for the behaviour.
//
// Threading: main thread only, except that observers may register and
// unregister from any thread. Lifetime: languages are shared and immutable;
// an observer must unregister before it is destroyed.

#include <memory>
#include <string>
#include <vector>

#include "core_services/Initialization/CoreService.h"
#include "core_services/Localization/DeviceLocale.h"
#include "core_services/Localization/Font.h"
#include "engine/core/Event.h"
#include "engine/math/Format.h"

namespace Pelmark::Localization {

class ILanguage {
public:
    virtual ~ILanguage() = default;
    virtual const std::string& Name() const = 0;
    virtual const std::string& TranslatedName() const = 0;
    virtual bool RightToLeft() const = 0;
    /// The culture's name ("de-DE"); "" for the invariant culture.
    virtual std::string CultureInfo() const = 0;
};

using LanguagePtr = std::shared_ptr<const ILanguage>;

class ILanguageChangeObserver {
public:
    virtual ~ILanguageChangeObserver() = default;
    virtual void OnRegisteredToLanguageChanges() = 0;
    virtual void OnUnregisteredFromLanguageChanges() = 0;
    virtual void OnLanguageChanged(const ILanguage& language) = 0;
    virtual void OnLanguageChanged(const std::string& languageName) = 0;
};

using FormatArgs = std::vector<Engine::FormatArg>;

class ILocalizationService : public virtual ICoreService {
public:
    /// Null until a language was set.
    virtual LanguagePtr ActiveLanguage() const = 0;
    /// The configured, supported language of that name (any case), or null (logged).
    virtual LanguagePtr GetLanguage(const std::string& name) const = 0;

    /// The text of `key`; on a miss the key itself (or debug text), with a warning.
    virtual std::string GetString(const std::string& key) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& languageName) const = 0;
    virtual std::string GetString(const std::string& key, const ILanguage* language) const = 0;
    /// The text of `key` in the active language, formatted with `values` ("{0}" items).
    virtual std::string GetStringFormat(const std::string& key, const FormatArgs& values) const = 0;
    virtual bool TryGetString(const std::string& key, std::string& text) const = 0;
    virtual bool TryGetString(const std::string& key, const std::string& languageName, std::string& text) const = 0;
    virtual bool TryGetString(const std::string& key, const ILanguage* language, std::string& text) const = 0;
    virtual bool TryGetStringFormat(const std::string& key, std::string& text, const FormatArgs& values) const = 0;

    /// The display (visual) order of a logical text, Arabic shaped; right-to-left
    /// text gets a leading RIGHT-TO-LEFT MARK.
    virtual std::string ApplyBiDi(const std::string& text) const = 0;
    virtual std::string ApplyBiDi(const std::string& text, const ILanguage* language) const = 0;

    /// The language named as the engine names that system language ("German").
    virtual void SetActiveLanguage(Platform::SystemLanguage systemLanguage) = 0;
    virtual void SetActiveLanguage(const std::string& name) = 0;
    virtual void SetActiveLanguage(LanguagePtr language) = 0;

    virtual std::vector<std::string> GetAllLanguageNames() const = 0;
    virtual std::vector<LanguagePtr> GetAllLanguages() const = 0;
    /// Key and text pairs of a language (in configuration order).
    virtual std::vector<std::pair<std::string, std::string>> GetAllLocales(const std::string& languageName) const = 0;
    virtual std::vector<std::pair<std::string, std::string>> GetAllLocales() const = 0;
    virtual std::vector<std::pair<std::string, std::string>> GetAllStrings(const ILanguage* language) const = 0;
    virtual std::vector<std::pair<std::string, std::string>> GetAllStrings() const = 0;

    virtual bool ValidateFont(const FontPtr& font, const std::string& languageName) = 0;
    virtual bool FontSupportsLanguage(const FontPtr& font, const ILanguage* language) = 0;
    /// `font` when it supports the active language, else the default font.
    virtual FontPtr ValidateFontForCurrentLanguage(const FontPtr& font) = 0;

    virtual void RegisterILanguageChangeObserver(ILanguageChangeObserver* observer) = 0;
    virtual void UnregisterILanguageChangeObserver(ILanguageChangeObserver* observer) = 0;
    virtual Engine::Event<const LanguagePtr&>& LanguageChanged() = 0;
};

}  // namespace Pelmark::Localization
