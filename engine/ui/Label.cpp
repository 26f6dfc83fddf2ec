/*
 * Turns a label's UTF-8 text into positioned, coloured characters. Parse decodes the text and
 * resolves the tags into glyphs, then Rebuild picks a size, measures the lines and gives each
 * glyph its four corners. The results sit in mutable members that act as a cache: the const
 * readers call Rebuild first, and it returns at once while the text, size, style, rect and colour
 * equal those of the last build. ForceMeshUpdate drops the cache, which also picks up changes to
 * inputs that are not compared, such as the alignment.
 */
#include "engine/ui/Label.h"

#include <algorithm>
#include <cwctype>
#include <optional>

#include "engine/ui/RectTransform.h"

namespace Engine {
namespace {

// Only marks a sprite in the parsed text. Layout tests the sprite index instead, so this character
// typed literally is laid out as an ordinary glyph.
constexpr char32_t kSpriteChar = 0xFFFC;

struct Glyph {
    char32_t c;
    int sprite = -1;
    Color color;
};

/// Parses the value of a tag like "color=#FF0000" into its name and argument.
bool SplitTag(const std::string& tag, std::string& name, std::string& argument) {
    size_t eq = tag.find('=');
    // Without '=', eq is npos and substr takes the whole tag as the name.
    name = tag.substr(0, eq);
    argument = eq == std::string::npos ? std::string() : tag.substr(eq + 1);
    // Removes the surrounding quotes, so "red" in quotes becomes red. The length check keeps
    // size() - 2 from wrapping around.
    if (argument.size() >= 2 && (argument.front() == '"' || argument.front() == '\'')) argument = argument.substr(1, argument.size() - 2);
    return !name.empty();
}

// Accepts plain digits only. The limit of 9 digits caps the value at 999999999, which fits an int,
// so stoi cannot throw for range.
std::optional<int> ParseIndex(const std::string& s) {
    if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(s);
}

/// Visible glyphs of `text` with their colours.
std::vector<Glyph> Parse(const std::string& utf8, bool rich, int style, Color base) {
    const std::u32string text = DecodeUtf8(utf8);
    std::vector<Glyph> out;
    // A stack of colours with the base at the bottom. Opening tags push, closing tags pop, and
    // current() needs at least one entry.
    std::vector<Color> colors{base};
    auto current = [&] { return colors.back(); };
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (rich && c == '<') {
            size_t close = text.find('>', i);
            if (close != std::u32string::npos) {
                std::string tag = EncodeUtf8(text.substr(i + 1, close - i - 1));
                std::string name, argument;
                SplitTag(tag, name, argument);
                bool known = true;
                if (name == "sprite" || name == "sprite index") {
                    if (auto index = ParseIndex(argument)) out.push_back({kSpriteChar, *index, current()});
                    else known = false;
                } else if (name == "color") {
                    if (auto color = Color::Parse(argument)) colors.push_back(*color);
                    else known = false;
                } else if (name == "alpha") {
                    // Builds a full colour just to parse the alpha: "#80" loses its '#' and
                    // becomes "#FFFFFF80". Only the alpha is taken; red, green and blue stay those
                    // of the current colour.
                    if (auto color = Color::Parse("#FFFFFF" + (argument.size() == 3 ? argument.substr(1) : argument))) {
                        Color c2 = current();
                        c2.a = color->a;
                        colors.push_back(c2);
                    } else {
                        known = false;
                    }
                } else if (name == "/color" || name == "/alpha") {
                    // A surplus closing tag is swallowed without removing the base colour.
                    if (colors.size() > 1) colors.pop_back();
                } else {
                    static const char* const kDropped[] = {"b", "/b", "i", "/i", "u", "/u", "s", "/s", "size", "/size"};
                    known = std::find(std::begin(kDropped), std::end(kDropped), name) != std::end(kDropped);
                }
                // For a recognised tag, i jumps to '>' and the loop's ++i steps past it. Otherwise
                // control falls through and '<' is output as text, with the rest of the tag
                // following character by character.
                if (known) {
                    i = close;
                    continue;
                }
            }
        }
        // Runs after tag matching, so tag names are compared as written. Upper case wins when both
        // style bits are set.
        if (style & FontStyleUpperCase) c = static_cast<char32_t>(std::towupper(static_cast<wint_t>(c)));
        else if (style & FontStyleLowerCase) c = static_cast<char32_t>(std::towlower(static_cast<wint_t>(c)));
        out.push_back({c, -1, current()});
    }
    return out;
}

/// Width of each line and the line count at `size`.
std::vector<float> LineWidths(const std::vector<Glyph>& glyphs, float size, float advance) {
    // Starts with one line, so empty text still has an entry and n newlines give n + 1 widths, one
    // for every line index Rebuild looks up.
    std::vector<float> widths{0};
    for (const Glyph& g : glyphs) {
        if (g.c == '\n') widths.push_back(0);
        else widths.back() += g.sprite >= 0 ? size : size * advance;
    }
    return widths;
}

}  // namespace

