#pragma once
// The game's thin localization layer: one static entry for text look-up, so
// that game code does not depend on the framework facade, and two label
// helpers that adapt a label's style to the active language.
//
// Threading: main thread only.

#include <memory>
#include <string>
#include <vector>

#include "core_services/Localization/ILocalizationService.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/ui/Label.h"

namespace GameCore::Localization {

class ILocalizationSystem {
public:
    virtual ~ILocalizationSystem() = default;
    virtual std::string GetString(const std::string& key) = 0;
};

/// Looks texts up in the framework's localization service; without a service
/// (the core not started, or its start failed) the key itself.
class CoreLocalizationWrapper final : public ILocalizationSystem {
public:
    std::string GetString(const std::string& key) override;
};

/// Returns keys unchanged.
class PlaceholderLocalizationSystem final : public ILocalizationSystem {
public:
    std::string GetString(const std::string& key) override { return key; }
};

class LocalizationController {
public:
    /// The text of `key` in the active language.
    static std::string GetString(const std::string& key);
    /// The current system (a CoreLocalizationWrapper until replaced).
    static ILocalizationSystem& System();
    static void SetSystem(std::unique_ptr<ILocalizationSystem> system);
    /// Back to a fresh CoreLocalizationWrapper (runtime reset).
    static void Reset();
};

/// The rich-text label features the helpers drive. Font styles are bit flags.
class IStyledLabel {
public:
    static constexpr int kBold = 1;
    static constexpr int kUpperCase = 16;
    virtual ~IStyledLabel() = default;
    virtual int FontStyle() const = 0;
    virtual void SetFontStyle(int style) = 0;
    virtual void SetAutoSizing(bool enabled) = 0;
};

}  // namespace GameCore::Localization

/// Makes the label on its object (the engine's rich-text label, else another
/// IStyledLabel) bold and upper case, or drops the bold style for scripts
/// listed in `thinThisLanguages` (culture names), on every language change.
/// Create it only once the core has started.
class LanguageBolder : public Engine::MonoBehaviour, public Pelmark::Localization::ILanguageChangeObserver {
public:
    std::vector<std::string> thinThisLanguages{"ar-SA", "zh-CN", "zh-HK", "hi-IN", "ja-JP",
                                               "ko-KR", "ru-RU", "th-TH", "vi-VN"};

    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

    void OnRegisteredToLanguageChanges() override {}
    void OnUnregisteredFromLanguageChanges() override {}
    void OnLanguageChanged(const Pelmark::Localization::ILanguage& language) override;
    void OnLanguageChanged(const std::string&) override {}

private:
    bool IsThin(const Pelmark::Localization::ILanguage* language) const;
    bool HasLabel() const { return label_ || styled_; }
    int Style() const;
    void SetStyle(int style);
    Engine::Ref<Engine::Label> label_;
    GameCore::Localization::IStyledLabel* styled_ = nullptr;
    std::shared_ptr<Pelmark::Localization::ILocalizationService> service_;
};

/// Switches the automatic sizing of the label on its object (the engine's
/// rich-text label, else another IStyledLabel) off one frame after the component starts.
class FontAutoSizeDisabler : public Engine::MonoBehaviour {
public:
    void Start() override;
};
