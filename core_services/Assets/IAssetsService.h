#pragma once
// IAssetsService: files the application does not ship or may update, served from
// the streaming-assets folder when that copy is recent enough, else from the
// on-disk cache when its recorded version is recent enough, else downloaded.
//
// Configured resources are named by identifier (and variant) in the "CoreAssets"
// configuration node; a form without a variant uses the resource's default
// variant. Temporary resources are any http or https URL with a version.
// Identifiers that are not configured throw std::invalid_argument.
//
// Threading: main thread only; every callback runs on the main thread (a
// request served from the cache calls back before the call returns).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core_services/Assets/AssetRequests.h"
#include "core_services/Initialization/CoreService.h"

namespace Pelmark::Assets {

class IAssetsService : public virtual ICoreService {
public:
    using Progress = std::function<void(float)>;
    using DownloadCallback = IAssetFileDownloadRequest::Callback;
    using TextureFinished = std::function<void(TextureRequest&)>;
    using BundleFinished = std::function<void(BundleRequest&)>;

    virtual void AddDefaultVariant(const std::string& variantIdentifier) = 0;
    virtual const std::vector<std::string>& GetDefaultVariants() const = 0;

    virtual bool IsDownloadingResource(const std::string& resource) = 0;
    virtual bool IsDownloadingResource(const std::string& resource, const std::string& variant) = 0;
    virtual std::shared_ptr<IAssetRequest> GetCurrentDownloadRequest(const std::string& resource) = 0;
    virtual std::shared_ptr<IAssetRequest> GetCurrentDownloadRequest(const std::string& resource,
                                                                     const std::string& variant) = 0;
    virtual void CancelDownload(const std::string& resource) = 0;
    virtual void CancelDownload(const std::string& resource, const std::string& variant) = 0;
    virtual bool IsResourceUpToDate(const std::string& resource) = 0;
    virtual bool IsResourceUpToDate(const std::string& resource, const std::string& variant) = 0;
    virtual void DeleteCachedResource(const std::string& resource) = 0;
    virtual void DeleteCachedResource(const std::string& resource, const std::string& variant) = 0;
    virtual void DownloadResource(const std::string& resource) = 0;
    virtual void DownloadResource(const std::string& resource, const std::string& variant) = 0;
    virtual void DownloadResource(const std::string& resource, Progress progress, DownloadCallback succeeded,
                                  DownloadCallback failed) = 0;
    virtual void DownloadResource(const std::string& resource, const std::string& variant, Progress progress,
                                  DownloadCallback succeeded, DownloadCallback failed) = 0;

    /// An empty URL logs an error and calls progress(1) and failed with no request.
    virtual void DownloadTemporaryResource(const std::string& url, std::uint32_t version, Progress progress,
                                           DownloadCallback succeeded, DownloadCallback failed) = 0;
    virtual bool IsTemporaryResourceUpToDate(const std::string& url, std::uint32_t version) = 0;
    virtual void DeleteTemporaryResource(const std::string& url) = 0;

    /// The full path of the variant's cache file, whether or not it exists.
    virtual std::string GetCachedResourcePath(const std::string& resource) = 0;
    virtual std::string GetCachedResourcePath(const std::string& resource, const std::string& variant) = 0;
    /// The full path of the cached file of the URL, or none when it is not cached.
    virtual std::optional<std::string> GetCachedTemporaryResourcePath(const std::string& url) = 0;

    virtual std::shared_ptr<TextureRequest> LoadTexture(const std::string& resource) = 0;
    virtual std::shared_ptr<TextureRequest> LoadTexture(const std::string& resource, const std::string& variant) = 0;
    virtual void LoadTexture(const std::string& resource, const std::shared_ptr<TextureRequest>& request) = 0;
    virtual void LoadTexture(const std::string& resource, const std::string& variant,
                             const std::shared_ptr<TextureRequest>& request) = 0;
    virtual std::shared_ptr<TextureRequest> LoadTexture(const std::string& resource, TextureFinished finished,
                                                        Progress progress) = 0;
    virtual std::shared_ptr<TextureRequest> LoadTexture(const std::string& resource, const std::string& variant,
                                                        TextureFinished finished, Progress progress) = 0;
    virtual std::shared_ptr<TextureRequest> LoadTemporaryTexture(const std::string& url, std::uint32_t version) = 0;
    virtual std::shared_ptr<TextureRequest> LoadTemporaryTexture(const std::string& url, std::uint32_t version,
                                                                 TextureFinished finished, Progress progress) = 0;

    virtual bool IsBundleUpToDate(const std::string& resource) = 0;
    virtual bool IsBundleUpToDate(const std::string& resource, const std::string& variant) = 0;
    virtual std::shared_ptr<BundleRequest> LoadBundle(const std::string& resource) = 0;
    virtual std::shared_ptr<BundleRequest> LoadBundle(const std::string& resource, const std::string& variant) = 0;
    virtual void LoadBundle(const std::string& resource, const std::shared_ptr<BundleRequest>& request) = 0;
    virtual void LoadBundle(const std::string& resource, const std::string& variant,
                            const std::shared_ptr<BundleRequest>& request) = 0;
    virtual std::shared_ptr<BundleRequest> LoadBundle(const std::string& resource, BundleFinished finished,
                                                      Progress progress) = 0;
    virtual std::shared_ptr<BundleRequest> LoadBundle(const std::string& resource, const std::string& variant,
                                                      BundleFinished finished, Progress progress) = 0;
    virtual std::shared_ptr<BundleRequest> LoadTemporaryBundle(const std::string& url, std::uint32_t version) = 0;
    virtual std::shared_ptr<BundleRequest> LoadTemporaryBundle(const std::string& url, std::uint32_t version,
                                                               BundleFinished finished, Progress progress) = 0;
    virtual void DeleteCachedBundle(const std::string& resource) = 0;
    virtual void DeleteCachedBundle(const std::string& resource, const std::string& variant) = 0;
    virtual void DownloadBundle(const std::string& resource) = 0;
    virtual void DownloadBundle(const std::string& resource, const std::string& variant) = 0;
    virtual void DownloadBundle(const std::string& resource, Progress progress, DownloadCallback succeeded,
                                DownloadCallback failed) = 0;
    virtual void DownloadBundle(const std::string& resource, const std::string& variant, Progress progress,
                                DownloadCallback succeeded, DownloadCallback failed) = 0;
};

}  // namespace Pelmark::Assets
