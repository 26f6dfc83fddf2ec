/*
 * Builds the list of languages and keeps its markers in step with the localization service.
 * LanguagesView clones a template button for each language; a tap only tells the service, and each
 * enabled button then picks its own sprite when the service announces the change, so no button
 * touches another. Fonts come from a configuration asset cached after its first successful load.
 * The service is fetched anew at each use and may be absent. The panel toggle and the address
 * button stand apart from this flow.
 */
#include "ui/windows/Languages.h"

#include <algorithm>

#include "core_services/Initialization/Core.h"
#include "engine/core/Debug.h"
#include "engine/core/TypeRegistry.h"
#include "engine/data/Instantiate.h"
#include "engine/data/Resources.h"
#include "platform/device/Device.h"
#include "ui/windows/RateMePopUp.h"

namespace GamePlay::Configs {

FontsConfig* FontsConfig::Instance() {
    static Engine::Ref<FontsConfig> cached;
    static bool reported = false;
    // While the asset is missing each call tries the load again, but the error is logged only the
    // first time.
    if (!cached) {
        cached = Engine::Resources::Load<FontsConfig>(ResourcePath);
        if (!cached && !reported) {
            reported = true;
            Engine::Debug::LogError(std::string("[FontsConfig] no fonts configuration at ") + ResourcePath +
                                    "; labels keep their fonts");
        }
    }
    return cached.Get();
}

Engine::Font* FontsConfig::GetFont(const Pelmark::Localization::ILanguage* language) const {
    if (language) {
        // Cultures are compared as whole strings, so a setting listing "en" does not match
        // "en-US". A matching setting without a font yields null rather than defaultFont, and
        // LanguageButton::Init then leaves the label's font as it is.
        const std::string culture = language->CultureInfo();
        for (const LanguageFontSetting& setting : specificLanguages)
            if (std::find(setting.CultureInfo.begin(), setting.CultureInfo.end(), culture) != setting.CultureInfo.end())
                return setting.font.Get();
    }
    return defaultFont.Get();
}

Engine::Font* FontsConfig::GetCurrentFont() const {
    auto service = Pelmark::Core::Localization();
    // With no service or no active language the lookup gets null and ends at defaultFont.
    return GetFont(service ? service->ActiveLanguage().get() : nullptr);
}

}  // namespace GamePlay::Configs

namespace GamePlay::GameUI {

using Pelmark::Localization::LanguagePtr;

void LanguageButton::Init(LanguagePtr value) {
    language = std::move(value);
    if (langName) {
        if (auto* fonts = Configs::FontsConfig::Instance())
            if (Engine::Font* font = fonts->GetFont(language.get())) langName->font = font;
        langName->SetText(language ? language->TranslatedName() : std::string());
    }
    auto service = Pelmark::Core::Localization();
    // The event reports only later changes, so the marker for the present language has to be set
    // here.
    LocalizationOnLanguageChanged(service ? service->ActiveLanguage() : nullptr);
}

void LanguageButton::LocalizationOnLanguageChanged(const LanguagePtr& active) {
    // This compares the language pointers, not their cultures, so it relies on the service handing
    // out the same objects in its list and as the active language. A button without a language
    // shows notSet, even when no language is active.
    if (image) image->sprite = active && active == language ? set : notSet;
}

void LanguageButton::OnEnable() {
    if (subscribed) return;
    if (auto service = Pelmark::Core::Localization()) {
        service->LanguageChanged().Add(this, &LanguageButton::LocalizationOnLanguageChanged);
        // Set only once the handler is really added, so a button enabled before the service exists
        // tries again at its next enabling, and repeated calls never add a second handler.
        subscribed = true;
    }
}

void LanguageButton::OnDisable() {
    if (!subscribed) return;
    subscribed = false;
    if (auto service = Pelmark::Core::Localization())
        service->LanguageChanged().Remove(this, &LanguageButton::LocalizationOnLanguageChanged);
}

void LanguageButton::ButtonClicked() {
    UIButton::ButtonClicked();
    if (!language) return;
    // The marker is not touched here; it follows from the service's change event, as it does for a
    // change made elsewhere.
    if (auto service = Pelmark::Core::Localization()) service->SetActiveLanguage(language);
}

void LanguagesView::Awake() {
    auto service = Pelmark::Core::Localization();
    if (origin && service) {
        // Without a content object the copies become siblings of the template.
        Engine::Transform* parent = content ? content.Get() : origin->transform()->parent();
        for (const LanguagePtr& language : service->GetAllLanguages()) {
            Engine::GameObject* copy = Engine::Instantiate(origin->gameObject(), parent);
            copy->SetActive(true);  // the template may be kept switched off
            // The local pose is reset so that a copy does not keep the template's own offset,
            // rotation or scale.
            copy->transform()->SetLocalPosition(Engine::Vector3::Zero());
            copy->transform()->SetLocalRotation(Engine::Quaternion::Identity());
            copy->transform()->SetLocalScale(Engine::Vector3::One());
            auto* button = copy->GetComponent<LanguageButton>();
            if (!button) continue;
            button->Init(language);
            buttons.emplace_back(button);
        }
    }
    // The base Awake comes after the copies exist, and runs even when there was no template or
    // service to fill the list from.
    UiAnimation::Awake();
}

}  // namespace GamePlay::GameUI

