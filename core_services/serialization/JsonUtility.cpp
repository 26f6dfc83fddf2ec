/*
 * Spells text and numbers the way the framework's JSON wants them, checks number syntax, indents
 * finished JSON and decides which record fields take part in it. Text goes through AppendEscaped,
 * which adds no surrounding quotes; Escape wraps it for callers that want a new string, and
 * Enquote adds the quotes without escaping. Field selection reads the markers from JsonTypes.h,
 * and math values such as vectors and colors are reached through static tables of names and
 * accessors. The functions keep no state between calls, so they need no order among themselves,
 * except that text must be escaped before it is enquoted.
 */
#include "core_services/serialization/JsonUtility.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core_services/serialization/JsonTypes.h"
#include "core_services/utility/Utf8.h"

namespace Pelmark::Serialization::Json {
namespace {

// Every range here ends at or below 0xFFFF, which lets AppendUnicodeEscape manage with one
// four-digit escape and no surrogate pair.
bool NeedsUnicodeEscape(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x600 && c <= 0x604) || c == 0x70F ||
           (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x200C && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFF);
}

void AppendUnicodeEscape(std::string& out, char32_t c) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 15]);
}

}  // namespace

// Appends to out without clearing it. Unescaped bytes are not pushed singly: plainStart marks the
// start of a pending run, which is copied in one append when an escape interrupts it or the text
// ends.
void JsonUtility::AppendEscaped(std::string& out, std::string_view text) {
    // What a byte asks for: 0 copy it; 1 an escape of its own (ASCII); 2 a
    // multi-byte sequence that may be one of the escaped characters (its lead
    // byte starts one of their ranges). Other sequences are copied unchanged.
    static constexpr auto kClass = [] {
        std::array<unsigned char, 256> c{};
        for (int b = 0; b < 0x20; ++b) c[static_cast<std::size_t>(b)] = 1;
        c['"'] = c['\\'] = c[0x7F] = 1;
        // These are the UTF-8 lead bytes of the non-ASCII ranges in NeedsUnicodeEscape; U+2028,
        // for instance, is E2 80 A8. A range added there needs its lead byte here too, or its
        // characters are copied without ever being decoded.
        for (int lead : {0xC2, 0xD8, 0xDC, 0xE1, 0xE2, 0xEF}) c[static_cast<std::size_t>(lead)] = 2;
        return c;
    }();
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t plainStart = 0;
    std::size_t i = 0;
    while (true) {
        // Eight plain ASCII bytes at a time: none below 0x20, none with the top bit,
        // no quote, backslash or 0x7F.
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHigh = 0x8080808080808080ull;
        const auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
        // The bound keeps the eight-byte read inside the text; a shorter tail is left to the byte
        // loop below.
        while (i + 8 <= size) {
            std::uint64_t w;
            std::memcpy(&w, data + i, 8);
            // Each term leaves a top bit set when some byte matches: subtracting 0x20 borrows in a
            // byte below 0x20, and the XOR turns a sought character into a zero byte for hasZero.
            // A borrow can also mark a neighbor of a real match, so the word only tells that
            // something is there, and the byte loop finds where.
            const std::uint64_t special = (w & kHigh) | ((w - 0x20 * kOnes) & ~w & kHigh) | hasZero(w ^ ('"' * kOnes)) |
                                          hasZero(w ^ ('\\' * kOnes)) | hasZero(w ^ (0x7F * kOnes));
            if (special) break;
            i += 8;
        }
        while (i < size && kClass[static_cast<unsigned char>(data[i])] == 0) ++i;
        if (i >= size) break;
        const auto byte = static_cast<unsigned char>(data[i]);
        if (kClass[byte] == 2) {
            const auto d = Utility::Utf8::DecodeAt(text, i);
            if (d.valid && NeedsUnicodeEscape(d.codePoint)) {
                out.append(data + plainStart, i - plainStart);
                AppendUnicodeEscape(out, d.codePoint);
                // Moves the run past the escaped sequence. When nothing was escaped, plainStart
                // stays put and the sequence goes out with the run around it.
                plainStart = i + d.length;
            }
            i += d.length;  // malformed bytes are copied as they are
            continue;
        }
        // Flushes the pending run before the escape, which keeps the output in the order of the
        // input.
        out.append(data + plainStart, i - plainStart);
        switch (byte) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case 0x08: out += "\\b"; break;
            case 0x0C: out += "\\f"; break;
            case 0x0A: out += "\\n"; break;
            case 0x0D: out += "\\r"; break;
            case 0x09: out += "\\t"; break;
            default: AppendUnicodeEscape(out, byte); break;
        }
        plainStart = ++i;
    }
    // Writes the last run; for text with nothing to escape this is the whole input in a single
    // append.
    out.append(data + plainStart, size - plainStart);
}

