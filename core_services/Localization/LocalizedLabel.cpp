/*
 * Connects an engine label to the localization controller, which calls back through the label
 * interface to read the box, font and style and to write the scaled size and the final text. Awake
 * stores the label and its designed font size, Start hands this object to the controller and asks
 * for the first layout, and OnDestroy undoes the registrations. If the Core is not initialized at
 * Start, a one-time listener asks for the layout again later. Engine fonts are wrapped so that the
 * controller can measure text with them.
 */
#include "core_services/Localization/LocalizedLabel.h"

#include <cmath>

#include "core_services/Initialization/Core.h"
#include "core_services/utility/Utf8.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace Pelmark::Localization {

// ---- EngineFont -----------------------------------------------------------------

std::string EngineFont::Name() const {
    const Engine::Font* font = font_.Get();
    if (!font) return {};
    // GetRealLineHeight compares this name with the configured font names, so which name is
    // preferred here decides which line offset applies.
    return font->familyName.empty() ? font->name() : font->familyName;
}

bool EngineFont::HasCharacter(char32_t character) const {
    const Engine::Font* font = font_.Get();
    if (!font) return false;
    if (font->characters.empty()) return true;
    const std::string& listed = font->characters;
    for (std::size_t i = 0; i < listed.size();) {
        auto decoded = Utility::Utf8::DecodeAt(listed, i);
        if (decoded.codePoint == character) return true;
        i += decoded.length;
    }
    return false;
}

float EngineFont::LineHeight() const {
    const Engine::Font* font = font_.Get();
    return font ? font->lineHeight * static_cast<float>(kOwnSize) : 0;
}

bool EngineFont::GetCharacterInfo(char32_t character, CharacterInfo& info, int size, int) const {
    const Engine::Font* font = font_.Get();
    if (!font || !HasCharacter(character)) return false;
    // An advance of 0.55 at size 24 is 13.2 and becomes 13. Rounding is per character, so a word's
    // width is a sum of whole pixels.
    info.advance = static_cast<int>(std::lround(font->advance * static_cast<float>(size)));
    info.glyphHeight = static_cast<int>(std::lround(font->lineHeight * static_cast<float>(size)));
    return true;
}

// ---- LocalizedLabel -------------------------------------------------------------

void LocalizedLabel::Awake() {
    label_ = GetComponent<Engine::Label>();
    if (auto* label = label_.Get()) designedFontSize_ = label->fontSize;
}

void LocalizedLabel::Start() {
    started_ = true;
    controller.Initialize(this);
    if (!Core::IsInitialized()) Core::InitializationSucceeded().Add(this, &LocalizedLabel::OnCoreInitialized);
    controller.MarkDirty();
}

void LocalizedLabel::OnEnable() {
    // Before Start the controller has no label to lay out, and Start marks it dirty itself.
    if (started_) controller.MarkDirty();
}

void LocalizedLabel::OnDestroy() {
    Core::InitializationSucceeded().Remove(this, &LocalizedLabel::OnCoreInitialized);
    controller.Deinitialize();
}

void LocalizedLabel::OnCoreInitialized() {
    Core::InitializationSucceeded().Remove(this, &LocalizedLabel::OnCoreInitialized);
    controller.MarkDirty();
}

const Engine::Object* LocalizedLabel::Context() const { return gameObject(); }

float LocalizedLabel::MaximumWidth() const {
    auto* rect = gameObject()->GetComponent<Engine::RectTransform>();
    return rect ? rect->rect().width : 0;
}

float LocalizedLabel::MaximumHeight() const {
    auto* rect = gameObject()->GetComponent<Engine::RectTransform>();
    return rect ? rect->rect().height : 0;
}

int LocalizedLabel::FontSize() const { return static_cast<int>(std::lround(designedFontSize_)); }

bool LocalizedLabel::IsActive() const {
    const Engine::Label* label = label_.Get();
    // While this is false the controller skips the layout but stays dirty, so OnEnable can catch
    // up.
    return label && label->isActiveAndEnabled();
}

bool LocalizedLabel::SupportRichText() const {
    const Engine::Label* label = label_.Get();
    return label && label->richText;
}

FontPtr LocalizedLabel::Font() const {
    const Engine::Label* label = label_.Get();
    Engine::Font* current = label ? label->font.Get() : nullptr;
    // Re-wrapped when the label's engine font was changed from elsewhere.
    auto* wrapped = dynamic_cast<EngineFont*>(font_.get());
    // The wrapper is kept between calls because the controller compares fonts by pointer; a new
    // wrapper each time would look like a font change.
    if (!font_ || (wrapped && wrapped->font() != current))
        font_ = current ? std::make_shared<EngineFont>(current) : nullptr;
    return font_;
}

void LocalizedLabel::SetFont(FontPtr font) {
    if (font == font_) return;
    font_ = std::move(font);
    if (auto* wrapped = dynamic_cast<EngineFont*>(font_.get()))
        if (auto* label = label_.Get()) label->font = wrapped->font();
    fontChanged_.Invoke();
}

int LocalizedLabel::FontStyle() const {
    const Engine::Label* label = label_.Get();
    return label ? label->fontStyle : 0;
}

void LocalizedLabel::ApplyScale(float scale) {
    // Scales the designed size, not the current one, so layouts do not compound: 40 at 0.5 gives
    // 20, and a later scale of 1 gives 40 again.
    if (auto* label = label_.Get()) label->fontSize = designedFontSize_ * scale;
}

void LocalizedLabel::SetText(const std::string& text) {
    if (auto* label = label_.Get()) label->SetText(text);
}

void LocalizedLabel::Updated() {
    if (auto* label = label_.Get()) label->ForceMeshUpdate();
}

}  // namespace Pelmark::Localization
