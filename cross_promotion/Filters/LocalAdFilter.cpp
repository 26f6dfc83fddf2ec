/*
 * Only the bundle id decides; the catch-all turns a failing platform query into a shown advert
 * instead of an exception.
 */
#include "cross_promotion/Filters/LocalAdFilter.h"

#include "platform/device/Device.h"

namespace Pelmark::CrossPromo {

bool LocalAdFilter::CanShowAd(const AdFilterArgs& args) {
    try {
        return !::Platform::Device::Current().activity().HasLaunchIntentForPackage(args.bundleId);
    } catch (...) {
        return true;
    }
}

}  // namespace Pelmark::CrossPromo
