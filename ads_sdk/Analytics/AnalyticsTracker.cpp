/*
 * Turns advert displays, fills and failures into analytics events and keeps a stored count of
 * displays for the milestone events. Banners leave before anything is sent or counted.
 */
#include "ads_sdk/Analytics/AnalyticsTracker.h"

#include "ads_sdk/Firebase/FirebaseBinding.h"
#include "ads_sdk/Probes/AndroidUtils.h"
#include "engine/prefs/PlayerPrefs.h"

namespace Tollane::Quilbo {

void AnalyticsTracker::TrackDisplay(AdType type, const std::string& placement) {
    if (type == AdType::banner) return;
    FirebaseBinding::LogEvent("ad", {{"ad_type", ToString(type)}, {"ad_location", placement}});
    if (type == AdType::rewarded) FirebaseBinding::LogEvent("ad_video", {{"ad_location", placement}});
    // The stored count grows by one per display, so a milestone is met by equality: a stored 4
    // becomes 5 and sends "ads_5", while the next display gives 6, which is not in the set.
    int count = Engine::PlayerPrefs::GetInt(kDisplayedAdsCountKey, 0) + 1;
    Engine::PlayerPrefs::SetInt(kDisplayedAdsCountKey, count);
    if (trackedNumbers.count(count)) FirebaseBinding::LogEvent("ads_" + std::to_string(count));
}

void AnalyticsTracker::TrackFill(AdType type) {
    if (type == AdType::banner) return;
    FirebaseBinding::LogEvent("ad_fill", {{"ad_type", ToString(type)}});
}

void AnalyticsTracker::TrackAdFail(AdType type, const std::string& placement) {
    if (type == AdType::banner) return;
    FirebaseBinding::LogEvent("ad_fail", {{"ad_type", ToString(type)}, {"ad_location", placement}});
}

void AnalyticsTracker::TrackNoTablet() {
    if (!AndroidUtils::IsTablet()) FirebaseBinding::LogEventOnce("no_tablet");
}

}  // namespace Tollane::Quilbo
