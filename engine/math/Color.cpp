/*
 * Converts colours to and from text. Parse sends text starting with '#' to the hex reader and
 * looks up anything else in a fixed name table; both answer bad input with nullopt. In the other
 * direction, ToHex goes through Color32 and so rounds to bytes, while ToString prints the float
 * channels themselves.
 */
#include "engine/math/Color.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/math/Format.h"

namespace Engine {

namespace {

struct NamedColor {
    std::string_view name;
    Color color;
};

// Names must be lower case here, because the comparison lowers only the caller's text.
constexpr NamedColor kNamedColors[] = {
    {"red", Color::Red()},          {"green", Color::Green()},         {"blue", Color::Blue()},
    {"white", Color::White()},      {"black", Color::Black()},         {"yellow", Color::Yellow()},
    {"orange", {1.0f, 0.5f, 0.0f}}, {"purple", {0.63f, 0.13f, 0.94f}}, {"cyan", Color::Cyan()},
    {"magenta", Color::Magenta()},  {"grey", Color::Grey()},           {"gray", Color::Gray()},
    {"clear", Color::Clear()},
};

std::optional<int> HexDigit(char c) {
    int value = 0;
    // A lone '-' fails as well, since from_chars needs a digit after it.
    if (std::from_chars(&c, &c + 1, value, 16).ec != std::errc()) return std::nullopt;
    return value;
}

/// "#" then 3, 4, 6 or 8 hex digits: one or two digits per channel, alpha optional.
std::optional<Color> ParseHex(std::string_view hex) {
    // Lengths 0 to 2 give too few channels, 5 and 7 leave a remainder, and 9 or more fail one of
    // the two tests.
    size_t perChannel = hex.size() <= 4 ? 1 : 2;
    size_t channels = hex.size() / perChannel;
    if (hex.size() % perChannel != 0 || channels < 3 || channels > 4) return std::nullopt;
    std::uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t channel = 0; channel < channels; ++channel) {
        int value = 0;
        for (size_t i = 0; i < perChannel; ++i) {
            std::optional<int> digit = HexDigit(hex[channel * perChannel + i]);
            if (!digit) return std::nullopt;
            value = value * 16 + *digit;
        }
        // Multiplying by 17 repeats the digit: 8 becomes 136, which is 0x88.
        bytes[channel] = static_cast<std::uint8_t>(perChannel == 1 ? value * 17 : value);  // "F" means "FF"
    }
    return Color32(bytes[0], bytes[1], bytes[2], bytes[3]).ToColor();
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    // The four-iterator form also compares lengths, so "re" does not match "red".
    return std::equal(text.begin(), text.end(), lowerCase.begin(), lowerCase.end(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

std::optional<Color> Color::Parse(std::string_view text) {
    if (!text.empty() && text[0] == '#') return ParseHex(text.substr(1));
    for (const NamedColor& named : kNamedColors)
        if (EqualsIgnoringCase(text, named.name)) return named.color;
    return std::nullopt;
}

std::string Color::ToHex() const {
    Color32 c(*this);
    return Format("{0:X2}{1:X2}{2:X2}{3:X2}", c.r, c.g, c.b, c.a);
}

std::string Color::ToString(std::string_view format) const {
    const float channels[] = {r, g, b, a};
    return "RGBA" + FormatTuple(channels, format);
}

}  // namespace Engine