std::string JsonUtility::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    AppendEscaped(out, text);
    return out;
}

// Does not look at the content: a quote or backslash inside must already be escaped, or the result
// is not a valid JSON string.
std::string JsonUtility::Enquote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    out.append(text);
    out.push_back('"');
    return out;
}

// Walks the JSON number grammar once, from left to right, and accepts only if that consumes the
// whole text. Empty text, "+1", ".5" and "1." all fail at a missing digit.
bool JsonUtility::IsValidJsonNumber(std::string_view t) {
    std::size_t i = 0;
    const auto digit = [&](std::size_t at) { return at < t.size() && t[at] >= '0' && t[at] <= '9'; };
    if (i < t.size() && t[i] == '-') ++i;
    if (!digit(i)) return false;
    // A leading zero stands alone as the whole part, so "01" stops at index 1 and fails the final
    // length check, while "0.1" passes.
    if (t[i] == '0') ++i;
    else while (digit(i)) ++i;
    if (i < t.size() && t[i] == '.') {
        ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    return i == t.size();
}

// Formats with at most digits significant digits, dropping trailing zeros and choosing fixed or
// scientific form by the exponent. With digits 7, 1234.5 prints as 1.234500e+03, is reduced to
// mantissa "12345" and exponent 3, and comes out as "1234.5".
std::string JsonUtility::FormatGeneral(double value, int digits) {
    // The words for NaN and the infinities are not JSON numbers; IsValidJsonNumber rejects them.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Negative zero compares equal to 0 too, so its sign is dropped.
    if (value == 0) return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);  // correctly rounded: d.ddddde+XX
    std::string mantissa;
    bool negative = false;
    const char* p = buffer;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') mantissa.push_back(*p);
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();

    std::string out;
    if (negative) out.push_back('-');
    // The exponent is read after rounding, so a carry counts: with digits 7, 9999999.9 rounds to
    // 1.000000e+07 and is written "1E+07". On the small side 0.00001 stays fixed and 0.000001
    // becomes "1E-06".
    if (exponent < -5 || exponent >= digits) {
        out.push_back(mantissa[0]);
        if (mantissa.size() > 1) {
            out.push_back('.');
            out.append(mantissa, 1);
        }
        out.push_back('E');
        out.push_back(exponent < 0 ? '-' : '+');
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) out.push_back('0');
        out += std::to_string(magnitude);
    } else if (exponent < 0) {
        out += "0.";
        // The first significant digit sits at place -exponent, so 0.00012 with exponent -4 takes
        // three zeros before "12".
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += mantissa;
    } else {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        // Puts back the zeros trimmed from a whole number: 1200 has mantissa "12" and whole 4, so
        // two are appended.
        if (mantissa.size() <= whole) {
            out += mantissa;
            out.append(whole - mantissa.size(), '0');
        } else {
            out.append(mantissa, 0, whole);
            out.push_back('.');
            out.append(mantissa, whole);
        }
    }
    return out;
}

// Expects compact, well-formed JSON. Whitespace outside strings is copied through on top of the
// added layout, and an empty object or array still gets its line breaks.
std::string JsonUtility::PrettyPrintJson(std::string_view compact) {
    std::string out;
    out.reserve(compact.size() * 2);
    int indent = 0;
    bool inString = false;
    std::size_t backslashes = 0;
    const auto newline = [&](int level) {
        out.push_back('\n');
        if (level > 0) out.append(static_cast<std::size_t>(level), '\t');
    };
    for (const char c : compact) {
        if (inString) {
            out.push_back(c);
            // A quote closes the string only after an even number of backslashes: in \" the quote
            // is escaped, in \\" the pair is one literal backslash and the quote ends the string.
            if (c == '"' && backslashes % 2 == 0) inString = false;
            backslashes = c == '\\' ? backslashes + 1 : 0;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                backslashes = 0;
                out.push_back(c);
                break;
            case '{':
            case '[':
                out.push_back(c);
                newline(++indent);
                break;
            case '}':
            case ']':
                newline(--indent);
                out.push_back(c);
                break;
            case ',':
                out.push_back(c);
                newline(indent);
                break;
            case ':':
                out += ": ";
                break;
            default: out.push_back(c);
        }
    }
    return out;
}

