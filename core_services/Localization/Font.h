#pragma once
// The font contract the localization code measures and checks text with. The
// label components and font facilities behind it live outside the framework;
// tests use fake fonts with fixed metrics.
//
// Threading: main thread only. Lifetime: fonts are shared; the framework keeps
// only shared_ptr to them.

#include <memory>
#include <string>

namespace Pelmark::Localization {

/// Per-character metrics in pixels at a requested size and style.
struct CharacterInfo {
    int advance = 0;
    int glyphHeight = 0;
};

class IFont {
public:
    virtual ~IFont() = default;
    virtual std::string Name() const = 0;
    virtual bool HasCharacter(char32_t character) const = 0;
    /// Dynamic fonts render at any size; fixed fonts at their own size.
    virtual bool Dynamic() const = 0;
    virtual int FontSize() const = 0;
    virtual float LineHeight() const = 0;
    /// Prepares the characters of `text` at a size and style (dynamic fonts).
    virtual void RequestCharactersInTexture(const std::string& text, int size, int style) = 0;
    /// False when the font has no such character.
    virtual bool GetCharacterInfo(char32_t character, CharacterInfo& info, int size, int style) const = 0;
};

using FontPtr = std::shared_ptr<IFont>;

/// The font used when another lacks a character: the one set, else the
/// engine's default font (FontUtility::DefaultFont) as an IFont. Never null.
FontPtr DefaultFont();
void SetDefaultFont(FontPtr font);

/// `font` when it can draw every character of `text` (tab, line feed, carriage
/// return, U+007F, no-break space and U+2019 always count as present; characters
/// beyond U+FFFF are not checked), else the default font after the warning
/// "Unsupported character {0} ({1}) in text \"{2}\"" - the check of FontUtility::ValidateText.
FontPtr ValidateText(const FontPtr& font, const std::string& text);

}  // namespace Pelmark::Localization
