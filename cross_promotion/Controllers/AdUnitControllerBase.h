#pragma once
// The shared part of the four advert-unit controllers: one AdQueue per
// placement, filled by the waterfall source, with media prefetch through the
// service's download manager.
//
// Threading: main thread; the queues hold their own locks.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cross_promotion/Controllers/AdQueue.h"
#include "cross_promotion/Interfaces.h"

namespace Pelmark::CrossPromo {

class CrossPromoService;

class AdUnitControllerBase : public IAdUnitController {
public:
    bool IsAvailable() const override { return isAvailable_; }
    void Initialize() override {}
    void Deinitialize() override {}
    virtual AdUnit SupportedAdUnit() const = 0;
    std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
    void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) override;
    bool IsAdAvailableForPlacement(const std::string& placement) override;
    void AdvanceQueue(const std::string& placement) override;

    /// The owning service (its configuration, filter and downloads); null when detached.
    void SetService(CrossPromoService* service) { service_ = service; }
    std::shared_ptr<AdQueue> GetQueue(const std::string& placement) const;

protected:
    /// Whether a creative of this unit needs its host page (the square needs only its video).
    virtual bool RequiresHostContent() const { return true; }
    /// Builds the unit's advert object from a ready creative (none by default).
    virtual std::shared_ptr<IAd> CreateAd(const std::string& placement, const std::shared_ptr<AdData>& data);
    CrossPromoService* Service() const { return service_; }

private:
    std::map<std::string, std::shared_ptr<AdQueue>> placementQueues_;
    bool isAvailable_ = false;
    CrossPromoService* service_ = nullptr;
};

/// The controller used for a unit until its own controller is installed
/// (CrossPromoService::SetControllerFactory): queues and prefetch, no advert objects.
class UnitController final : public AdUnitControllerBase {
public:
    explicit UnitController(AdUnit unit) : unit_(unit) {}
    AdUnit SupportedAdUnit() const override { return unit_; }

protected:
    bool RequiresHostContent() const override { return unit_ != AdUnit::EmbeddedSquare; }

private:
    AdUnit unit_;
};

}  // namespace Pelmark::CrossPromo
