#pragma once
// One placement's rotating queue of creatives and its media prefetch.
//
// Selection: creatives the rotation found not ready are tried first once they
// are ready; then the rotation from the current index, listing the not-ready
// ones; filtered creatives and those missing a required address are passed
// over unlisted. The index stays on the answer; Advance() moves it on after an
// impression. IsNextAdAvailable answers the same question without changing
// anything.
//
// Prefetch: a step walks the creatives from the first, skips ready, filtered
// and failed ones, and requests the media of the first creative that needs
// some; one step serves at most one creative.
//
// Threading: guarded by a re-entrant lock (see AssetsDownloadManager for the order).
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "cross_promotion/CrossPromoTypes.h"

namespace Pelmark::CrossPromo {

class AssetsDownloadManager;

/// One creative in a queue.
class AdData {
public:
    AdData() = default;
    explicit AdData(const WaterfallEntry& entry);

    std::string internalIdentifier;
    std::string name;
    std::string remoteHostAssetUrl;
    std::string remoteContentAssetUrl;
    std::string impressionUrl;
    std::string clickUrl;
    std::string localContentAssetUrl;
    std::string localHostAssetUrl;
    std::string creationId;
    std::string mediaType;
    /// Set when a download of its media failed: it will not become ready.
    bool failed = false;

    bool HostAssetReady() const { return remoteHostAssetUrl.empty() || !localHostAssetUrl.empty(); }
    bool ContentAssetReady() const { return remoteContentAssetUrl.empty() || !localContentAssetUrl.empty(); }
    bool IsReady() const { return HostAssetReady() && ContentAssetReady(); }
};

class AdQueue {
public:
    /// False hides a creative (the installed-app filter).
    using Filter = std::function<bool(const AdData&)>;

    AdQueue(std::string placementId, Filter filter, AssetsDownloadManager* downloads);

    const std::string& PlacementId() const { return placementId_; }
    void Add(std::shared_ptr<AdData> data);
    std::size_t Count() const;
    int CurrentAdIndex() const;
    std::vector<int> NotReadyElements() const;
    const std::vector<std::shared_ptr<AdData>>& Elements() const { return queue_; }

    std::shared_ptr<AdData> GetNextReadyQueueElement(bool requireHostContent, bool requireAssetContent);
    bool IsNextAdAvailable(bool requireHostContent, bool requireAssetContent) const;
    /// After an impression: the index moves on by one, then one prefetch step runs.
    void Advance();
    void StartDownloadingAssets(int adsDownloadedInAdvance);
    void QueueNextAdForDownload();

private:
    bool Usable(const AdData& data, bool requireHost, bool requireContent) const;

    std::string placementId_;
    std::vector<std::shared_ptr<AdData>> queue_;
    int currentAdIndex_ = 0;
    std::vector<int> notReadyElements_;
    mutable std::recursive_mutex queueLock_;
    bool isAnyAdReady_ = false;
    Filter filter_;
    AssetsDownloadManager* downloads_;
};

}  // namespace Pelmark::CrossPromo
