#pragma once
// The requests of the asset service: the download of one cache entry
// (AssetFileDownloadRequest) and the load of a resource into memory
// (AssetRequest, with its texture and bundle kinds).
//
// Threading: main thread only; callbacks and events run on the main thread
// (downloads post their events there through the dispatcher).
// Lifetime: requests are shared; a running download keeps itself alive.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core_services/Assets/AssetBundle.h"
#include "core_services/Assets/TextureDecoder.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace Pelmark::Web {
class FileDownloadRequest;
}

namespace Pelmark::Assets {

class AssetsCache;

enum class AssetsRequestStatusCode : int {
    Success = 0,
    UnknownError = 1,
    ResourceSaveFailed = 100,
    NoSpaceOnDisk = 101,
    ResourceLoadFailed = 200,
    BadWebRequest = 400,
    WebRequestCanceled = 401,
    AlreadyDownloading = 402,
    ClientClosedRequest = 499,
    ServerError = 500,
};

/// The asset status of a file-download status (FileAlreadyExist becomes
/// ResourceSaveFailed; Timeout and unknown codes UnknownError).
AssetsRequestStatusCode MapDownloadStatus(int fileDownloaderStatus);

enum class AssetRequestState { Idle = 0, Downloading = 1, Loading = 2 };

/// The fixed text of a second download or load of a variant that is being downloaded.
extern const char* const kAlreadyDownloadingMessage;

class IAssetFileDownloadRequest {
public:
    using Progress = std::function<void(float)>;
    using Callback = std::function<void(const std::shared_ptr<IAssetFileDownloadRequest>&)>;

    virtual ~IAssetFileDownloadRequest() = default;
    virtual bool IsDone() const = 0;
    virtual bool IsSuccessful() const = 0;
    virtual int StatusCode() const = 0;
    virtual void SetStatusCode(int code) = 0;
    virtual const std::string& Error() const = 0;
    /// The full path of the cached file.
    virtual std::string DestinationPath() const = 0;
    virtual const std::string& FileUrl() const = 0;
    virtual void StartDownload(Progress progress, Callback succeeded, Callback failed) = 0;
    virtual void StartDownload() = 0;
    virtual void CancelDownload() = 0;
};

/// Downloads one URL into one cache entry (`base`, see AssetsCache) with a version.
/// On success the extension follows the response's Content-Type and the sidecar
/// records version, type, extension, size and the time; on failure the entry is
/// removed. Either way the request finishes once and calls back once.
class AssetFileDownloadRequest final : public IAssetFileDownloadRequest,
                                       public std::enable_shared_from_this<AssetFileDownloadRequest> {
public:
    AssetFileDownloadRequest(std::shared_ptr<AssetsCache> cache, std::string url, std::string base,
                             std::uint32_t version, int timeoutMs);
    ~AssetFileDownloadRequest() override;

    bool IsDone() const override { return isDone_; }
    bool IsSuccessful() const override { return isSuccessful_; }
    int StatusCode() const override { return statusCode_; }
    void SetStatusCode(int code) override { statusCode_ = code; }
    const std::string& Error() const override { return error_; }
    std::string DestinationPath() const override;
    const std::string& FileUrl() const override { return url_; }
    void StartDownload(Progress progress, Callback succeeded, Callback failed) override;
    void StartDownload() override { StartDownload({}, {}, {}); }
    void CancelDownload() override;

    /// Finishes without a transfer (an entry already cached, or a refused request).
    /// `destination` (a full path) replaces the cache path when not empty.
    void Finish(bool successful, int statusCode = 0, std::string error = {}, std::string destination = {});
    /// Adds callbacks to a running download (a second caller of the same entry).
    void Attach(Progress progress, Callback succeeded, Callback failed);
    const std::string& Base() const { return base_; }
    std::uint32_t Version() const { return version_; }
    /// Runs after the request finished, before the callbacks (the service's bookkeeping).
    std::function<void()> onFinished;

private:
    void OnSucceeded(Web::FileDownloadRequest& download);
    void OnFailed(Web::FileDownloadRequest& download);
    void Complete(bool successful, int statusCode, std::string error);

    std::shared_ptr<AssetsCache> cache_;
    std::string url_;
    std::string base_;
    std::string savePath_;  ///< relative path of the cached file
    std::string destinationOverride_;
    std::uint32_t version_;
    int timeoutMs_;
    std::shared_ptr<Web::FileDownloadRequest> download_;
    bool started_ = false;
    bool isDone_ = false;
    bool isSuccessful_ = false;
    int statusCode_ = 0;
    std::string error_;
    std::vector<Progress> progress_;
    std::vector<Callback> succeeded_;
    std::vector<Callback> failed_;
};

class IAssetRequest {
public:
    virtual ~IAssetRequest() = default;
    virtual AssetRequestState State() const = 0;
    virtual bool IsDone() const = 0;
    virtual bool IsSuccessful() const = 0;
    virtual const std::string& Error() const = 0;
    virtual void SetError(std::string error) = 0;
    virtual int StatusCode() const = 0;
    virtual void SetStatusCode(int code) = 0;
    virtual float Progress() const = 0;
    virtual void CancelDownload() = 0;
};

/// A download or a load of a resource. It finishes once: Finished then runs.
class AssetRequest : public IAssetRequest, public std::enable_shared_from_this<AssetRequest> {
public:
    ~AssetRequest() override = default;

    AssetRequestState State() const override { return state_; }
    bool IsDone() const override { return isDone_; }
    bool IsSuccessful() const override { return isSuccessful_; }
    const std::string& Error() const override { return error_; }
    void SetError(std::string error) override { error_ = std::move(error); }
    int StatusCode() const override { return statusCode_; }
    void SetStatusCode(int code) override { statusCode_ = code; }
    float Progress() const override { return progress_; }
    /// While downloading: cancels the transfer and finishes with ClientClosedRequest
    /// ("Client closed the request."); otherwise only logs.
    void CancelDownload() override;

    Engine::Event<AssetRequest&> Finished;
    Engine::Event<float> ProgressUpdated;

    /// The download that serves this request, if any.
    std::shared_ptr<AssetFileDownloadRequest> FileDownloadRequest() const { return download_; }

    // ---- used by the asset service -------------------------------------------------
    void SetState(AssetRequestState state) { state_ = state; }
    void SetDownload(std::shared_ptr<AssetFileDownloadRequest> download) { download_ = std::move(download); }
    void SetProgress(float progress);
    /// Logs the outcome, sets progress 1, done and idle, then raises Finished; once.
    void Finish(bool successful);
    /// Runs once when the request finishes or is cancelled (the service's bookkeeping).
    std::function<void()> onReleased;

private:
    void Release();

    std::shared_ptr<AssetFileDownloadRequest> download_;
    AssetRequestState state_ = AssetRequestState::Idle;
    bool isDone_ = false;
    bool isSuccessful_ = false;
    std::string error_;
    int statusCode_ = 0;
    float progress_ = 0;
};

class TextureRequest final : public AssetRequest {
public:
    /// The loaded texture (engine-owned), or none.
    Engine::Ref<Texture2D> Texture;
};

class BundleRequest final : public AssetRequest {
public:
    std::shared_ptr<AssetBundle> Bundle;
};

}  // namespace Pelmark::Assets
