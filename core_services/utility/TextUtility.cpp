#include "core_services/utility/TextUtility.h"

#include <mutex>
#include <stdexcept>
#include <vector>

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "core_services/logging/Exceptions.h"
#include "core_services/utility/Utf8.h"

namespace Pelmark::Utility {
namespace {

std::mutex& CultureMutex() {
    static std::mutex mutex;
    return mutex;
}
std::string& CultureSlot() {
    static std::string culture = "en-US";
    return culture;
}

icu::Locale LocaleOf(std::string_view culture) {
    const std::string name = culture.empty() ? TextUtility::CurrentCulture() : std::string(culture);
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(name, status);
    if (U_FAILURE(status)) return icu::Locale::getRoot();
    return locale;
}

std::string ToUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

icu::UnicodeString FromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

bool IsBlank(char32_t cp) { return u_isUWhiteSpace(static_cast<UChar32>(cp)); }

std::string_view Trim(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto d = Utf8::DecodeAt(text, begin);
        if (!d.valid || !IsBlank(d.codePoint)) break;
        begin += d.length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        auto d = Utf8::DecodeAt(text, start);
        if (!d.valid || !IsBlank(d.codePoint)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string HexDump(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i) out.push_back(' ');
        const auto byte = static_cast<unsigned char>(text[i]);
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 15]);
    }
    return out;
}

}  // namespace

void TextUtility::SetCurrentCulture(std::string culture) {
    std::lock_guard lock(CultureMutex());
    CultureSlot() = std::move(culture);
}

std::string TextUtility::CurrentCulture() {
    std::lock_guard lock(CultureMutex());
    return CultureSlot();
}

std::string TextUtility::DecimalSeparator(std::string_view culture) {
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(LocaleOf(culture), status);
    if (U_FAILURE(status)) return ".";
    std::string separator = ToUtf8(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
    return separator.empty() ? "." : separator;
}

std::string TextUtility::ToUpper(std::string_view text, std::string_view culture) {
    icu::UnicodeString u = FromUtf8(text);
    return ToUtf8(u.toUpper(LocaleOf(culture)));
}

std::string TextUtility::ToLower(std::string_view text, std::string_view culture) {
    icu::UnicodeString u = FromUtf8(text);
    return ToUtf8(u.toLower(LocaleOf(culture)));
}

std::string TextUtility::ToTitleCase(std::string_view text, std::string_view culture) {
    icu::UnicodeString u = FromUtf8(text);
    u.toLower(LocaleOf(culture));
    u.toTitle(nullptr, LocaleOf({}));
    return ToUtf8(u);
}

std::string TextUtility::ToSentenceCase(std::string_view text, std::string_view delimiter, std::string_view culture) {
    const std::string_view trimmed = Trim(text);
    if (text.empty() || trimmed.empty() || delimiter.empty()) return std::string(text);
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0;;) {
        const auto next = trimmed.find(delimiter, at);
        if (next == std::string_view::npos) {
            pieces.push_back(trimmed.substr(at));
            break;
        }
        pieces.push_back(trimmed.substr(at, next - at));
        at = next + delimiter.size();
    }
    const bool endsWithDelimiter = trimmed.size() >= delimiter.size() &&
                                   trimmed.substr(trimmed.size() - delimiter.size()) == delimiter;
    if (endsWithDelimiter) pieces.pop_back();

    std::string out;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const std::string_view piece = pieces[p];
        std::size_t first = 0;
        while (first < piece.size()) {
            auto d = Utf8::DecodeAt(piece, first);
            if (!d.valid || !IsBlank(d.codePoint)) break;
            first += d.length;
        }
        if (first < piece.size()) {
            const auto d = Utf8::DecodeAt(piece, first);
            out.append(piece.substr(0, first));
            out += ToUpper(piece.substr(first, d.length), culture);
            out += ToLower(piece.substr(first + d.length), culture);
        }
        if (p + 1 < pieces.size() || endsWithDelimiter) out.append(delimiter);
    }
    return out;
}

std::string TextUtility::ToCase(std::string_view text, TextCaseFormat format, std::string_view culture) {
    switch (format) {
        case TextCaseFormat::Raw: return std::string(text);
        case TextCaseFormat::UpperCase: return ToUpper(text, culture);
        case TextCaseFormat::LowerCase: return ToLower(text, culture);
        case TextCaseFormat::SentenceCase: return ToSentenceCase(text, ".", culture);
        case TextCaseFormat::TitleCase: return ToTitleCase(text, culture);
    }
    throw std::invalid_argument("Unsupported TextCaseFormat (format)");
}

std::string TextUtility::GetNonWrappedVisualStringFromBdiString(std::string_view text, bool, TextCaseFormat format,
                                                                std::string_view culture) {
    return ToCase(text, format, culture);
}

bool TextUtility::IsRightToLeftCodePoint(char32_t cp) {
    if (cp < 0x05BE || cp > 0x10B7F) return false;
    const UCharDirection direction = u_charDirection(static_cast<UChar32>(cp));
    return direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
}

bool TextUtility::IsCharacterRAndAlCat(std::string_view text, std::size_t index) {
    if (index >= text.size()) return false;
    const auto d = Utf8::DecodeAt(text, index);
    return d.valid && IsRightToLeftCodePoint(d.codePoint);
}

bool TextUtility::IsAnyCharacterRightToLeft(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto d = Utf8::DecodeAt(text, i);
        if (!d.valid) {
            Exceptions::Throw(std::runtime_error(
                "Exception in Right-To-Left text validation.\nOriginal string:\n" + std::string(text) +
                "\nHex string dump:\n" + HexDump(text) + "\nInner exception:\n" + "Malformed UTF-8 sequence at byte " +
                std::to_string(i)));
            return false;
        }
        if (IsRightToLeftCodePoint(d.codePoint)) return true;
        i += d.length;
    }
    return false;
}

}  // namespace Pelmark::Utility
