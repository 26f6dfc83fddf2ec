/*
 * Rotates through one placement's creatives, picks the one to show and asks for media ahead of
 * time. Creatives are added first and prefetch steps then request their files; a creative can be
 * answered once each remote address it has is matched by a local one. Advance() moves the rotation
 * on and asks for more media. The queue, the index, the not-ready list and the any-ready flag
 * share one lock.
 */
#include "cross_promotion/Controllers/AdQueue.h"

#include <algorithm>

#include "core_services/logging/Log.h"
#include "cross_promotion/Assets/AssetsDownloadManager.h"

namespace Pelmark::CrossPromo {

namespace {
constexpr int kPrefetchPriority = 2;
}

// Needs a "video" entry in contentAssetsUrl: at() throws std::out_of_range without one. The local
// addresses start empty, so a creative with a remote address begins as not ready.
AdData::AdData(const WaterfallEntry& entry)
    : internalIdentifier(entry.internalId),
      name(entry.displayName),
      remoteHostAssetUrl(entry.hostAssetUrl),
      remoteContentAssetUrl(entry.contentAssetsUrl.at("video")),
      impressionUrl(entry.impressionUrl),
      clickUrl(entry.clickUrl),
      creationId(entry.creationId),
      mediaType(entry.mediaType) {}

AdQueue::AdQueue(std::string placementId, Filter filter, AssetsDownloadManager* downloads)
    : placementId_(std::move(placementId)), filter_(std::move(filter)), downloads_(downloads) {}

void AdQueue::Add(std::shared_ptr<AdData> data) {
    std::lock_guard lock(queueLock_);
    queue_.push_back(std::move(data));
}

std::size_t AdQueue::Count() const {
    std::lock_guard lock(queueLock_);
    return queue_.size();
}

int AdQueue::CurrentAdIndex() const {
    std::lock_guard lock(queueLock_);
    return currentAdIndex_;
}

std::vector<int> AdQueue::NotReadyElements() const {
    std::lock_guard lock(queueLock_);
    return notReadyElements_;
}

// AdData counts an empty remote address as ready, so a required one has to be turned down here. A
// queue without a filter lets each creative through.
bool AdQueue::Usable(const AdData& data, bool requireHost, bool requireContent) const {
    if (requireHost && data.remoteHostAssetUrl.empty()) return false;
    if (requireContent && data.remoteContentAssetUrl.empty()) return false;
    return !filter_ || filter_(data);
}

std::shared_ptr<AdData> AdQueue::GetNextReadyQueueElement(bool requireHost, bool requireContent) {
    std::lock_guard lock(queueLock_);
    const int n = static_cast<int>(queue_.size());
    auto ready = [&](int i, bool list) {
        const AdData& data = *queue_[i];
        if (!Usable(data, requireHost, requireContent)) return false;
        if (data.IsReady()) return true;
        if (list) notReadyElements_.push_back(i);
        return false;
    };
    // The flag is never set back, so this scan runs only until its first success. While nothing is
    // ready, the call ends here with the index and the not-ready list untouched.
    if (!isAnyAdReady_) {
        for (int i = 0; i < n && !isAnyAdReady_; ++i) isAnyAdReady_ = ready(i, false);
        if (!isAnyAdReady_) return nullptr;
    }
    // Advance() only increments, so the wrap happens here: with three creatives, index 3 becomes
    // 0.
    if (currentAdIndex_ >= n) currentAdIndex_ = 0;
    for (auto it = notReadyElements_.begin(); it != notReadyElements_.end(); ++it) {
        if (*it < n && ready(*it, false)) {
            // The creative is taken out before erase() invalidates the iterator, and the loop is
            // left at once.
            auto data = queue_[*it];
            notReadyElements_.erase(it);
            return data;
        }
    }
    if (n == 0) return nullptr;
    for (int moves = 0; moves < n; ++moves) {
        const bool listed =
            std::find(notReadyElements_.begin(), notReadyElements_.end(), currentAdIndex_) != notReadyElements_.end();
        // Passing over listed indexes keeps the list free of duplicates. Example: creative 0 is
        // not ready and 1 is, so 0 is listed and the index stops at 1; once 0 is ready, the loop
        // above answers it first.
        if (!listed && ready(currentAdIndex_, true)) return queue_[currentAdIndex_];
        currentAdIndex_ = (currentAdIndex_ + 1) % n;
    }
    return nullptr;
}

bool AdQueue::IsNextAdAvailable(bool requireHost, bool requireContent) const {
    // The selection answers a creative exactly when some usable creative is ready.
    std::lock_guard lock(queueLock_);
    for (const auto& data : queue_)
        if (Usable(*data, requireHost, requireContent) && data->IsReady()) return true;
    return false;
}

void AdQueue::Advance() {
    {
        std::lock_guard lock(queueLock_);
        ++currentAdIndex_;
    }
    QueueNextAdForDownload();
}

void AdQueue::StartDownloadingAssets(int adsDownloadedInAdvance) {
    Log::InfoFormat("[CP] Starting assets prewarm for placement {0}", placementId_);
    std::size_t n = Count();
    // Limits the steps to the range from 0 to the queue's size: 5 in advance with 2 creatives
    // gives 2 steps, and -1 gives none.
    const std::size_t steps = std::min<std::size_t>(adsDownloadedInAdvance < 0 ? 0 : adsDownloadedInAdvance, n);
    for (std::size_t i = 0; i < steps; ++i) QueueNextAdForDownload();
}

void AdQueue::QueueNextAdForDownload() {
    if (!downloads_) return;
    std::lock_guard lock(queueLock_);
    // A copy: a cached file completes inside the request and may reach this queue again.
    auto creatives = queue_;
    for (const auto& data : creatives) {
        if (data->IsReady() || data->failed) continue;
        if (filter_ && !filter_(*data)) continue;
        bool requested = false;
        // A file already queued is not requested twice. When both files of a creative are queued,
        // nothing is requested for it and the walk reaches the next one, so repeated steps get
        // further down the queue.
        if (!data->ContentAssetReady() && !downloads_->IsQueued(data->remoteContentAssetUrl)) {
            downloads_->QueueAssetDownload(data->remoteContentAssetUrl, true, data, kPrefetchPriority);
            requested = true;
        }
        if (!data->HostAssetReady() && !downloads_->IsQueued(data->remoteHostAssetUrl)) {
            downloads_->QueueAssetDownload(data->remoteHostAssetUrl, false, data, kPrefetchPriority);
            return;
        }
        if (requested) return;
    }
}

}  // namespace Pelmark::CrossPromo