// The lead byte's high bits give the number of continuation bytes, and each of those adds six
// bits. For E2 82 AC, c goes from 2 to 0x82 to 0x20AC.
std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char lead = static_cast<unsigned char>(s[i]);
        int extra;
        char32_t c;
        if (lead < 0x80) { extra = 0; c = lead; }
        else if ((lead >> 5) == 0x6) { extra = 1; c = lead & 0x1F; }
        else if ((lead >> 4) == 0xE) { extra = 2; c = lead & 0x0F; }
        else if ((lead >> 3) == 0x1E) { extra = 3; c = lead & 0x07; }
        else { out.push_back(0xFFFD); ++i; continue; }
        // Checks that the whole sequence lies inside the string before any continuation byte is
        // read.
        bool valid = i + extra < s.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(s[i + k]);
            valid = (next >> 6) == 0x2;
            c = (c << 6) | (next & 0x3F);
        }
        // Skips only the lead byte, so decoding resumes at the very next one. A string that ends
        // after E2 82 therefore gives two U+FFFD.
        if (!valid) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

std::string EncodeUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Only stores the text; the next read notices the difference and lays it out.
void Label::SetText(std::string value) { text_ = std::move(value); }

void Label::ForceMeshUpdate() {
    built_ = false;
    Rebuild();
}

