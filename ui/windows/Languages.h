#pragma once
// Language selection: one button per language of the localization service,
// each showing the language's own name in a font suited to it and a marker
// telling whether it is the active language; a tap makes it active (open
// localized labels then lay themselves out again). Beside it: the asset that
// maps cultures to fonts, the panel toggle and the web-address button.
// Main thread only.

#include <string>
#include <vector>

#include "core_services/Localization/ILocalizationService.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiAssets.h"
#include "ui/windows/Buttons.h"
#include "ui/windows/UiAnimation.h"

namespace GamePlay::Configs {

/// The text fonts by culture, at "Configs/FontsConfig".
class FontsConfig : public Engine::ScriptableObject {
public:
    static constexpr const char* ResourcePath = "Configs/FontsConfig";

    struct LanguageFontSetting {
        std::string SettingName;
        std::vector<std::string> CultureInfo;
        Engine::Ref<Engine::Font> font;
    };

    Engine::Ref<Engine::Font> defaultFont;
    std::vector<LanguageFontSetting> specificLanguages;

    /// The asset, loaded on first use; null (logged once) when it is missing.
    static FontsConfig* Instance();
    /// The font of the first setting listing the language's culture, else defaultFont.
    Engine::Font* GetFont(const Pelmark::Localization::ILanguage* language) const;
    Engine::Font* GetCurrentFont() const;
};

}  // namespace GamePlay::Configs

namespace GamePlay::GameUI {

class LanguageButton : public GameCore::UI::UIButton {
public:
    Engine::Ref<Engine::Image> image;
    Engine::Ref<Engine::Sprite> set;
    Engine::Ref<Engine::Sprite> notSet;
    Engine::Ref<Engine::Label> langName;

    /// Stands for `language`: its own name in its font, and the marker.
    void Init(Pelmark::Localization::LanguagePtr value);
    void LocalizationOnLanguageChanged(const Pelmark::Localization::LanguagePtr& active);
    const Pelmark::Localization::LanguagePtr& Language() const { return language; }
    bool ShowsActive() const { return image && set && image->sprite.Get() == set.Get(); }

    void OnEnable() override;
    void OnDisable() override;

protected:
    void ButtonClicked() override;

private:
    Pelmark::Localization::LanguagePtr language;
    bool subscribed = false;
};

/// The language list: a copy of `origin` per language of the service, in its order, under `content`.
class LanguagesView : public GameCore::UI::UiAnimation {
public:
    Engine::Ref<LanguageButton> origin;
    Engine::Ref<Engine::Transform> content;

    const std::vector<Engine::Ref<LanguageButton>>& Buttons() const { return buttons; }
    void Awake() override;

private:
    std::vector<Engine::Ref<LanguageButton>> buttons;
};

}  // namespace GamePlay::GameUI

/// Shows or hides the language panel (bound to buttons).
class ToggleLanguages : public Engine::MonoBehaviour {
public:
    Engine::Ref<Engine::GameObject> languagesPanel;
    void toggleOn();
    void toggleOff();
};

/// A placeholder of the language list; does nothing.
class LanguagesFiller : public Engine::MonoBehaviour {};

/// Opens a web or store address through the platform (bound to buttons with
/// the address as argument). Only http, https and market addresses are opened.
class OpenUrl : public Engine::MonoBehaviour {
public:
    void Open(std::string url);
};

namespace UI {
void RegisterLanguageTypes();
}  // namespace UI
