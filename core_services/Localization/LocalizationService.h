#pragma once
// The localization service (contract ILocalizationService).
//
// At start it reads the shaping data "Localization/bidiShapingData", the
// "localization" configuration node and its raw translations branch, then
// chooses the language: the configured default when forced, else the device
// language; when that is not configured, the default, then the first usable
// language whose name contains "english", then the first usable one. The
// choice is kept in the data service's "localeLang" property when a data
// service exists, in memory otherwise. The start always succeeds.
//
// A language change notifies the observers (a snapshot taken under the lock,
// called outside it, so observers may register or unregister while notified),
// then raises LanguageChanged.
//
// Threading: main thread only, except observer registration (any thread).

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core_services/Localization/ILocalizationService.h"
#include "core_services/Localization/LocalizationConfig.h"
#include "core_services/config/PropertyTree.h"
#include "core_services/config/SmartProperty.h"

namespace Pelmark::Localization {

class LocalizationService final : public AsyncCoreService, public virtual ILocalizationService {
public:
    LanguagePtr ActiveLanguage() const override { return activeLanguage_; }
    LanguagePtr GetLanguage(const std::string& name) const override;

    std::string GetString(const std::string& key) const override;
    std::string GetString(const std::string& key, const std::string& languageName) const override;
    std::string GetString(const std::string& key, const ILanguage* language) const override;
    std::string GetStringFormat(const std::string& key, const FormatArgs& values) const override;
    bool TryGetString(const std::string& key, std::string& text) const override;
    bool TryGetString(const std::string& key, const std::string& languageName, std::string& text) const override;
    bool TryGetString(const std::string& key, const ILanguage* language, std::string& text) const override;
    bool TryGetStringFormat(const std::string& key, std::string& text, const FormatArgs& values) const override;

    std::string ApplyBiDi(const std::string& text) const override;
    std::string ApplyBiDi(const std::string& text, const ILanguage* language) const override;

    void SetActiveLanguage(Platform::SystemLanguage systemLanguage) override;
    void SetActiveLanguage(const std::string& name) override;
    void SetActiveLanguage(LanguagePtr language) override;

    std::vector<std::string> GetAllLanguageNames() const override;
    std::vector<LanguagePtr> GetAllLanguages() const override { return languages_; }
    std::vector<std::pair<std::string, std::string>> GetAllLocales(const std::string& languageName) const override;
    std::vector<std::pair<std::string, std::string>> GetAllLocales() const override;
    std::vector<std::pair<std::string, std::string>> GetAllStrings(const ILanguage* language) const override;
    std::vector<std::pair<std::string, std::string>> GetAllStrings() const override;

    bool ValidateFont(const FontPtr& font, const std::string& languageName) override;
    bool FontSupportsLanguage(const FontPtr& font, const ILanguage* language) override;
    FontPtr ValidateFontForCurrentLanguage(const FontPtr& font) override;

    void RegisterILanguageChangeObserver(ILanguageChangeObserver* observer) override;
    void UnregisterILanguageChangeObserver(ILanguageChangeObserver* observer) override;
    Engine::Event<const LanguagePtr&>& LanguageChanged() override { return languageChanged_; }

    /// The node read at start (null before).
    const std::shared_ptr<Configuration::LocalizationConfigNode>& ConfigNode() const { return node_; }

protected:
    void InitializeService(std::function<void(bool)> done) override;
    void DeinitializeService(std::function<void()> done) override;

private:
    void LoadShapingData();
    void ChooseInitialLanguage();
    bool Lookup(const std::string& key, const ILanguage* language, std::string& text, const char* operation) const;
    std::shared_ptr<PropertyTree> LanguageBranch(const std::string& languageName) const;

    struct FontRecord {
        std::set<std::string> supported, examined;
    };
    std::map<std::string, FontRecord> fontRecords_;
    mutable std::mutex observersMutex_;
    std::vector<ILanguageChangeObserver*> observers_;
    std::shared_ptr<Configuration::LocalizationConfigNode> node_;
    std::shared_ptr<PropertyTree> translations_;
    std::vector<LanguagePtr> languages_;
    std::shared_ptr<SmartProperty<std::string>> activeLanguageProperty_;
    LanguagePtr activeLanguage_;
    Engine::Event<const LanguagePtr&> languageChanged_;
};

}  // namespace Pelmark::Localization
