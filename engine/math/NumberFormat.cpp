/*
 * Turns integers, floats and doubles into text by way of a common decimal form: a digit string, a
 * scale and a sign. The From functions build that form, and FormatNumber then sends it either to a
 * one-letter standard format or to a custom pattern. Both paths round the digits first and only
 * then lay out sign, integer part and fraction, because rounding can change the scale or leave
 * zero. The form stands for 0.digits times ten to the scale, so 1234.5 is "12345" with scale 4,
 * and zero has no digits and scale 0.
 */
#include "engine/math/internal/NumberFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

namespace Engine::detail {

namespace {

using Source = DecimalNumber::Source;

constexpr int kSingleDefaultDigits = 7;  // a float's plain "G" is "G7"
// This and the next constant serve as limits for plain notation: General turns to an exponent once
// the scale exceeds them.
constexpr int kSingleRoundTripDigits = 9;
constexpr int kDoubleRoundTripDigits = 17;

std::invalid_argument BadFormat(std::string_view format, std::string_view why) {
    return std::invalid_argument("Format: numeric format \"" + std::string(format) + "\" " + std::string(why));
}

// Restores the normal form after digits were set or cut. Dropped zeros are implied by the scale,
// so 1200 is "12" with scale 4, and IsZero can rely on empty digits meaning zero.
void StripTrailingZeros(DecimalNumber& number) {
    while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
    if (number.digits.empty()) number.scale = 0;
}

bool IsZero(const DecimalNumber& number) { return number.digits.empty(); }

// The magnitude feeds the decimal formats, while bits and width keep the original binary pattern
// for hexadecimal output.
DecimalNumber FromMagnitude(unsigned long long magnitude, bool negative, std::uint64_t bits, int width) {
    DecimalNumber number;
    number.negative = negative;
    number.bits = bits;
    number.width = width;
    if (magnitude != 0) {
        number.digits = std::to_string(magnitude);
        number.scale = static_cast<int>(number.digits.size());
        StripTrailingZeros(number);
    }
    return number;
}

/// The digits and exponent of to_chars scientific text ("1.2345e+06") for |value|.
DecimalNumber FromScientificText(const char* begin, const char* end, const DecimalNumber& source) {
    // Copying the source keeps its sign, kind and exact binary value; only digits and scale are
    // replaced.
    DecimalNumber number = source;
    number.digits.clear();
    const char* e = std::find(begin, end, 'e');
    std::copy_if(begin, e, std::back_inserter(number.digits), [](char c) { return c != '.'; });
    int exponent = 0;
    // from_chars accepts a minus sign but not a plus, so a plus is skipped. This needs a finite
    // value, as the text of an infinity or NaN has no exponent.
    std::from_chars(e + 1 + (e[1] == '+'), end, exponent);
    // Scientific text has one digit before the point and the scale counts from before the first
    // digit: "1.2345e+06" becomes "12345" with scale 7.
    number.scale = exponent + 1;
    StripTrailingZeros(number);
    return number;
}

// T stays float for a float, so to_chars finds the shortest digits for that type: 0.1f gives "1",
// not the long expansion it has as a double.
template <typename T>
DecimalNumber FromShortest(T value, Source source) {
    DecimalNumber number;
    number.source = source;
    number.negative = std::signbit(value);
    number.binary = value;
    if (value == 0) return number;
    char text[64];
    const char* end = std::to_chars(text, text + sizeof(text), std::fabs(value), std::chars_format::scientific).ptr;
    return FromScientificText(text, end, number);
}

/// Keeps the first `count` significant digits, rounding half away from zero.
void RoundToDigits(DecimalNumber& number, int count) {
    if (count < 0) {  // even the first digit is below half of the last kept place
        number.digits.clear();
        number.scale = 0;
        return;
    }
    if (static_cast<int>(number.digits.size()) <= count) return;
    // One digit decides, since halves go away from zero. With count 0 the first digit itself
    // decides, so 0.6 at no decimals becomes 1.
    bool up = number.digits[count] >= '5';
    number.digits.resize(count);
    if (up) {
        while (!number.digits.empty() && number.digits.back() == '9') number.digits.pop_back();
        // Every kept digit was a 9, or none was kept, so the carry makes a new leading digit: 9.96
        // cut to two digits goes from "99" to "1" with scale 2, which is 10.
        if (number.digits.empty()) {
            number.digits = "1";
            number.scale += 1;
        } else {
            number.digits.back() += 1;
        }
    }
    StripTrailingZeros(number);
}

/// The first `count` significant digits: integers round half away from zero;
/// floats and doubles round their exact binary value to nearest, ties to even.
DecimalNumber SignificantDigits(DecimalNumber number, int count) {
    // Shortest digits would give floats the wrong tie rule. The double 2.5 in E0 is an exact tie
    // and prints 2E+000, while the integer 25 prints 3E+001.
    if (number.source == Source::Integer || IsZero(number)) {
        RoundToDigits(number, count);
        return number;
    }
    // Precision is capped at 99 by ParseStandard, so the longest text, sign-free with 99 decimals
    // and an exponent, fits. The count must be at least 1.
    char text[160];
    const char* end =
        std::to_chars(text, text + sizeof(text), std::fabs(number.binary), std::chars_format::scientific, count - 1)
            .ptr;
    return FromScientificText(text, end, number);
}

/// Digit positions [from, to) counted from the first significant digit; '0' outside it.
std::string DigitRange(const DecimalNumber& number, int from, int to) {
    std::string text;
    for (int i = from; i < to; ++i)
        text += i >= 0 && i < static_cast<int>(number.digits.size()) ? number.digits[i] : '0';
    return text;
}

/// The digits before the decimal point; empty when |value| < 1.
std::string IntegerDigits(const DecimalNumber& number) { return DigitRange(number, 0, number.scale); }

// Call this after rounding, so that -0.001 at two decimals prints without its minus.
std::string Sign(const DecimalNumber& number) { return number.negative && !IsZero(number) ? "-" : ""; }

std::string GroupThousands(const std::string& digits) {
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits is still to come, which makes
        // "1234567" into "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string Exponent(int exponent, char letter, int minDigits) {
    std::string digits = std::to_string(std::abs(exponent));
    digits.insert(0, std::max(0, minDigits - static_cast<int>(digits.size())), '0');
    return letter + std::string(exponent < 0 ? "-" : "+") + digits;
}

// --- standard formats -------------------------------------------------------

struct StandardFormat {
    char letter;
    int precision;  // -1 when not given
};

/// A standard format is one letter and an optional precision of up to two digits.
std::optional<StandardFormat> ParseStandard(std::string_view format) {
    // No value means a custom pattern. A letter followed by anything but digits, such as "abc", is
    // therefore taken as pattern text, not an error.
    if (format.empty() || !std::isalpha(static_cast<unsigned char>(format[0]))) return std::nullopt;
    std::string_view digits = format.substr(1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    if (digits.size() > 2) throw BadFormat(format, "has a precision above 99");
    int precision = -1;
    if (!digits.empty()) std::from_chars(digits.data(), digits.data() + digits.size(), precision);
    return StandardFormat{format[0], precision};
}

std::string Fixed(DecimalNumber number, int decimals, bool grouped) {
    // The scale counts the integer digits, so 3.14159 with two decimals keeps 1 + 2 digits. The
    // lines below read the scale again, since a carry may have raised it.
    RoundToDigits(number, number.scale + decimals);
    std::string integer = IntegerDigits(number);
    if (integer.empty()) integer = "0";
    std::string text = Sign(number) + (grouped ? GroupThousands(integer) : integer);
    if (decimals > 0) text += "." + DigitRange(number, number.scale, number.scale + decimals);
    return text;
}

std::string Percent(DecimalNumber number, int decimals) {
    // Raising the scale by two multiplies by 100 without rounding error. Zero must keep scale 0,
    // or its integer part would print as "00".
    if (!IsZero(number)) number.scale += 2;
    return Fixed(std::move(number), decimals, true) + " %";
}

std::string Scientific(DecimalNumber number, int decimals, char letter) {
    number = SignificantDigits(std::move(number), decimals + 1);
    std::string text = Sign(number) + DigitRange(number, 0, 1);
    if (decimals > 0) text += "." + DigitRange(number, 1, decimals + 1);
    // The scale is one more than the exponent, and zero would otherwise show -1.
    return text + Exponent(IsZero(number) ? 0 : number.scale - 1, letter, 3);
}

/// Plain notation unless the exponent reaches maxDigits or falls below -5.
std::string General(const DecimalNumber& number, int maxDigits, char letter) {
    if (IsZero(number)) return "0";
    int count = static_cast<int>(number.digits.size());
    std::string text = Sign(number);
    // With the scale one above the exponent, 0.0001 (scale -3) stays plain while 0.00001 (scale
    // -4) prints as 1E-05.
    if (number.scale > maxDigits || number.scale < -3) {
        text += number.digits[0];
        if (count > 1) text += "." + number.digits.substr(1);
        return text + Exponent(number.scale - 1, letter, 2);
    }
    std::string integer = IntegerDigits(number);
    text += integer.empty() ? "0" : integer;
    // A negative scale makes the range start before the first digit, which supplies the leading
    // zeros of the fraction.
    if (count > number.scale) text += "." + DigitRange(number, number.scale, count);
    return text;
}

std::string GeneralDefault(DecimalNumber number, int precision, char letter) {
    // A precision of 0 counts as none given, so "G0" acts like "G".
    if (precision > 0) return General(SignificantDigits(std::move(number), precision), precision, letter);
    int count = static_cast<int>(number.digits.size());
    switch (number.source) {
        // Passing the number's own scale as the limit keeps integers out of exponent notation.
        case Source::Integer: return General(number, number.scale, letter);
        case Source::Single:
            return General(SignificantDigits(std::move(number), kSingleDefaultDigits), kSingleDefaultDigits, letter);
        case Source::Double: break;
    }
    return General(number, std::max(count, kDoubleRoundTripDigits), letter);
}

std::string Decimal(const DecimalNumber& number, int minDigits) {
    std::string digits = IntegerDigits(number);
    // The sign does not count towards the width, so -5 in D3 is "-005". The missing precision of
    // -1 adds no padding.
    digits.insert(0, std::max(0, minDigits - static_cast<int>(digits.size())), '0');
    return Sign(number) + (digits.empty() ? "0" : digits);
}

std::string Hexadecimal(const DecimalNumber& number, int minDigits, bool upper) {
    // Negative values arrive sign-extended to 64 bits, so an int -1 is cut to its 32 bits and
    // prints FFFFFFFF. Width 64 skips the mask because shifting by 64 is undefined.
    std::uint64_t bits = number.width >= 64 ? number.bits : number.bits & ((std::uint64_t{1} << number.width) - 1);
    char text[32];
    std::string digits(text, std::to_chars(text, text + sizeof(text), bits, 16).ptr);
    if (upper) std::transform(digits.begin(), digits.end(), digits.begin(), [](char c) { return std::toupper(c); });
    digits.insert(0, std::max(0, minDigits - static_cast<int>(digits.size())), '0');
    return digits;
}

std::string Standard(DecimalNumber number, StandardFormat standard, std::string_view format) {
    int precision = standard.precision;
    char letter = standard.letter;
    bool integer = number.source == Source::Integer;
    // Case does not select a different format; it only sets the case of hex digits and of the
    // exponent letter.
    bool upper = std::isupper(static_cast<unsigned char>(letter));
    switch (std::toupper(static_cast<unsigned char>(letter))) {
        case 'D':
            if (!integer) throw BadFormat(format, "needs an integer");
            return Decimal(number, precision);
        case 'X':
            if (!integer) throw BadFormat(format, "needs an integer");
            return Hexadecimal(number, precision, upper);
        case 'F': return Fixed(std::move(number), precision < 0 ? 2 : precision, false);
        case 'N': return Fixed(std::move(number), precision < 0 ? 2 : precision, true);
        case 'P': return Percent(std::move(number), precision < 0 ? 2 : precision);
        case 'E': return Scientific(std::move(number), precision < 0 ? 6 : precision, upper ? 'E' : 'e');
        case 'G': return GeneralDefault(std::move(number), precision, upper ? 'E' : 'e');
        case 'R':
            if (integer) throw BadFormat(format, "needs a float or double");
            // Uses the shortest digits unrounded, which is what lets the text read back as the
            // same value.
            return General(number,
                           std::max(static_cast<int>(number.digits.size()),
                                    number.source == Source::Single ? kSingleRoundTripDigits : kDoubleRoundTripDigits),
                           upper ? 'E' : 'e');
    }
    throw BadFormat(format, "is not a known specifier");
}

// --- custom patterns --------------------------------------------------------

struct Token {
    enum class Kind { Zero, Hash, Point, Comma, Percent, Literal };
    Kind kind;
    std::string text;  // Literal only
};
using Section = std::vector<Token>;

/// The pattern's sections (1 to 3), split at unquoted ';'.
std::vector<Section> ParseSections(std::string_view format) {
    std::vector<Section> sections(1);
    auto literal = [&](std::string text) { sections.back().push_back({Token::Kind::Literal, std::move(text)}); };
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        switch (c) {
            case '0': sections.back().push_back({Token::Kind::Zero, {}}); break;
            case '#': sections.back().push_back({Token::Kind::Hash, {}}); break;
            case '.': sections.back().push_back({Token::Kind::Point, {}}); break;
            case ',': sections.back().push_back({Token::Kind::Comma, {}}); break;
            case '%': sections.back().push_back({Token::Kind::Percent, {}}); break;
            case ';':
                // A third ';' ends parsing, and whatever follows it is ignored.
                if (sections.size() == 3) return sections;
                sections.emplace_back();
                break;
            case '\\':
                // A backslash at the very end has nothing to escape and stands for itself.
                if (i + 1 < format.size()) ++i;
                literal(std::string(1, format[i]));
                break;
            case '\'':
            case '"': {
                size_t close = format.find(c, i + 1);
                // An unclosed quote runs to the end of the pattern.
                if (close == std::string_view::npos) close = format.size();
                literal(std::string(format.substr(i + 1, close - i - 1)));
                i = close;
                break;
            }
            default: literal(std::string(1, c));
        }
    }
    return sections;
}

struct Layout {
    int integerPlaceholders = 0;
    int minIntegerDigits = 0;  // placeholders from the first '0' on
    int fractionPlaceholders = 0;
    int minFractionDigits = 0;  // fraction placeholders up to the last '0'
    bool grouped = false;       // a ',' between integer placeholders
    int thousandsScaling = 0;   // ',' right before the decimal point: value / 1000 each
    int percents = 0;           // '%': value * 100 each
};

// Measures a section before anything is printed, since rounding and padding depend on the whole of
// it. "#,##0.0#" gives four integer placeholders with at least one digit, grouping, and two
// fraction placeholders of which one is required.
Layout Analyse(const Section& section) {
    Layout layout;
    bool inFraction = false;
    bool seenZero = false;
    int trailingCommas = 0;
    for (const Token& token : section) {
        switch (token.kind) {
            case Token::Kind::Zero:
            case Token::Kind::Hash:
                if (inFraction) {
                    ++layout.fractionPlaceholders;
                    if (token.kind == Token::Kind::Zero) layout.minFractionDigits = layout.fractionPlaceholders;
                    break;
                }
                // Commas are held back until the next token shows their meaning: a further
                // placeholder makes them grouping, while the point or the end makes them scaling.
                if (trailingCommas > 0) layout.grouped = true;
                trailingCommas = 0;
                ++layout.integerPlaceholders;
                seenZero = seenZero || token.kind == Token::Kind::Zero;
                if (seenZero) ++layout.minIntegerDigits;
                break;
            case Token::Kind::Comma:
                if (!inFraction && layout.integerPlaceholders > 0) ++trailingCommas;
                break;
            case Token::Kind::Point:
                if (!inFraction) layout.thousandsScaling = trailingCommas;
                inFraction = true;
                break;
            case Token::Kind::Percent: ++layout.percents; break;
            case Token::Kind::Literal: break;
        }
    }
    // Without a point, the end of the section plays its part, so "0,," divides by a million.
    if (!inFraction) layout.thousandsScaling = trailingCommas;
    return layout;
}

void AppendDigit(std::string& out, const std::string& digits, int index, bool grouped) {
    out += digits[index];
    // Grouping counts the digits of the number, not the placeholders, so literals in between do
    // not shift the commas.
    int remaining = static_cast<int>(digits.size()) - 1 - index;
    if (grouped && remaining > 0 && remaining % 3 == 0) out += ',';
}

/// Integer digits fill the placeholders from the right; the leftmost placeholder
/// also takes any digits beyond the placeholder count.
std::string Render(const Section& section, const Layout& layout, const std::string& integer,
                   const std::string& fraction) {
    std::string out;
    int size = static_cast<int>(integer.size());
    // May be negative, in which case the leftmost placeholders print nothing.
    int overflow = size - layout.integerPlaceholders;
    int placeholder = 0;
    int fractionIndex = 0;
    bool inFraction = false;
    for (const Token& token : section) {
        switch (token.kind) {
            case Token::Kind::Zero:
            case Token::Kind::Hash:
                if (inFraction) {
                    if (fractionIndex < static_cast<int>(fraction.size())) out += fraction[fractionIndex];
                    ++fractionIndex;
                } else {
                    // For "1234" in "00" the overflow is 2: the first placeholder prints digits 0
                    // to 2, "123", and the second prints "4".
                    int last = placeholder + overflow;
                    for (int i = std::max(placeholder == 0 ? 0 : last, 0); i <= last; ++i)
                        AppendDigit(out, integer, i, layout.grouped);
                    ++placeholder;
                }
                break;
            case Token::Kind::Point:
                if (inFraction) break;
                inFraction = true;
                // With no integer placeholder the digits still have to appear before the point:
                // 12.5 in ".00" prints 12.50.
                if (layout.integerPlaceholders == 0)
                    for (int i = 0; i < size; ++i) AppendDigit(out, integer, i, layout.grouped);
                // The point is dropped when no fraction digits remain, so 5 in "0.##" prints 5.
                if (!fraction.empty()) out += '.';
                break;
            case Token::Kind::Percent: out += '%'; break;
            case Token::Kind::Literal: out += token.text; break;
            case Token::Kind::Comma: break;
        }
    }
    return out;
}

struct SectionText {
    std::string text;
    bool zero;  // the number rounded to zero under this section
};

SectionText FormatSection(DecimalNumber number, const Section& section) {
    Layout layout = Analyse(section);
    // Scaling comes before rounding, so the decimals apply to the displayed value: 1234567 in
    // "0,.0" becomes 1234.567 and prints 1234.6.
    if (!IsZero(number)) number.scale += 2 * layout.percents - 3 * layout.thousandsScaling;
    RoundToDigits(number, number.scale + layout.fractionPlaceholders);
    std::string integer = IntegerDigits(number);
    integer.insert(0, std::max(0, layout.minIntegerDigits - static_cast<int>(integer.size())), '0');
    // Taken at full width, then trimmed of optional trailing zeros: 1.5 in "0.0#" goes from "50"
    // to "5".
    std::string fraction = DigitRange(number, number.scale, number.scale + layout.fractionPlaceholders);
    while (static_cast<int>(fraction.size()) > layout.minFractionDigits && fraction.back() == '0') fraction.pop_back();
    return {Render(section, layout, integer, fraction), IsZero(number)};
}

std::string Custom(const DecimalNumber& number, std::string_view format) {
    std::vector<Section> sections = ParseSections(format);
    // A missing or empty section falls back to the first.
    auto pick = [&](size_t wanted) { return wanted < sections.size() && !sections[wanted].empty() ? wanted : 0; };
    // A first choice from the unrounded value; the section's own rounding may still turn the
    // number into zero.
    size_t chosen = pick(IsZero(number) ? 2 : number.negative ? 1 : 0);
    SectionText result = FormatSection(number, sections[chosen]);
    // -0.001 in "0.00;(0.00);none" starts in the negative section, rounds to zero there and is
    // formatted again as "none". The second pass starts from the unrounded number, as
    // FormatSection works on a copy.
    if (result.zero && pick(2) != chosen) {
        chosen = pick(2);
        result = FormatSection(number, sections[chosen]);
    }
    // Only the first section carries the minus sign; the others spell their own.
    bool minus = chosen == 0 && number.negative && !result.zero;
    return minus ? "-" + result.text : result.text;
}

}  // namespace

DecimalNumber FromSigned(long long value, int width) {
    // Negating in unsigned arithmetic gives the right magnitude even for the smallest long long,
    // whose signed negation would overflow.
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
    return FromMagnitude(magnitude, value < 0, static_cast<std::uint64_t>(value), width);
}

DecimalNumber FromUnsigned(unsigned long long value, int width) { return FromMagnitude(value, false, value, width); }

DecimalNumber FromSingle(float value) { return FromShortest(value, Source::Single); }

DecimalNumber FromDouble(double value) { return FromShortest(value, Source::Double); }

std::string FormatNumber(DecimalNumber number, std::string_view format) {
    if (format.empty()) format = "G";
    // Standard formats are tried first, so a lone letter is never custom text: an unknown one
    // throws in Standard.
    if (std::optional<StandardFormat> standard = ParseStandard(format))
        return Standard(std::move(number), *standard, format);
    return Custom(number, format);
}

}  // namespace Engine::detail
