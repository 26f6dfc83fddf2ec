#pragma once
// CrossPromoService: the framework service that hands out the publisher's own
// promotional adverts for four units (embedded square, banner, interstitial,
// rewarded). It reads the node "CrossPromo", creates the waterfall source named
// there, keeps one controller per unit, filters out adverts for installed apps
// and offers impressions and clicks to its targets, highest priority first.
//
//   auto cp = Pelmark::Core::GetService<Pelmark::CrossPromo::CrossPromoService>();
//   if (cp && cp->IsAdAvailable(AdUnit::Interstitial)) auto ad = cp->GetAd<Interstitial>();
//
// Every query answers "no advert" unless the service is initialised.
// Threading: main thread only.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include "core_services/Initialization/CoreService.h"
#include "cross_promotion/Ads.h"
#include "cross_promotion/Configuration/CrossPromoConfigNode.h"
#include "cross_promotion/Interfaces.h"
#include "engine/runtime/Routine.h"

namespace Pelmark::CrossPromo {

class AssetsDownloadManager;

class CrossPromoService final : public CoreService {
public:
    /// Makes the controller of one unit; the units' library installs its own.
    using ControllerFactory = std::function<std::shared_ptr<IAdUnitController>(AdUnit)>;
    static void SetControllerFactory(ControllerFactory factory);

    CrossPromoService();
    ~CrossPromoService() override;

    /// True once a start created the waterfall source and started every part;
    /// false after a failed start and after the stop.
    bool IsInitialized() const override { return started_; }

    bool IsAdAvailable(AdUnit unit);
    bool IsAdAvailable(AdUnit unit, const std::string& placement);
    std::shared_ptr<IAd> GetAd(AdUnit unit);
    std::shared_ptr<IAd> GetAd(AdUnit unit, const std::string& placement);

    template <typename T>
    bool IsAdAvailable() { return IsAdAvailable(ConvertTypeToAdUnit<T>()); }
    template <typename T>
    bool IsAdAvailable(const std::string& placement) { return IsAdAvailable(ConvertTypeToAdUnit<T>(), placement); }
    template <typename T>
    std::shared_ptr<T> GetAd() { return std::dynamic_pointer_cast<T>(GetAd(ConvertTypeToAdUnit<T>())); }
    template <typename T>
    std::shared_ptr<T> GetAd(const std::string& placement) {
        return std::dynamic_pointer_cast<T>(GetAd(ConvertTypeToAdUnit<T>(), placement));
    }

    /// The unit of an advert class; any other class is an argument error "Unsupported ad type: <name>".
    template <typename T>
    static AdUnit ConvertTypeToAdUnit() {
        if constexpr (std::is_same_v<T, Banner>) return AdUnit::Banner;
        else if constexpr (std::is_same_v<T, EmbeddedSquare>) return AdUnit::EmbeddedSquare;
        else if constexpr (std::is_same_v<T, Interstitial>) return AdUnit::Interstitial;
        else if constexpr (std::is_same_v<T, Rewarded>) return AdUnit::Rewarded;
        else throw std::invalid_argument(std::string("Unsupported ad type: ") + typeid(T).name());
    }

    /// Out of range units raise std::out_of_range naming "adUnit".
    std::shared_ptr<IAdUnitController> GetAdUnitController(AdUnit unit) const;
    /// The unit's configuration, or null when there is no configuration node.
    const AdUnitConfiguration* GetAdUnitConfiguration(AdUnit unit) const;

    bool CanShowAd(const AdFilterArgs& args);

    /// Advances the placement's queue, then offers the impression to the targets; does not wait.
    void ExecuteImpression(AdUnit unit, DisplayedAdInfo info);
    /// Offers the click to the targets; the task ends with the dispatch and never fails.
    Engine::Task<void> ExecuteClickAsync(AdUnit unit, DisplayedAdInfo info);

    std::shared_ptr<IWaterfallsSource> WaterfallsSource() const { return waterfallsSource_; }
    AssetsDownloadManager& GetAssetsDownloadManager() { return *assetsDownloadManager_; }
    const std::vector<std::shared_ptr<IImpressionTarget>>& ImpressionTargets() const { return impressionTargets_; }
    const std::vector<std::shared_ptr<IClickTarget>>& ClickTargets() const { return clickTargets_; }

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    Engine::Task<void> DispatchImpression(AdUnit unit, DisplayedAdInfo info);

    std::shared_ptr<Configuration::CrossPromoConfigNode> configNode_;
    std::shared_ptr<IAdUnitController> embeddedSquareController_, interstitialController_, bannerController_,
        rewardedController_;
    std::shared_ptr<IAdFilter> adFilter_;
    std::shared_ptr<IWaterfallsSource> waterfallsSource_;
    std::vector<std::shared_ptr<IImpressionTarget>> impressionTargets_;
    std::vector<std::shared_ptr<IClickTarget>> clickTargets_;
    std::unique_ptr<AssetsDownloadManager> assetsDownloadManager_;
    bool started_ = false;  // every part started
};

}  // namespace Pelmark::CrossPromo
