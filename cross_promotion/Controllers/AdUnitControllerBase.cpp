/*
 * Sorts waterfall entries into one queue per placement and answers advert requests from those
 * queues. Requests are refused until SetWaterfallsData has run to its end once. GetAdForPlacement
 * then picks a creative, and AdvanceQueue moves the rotation on after an impression. The service,
 * when attached, supplies the filter, the download manager and the prefetch count.
 */
#include "cross_promotion/Controllers/AdUnitControllerBase.h"

#include <stdexcept>

#include "core_services/logging/Exceptions.h"
#include "core_services/logging/Log.h"
#include "cross_promotion/Assets/AssetsDownloadManager.h"
#include "cross_promotion/CrossPromoService.h"

namespace Pelmark::CrossPromo {

std::shared_ptr<AdQueue> AdUnitControllerBase::GetQueue(const std::string& placement) const {
    auto it = placementQueues_.find(placement);
    return it == placementQueues_.end() ? nullptr : it->second;
}

std::shared_ptr<IAd> AdUnitControllerBase::CreateAd(const std::string&, const std::shared_ptr<AdData>&) {
    return nullptr;
}

std::shared_ptr<IAd> AdUnitControllerBase::GetAdForPlacement(const std::string& placement) {
    auto queue = GetQueue(placement);
    if (!isAvailable_ || !queue) return nullptr;
    auto data = queue->GetNextReadyQueueElement(RequiresHostContent(), true);
    return data ? CreateAd(placement, data) : nullptr;
}

void AdUnitControllerBase::SetWaterfallsData(const std::vector<WaterfallEntry>& entries) {
    const char* unitName = AdUnitName(SupportedAdUnit());
    Log::InfoFormat("[CP] Received waterfalls for {0}. Entries: {1}", std::string(unitName), entries.size());
    // The old queues take their index and not-ready list with them, so new data starts at its
    // first creative.
    placementQueues_.clear();
    CrossPromoService* service = service_;
    // Without a service nothing is hidden. The entry has a single identifier, which is handed over
    // as both the bundle and the numeric one.
    AdQueue::Filter filter = [service](const AdData& data) {
        if (!service) return true;
        AdFilterArgs args;
        args.bundleId = data.internalIdentifier;
        args.numericId = data.internalIdentifier;
        args.name = data.name;
        return service->CanShowAd(args);
    };
    AssetsDownloadManager* downloads = service ? &service->GetAssetsDownloadManager() : nullptr;
    for (const auto& entry : entries) {
        // A new placement gets a null slot from operator[], filled on the next line; later entries
        // for that placement join the same queue in list order.
        auto& queue = placementQueues_[entry.targetPlacement];
        if (!queue) queue = std::make_shared<AdQueue>(entry.targetPlacement, filter, downloads);
        // Checked before AdData is built, because the at("video") in its constructor would throw
        // without naming the entry.
        if (!entry.contentAssetsUrl.count("video"))
            throw std::out_of_range("The given key 'video' was not present in the content assets of " +
                                    entry.internalId + ".");
        queue->Add(std::make_shared<AdData>(entry));
    }
    Log::InfoFormat("[CP] Finished setting waterfalls data for {0}", std::string(unitName));
    // One prefetch step per queue applies when there is no service or no configuration yet.
    int inAdvance = 1;
    if (service)
        if (const AdUnitConfiguration* configuration = service->GetAdUnitConfiguration(SupportedAdUnit()))
            inAdvance = configuration->adsDownloadedInAdvance;
    for (auto& [placement, queue] : placementQueues_) queue->StartDownloadingAssets(inAdvance);
    isAvailable_ = true;
}

// Passes the same requirements as GetAdForPlacement, so both judge a creative alike. True does not
// promise an object, since the base CreateAd returns null.
bool AdUnitControllerBase::IsAdAvailableForPlacement(const std::string& placement) {
    auto queue = GetQueue(placement);
    return isAvailable_ && queue && queue->IsNextAdAvailable(RequiresHostContent(), true);
}

void AdUnitControllerBase::AdvanceQueue(const std::string& placement) {
    if (placement.empty()) {
        Exceptions::Throw(std::invalid_argument("Value cannot be null. (Parameter 'placement')"));
        return;
    }
    // A placement without a queue is ignored.
    if (auto queue = GetQueue(placement)) queue->Advance();
}

}  // namespace Pelmark::CrossPromo
