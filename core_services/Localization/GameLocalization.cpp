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

ILocalizationSystem& LocalizationController::System() {
    auto& system = Current();
    if (!system) system = std::make_unique<CoreLocalizationWrapper>();
    return *system;
}

void LocalizationController::SetSystem(std::unique_ptr<ILocalizationSystem> system) { Current() = std::move(system); }
void LocalizationController::Reset() { Current().reset(); }

}  // namespace GameCore::Localization

using GameCore::Localization::IStyledLabel;

void LanguageBolder::OnEnable() { label_ = gameObject()->GetComponent<IStyledLabel>(); }

void LanguageBolder::Start() {
    service_ = Pelmark::Core::Localization();
    if (!service_ || !label_) return;
    service_->RegisterILanguageChangeObserver(this);
    auto active = service_->ActiveLanguage();
    if (IsThin(active.get())) OnLanguageChanged(*active);
    else label_->SetFontStyle(IStyledLabel::kBold | IStyledLabel::kUpperCase);
}

void LanguageBolder::OnDestroy() {
    if (service_) service_->UnregisterILanguageChangeObserver(this);
    service_.reset();
}

void LanguageBolder::OnLanguageChanged(const Pelmark::Localization::ILanguage& language) {
    if (!label_) return;
    if (!IsThin(&language)) {
        label_->SetFontStyle(IStyledLabel::kBold | IStyledLabel::kUpperCase);
    } else if (label_->FontStyle() & IStyledLabel::kBold) {
        label_->SetFontStyle(label_->FontStyle() & ~IStyledLabel::kBold);
    } else {
        label_->SetFontStyle(IStyledLabel::kUpperCase);
    }
}

bool LanguageBolder::IsThin(const Pelmark::Localization::ILanguage* language) const {
    if (!language) return false;
    const std::string culture = language->CultureInfo();
    return std::find(thinThisLanguages.begin(), thinThisLanguages.end(), culture) != thinThisLanguages.end();
}

namespace {
Engine::Routine DisableAutoSizeNextFrame(Engine::GameObject* object) {
    Engine::Ref<Engine::GameObject> target = object;
    co_await Engine::Wait::NextFrame();
    if (auto* alive = target.Get())
        if (auto* label = alive->GetComponent<IStyledLabel>()) label->SetAutoSizing(false);
}
}  // namespace

void FontAutoSizeDisabler::Start() { StartCoroutine(DisableAutoSizeNextFrame(gameObject())); }
