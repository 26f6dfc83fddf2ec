#pragma once
// The bidirectional-text reorderer (GNU FriBidi): logical to visual order with
// Arabic joining, shaping into presentation forms and lam-alef ligatures. Each
// line is reordered on its own; line breaks stay where they are.
//
// The shaping data ("Localization/bidiShapingData") is kept as given: the
// decomposition map (code -> text) and the composition map (text -> character).
//
// Threading: LogicalToVisual is a pure function, safe from any thread; the
// shaping data is set on the main thread at the localization service's start.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace Pelmark::Localization {

struct BidiData {
    std::map<std::uint16_t, std::string> decomposition;
    std::map<std::string, std::string> composition;
};

class BidiReorderer {
public:
    static std::string LogicalToVisual(std::string_view text);
    /// Whether the first code point of `text` is right-to-left (class R or AL).
    static bool StartsRightToLeft(std::string_view text);
    /// Whether any code point is right-to-left (class R or AL).
    static bool HasRightToLeft(std::string_view text);

    static void SetShapingData(BidiData data);
    static const BidiData& ShapingData();
};

}  // namespace Pelmark::Localization