void ToggleLanguages::toggleOn() {
    if (languagesPanel) languagesPanel->SetActive(true);
}

void ToggleLanguages::toggleOff() {
    if (languagesPanel) languagesPanel->SetActive(false);
}

void OpenUrl::Open(std::string url) {
    // The check comes before the platform call, so a refused address never reaches the opener.
    if (!GamePlay::GameUI::RateMePopUp::IsOpenableStoreLink(url)) {
        // The address is cut to 200 characters to keep a very long one from flooding the log.
        Engine::Debug::LogWarning("[OpenUrl] refused to open an address that is not http, https or market: " +
                                  url.substr(0, 200));
        return;
    }
    ::Platform::Device::Current().urlOpener().OpenUrl(url);
}

namespace UI {

void RegisterLanguageTypes() {
    using Engine::TypeRegistry;
    using GamePlay::Configs::FontsConfig;
    using namespace GamePlay::GameUI;
    TypeRegistry::Class<FontsConfig::LanguageFontSetting>("GamePlay.Configs.FontsConfig.LanguageFontSetting")
        .Field<&FontsConfig::LanguageFontSetting::SettingName>("SettingName")
        .Field<&FontsConfig::LanguageFontSetting::CultureInfo>("CultureInfo")
        .Field<&FontsConfig::LanguageFontSetting::font>("font");
    TypeRegistry::Class<FontsConfig>("GamePlay.Configs.FontsConfig")
        .Base<Engine::ScriptableObject>()
        .Field<&FontsConfig::defaultFont>("defaultFont")
        .Field<&FontsConfig::specificLanguages>("specificLanguages");
    TypeRegistry::Class<LanguageButton>("GamePlay.GameUI.LanguageButton")
        .Base<GameCore::UI::UIButton>()
        .Field<&LanguageButton::image>("image")
        .Field<&LanguageButton::set>("set")
        .Field<&LanguageButton::notSet>("notSet")
        .Field<&LanguageButton::langName>("langName");
    TypeRegistry::Class<LanguagesView>("GamePlay.GameUI.LanguagesView")
        .Base<GameCore::UI::UiAnimation>()
        .Field<&LanguagesView::origin>("origin")
        .Field<&LanguagesView::content>("content");
    // The two methods are registered by name along with the field, so that buttons can be bound to
    // them.
    TypeRegistry::Class<ToggleLanguages>("ToggleLanguages")
        .Base<Engine::MonoBehaviour>()
        .Field<&ToggleLanguages::languagesPanel>("languagesPanel")
        .Method<&ToggleLanguages::toggleOn>("toggleOn")
        .Method<&ToggleLanguages::toggleOff>("toggleOff");
    TypeRegistry::Class<LanguagesFiller>("LanguagesFiller").Base<Engine::MonoBehaviour>();
    TypeRegistry::Class<OpenUrl>("OpenUrl").Base<Engine::MonoBehaviour>().Method<&OpenUrl::Open>("Open");
}

}  // namespace UI
