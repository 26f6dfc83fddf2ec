#pragma once
// Media prefetch for the cross-promotion queues: one request per address for
// the life of the service, pending requests in priority order (lower value
// first, equal values in request order), at most MaximumActiveDownloads
// running at once through the asset service's temporary downloads.
//
// A failed download marks its creatives failed (the prefetch walks past them);
// requests dropped by StopAllDownloads go back to the queue when asked for again.
//
// Threading: the calls come from the main thread (the asset service reports
// there); the locks are re-entrant because a cached file is reported inside
// the download call. Lock order: a queue's lock, then this manager's.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace Pelmark::Assets {
class IAssetsService;
}

namespace Pelmark::CrossPromo {

class AdData;

/// A min-priority queue of addresses with membership test and priority change. Thread-safe.
class AssetPriorityQueue {
public:
    void Enqueue(const std::string& url, float priority);
    bool Contains(const std::string& url) const;
    std::optional<float> PriorityOf(const std::string& url) const;
    void UpdatePriority(const std::string& url, float priority);
    /// The address with the lowest priority value (oldest among equals); empty when none.
    std::string Dequeue();
    bool Empty() const;
    std::size_t Count() const;
    void Clear();

private:
    using Key = std::tuple<float, std::uint64_t, std::string>;
    mutable std::mutex mutex_;
    std::set<Key> order_;
    std::unordered_map<std::string, Key> keys_;
    std::uint64_t sequence_ = 0;
};

/// One file address and the creatives waiting for it.
struct AssetRequest {
    struct Element {
        std::weak_ptr<AdData> data;
        bool isContent = true;  // which of the creative's local paths this file fills
    };
    std::string remoteUrl;
    std::string localUrl;
    bool isContent = true;
    bool isBeingDownloaded = false;
    bool failed = false;
    std::vector<Element> elements;
};

class AssetsDownloadManager {
public:
    /// Starts one temporary download: (url, succeeded(local path), failed()).
    using Downloader = std::function<void(const std::string& url, std::function<void(const std::string&)> succeeded,
                                          std::function<void()> failed)>;

    /// Downloads through the core's asset service (none when it is missing: every request fails).
    AssetsDownloadManager();
    explicit AssetsDownloadManager(Downloader downloader);
    ~AssetsDownloadManager();

    void QueueAssetDownload(const std::string& remoteUrl, bool isContent, const std::shared_ptr<AdData>& element,
                            int priority);
    /// Whether a request for the address waits in the pending queue.
    bool IsQueued(const std::string& assetUrl) const { return queue_.Contains(assetUrl); }
    /// Empties the pending queue; running downloads finish.
    void StopAllDownloads();

    int MaximumActiveDownloads() const { return maximumActiveDownloads_; }
    void SetMaximumActiveDownloads(int value) { maximumActiveDownloads_ = value < 1 ? 1 : value; }
    int ActiveDownloads() const { return activeDownloads_; }
    /// The pending request's priority (for tests and diagnostics).
    std::optional<float> PendingPriority(const std::string& url) const { return queue_.PriorityOf(url); }
    const AssetRequest* FindRequest(const std::string& url) const;

private:
    void ProcessNextQueueElement();
    void OnSucceeded(const std::string& url, const std::string& localPath);
    void OnFailed(const std::string& url);

    Downloader downloader_;
    mutable std::recursive_mutex requestLock_;
    std::map<std::string, AssetRequest> requests_;
    AssetPriorityQueue queue_;
    int activeDownloads_ = 0;
    int maximumActiveDownloads_ = 3;
    int processing_ = 0;      // re-entry depth of ProcessNextQueueElement
    bool processAgain_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Pelmark::CrossPromo
