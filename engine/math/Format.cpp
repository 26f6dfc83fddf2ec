/*
 * Expands patterns such as "{0,-8:F2}" and reads numbers back from text. Format walks the pattern
 * once, copying plain characters and giving each item to an ItemParser, whose Item tells which
 * argument to print, how to pad it and where scanning resumes. FormatValue picks the conversion
 * from the type held in the argument. Bad patterns throw std::invalid_argument, while the two
 * parse functions answer bad text with nullopt.
 */
#include "engine/math/Format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/math/internal/NumberFormat.h"

namespace Engine {

namespace {

// Merges several lambdas into one callable. The using declaration brings their call operators into
// one overload set, so std::visit reaches the one matching the held type.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets Overloaded{...} deduce its base types from the lambdas given.
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// NaN and infinities return fixed words and ignore the format. A float takes its own conversion
// instead of being widened to double first.
template <typename T>
std::string FormatFloating(T value, std::string_view format) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    if constexpr (std::is_same_v<T, float>)
        return detail::FormatNumber(detail::FromSingle(value), format);
    else
        return detail::FormatNumber(detail::FromDouble(value), format);
}

// --- composite patterns -----------------------------------------------------

/// Largest index or alignment accepted, as in the engine's runtime.
constexpr int kMaxItemNumber = 1000000;

// The format is a view into the pattern, so an Item must not outlive the pattern's text.
struct Item {
    size_t index = 0;
    int alignment = 0;
    std::string_view format;
    size_t end = 0;  // just past the closing '}'
};

// Reads one item from left to right. pos_ moves forward while open_ stays on the '{', so errors
// report where the item began.
class ItemParser {
public:
    ItemParser(std::string_view pattern, size_t open) : pattern_(pattern), open_(open), pos_(open + 1) {}

    /// Parses "{index[,alignment][:format]}" starting at the '{'.
    Item Parse() {
        Item item;
        // No spaces are skipped before the index, so "{ 0}" fails.
        item.index = static_cast<size_t>(Number("an argument index"));
        SkipSpaces();
        if (Peek() == ',') {
            ++pos_;
            SkipSpaces();
            // A minus sign asks for padding on the right. Digits must follow it directly.
            bool left = Peek() == '-';
            if (left) ++pos_;
            item.alignment = left ? -Number("an alignment") : Number("an alignment");
            SkipSpaces();
        }
        if (Peek() == ':') {
            size_t start = ++pos_;
            // Takes everything up to the first '}' as it stands, spaces included, so a format
            // cannot contain a closing brace.
            while (pos_ < pattern_.size() && pattern_[pos_] != '}') {
                if (pattern_[pos_] == '{') Fail("'{' inside the format of the item");
                ++pos_;
            }
            item.format = pattern_.substr(start, pos_ - start);
        }
        if (Peek() != '}') Fail(pos_ < pattern_.size() ? "unexpected character in the item" : "unclosed '{'");
        item.end = pos_ + 1;
        return item;
    }

    [[noreturn]] void Fail(const std::string& problem) const {
        throw std::invalid_argument("Format: " + problem + " at position " + std::to_string(open_) + " in \"" +
                                    std::string(pattern_) + "\"");
    }

private:
    // The '\0' returned at the end matches none of the characters tested for, so callers need no
    // bounds check of their own.
    char Peek() const { return pos_ < pattern_.size() ? pattern_[pos_] : '\0'; }
    void SkipSpaces() {
        while (Peek() == ' ') ++pos_;
    }
    int Number(const char* what) {
        int value = 0;
        size_t start = pos_;
        while (std::isdigit(static_cast<unsigned char>(Peek()))) {
            value = value * 10 + (Peek() - '0');
            // Tested after each digit, so value is at most 999999 before the next multiplication
            // and cannot overflow int. The limit itself is refused.
            if (value >= kMaxItemNumber) Fail(std::string(what) + " that is too large");
            ++pos_;
        }
        if (pos_ == start) Fail(pos_ < pattern_.size() ? std::string("expected ") + what : "unclosed '{'");
        return value;
    }

