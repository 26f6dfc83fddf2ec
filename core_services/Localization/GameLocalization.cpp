/*
 * Routes game text look-ups through one replaceable system, which by default asks the framework's
 * service, and adapts label styles to the active language. The bolder finds its label on enable,
 * registers as an observer on start, and from then on restyles with each language change until it
 * is destroyed. The auto-size helper acts once, through a coroutine.
 */
#include "core_services/Localization/GameLocalization.h"

#include <algorithm>

#include "core_services/Initialization/Core.h"
#include "engine/scene/GameObject.h"

namespace GameCore::Localization {
namespace {
std::unique_ptr<ILocalizationSystem>& Current() {
    static std::unique_ptr<ILocalizationSystem> system;
    return system;
}
}  // namespace

std::string CoreLocalizationWrapper::GetString(const std::string& key) {
    auto service = Pelmark::Core::Locale();
    return service ? service->GetString(key) : key;
}

std::string LocalizationController::GetString(const std::string& key) { return System().GetString(key); }

// Creates the default wrapper on demand, so setting a null system has the same effect as Reset.
// SetSystem and Reset destroy the old system, so don't keep the returned reference across them.
ILocalizationSystem& LocalizationController::System() {
    auto& system = Current();
    if (!system) system = std::make_unique<CoreLocalizationWrapper>();
    return *system;
}

void LocalizationController::SetSystem(std::unique_ptr<ILocalizationSystem> system) { Current() = std::move(system); }
void LocalizationController::Reset() { Current().reset(); }

}  // namespace GameCore::Localization

using GameCore::Localization::IStyledLabel;

// The engine's label wins; the other kind is sought only when it is missing. Start relies on this
// having run.
void LanguageBolder::OnEnable() {
    label_ = gameObject()->GetComponent<Engine::Label>();
    styled_ = label_ ? nullptr : gameObject()->GetComponent<IStyledLabel>();
}

int LanguageBolder::Style() const {
    if (label_) return label_->fontStyle;
    return styled_ ? styled_->FontStyle() : 0;
}

void LanguageBolder::SetStyle(int style) {
    if (label_) label_->fontStyle = style;
    else if (styled_) styled_->SetFontStyle(style);
}

void LanguageBolder::Start() {
    service_ = Pelmark::Core::Localization();
    if (!service_ || !HasLabel()) return;
    service_->RegisterILanguageChangeObserver(this);
    auto active = service_->ActiveLanguage();
    // IsThin is false for null, so the dereference happens only with an active language.
    if (IsThin(active.get())) OnLanguageChanged(*active);
    else SetStyle(IStyledLabel::kBold | IStyledLabel::kUpperCase);
}

// The service was given a raw pointer to this component, so it must be withdrawn before the object
// goes.
void LanguageBolder::OnDestroy() {
    if (service_) service_->UnregisterILanguageChangeObserver(this);
    service_.reset();
}

// Other languages get 1 | 16 = 17. For a thin one, 17 loses the bold bit and becomes 16, and any
// further flags survive; a style without bold is replaced by upper case alone.
void LanguageBolder::OnLanguageChanged(const Pelmark::Localization::ILanguage& language) {
    if (!HasLabel()) return;
    if (!IsThin(&language)) {
        SetStyle(IStyledLabel::kBold | IStyledLabel::kUpperCase);
    } else if (Style() & IStyledLabel::kBold) {
        SetStyle(Style() & ~IStyledLabel::kBold);
    } else {
        SetStyle(IStyledLabel::kUpperCase);
    }
}

// Culture names must match exactly, including case.
bool LanguageBolder::IsThin(const Pelmark::Localization::ILanguage* language) const {
    if (!language) return false;
    const std::string culture = language->CultureInfo();
    return std::find(thinThisLanguages.begin(), thinThisLanguages.end(), culture) != thinThisLanguages.end();
}

namespace {
Engine::Routine DisableAutoSizeNextFrame(Engine::GameObject* object) {
    // The object may be destroyed during the wait, so the reference is taken before it and checked
    // again after.
    Engine::Ref<Engine::GameObject> target = object;
    co_await Engine::Wait::NextFrame();
    Engine::GameObject* alive = target.Get();
    if (!alive) co_return;
    if (auto* label = alive->GetComponent<Engine::Label>()) label->enableAutoSizing = false;
    else if (auto* styled = alive->GetComponent<IStyledLabel>()) styled->SetAutoSizing(false);
}
}  // namespace

void FontAutoSizeDisabler::Start() { StartCoroutine(DisableAutoSizeNextFrame(gameObject())); }
