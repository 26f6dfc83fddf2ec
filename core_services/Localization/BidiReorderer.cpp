/*
 * Splits UTF-8 text at line feeds, decodes each line to code points, lets FriBidi put them in
 * visual order and encodes the result back to UTF-8. The direction queries use the same decoding
 * but look only at character types. The shaping data sits beside this in one static object that
 * the setter replaces whole.
 */
#include "core_services/Localization/BidiReorderer.h"

#include <fribidi.h>

#include <vector>

#include "core_services/utility/Utf8.h"

namespace Pelmark::Localization {
namespace {

BidiData& Data() {
    static BidiData data;
    return data;
}

bool IsRightToLeft(char32_t codePoint) {
    FriBidiCharType type = fribidi_get_bidi_type(static_cast<FriBidiChar>(codePoint));
    return type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL;
}

// Malformed input becomes U+FFFD, and the index moves on by the decoded length, so the rest of the
// line is still read.
std::vector<FriBidiChar> Decode(std::string_view text) {
    std::vector<FriBidiChar> codePoints;
    for (std::size_t i = 0; i < text.size();) {
        auto decoded = Utility::Utf8::DecodeAt(text, i);
        codePoints.push_back(decoded.valid ? decoded.codePoint : 0xFFFD);
        i += decoded.length;
    }
    return codePoints;
}

std::string ReorderLine(std::string_view line) {
    std::vector<FriBidiChar> logical = Decode(line);
    if (logical.empty()) return {};
    std::vector<FriBidiChar> visual(logical.size() + 1);
    // The neutral start value lets FriBidi take the base direction from the line's own first
    // strong character, so neighbouring lines can differ.
    FriBidiParType direction = FRIBIDI_PAR_ON;
    // Zero means failure; the line then stays in logical order.
    if (!fribidi_log2vis(logical.data(), static_cast<FriBidiStrIndex>(logical.size()), &direction, visual.data(),
                         nullptr, nullptr, nullptr))
        return std::string(line);
    std::string out;
    // Shaping may join characters into ligatures; the gaps it leaves are zero-width no-breaks.
    for (std::size_t i = 0; i < logical.size(); ++i)
        if (visual[i] != 0xFEFF) Utility::Utf8::Append(out, visual[i]);
    return out;
}

}  // namespace

std::string BidiReorderer::LogicalToVisual(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    // "a\n" yields "a", the break, then an empty last piece, so a trailing break survives.
    while (true) {
        std::size_t end = text.find('\n', start);
        out += ReorderLine(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

bool BidiReorderer::StartsRightToLeft(std::string_view text) {
    return !text.empty() && IsRightToLeft(Utility::Utf8::DecodeAt(text, 0).codePoint);
}

bool BidiReorderer::HasRightToLeft(std::string_view text) {
    for (FriBidiChar c : Decode(text))
        if (IsRightToLeft(c)) return true;
    return false;
}

void BidiReorderer::SetShapingData(BidiData data) { Data() = std::move(data); }
const BidiData& BidiReorderer::ShapingData() { return Data(); }

}  // namespace Pelmark::Localization