    std::string_view pattern_;
    size_t open_;
    size_t pos_;
};

// Pads but never cuts: "abc" gets two leading spaces for 5, two trailing ones for -5, and stays as
// it is for 2.
void AppendAligned(std::string& out, const std::string& text, int alignment) {
    size_t width = static_cast<size_t>(std::abs(alignment));
    size_t padding = width > text.size() ? width - text.size() : 0;
    if (alignment > 0) out.append(padding, ' ');
    out += text;
    if (alignment < 0) out.append(padding, ' ');
}

}  // namespace

// The format affects numbers only; bools and strings ignore it.
std::string FormatValue(const FormatArg& value, std::string_view format) {
    return std::visit(Overloaded{
                          [&](const FormatArg::Signed& v) {
                              return detail::FormatNumber(detail::FromSigned(v.value, v.bits), format);
                          },
                          [&](const FormatArg::Unsigned& v) {
                              return detail::FormatNumber(detail::FromUnsigned(v.value, v.bits), format);
                          },
                          [&](float v) { return FormatFloating(v, format); },
                          [&](double v) { return FormatFloating(v, format); },
                          [](bool v) { return std::string(v ? "True" : "False"); },
                          [](const std::string& v) { return v; },
                      },
                      value.value_);
}

std::string FormatTuple(std::span<const float> components, std::string_view format) {
    std::string text = "(";
    for (size_t i = 0; i < components.size(); ++i) {
        if (i > 0) text += ", ";
        text += FormatValue(components[i], format);
    }
    return text + ")";
}

std::string Format(std::string_view pattern, const std::vector<FormatArg>& args) {
    std::string out;
    size_t pos = 0;
    while (pos < pattern.size()) {
        char c = pattern[pos];
        bool doubled = pos + 1 < pattern.size() && pattern[pos + 1] == c;
        // Doubled braces are handled before single ones, so "{{0}}" prints "{0}" and reads no
        // argument.
        if ((c == '{' || c == '}') && doubled) {
            out += c;
            pos += 2;
        } else if (c == '}') {
            ItemParser(pattern, pos).Fail("unmatched '}'");
        } else if (c == '{') {
            ItemParser parser(pattern, pos);
            Item item = parser.Parse();
            if (item.index >= args.size())
                parser.Fail("index " + std::to_string(item.index) + " out of range (" + std::to_string(args.size()) +
                            " arguments)");
            AppendAligned(out, FormatValue(args[item.index], item.format), item.alignment);
            // Resumes after the item in the pattern. The argument's text is not scanned again, so
            // braces inside it are kept as they are.
            pos = item.end;
        } else {
            out += c;
            ++pos;
        }
    }
    return out;
}

std::string ToInvariantString(float value) { return FormatFloating(value, {}); }
std::string ToInvariantString(double value) { return FormatFloating(value, {}); }

std::optional<double> ParseInvariantDouble(std::string_view text) {
    // The sign is set aside here and applied at the end, so it also works for infinity, and "-0"
    // yields negative zero.
    bool negative = !text.empty() && text[0] == '-';
    std::string_view body = text.substr(!text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0);
    auto equalsIgnoringCase = [&](std::string_view word) {
        return std::equal(body.begin(), body.end(), word.begin(), word.end(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    };
    double value = 0.0;
    if (equalsIgnoringCase("infinity")) {
        value = std::numeric_limits<double>::infinity();
    } else if (equalsIgnoringCase("nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else {
        // from_chars alone would also take "inf", "nan(...)" and a second sign.
        if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body[0])) || body[0] == '.')) return std::nullopt;
        auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), value);
        // The number must fill the whole text and fit a double: "1.5x" and "1e999" both give
        // nullopt.
        if (error != std::errc() || end != body.data() + body.size()) return std::nullopt;
    }
    return negative ? -value : value;
}

std::optional<int> ParseInvariantInt(std::string_view text) {
    if (!text.empty() && text[0] == '+') {  // from_chars takes '-' but not '+'
        text.remove_prefix(1);
        // Requires a digit after '+', otherwise "+-5" would be read as -5.
        if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
    }
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters, empty text and values beyond int, such as 2147483648, all end here.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace Engine
