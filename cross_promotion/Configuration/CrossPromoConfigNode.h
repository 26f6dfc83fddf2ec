#pragma once
// The configuration node "CrossPromo" of the framework configuration.
#include <string>

#include "core_services/config/ConfigNode.h"
#include "cross_promotion/CrossPromoTypes.h"

namespace Pelmark::CrossPromo::Configuration {

class CrossPromoConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* ConfigNodeKey = "CrossPromo";
    std::string Key() const override { return ConfigNodeKey; }

    /// Full type name of the waterfall source to create.
    std::string waterfallsSource;
    EmbeddedSquareAdUnitConfiguration embeddedSquareConfiguration;
    BannerAdUnitConfiguration bannerConfiguration;
    InterstitialConfiguration interstitialConfiguration;
    RewardedConfiguration rewardedConfiguration;
    std::string iosSchemaTranslationUrl = "https://content.pelmark.example/crosspromo/ios_schemes.csv";
    int maximumConcurrentDownloads = 3;
};

}  // namespace Pelmark::CrossPromo::Configuration
