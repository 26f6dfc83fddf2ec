#pragma once
// The plain types of cross-promotion: advert units, their configurations, the
// description of one shown creative, the filter's arguments and one creative as
// a waterfall source delivers it.
//
// Threading: plain values; no shared state.
#include <map>
#include <string>

namespace Pelmark::CrossPromo {

enum class AdUnit : int { EmbeddedSquare = 0, Banner = 1, Interstitial = 2, Rewarded = 3 };

/// The unit's name as the log lines write it ("EmbeddedSquare", "Banner", ...).
const char* AdUnitName(AdUnit unit);

/// What the embedded square does after a click.
enum class EmbeddedSquareBehaviourOnClick : int { DoNothing = 0, ShowNextVideo = 1, Hide = 2 };

/// One advert unit's settings.
class AdUnitConfiguration {
public:
    virtual ~AdUnitConfiguration() = default;
    std::string defaultPlacementIdentifier = "default";
    int adsDownloadedInAdvance = 1;
};

class EmbeddedSquareAdUnitConfiguration : public AdUnitConfiguration {
public:
    EmbeddedSquareAdUnitConfiguration() { adsDownloadedInAdvance = 2; }
    EmbeddedSquareBehaviourOnClick behaviourOnClick = EmbeddedSquareBehaviourOnClick::ShowNextVideo;
};
class BannerAdUnitConfiguration : public AdUnitConfiguration {};
class InterstitialConfiguration : public AdUnitConfiguration {};
class RewardedConfiguration : public AdUnitConfiguration {};

/// One shown creative, handed by value to the impression and click targets.
struct DisplayedAdInfo {
    std::string placementIdentifier;
    std::string creationId;
    std::string promotedAppId;
    std::string promotedAppName;
    std::string clickTrackingUrl;
    std::string impressionTrackingUrl;
    std::string promotedMediaType;
};

/// What a filter is asked about one creative.
struct AdFilterArgs {
    std::string bundleId;
    std::string numericId;
    std::string advertisingIdentifier;
    std::string idfv;
    std::string name;
};

/// One creative as a waterfall source delivers it.
struct WaterfallEntry {
    std::string internalId;
    std::string targetPlacement;
    std::string hostAssetUrl;
    std::map<std::string, std::string> contentAssetsUrl;
    std::string impressionUrl;
    std::string clickUrl;
    std::string displayName;
    std::string creationId;
    std::string mediaType;
};

}  // namespace Pelmark::CrossPromo
