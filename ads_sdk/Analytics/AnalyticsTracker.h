#pragma once
// The SDK's advert analytics: display, fill and failure events per advert kind
// (banners send nothing), the displayed-advert milestones ("ads_5" ... "ads_200",
// counted over the app's life under "qb_displayed_ads_count"), and the once-only
// phone event "no_tablet". Events go through FirebaseBinding.
//
// Threading: main thread only.

#include <set>
#include <string>

#include "ads_sdk/Ads/AdsInterfaces.h"

namespace Tollane::Quilbo {

class AnalyticsTracker {
public:
    static constexpr const char* kDisplayedAdsCountKey = "qb_displayed_ads_count";

    const std::set<int> trackedNumbers{5, 10, 25, 50, 75, 100, 200};

    void TrackDisplay(AdType type, const std::string& placement);
    void TrackFill(AdType type);
    void TrackAdFail(AdType type, const std::string& placement);
    /// The once-only "no_tablet" event when the device is not a tablet.
    void TrackNoTablet();
    bool IsLimitedAdTracking() const { return false; }
};

}  // namespace Tollane::Quilbo
