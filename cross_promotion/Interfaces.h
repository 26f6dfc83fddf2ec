#pragma once
// The parts the cross-promotion service is built from: one controller per
// advert unit, the waterfall source that delivers creatives, the impression and
// click targets and the filter.
//
// Threading: main thread only; tasks complete on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cross_promotion/Ads.h"
#include "cross_promotion/CrossPromoTypes.h"
#include "engine/runtime/Routine.h"

namespace Pelmark::CrossPromo {

class IAdUnitController {
public:
    virtual ~IAdUnitController() = default;
    virtual bool IsAvailable() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    /// A new advert object, or null when no creative of the placement is ready.
    virtual std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) = 0;
    virtual void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) = 0;
    /// Whether GetAdForPlacement would answer an advert now; changes nothing.
    virtual bool IsAdAvailableForPlacement(const std::string& placement) = 0;
    virtual void AdvanceQueue(const std::string& placement) = 0;
};

/// An advert network's signature record (nothing in this system reads one).
class IAdSignature {
public:
    virtual ~IAdSignature() = default;
    virtual std::string Signature() const = 0;
    virtual std::string Nonce() const = 0;
    virtual std::string Timestamp() const = 0;
    virtual std::string CampaignId() const = 0;
    virtual std::string PromotedAppId() const = 0;
    virtual std::string PromotingAppId() const = 0;
};

using AdControllerLookup = std::function<std::shared_ptr<IAdUnitController>(AdUnit)>;

class IWaterfallsSource {
public:
    virtual ~IWaterfallsSource() = default;
    virtual void Initialize(AdControllerLookup lookup) = 0;
    virtual void Deinitialize() = 0;
    virtual Engine::Task<std::shared_ptr<IAdSignature>> GetSkAdNetworkSignatureAsync(const std::string& promotedAppId,
                                                                                      AdUnit adUnit,
                                                                                      unsigned int fidelityType) = 0;
};

class IImpressionTarget {
public:
    virtual ~IImpressionTarget() = default;
    virtual int Priority() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    /// True when this target dealt with the impression.
    virtual Engine::Task<bool> ExecuteImpression(AdUnit unit, DisplayedAdInfo info) = 0;
};

class IClickTarget {
public:
    virtual ~IClickTarget() = default;
    virtual int Priority() const = 0;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    /// True when this target dealt with the click.
    virtual Engine::Task<bool> ExecuteClick(AdUnit unit, DisplayedAdInfo info) = 0;
};

class IAdFilter {
public:
    virtual ~IAdFilter() = default;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    /// False hides the creative.
    virtual bool CanShowAd(const AdFilterArgs& args) = 0;
};

}  // namespace Pelmark::CrossPromo
