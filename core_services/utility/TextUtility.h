#pragma once
// Text casing with culture rules (ICU) and right-to-left detection, over UTF-8.
// Culture names are language tags such as "en-US" or "tr-TR"; an empty name
// means the current culture (SetCurrentCulture, "en-US" until set).
// Thread-safe.

#include <cstddef>
#include <string>
#include <string_view>

namespace Pelmark::Utility {

enum class TextCaseFormat { Raw, UpperCase, LowerCase, SentenceCase, TitleCase };

class TextUtility {
public:
    /// Throws std::invalid_argument("Unsupported TextCaseFormat") for a value outside the enumeration.
    static std::string ToCase(std::string_view text, TextCaseFormat format, std::string_view culture = {});
    /// Each delimited piece gets its first non-blank character upper-cased and the rest
    /// lower-cased; the text is trimmed at both ends first.
    static std::string ToSentenceCase(std::string_view text, std::string_view delimiter = ".",
                                      std::string_view culture = {});
    /// Lower-cases with the culture, then capitalises every word with the current culture's rules.
    static std::string ToTitleCase(std::string_view text, std::string_view culture = {});
    static std::string ToUpper(std::string_view text, std::string_view culture = {});
    static std::string ToLower(std::string_view text, std::string_view culture = {});
    /// Applies only the case format (line layout is left to the label).
    static std::string GetNonWrappedVisualStringFromBdiString(std::string_view text, bool rightToLeft,
                                                             TextCaseFormat format, std::string_view culture = {});

    /// Whether any code point is of bidirectional class R or AL (within U+05BE..U+10B7F).
    /// Malformed UTF-8 is a soft failure; when it is only reported the answer is false.
    static bool IsAnyCharacterRightToLeft(std::string_view text);
    /// The same test for the code point starting at byte `index`.
    static bool IsCharacterRAndAlCat(std::string_view text, std::size_t index);
    static bool IsRightToLeftCodePoint(char32_t codePoint);

    /// The culture's decimal separator ("." for en-US, "," for de-DE).
    static std::string DecimalSeparator(std::string_view culture = {});

    static void SetCurrentCulture(std::string culture);
    static std::string CurrentCulture();
};

}  // namespace Pelmark::Utility
