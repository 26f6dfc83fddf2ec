#include "cross_promotion/Assets/AssetsDownloadManager.h"

#include <algorithm>

#include "core_services/Assets/IAssetsService.h"
#include "core_services/Initialization/Core.h"
#include "core_services/logging/Log.h"
#include "cross_promotion/Controllers/AdQueue.h"

namespace Pelmark::CrossPromo {

// ---- the pending queue ----------------------------------------------------------

void AssetPriorityQueue::Enqueue(const std::string& url, float priority) {
    std::lock_guard lock(mutex_);
    if (auto it = keys_.find(url); it != keys_.end()) order_.erase(it->second);
    Key key{priority, sequence_++, url};
    order_.insert(key);
    keys_[url] = key;
}

bool AssetPriorityQueue::Contains(const std::string& url) const {
    std::lock_guard lock(mutex_);
    return keys_.count(url) != 0;
}

std::optional<float> AssetPriorityQueue::PriorityOf(const std::string& url) const {
    std::lock_guard lock(mutex_);
    auto it = keys_.find(url);
    if (it == keys_.end()) return std::nullopt;
    return std::get<0>(it->second);
}

void AssetPriorityQueue::UpdatePriority(const std::string& url, float priority) {
    std::lock_guard lock(mutex_);
    auto it = keys_.find(url);
    if (it == keys_.end()) return;
    order_.erase(it->second);
    std::get<0>(it->second) = priority;  // keeps its place among equals
    order_.insert(it->second);
}

std::string AssetPriorityQueue::Dequeue() {
    std::lock_guard lock(mutex_);
    if (order_.empty()) return {};
    std::string url = std::get<2>(*order_.begin());
    order_.erase(order_.begin());
    keys_.erase(url);
    return url;
}

bool AssetPriorityQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return order_.empty();
}

std::size_t AssetPriorityQueue::Count() const {
    std::lock_guard lock(mutex_);
    return order_.size();
}

void AssetPriorityQueue::Clear() {
    std::lock_guard lock(mutex_);
    order_.clear();
    keys_.clear();
}

// ---- the manager ----------------------------------------------------------------

namespace {

void DownloadThroughAssetsService(const std::string& url, std::function<void(const std::string&)> succeeded,
                                  std::function<void()> failed) {
    auto assets = Core::GetService<Assets::IAssetsService>();
    if (!assets) {
        failed();
        return;
    }
    assets->DownloadTemporaryResource(
        url, 1, nullptr,
        [succeeded](const std::shared_ptr<Assets::IAssetFileDownloadRequest>& request) {
            succeeded(request ? request->DestinationPath() : std::string());
        },
        [failed](const std::shared_ptr<Assets::IAssetFileDownloadRequest>&) { failed(); });
}

void Fill(AdData& data, bool isContent, const std::string& localPath) {
    (isContent ? data.localContentAssetUrl : data.localHostAssetUrl) = localPath;
}

}  // namespace

AssetsDownloadManager::AssetsDownloadManager() : downloader_(&DownloadThroughAssetsService) {}
AssetsDownloadManager::AssetsDownloadManager(Downloader downloader) : downloader_(std::move(downloader)) {}
AssetsDownloadManager::~AssetsDownloadManager() { *alive_ = false; }

const AssetRequest* AssetsDownloadManager::FindRequest(const std::string& url) const {
    std::lock_guard lock(requestLock_);
    auto it = requests_.find(url);
    return it == requests_.end() ? nullptr : &it->second;
}

void AssetsDownloadManager::QueueAssetDownload(const std::string& remoteUrl, bool isContent,
                                               const std::shared_ptr<AdData>& element, int priority) {
    {
        std::lock_guard lock(requestLock_);
        auto it = requests_.find(remoteUrl);
        if (it != requests_.end()) {
            AssetRequest& request = it->second;
            const bool attached = std::any_of(request.elements.begin(), request.elements.end(), [&](const auto& e) {
                return e.data.lock() == element && e.isContent == isContent;
            });
            if (!attached) request.elements.push_back({element, isContent});
            if (!request.localUrl.empty()) {
                if (element) Fill(*element, isContent, request.localUrl);
            } else if (request.failed) {
                if (element) element->failed = true;
            } else if (queue_.Contains(remoteUrl)) {
                const float current = queue_.PriorityOf(remoteUrl).value_or(static_cast<float>(priority));
                queue_.UpdatePriority(remoteUrl, std::min(current * 0.5f, priority * 0.5f));
            } else if (!request.isBeingDownloaded) {
                // Dropped from the pending queue by a stop: it waits again.
                queue_.Enqueue(remoteUrl, static_cast<float>(priority));
            }
        } else {
            AssetRequest request;
            request.remoteUrl = remoteUrl;
            request.isContent = isContent;
            request.elements.push_back({element, isContent});
            requests_.emplace(remoteUrl, std::move(request));
            queue_.Enqueue(remoteUrl, static_cast<float>(priority));
        }
    }
    ProcessNextQueueElement();
}

void AssetsDownloadManager::StopAllDownloads() { queue_.Clear(); }

void AssetsDownloadManager::ProcessNextQueueElement() {
    // A cached file completes inside the download call and asks for the next one:
    // the nested call only notes it, and this loop starts it, so the stack stays flat.
    if (processing_ > 0) {
        processAgain_ = true;
        return;
    }
    ++processing_;
    auto alive = alive_;
    do {
        processAgain_ = false;
        while (activeDownloads_ < maximumActiveDownloads_ && !queue_.Empty()) {
            std::string url = queue_.Dequeue();
            {
                std::lock_guard lock(requestLock_);
                auto it = requests_.find(url);
                if (it == requests_.end()) continue;
                it->second.isBeingDownloaded = true;
            }
            ++activeDownloads_;
            downloader_(
                url,
                [this, alive, url](const std::string& localPath) {
                    if (*alive) OnSucceeded(url, localPath);
                },
                [this, alive, url] {
                    if (*alive) OnFailed(url);
                });
            if (!*alive) return;
        }
    } while (processAgain_);
    --processing_;
}

void AssetsDownloadManager::OnSucceeded(const std::string& url, const std::string& localPath) {
    Log::InfoFormat("[CP] Received asset {0} {1}", url, localPath);
    {
        std::lock_guard lock(requestLock_);
        auto it = requests_.find(url);
        if (it == requests_.end()) {
            Log::WarningFormat("[CP] Could not find matching request for url {0}", url);
        } else {
            it->second.localUrl = localPath;
            for (auto& element : it->second.elements)
                if (auto data = element.data.lock()) Fill(*data, element.isContent, localPath);
        }
    }
    --activeDownloads_;
    ProcessNextQueueElement();
}

void AssetsDownloadManager::OnFailed(const std::string& url) {
    --activeDownloads_;
    Log::ErrorFormat("[CP] Could not download asset {0}", url);
    {
        std::lock_guard lock(requestLock_);
        auto it = requests_.find(url);
        if (it != requests_.end()) {
            it->second.failed = true;
            for (auto& element : it->second.elements)
                if (auto data = element.data.lock()) data->failed = true;
        }
    }
    ProcessNextQueueElement();
}

}  // namespace Pelmark::CrossPromo