// The exclusion marker is tested first and therefore beats every including one. A field without a
// type, or of the Event kind, is refused whatever its markers.
bool JsonUtility::IsSerializable(const Engine::FieldInfo& field) {
    if (!field.type || field.type->kind == Engine::ValueKind::Event) return false;
    if (field.HasMarker(Markers::kDontSerializeToJson)) return false;
    if (field.isPublic) return !field.HasMarker(Markers::kNonSerialized) || field.HasMarker(Markers::kSerializeToJson);
    return field.HasMarker(Markers::kSerializeField) || field.HasMarker(Markers::kSerializeToJson);
}

// Keeps the order of AllFields. The result holds non-owning pointers, usable only as long as the
// field descriptions live.
std::vector<const Engine::FieldInfo*> JsonUtility::GetSerializableFields(const Engine::TypeInfo& type) {
    std::vector<const Engine::FieldInfo*> out;
    for (const Engine::FieldInfo* f : type.AllFields())
        if (IsSerializable(*f)) out.push_back(f);
    return out;
}

namespace {

// With the member as a template argument, each instantiation is an ordinary function from void* to
// float*, so differing types fit in one constexpr table. The pointer must really address a T;
// nothing checks it.
template <typename T, float T::*Member>
float* MemberOf(void* value) {
    return &(static_cast<T*>(value)->*Member);
}

}  // namespace

// The spans view static arrays, so they stay valid after the call. Any kind without a table yields
// an empty span, which lets a caller tell math values from others. The kind passed must match the
// object later given to the accessors.
std::span<const JsonUtility::MathField> JsonUtility::MathFields(Engine::ValueKind kind) {
    using namespace Engine;
    static constexpr MathField kVector2[] = {{"x", MemberOf<Vector2, &Vector2::x>}, {"y", MemberOf<Vector2, &Vector2::y>}};
    static constexpr MathField kVector3[] = {{"x", MemberOf<Vector3, &Vector3::x>},
                                             {"y", MemberOf<Vector3, &Vector3::y>},
                                             {"z", MemberOf<Vector3, &Vector3::z>}};
    static constexpr MathField kVector4[] = {{"x", MemberOf<Vector4, &Vector4::x>},
                                             {"y", MemberOf<Vector4, &Vector4::y>},
                                             {"z", MemberOf<Vector4, &Vector4::z>},
                                             {"w", MemberOf<Vector4, &Vector4::w>}};
    static constexpr MathField kQuaternion[] = {{"x", MemberOf<Quaternion, &Quaternion::x>},
                                                {"y", MemberOf<Quaternion, &Quaternion::y>},
                                                {"z", MemberOf<Quaternion, &Quaternion::z>},
                                                {"w", MemberOf<Quaternion, &Quaternion::w>}};
    static constexpr MathField kColor[] = {{"r", MemberOf<Color, &Color::r>},
                                           {"g", MemberOf<Color, &Color::g>},
                                           {"b", MemberOf<Color, &Color::b>},
                                           {"a", MemberOf<Color, &Color::a>}};
    static constexpr MathField kRect[] = {{"x", MemberOf<Rect, &Rect::x>},
                                          {"y", MemberOf<Rect, &Rect::y>},
                                          {"width", MemberOf<Rect, &Rect::width>},
                                          {"height", MemberOf<Rect, &Rect::height>}};
    switch (kind) {
        case ValueKind::Vector2: return kVector2;
        case ValueKind::Vector3: return kVector3;
        case ValueKind::Vector4: return kVector4;
        case ValueKind::Quaternion: return kQuaternion;
        case ValueKind::Color: return kColor;
        case ValueKind::Rect: return kRect;
        default: return {};
    }
}

}  // namespace Pelmark::Serialization::Json
