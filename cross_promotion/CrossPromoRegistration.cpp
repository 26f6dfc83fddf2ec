/*
 * Describes the library's classes, enums and interfaces to the engine's type registry under fixed
 * text names. The service relies on these entries when it starts: it finds the waterfall source by
 * the name in the configuration, and it collects the impression and click targets by asking which
 * registered types implement their interfaces. A type left out here is therefore not found, even
 * though it compiles.
 */
#include "cross_promotion/CrossPromoRegistration.h"

#include "core_services/Initialization/CoreService.h"
#include "cross_promotion/CrossPromoService.h"
#include "cross_promotion/Ostrel/OstrelConnector.h"
#include "cross_promotion/Targets/DefaultTargets.h"
#include "cross_promotion/Units/AdvertUnits.h"
#include "engine/core/TypeRegistry.h"

namespace Pelmark::CrossPromo {

using Engine::TypeRegistry;

// The attributes place the service in the start order. InitializeService starts the waterfall
// source as its last step, so this place also decides when the source begins its work.
void RegisterCrossPromoServiceTypes() {
    TypeRegistry::Class<CrossPromoService>("Pelmark.CrossPromo.CrossPromoService")
        .Base<CoreService>()
        .Attribute(RequiredServicesAttribute{{"Pelmark.Assets.IAssetsService"}})
        .Attribute(InitializeAfterServicesAttribute{{"Pelmark.Privacy.IConsentService"}})
        // A missing or unusable waterfall source leaves the service without adverts, the game goes on.
        .Attribute(Initialization::ServiceInitializationConfigurationAttribute{false});
}

void RegisterCrossPromoTypes() {
    // With the start sequence given in the header this is the second call, so registering the
    // service class again has to stay harmless.
    RegisterCrossPromoServiceTypes();
    // The receivers of the native web views' messages.
    TypeRegistry::Class<BannerCommunication>("Pelmark.CrossPromo.BannerCommunication")
        .Base<Engine::MonoBehaviour>()
        .Method<&BannerCommunication::OnBannerFailedToShow>("OnBannerFailedToShow")
        .Method<&BannerCommunication::OnBannerShown>("OnBannerShown")
        .Method<&BannerCommunication::OnBannerClicked>("OnBannerClicked")
        .Method<&BannerCommunication::OnBannerOverriden>("OnBannerOverriden")
        .Method<&BannerCommunication::OnBannerUnloaded>("OnBannerUnloaded");
    // The text names are separate from the C++ names. Renaming a member function leaves its
    // registered name as it was, while editing the text changes what a lookup by name finds.
    TypeRegistry::Class<InterstitialCommunication>("Pelmark.CrossPromo.InterstitialCommunication")
        .Base<Engine::MonoBehaviour>()
        .Method<&InterstitialCommunication::OnAdFailedToShow>("OnAdFailedToShow")
        .Method<&InterstitialCommunication::OnAdShown>("OnAdShown")
        .Method<&InterstitialCommunication::OnAdClicked>("OnAdClicked")
        .Method<&InterstitialCommunication::OnAdHidden>("OnAdHidden");
    // The texts are the registered names of the values, so a new AdUnit value needs a line here as
    // well as a case in both switches of CrossPromoService.
    TypeRegistry::Enum<AdUnit>("Pelmark.CrossPromo.AdUnit", {{"EmbeddedSquare", AdUnit::EmbeddedSquare},
                                                              {"Banner", AdUnit::Banner},
                                                              {"Interstitial", AdUnit::Interstitial},
                                                              {"Rewarded", AdUnit::Rewarded}});
    TypeRegistry::Enum<EmbeddedSquareBehaviourOnClick>(
        "Pelmark.CrossPromo.EmbeddedSquareBehaviourOnClick",
        {{"DoNothing", EmbeddedSquareBehaviourOnClick::DoNothing},
         {"ShowNextVideo", EmbeddedSquareBehaviourOnClick::ShowNextVideo},
         {"Hide", EmbeddedSquareBehaviourOnClick::Hide}});
    // These two fields serve each unit: the first is the placement used when a caller names none,
    // the second the number of prefetch steps each queue runs when it is filled.
    TypeRegistry::Class<AdUnitConfiguration>("Pelmark.CrossPromo.AdUnitConfiguration")
        .Field<&AdUnitConfiguration::defaultPlacementIdentifier>("defaultPlacementIdentifier")
        .Field<&AdUnitConfiguration::adsDownloadedInAdvance>("adsDownloadedInAdvance");
    TypeRegistry::Class<EmbeddedSquareAdUnitConfiguration>("Pelmark.CrossPromo.EmbeddedSquareAdUnitConfiguration")
        .Base<AdUnitConfiguration>()
        .Field<&EmbeddedSquareAdUnitConfiguration::behaviourOnClick>("behaviourOnClick");
    // Banner, interstitial and rewarded register no fields of their own here; they get the two
    // shared ones through the base.
    TypeRegistry::Class<BannerAdUnitConfiguration>("Pelmark.CrossPromo.BannerAdUnitConfiguration")
        .Base<AdUnitConfiguration>();
    TypeRegistry::Class<InterstitialConfiguration>("Pelmark.CrossPromo.InterstitialConfiguration")
        .Base<AdUnitConfiguration>();
    TypeRegistry::Class<RewardedConfiguration>("Pelmark.CrossPromo.RewardedConfiguration").Base<AdUnitConfiguration>();
    using Configuration::CrossPromoConfigNode;
    // InitializeService reads this node. waterfallsSource has to hold the registered name of a
    // type that implements IWaterfallsSource, for example
    // "Pelmark.CrossPromo.Ostrel.OstrelWaterfallSource" from the end of this function.
    TypeRegistry::Class<CrossPromoConfigNode>("Pelmark.CrossPromo.Configuration.CrossPromoConfigNode")
        .Base<Config::ConfigNode>()
        .Field<&CrossPromoConfigNode::waterfallsSource>("waterfallsSource")
        .Field<&CrossPromoConfigNode::embeddedSquareConfiguration>("embeddedSquareConfiguration")
        .Field<&CrossPromoConfigNode::bannerConfiguration>("bannerConfiguration")
        .Field<&CrossPromoConfigNode::interstitialConfiguration>("interstitialConfiguration")
        .Field<&CrossPromoConfigNode::rewardedConfiguration>("rewardedConfiguration")
        .Field<&CrossPromoConfigNode::iosSchemaTranslationUrl>("iosSchemaTranslationUrl")
        .Field<&CrossPromoConfigNode::maximumConcurrentDownloads>("maximumConcurrentDownloads");
    // The three interfaces need entries of their own. Without the first the service refuses to
    // start, and without one of the other two its list of targets stays empty.
    TypeRegistry::Interface<IWaterfallsSource>("Pelmark.CrossPromo.IWaterfallsSource");
    TypeRegistry::Interface<IImpressionTarget>("Pelmark.CrossPromo.IImpressionTarget");
    TypeRegistry::Interface<IClickTarget>("Pelmark.CrossPromo.IClickTarget");
    // Registering a concrete target is enough to put it to use: the service creates one instance
    // of each and asks them in order of priority, so no list has to be extended elsewhere.
    TypeRegistry::Class<DefaultImpressionTarget>("Pelmark.CrossPromo.DefaultImpressionTarget")
        .Implements<IImpressionTarget>();
    TypeRegistry::Class<RedirectAndOpenStoreClickTarget>("Pelmark.CrossPromo.RedirectAndOpenStoreClickTarget")
        .Implements<IClickTarget>();
    TypeRegistry::Class<DefaultClickTarget>("Pelmark.CrossPromo.DefaultClickTarget").Implements<IClickTarget>();

    using Ostrel::OstrelConfigNode;
    // KeyField is registered as "Key", the only field in this function whose registered name
    // differs from its member name.
    TypeRegistry::Class<OstrelConfigNode>("Pelmark.CrossPromo.Ostrel.OstrelConfigNode")
        .Base<Config::ConfigNode>()
        .Field<&OstrelConfigNode::KeyField>("Key")
        .Field<&OstrelConfigNode::serviceUrl>("serviceUrl")
        .Field<&OstrelConfigNode::appStoreId>("appStoreId")
        .Field<&OstrelConfigNode::useDifferentAppIdInEditor>("useDifferentAppIdInEditor")
        .Field<&OstrelConfigNode::applicationIdentifier>("applicationIdentifier")
        .Field<&OstrelConfigNode::editorIdfa>("editorIdfa")
        .Field<&OstrelConfigNode::bannerHtmlContainer>("bannerHtmlContainer")
        .Field<&OstrelConfigNode::queryForBanners>("queryForBanners")
        .Field<&OstrelConfigNode::queryForEmbeddedSquare>("queryForEmbeddedSquare")
        .Field<&OstrelConfigNode::queryForInterstitials>("queryForInterstitials")
        .Field<&OstrelConfigNode::queryForRewarded>("queryForRewarded");
    // Registration alone does not select this source; it is created only when the configuration
    // names it.
    TypeRegistry::Class<Ostrel::OstrelWaterfallSource>("Pelmark.CrossPromo.Ostrel.OstrelWaterfallSource")
        .Implements<IWaterfallsSource>();
    // Joins DefaultImpressionTarget as a second impression target. Their Priority() values decide
    // which is asked first, and the other is asked only if that one fails or does not handle the
    // impression.
    TypeRegistry::Class<Ostrel::OstrelImpressionTarget>("Pelmark.CrossPromo.Ostrel.OstrelImpressionTarget")
        .Implements<IImpressionTarget>();
}

}  // namespace Pelmark::CrossPromo
