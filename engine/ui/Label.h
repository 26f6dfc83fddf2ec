#pragma once
// A rich-text label. Headless it keeps the text and lays it out with the
// font's simple metric (every glyph advances font.advance x size; sprites
// advance one size), which gives per-character geometry: four vertices and a
// colour per visible character, as the original renderer exposes them.
//
// Rich text (when richText is on): <sprite=N> (or <sprite index=N>) places
// sprite N of spriteAsset; <color=#RRGGBB[AA]> or <color=name> ... </color>
// colours characters; <b>, <i>, <u>, <s>, <size=..>, <alpha=#AA> and their
// closing tags are understood and dropped from the visible text (only colour
// and alpha change the geometry's colours). Anything else stays literal text.
// fontStyle UpperCase / LowerCase change the visible characters.
//
// Geometry is rebuilt on ForceMeshUpdate() and whenever it is read after the
// text, style, size or rect changed. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/Graphic.h"

namespace Engine {

enum FontStyles : int {
    FontStyleNormal = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleUnderline = 4,
    FontStyleLowerCase = 8, FontStyleUpperCase = 16, FontStyleSmallCaps = 32, FontStyleStrikethrough = 64
};

enum class TextAlignment {
    TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight
};

struct CharacterInfo {
    char32_t character = 0;   // 0xFFFC for a sprite
    bool isVisible = false;   // white space is not
    int spriteIndex = -1;
    int lineNumber = 0;
    Vector3 bottomLeft, topLeft, topRight, bottomRight;  // in the label's local space
    Color color;
};

class Label : public Graphic {
public:
    Ref<Font> font;
    Ref<SpriteAsset> spriteAsset;
    float fontSize = 36;
    int fontStyle = FontStyleNormal;
    TextAlignment alignment = TextAlignment::TopLeft;
    bool richText = true;
    bool enableAutoSizing = false;
    float fontSizeMin = 18, fontSizeMax = 72;

    const std::string& text() const { return text_; }
    void SetText(std::string value);

    /// The characters shown: tags removed, case styles applied, sprites as U+FFFC (UTF-8).
    std::string GetParsedText() const;
    /// Laid out characters (white space included).
    const std::vector<CharacterInfo>& characters() const;
    int characterCount() const { return static_cast<int>(characters().size()); }
    /// Sprite indices of the <sprite> tags shown, in order.
    std::vector<int> SpriteIndices() const;
    /// The size the text was laid out at (differs from fontSize when auto sizing).
    float fontSizeUsed() const;
    float preferredWidth() const;
    float preferredHeight() const;

    /// Four vertices per visible character (BL, TL, TR, BR) and their colours,
    /// writable: call UpdateVertexData() after changing them.
    std::vector<Vector3>& vertices();
    std::vector<Color>& vertexColors();
    void UpdateVertexData() { ++vertexUpdates_; }
    int vertexUpdates() const { return vertexUpdates_; }
    void ForceMeshUpdate();

    std::string text_;  // designer field "text"

private:
    void Rebuild() const;
    mutable std::vector<CharacterInfo> characters_;
    mutable std::vector<Vector3> vertices_;
    mutable std::vector<Color> colors_;
    mutable std::string builtText_;
    mutable float builtSize_ = -1, usedSize_ = 0, width_ = 0, height_ = 0;
    mutable int builtStyle_ = -1;
    mutable Rect builtRect_;
    mutable Color builtColor_;
    mutable bool built_ = false;
    int vertexUpdates_ = 0;
};

/// UTF-8 to code points (invalid bytes become U+FFFD) and back.
std::u32string DecodeUtf8(const std::string& text);
std::string EncodeUtf8(const std::u32string& text);

}  // namespace Engine
