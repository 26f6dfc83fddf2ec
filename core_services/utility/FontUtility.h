#pragma once
// The font character check: whether a font can draw a character, and the fallback
// to the default font for a text it cannot. Over UTF-8 text, by code point.
//
// Threading: main thread only (fonts are engine objects). Lifetime: the default font
// belongs to the engine; when it has been destroyed the next read gives the
// built-in one again.

#include <string_view>

#include "engine/ui/UiAssets.h"

namespace Pelmark::Utility {

class FontUtility {
public:
    /// The font set with SetDefaultFont while it lives; otherwise the engine's built-in
    /// font "Arial.ttf" (an "Arial" font that draws every character), made on first read.
    static Engine::Font* DefaultFont();
    static void SetDefaultFont(Engine::Font* font);

    /// Tab, line feed, carriage return, U+007F, no-break space and U+2019 always count
    /// as present; any other character is asked of the font (its glyph set, where an
    /// empty set draws everything). No font has no other character.
    static bool FontHasCharacter(const Engine::Font* font, char32_t character);
    /// The characters every font counts as present (tab, line feed, carriage
    /// return, U+007F, no-break space, U+2019).
    static bool AlwaysPresent(char32_t character);
    /// The check behind ValidateText for any font: true when `has` (or the
    /// always-present rule) accepts every character of the text; else the
    /// warning for the first one missing, and false.
    template <typename Has>
    static bool HasEveryCharacter(std::string_view text, Has has);

    /// The font when it has every character of the text, else the default font after
    /// the warning "Unsupported character {0} ({1}) in text \"{2}\"" for the first one
    /// it lacks. Characters beyond U+FFFF (a surrogate pair in UTF-16) and malformed
    /// bytes are not checked.
    static Engine::Font* ValidateText(Engine::Font* font, std::string_view text);

private:
    static bool CheckText(std::string_view text, bool (*has)(const void* font, char32_t), const void* font);
};

template <typename Has>
bool FontUtility::HasEveryCharacter(std::string_view text, Has has) {
    return CheckText(text, [](const void* f, char32_t c) { return (*static_cast<const Has*>(f))(c); }, &has);
}

}  // namespace Pelmark::Utility