void Label::Rebuild() const {
    const RectTransform* rt = rectTransform();
    const Rect area = rt ? rt->rect() : Rect();
    if (built_ && builtText_ == text_ && builtSize_ == fontSize && builtStyle_ == fontStyle && builtRect_ == area &&
        builtColor_ == color)
        return;
    built_ = true;
    builtText_ = text_;
    builtSize_ = fontSize;
    builtStyle_ = fontStyle;
    builtRect_ = area;
    builtColor_ = color;

    const float advance = font ? font->advance : 0.6f;
    const float lineHeight = font ? font->lineHeight : 1.2f;
    const std::vector<Glyph> glyphs = Parse(text_, richText, fontStyle, color);
    // Gives the widest line and the total height at a trial size. With advance 0.6 and line height
    // 1.2, "ab", a newline and "abc" at size 10 measure 18 by 24.
    auto measure = [&](float size, float& w, float& h) {
        float line = 0;
        int lines = 1;
        w = 0;
        for (const Glyph& g : glyphs) {
            if (g.c == '\n') {
                ++lines;
                line = 0;
                continue;
            }
            line += g.sprite >= 0 ? size : size * advance;
            w = std::max(w, line);
        }
        h = static_cast<float>(lines) * size * lineHeight;
    };
    float size = fontSize;
    if (enableAutoSizing && rt) {
        // The largest whole size in [min, max] that fits the rect (the minimum when none does).
        size = std::max(fontSizeMin, 0.0f);
        // Walks down from the largest whole size, so the first fit is the largest one. The small
        // tolerance keeps rounding from rejecting an exact fit.
        for (float s = std::floor(fontSizeMax); s >= fontSizeMin; s -= 1) {
            float w, h;
            measure(s, w, h);
            if (w <= area.width + 1e-3f && h <= area.height + 1e-3f) {
                size = s;
                break;
            }
        }
    }
    usedSize_ = size;
    measure(size, width_, height_);
    const std::vector<float> widths = LineWidths(glyphs, size, advance);

    // Block placement from the alignment (rows: top, middle, bottom; columns: left, centre, right).
    const int a = static_cast<int>(alignment);
    // Relies on the enum listing three columns per row: Right is 5, so column 2 and row 1, the
    // right of the middle row.
    const int column = a % 3, row = a / 3;
    // Y grows upwards: top is the upper edge of the whole block, and lines are placed downwards
    // from it.
    const float top = row == 0 ? area.YMax() : row == 1 ? area.Center().y + height_ / 2 : area.YMin() + height_;

    characters_.clear();
    vertices_.clear();
    colors_.clear();
    int line = 0;
    float x = 0;
    // Each line is aligned by its own width, not by that of the block.
    auto lineStart = [&](int l) {
        const float w = widths[l];
        return column == 0 ? area.XMin() : column == 1 ? area.Center().x - w / 2 : area.XMax() - w;
    };
    x = lineStart(0);
    for (const Glyph& g : glyphs) {
        CharacterInfo info;
        info.character = g.c;
        info.spriteIndex = g.sprite;
        info.lineNumber = line;
        info.color = g.color;
        if (g.c == '\n') {
            // A newline keeps its place in the character list with four equal corners, and
            // isVisible stays false, so it adds no vertices.
            info.bottomLeft = info.topLeft = info.topRight = info.bottomRight = Vector3(x, top - (line + 1) * size * lineHeight, 0);
            characters_.push_back(info);
            ++line;
            x = lineStart(line);
            continue;
        }
        const float w = g.sprite >= 0 ? size : size * advance;
        const float yTop = top - line * size * lineHeight;
        const float yBottom = yTop - size * lineHeight;
        info.bottomLeft = Vector3(x, yBottom, 0);
        info.topLeft = Vector3(x, yTop, 0);
        info.topRight = Vector3(x + w, yTop, 0);
        info.bottomRight = Vector3(x + w, yBottom, 0);
        info.isVisible = g.sprite >= 0 || !std::iswspace(static_cast<wint_t>(g.c));
        // White space gets no vertices, so a character's index times four is not its vertex index:
        // in "a b" the b is character 2 but owns vertices 4 to 7. Colours are added once per
        // vertex to keep both arrays the same length.
        if (info.isVisible) {
            vertices_.insert(vertices_.end(), {info.bottomLeft, info.topLeft, info.topRight, info.bottomRight});
            colors_.insert(colors_.end(), 4, info.color);
        }
        characters_.push_back(info);
        x += w;
    }
}

std::string Label::GetParsedText() const {
    std::u32string out;
    for (const CharacterInfo& c : characters()) out.push_back(c.character);
    return EncodeUtf8(out);
}

const std::vector<CharacterInfo>& Label::characters() const {
    Rebuild();
    return characters_;
}

std::vector<int> Label::SpriteIndices() const {
    std::vector<int> out;
    for (const CharacterInfo& c : characters())
        if (c.spriteIndex >= 0) out.push_back(c.spriteIndex);
    return out;
}

float Label::fontSizeUsed() const { Rebuild(); return usedSize_; }
float Label::preferredWidth() const { Rebuild(); return width_; }
float Label::preferredHeight() const { Rebuild(); return height_; }

// Hands out the cached array itself. Edits last until the next real rebuild, which clears and
// refills it.
std::vector<Vector3>& Label::vertices() { Rebuild(); return vertices_; }
std::vector<Color>& Label::vertexColors() { Rebuild(); return colors_; }

}  // namespace Engine
