/*
 * Returns a static string for each enumerated unit; a number cast from outside the enumeration
 * falls past the switch to "Unknown".
 */
#include "cross_promotion/CrossPromoTypes.h"

namespace Pelmark::CrossPromo {

const char* AdUnitName(AdUnit unit) {
    switch (unit) {
        case AdUnit::EmbeddedSquare: return "EmbeddedSquare";
        case AdUnit::Banner: return "Banner";
        case AdUnit::Interstitial: return "Interstitial";
        case AdUnit::Rewarded: return "Rewarded";
    }
    return "Unknown";
}

}  // namespace Pelmark::CrossPromo
