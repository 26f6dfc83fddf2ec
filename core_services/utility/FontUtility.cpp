#include "core_services/utility/FontUtility.h"

#include <string>

#include "core_services/logging/Log.h"
#include "core_services/utility/Utf8.h"

namespace Pelmark::Utility {
namespace {

Engine::Ref<Engine::Font>& SetFont() {
    static Engine::Ref<Engine::Font> font;
    return font;
}
Engine::Ref<Engine::Font>& BuiltInFont() {
    static Engine::Ref<Engine::Font> font;
    return font;
}

}  // namespace

Engine::Font* FontUtility::DefaultFont() {
    if (Engine::Font* font = SetFont().Get()) return font;
    Engine::Ref<Engine::Font>& builtIn = BuiltInFont();
    if (!builtIn) {
        // The stand-in engine ships no font files: the built-in font is an asset made
        // here, named as the platform names it, with metrics defaults and every glyph.
        Engine::Font* font = Engine::ScriptableObject::CreateInstance<Engine::Font>();
        font->SetName("Arial");
        font->familyName = "Arial";
        builtIn = font;
    }
    return builtIn.Get();
}

void FontUtility::SetDefaultFont(Engine::Font* font) { SetFont() = font; }

bool FontUtility::AlwaysPresent(char32_t character) {
    switch (character) {
        case U'\t':
        case U'\n':
        case U'\r':
        case 0x7F:
        case 0xA0:
        case 0x2019: return true;
        default: return false;
    }
}

bool FontUtility::FontHasCharacter(const Engine::Font* font, char32_t character) {
    if (AlwaysPresent(character)) return true;
    if (!font) return false;
    if (font->characters.empty()) return true;
    // UTF-8 is self-synchronising: a whole encoded character found in the set starts
    // at a character boundary of the set.
    std::string encoded;
    Utf8::Append(encoded, character);
    return font->characters.find(encoded) != std::string::npos;
}

bool FontUtility::CheckText(std::string_view text, bool (*has)(const void* font, char32_t), const void* font) {
    for (std::size_t i = 0; i < text.size();) {
        const Utf8::Decoded d = Utf8::DecodeAt(text, i);
        const std::size_t at = i;
        i += d.length;
        if (!d.valid || d.codePoint > 0xFFFF) continue;
        if (AlwaysPresent(d.codePoint) || has(font, d.codePoint)) continue;
        Log::WarningFormat("Unsupported character {0} ({1}) in text \"{2}\"", std::string(text.substr(at, d.length)),
                           static_cast<int>(d.codePoint), std::string(text));
        return false;
    }
    return true;
}

Engine::Font* FontUtility::ValidateText(Engine::Font* font, std::string_view text) {
    return HasEveryCharacter(text, [font](char32_t c) { return FontHasCharacter(font, c); }) ? font : DefaultFont();
}

}  // namespace Pelmark::Utility
