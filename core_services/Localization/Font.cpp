#include "core_services/Localization/Font.h"

#include "core_services/Localization/LocalizedLabel.h"
#include "core_services/utility/FontUtility.h"

namespace Pelmark::Localization {
namespace {
FontPtr& Default() {
    static FontPtr font;
    return font;
}
FontPtr& EngineDefault() {
    static FontPtr font;
    return font;
}
}  // namespace

FontPtr DefaultFont() {
    if (Default()) return Default();
    // Unset: the engine's default font (the one FontUtility falls back to).
    Engine::Font* engine = Utility::FontUtility::DefaultFont();
    auto* wrapped = dynamic_cast<EngineFont*>(EngineDefault().get());
    if (!wrapped || wrapped->font() != engine) EngineDefault() = std::make_shared<EngineFont>(engine);
    return EngineDefault();
}

void SetDefaultFont(FontPtr font) { Default() = std::move(font); }

FontPtr ValidateText(const FontPtr& font, const std::string& text) {
    if (!font) return DefaultFont();
    // The same check as the engine fonts' (FontUtility::ValidateText), warning included.
    return Utility::FontUtility::HasEveryCharacter(text, [&font](char32_t c) { return font->HasCharacter(c); })
               ? font
               : DefaultFont();
}

}  // namespace Pelmark::Localization
