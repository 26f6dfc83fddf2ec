#include "core_services/Localization/Font.h"

#include "core_services/utility/Utf8.h"

namespace Pelmark::Localization {
namespace {
FontPtr& Default() {
    static FontPtr font;
    return font;
}
}  // namespace

FontPtr DefaultFont() { return Default(); }
void SetDefaultFont(FontPtr font) { Default() = std::move(font); }

FontPtr ValidateText(const FontPtr& font, const std::string& text) {
    if (!font) return DefaultFont();
    for (std::size_t i = 0; i < text.size();) {
        auto decoded = Utility::Utf8::DecodeAt(text, i);
        if (!font->HasCharacter(decoded.codePoint)) return DefaultFont();
        i += decoded.length;
    }
    return font;
}

}  // namespace Pelmark::Localization
