/*
 * Runs the download of an asset file into the cache and tracks the state of the requests that wait
 * for assets. A file download hands the transfer to the web layer, commits the result with its
 * metadata or deletes the entry, and then calls its waiting callbacks. An asset request carries
 * progress, error and status for its consumer and can cancel the download it is attached to. Both
 * kinds finish once: the done flag turns later results away. Both must be owned by a shared_ptr,
 * because finishing calls shared_from_this.
 */
#include "core_services/Assets/AssetRequests.h"

#include "core_services/Assets/AssetsCache.h"
#include "core_services/Web/FileDownloadRequest.h"
#include "core_services/logging/Log.h"
#include "engine/runtime/Time.h"

namespace Pelmark::Assets {

const char* const kAlreadyDownloadingMessage =
    "Another request is already downloading the resource variant. Check if any request is downloading the variant "
    "before starting the download. ";

AssetsRequestStatusCode MapDownloadStatus(int code) {
    using Web::FileDownloaderStatusCode;
    // There is no default case, so a compiler can warn when a new enumerator is left unmapped.
    // Timeout and values outside the enum both end as UnknownError.
    switch (static_cast<FileDownloaderStatusCode>(code)) {
        case FileDownloaderStatusCode::Success: return AssetsRequestStatusCode::Success;
        case FileDownloaderStatusCode::UnknownError: return AssetsRequestStatusCode::UnknownError;
        case FileDownloaderStatusCode::FileSaveFailed: return AssetsRequestStatusCode::ResourceSaveFailed;
        case FileDownloaderStatusCode::NoSpaceOnDisk: return AssetsRequestStatusCode::NoSpaceOnDisk;
        case FileDownloaderStatusCode::FileAlreadyExist: return AssetsRequestStatusCode::ResourceSaveFailed;
        case FileDownloaderStatusCode::BadWebRequest: return AssetsRequestStatusCode::BadWebRequest;
        case FileDownloaderStatusCode::WebRequestCanceled: return AssetsRequestStatusCode::WebRequestCanceled;
        case FileDownloaderStatusCode::ServerError: return AssetsRequestStatusCode::ServerError;
        case FileDownloaderStatusCode::Timeout: break;
    }
    return AssetsRequestStatusCode::UnknownError;
}

// ---- AssetFileDownloadRequest ---------------------------------------------------------

AssetFileDownloadRequest::AssetFileDownloadRequest(std::shared_ptr<AssetsCache> cache, std::string url, std::string base,
                                                   std::uint32_t version, int timeoutMs)
    : cache_(std::move(cache)), url_(std::move(url)), base_(std::move(base)), savePath_(base_), version_(version),
      timeoutMs_(timeoutMs) {}

AssetFileDownloadRequest::~AssetFileDownloadRequest() = default;

// An explicit destination given to Finish wins. Otherwise the path follows savePath_, which starts
// as the bare base and is replaced by the cache's own file path on success, so the result can
// change when the download completes.
std::string AssetFileDownloadRequest::DestinationPath() const {
    if (!destinationOverride_.empty()) return destinationOverride_;
    return cache_ ? cache_->FullPath(savePath_) : savePath_;
}

// Empty callbacks are dropped here, so the loops that call them need no check. Complete empties
// the lists, so callbacks have to be attached before it runs.
void AssetFileDownloadRequest::Attach(Progress progress, Callback succeeded, Callback failed) {
    if (progress) progress_.push_back(std::move(progress));
    if (succeeded) succeeded_.push_back(std::move(succeeded));
    if (failed) failed_.push_back(std::move(failed));
}

void AssetFileDownloadRequest::StartDownload(Progress progress, Callback succeeded, Callback failed) {
    if (isDone_) {
        Log::Warning("The download process has already been finalized.");
        return;
    }
    if (started_) {
        Log::Warning("The download process has already been started");
        return;
    }
    started_ = true;
    Attach(std::move(progress), std::move(succeeded), std::move(failed));
    // The entry is being replaced: its old sidecar must not vouch for the new bytes.
    cache_->DeleteEntry(base_, false);
    // The transfer writes to the base path without an extension, because the extension comes from
    // the Content-Type, which is known only after the response.
    download_ = Web::FileDownloadRequest::Create(url_, cache_->FullPath(base_), timeoutMs_);
    // The handlers change this object's fields without a lock.
    download_->DispatchEventsInMainThread = true;
    download_->OverwriteIfExists = true;
    // The handlers hold a strong reference, so the request survives even if its callers drop it
    // during the transfer. This makes a cycle, request to download to handlers and back, which
    // Complete breaks by clearing the handlers.
    auto self = shared_from_this();
    download_->DownloadProgressChangedTo += [this, self](float value) {
        if (isDone_) return;
        for (const auto& callback : progress_) callback(value);
    };
    download_->Succeded += [this, self](Web::FileDownloadRequest& download) { OnSucceeded(download); };
    download_->Failed += [this, self](Web::FileDownloadRequest& download) { OnFailed(download); };
    download_->StartDownload();
}

void AssetFileDownloadRequest::CancelDownload() {
    // Only forwards the cancellation. This request stays unfinished until one of the transfer's
    // events, or a call to Finish, completes it.
    if (download_ && !isDone_) download_->CancelDownload();
}

void AssetFileDownloadRequest::OnSucceeded(Web::FileDownloadRequest& download) {
    if (isDone_) return;
    const std::string contentType = download.ContentType();
    AssetMetadata metadata;
    metadata.fileVersion = version_;
    if (!contentType.empty()) metadata.mimeType = contentType;
    metadata.fileExtension = AssetsCache::ExtensionForContentType(contentType);
    metadata.lastUseTime = Engine::Time::UtcNow();
    // The download counts as successful only once the cache has committed it. If that fails, the
    // entry is deleted and the callers get ResourceSaveFailed although the transfer itself went
    // through.
    if (!cache_->Commit(base_, download.DestinationPath(), metadata)) {
        const std::string message = "Could not create meta file for asset '" + base_ + "' in version '" +
                                    std::to_string(version_) + "'. The file might be corrupted.";
        Log::Error(message);
        cache_->DeleteEntry(base_, true);
        Complete(false, static_cast<int>(AssetsRequestStatusCode::ResourceSaveFailed), message);
        return;
    }
    savePath_ = base_ + metadata.fileExtension;
    Complete(true, static_cast<int>(AssetsRequestStatusCode::Success), {});
}

void AssetFileDownloadRequest::OnFailed(Web::FileDownloadRequest& download) {
    if (isDone_) return;
    cache_->DeleteEntry(base_, true);
    Complete(false, static_cast<int>(MapDownloadStatus(download.StatusCode())), download.Error());
}

// Records the outcome without calling the attached callbacks; Complete does that. The first call
// wins, so a later one cannot change the status or the path.
void AssetFileDownloadRequest::Finish(bool successful, int statusCode, std::string error, std::string destination) {
    if (isDone_) return;
    if (!destination.empty()) destinationOverride_ = std::move(destination);
    else if (successful && cache_) savePath_ = cache_->FilePath(base_);
    isDone_ = true;
    isSuccessful_ = successful;
    statusCode_ = statusCode;
    error_ = std::move(error);
    // All result fields are set before the hook runs, so it can read them. Taking it out first
    // makes it run at most once, even if it calls back into this object.
    if (onFinished) std::exchange(onFinished, {})();
}

void AssetFileDownloadRequest::Complete(bool successful, int statusCode, std::string error) {
    Finish(successful, statusCode, std::move(error));
    // Clearing the handlers below drops their references to this request, which may be the last
    // ones; this one keeps it alive until the callbacks have returned.
    auto self = shared_from_this();
    // The transfer's handlers held this request alive while it ran.
    if (download_) {
        download_->DownloadProgressChangedTo.Clear();
        download_->Succeded.Clear();
        download_->Failed.Clear();
    }
    // Only the list matching the outcome is called. Moving it to a local keeps the loop valid if a
    // callback attaches another one, and emptying the members frees whatever the callbacks
    // captured.
    const auto callbacks = successful ? std::exchange(succeeded_, {}) : std::exchange(failed_, {});
    succeeded_.clear();
    failed_.clear();
    progress_.clear();
    for (const auto& callback : callbacks) callback(self);
}

// ---- AssetRequest ------------------------------------------------------------------------

void AssetRequest::SetProgress(float progress) {
    if (isDone_) return;
    progress_ = progress;
    ProgressUpdated.Invoke(progress);
}

void AssetRequest::CancelDownload() {
    if (isDone_ || state_ != AssetRequestState::Downloading) {
        Log::Warning("Cannot cancel request which is currently not downloading file.");
        return;
    }
    if (download_) download_->CancelDownload();
    // The error has to be set before Finish, which replaces an empty one with UnknownError and a
    // generic message.
    error_ = "Client closed the request.";
    statusCode_ = static_cast<int>(AssetsRequestStatusCode::ClientClosedRequest);
    Finish(false);
}

void AssetRequest::Release() {
    // The hook is taken out before it is called, so releasing by hand and then finishing runs it
    // only once.
    if (onReleased) std::exchange(onReleased, {})();
}

void AssetRequest::Finish(bool successful) {
    if (isDone_) return;
    isSuccessful_ = successful;
    if (successful) {
        Log::Info("Asset request has been completed.");
    } else if (!error_.empty()) {
        Log::WarningFormat("Asset request finished with an error: \"{0}\".", error_);
    } else {
        statusCode_ = static_cast<int>(AssetsRequestStatusCode::UnknownError);
        error_ = "Unknown texture request error.";
        Log::Warning("Asset request finished with an unknown error.");
    }
    // Progress becomes 1 on failure too, and is set directly, so ProgressUpdated does not fire for
    // it. Listeners learn of the end from Finished.
    progress_ = 1;
    isDone_ = true;
    state_ = AssetRequestState::Idle;
    // Releasing comes before the event, so a listener of Finished sees an idle request that has
    // already let go of what it held.
    Release();
    // A listener may drop the last outside reference; this one keeps the request valid until
    // Invoke returns.
    auto self = shared_from_this();
    Finished.Invoke(*self);
}

}  // namespace Pelmark::Assets
