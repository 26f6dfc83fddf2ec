#pragma once
// AssetsService: the asset download and cache service (contract IAssetsService,
// a synchronous service; see IAssetsService.h for the operations and
// AssetsCache.h for the files).
//
// Start: reads "CoreAssets", then cleans the cache: partial downloads left by a
// kill, cached configured files that no configured variant owns, and temporary
// files not used for the retention ("temporaryResourcesRetention" days). The
// cache is never trimmed by size. Stop leaves running downloads alone (they
// still complete into the cache and call back, also after the service is gone);
// CancelAllDownloads cancels every variant being downloaded.
//
// A variant is marked from the start of its download until it ends; meanwhile
// another load of it finishes at once with AlreadyDownloading (402) and another
// download of it fails at once with the same status. Two downloads of one
// temporary URL share one transfer.
//
// Threading: main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core_services/Assets/AssetsCache.h"
#include "core_services/Assets/AssetsConfig.h"
#include "core_services/Assets/IAssetsService.h"

namespace Pelmark::Assets {

class AssetsService final : public CoreService, public virtual IAssetsService {
public:
    using Resource = Config::AssetsResource;
    using Variant = Config::AssetsResourceVariant;

    void AddDefaultVariant(const std::string& variantIdentifier) override;
    const std::vector<std::string>& GetDefaultVariants() const override { return defaultVariants_; }

    bool IsDownloadingResource(const std::string& resource) override;
    bool IsDownloadingResource(const std::string& resource, const std::string& variant) override;
    std::shared_ptr<IAssetRequest> GetCurrentDownloadRequest(const std::string& resource) override;
    std::shared_ptr<IAssetRequest> GetCurrentDownloadRequest(const std::string& resource,
                                                             const std::string& variant) override;
    void CancelDownload(const std::string& resource) override;
    void CancelDownload(const std::string& resource, const std::string& variant) override;
    bool IsResourceUpToDate(const std::string& resource) override;
    bool IsResourceUpToDate(const std::string& resource, const std::string& variant) override;
    void DeleteCachedResource(const std::string& resource) override;
    void DeleteCachedResource(const std::string& resource, const std::string& variant) override;
    void DownloadResource(const std::string& resource) override;
    void DownloadResource(const std::string& resource, const std::string& variant) override;
    void DownloadResource(const std::string& resource, Progress progress, DownloadCallback succeeded,
                          DownloadCallback failed) override;
    void DownloadResource(const std::string& resource, const std::string& variant, Progress progress,
                          DownloadCallback succeeded, DownloadCallback failed) override;

    void DownloadTemporaryResource(const std::string& url, std::uint32_t version, Progress progress,
                                   DownloadCallback succeeded, DownloadCallback failed) override;
    bool IsTemporaryResourceUpToDate(const std::string& url, std::uint32_t version) override;
    void DeleteTemporaryResource(const std::string& url) override;

    std::string GetCachedResourcePath(const std::string& resource) override;
    std::string GetCachedResourcePath(const std::string& resource, const std::string& variant) override;
    std::optional<std::string> GetCachedTemporaryResourcePath(const std::string& url) override;

    std::shared_ptr<TextureRequest> LoadTexture(const std::string& resource) override;
    std::shared_ptr<TextureRequest> LoadTexture(const std::string& resource, const std::string& variant) override;
    void LoadTexture(const std::string& resource, const std::shared_ptr<TextureRequest>& request) override;
    void LoadTexture(const std::string& resource, const std::string& variant,
                     const std::shared_ptr<TextureRequest>& request) override;
    std::shared_ptr<TextureRequest> LoadTexture(const std::string& resource, TextureFinished finished,
                                                Progress progress) override;
    std::shared_ptr<TextureRequest> LoadTexture(const std::string& resource, const std::string& variant,
                                                TextureFinished finished, Progress progress) override;
    std::shared_ptr<TextureRequest> LoadTemporaryTexture(const std::string& url, std::uint32_t version) override;
    std::shared_ptr<TextureRequest> LoadTemporaryTexture(const std::string& url, std::uint32_t version,
                                                         TextureFinished finished, Progress progress) override;

    bool IsBundleUpToDate(const std::string& resource) override { return IsResourceUpToDate(resource); }
    bool IsBundleUpToDate(const std::string& resource, const std::string& variant) override {
        return IsResourceUpToDate(resource, variant);
    }
    std::shared_ptr<BundleRequest> LoadBundle(const std::string& resource) override;
    std::shared_ptr<BundleRequest> LoadBundle(const std::string& resource, const std::string& variant) override;
    void LoadBundle(const std::string& resource, const std::shared_ptr<BundleRequest>& request) override;
    void LoadBundle(const std::string& resource, const std::string& variant,
                    const std::shared_ptr<BundleRequest>& request) override;
    std::shared_ptr<BundleRequest> LoadBundle(const std::string& resource, BundleFinished finished,
                                              Progress progress) override;
    std::shared_ptr<BundleRequest> LoadBundle(const std::string& resource, const std::string& variant,
                                              BundleFinished finished, Progress progress) override;
    std::shared_ptr<BundleRequest> LoadTemporaryBundle(const std::string& url, std::uint32_t version) override;
    std::shared_ptr<BundleRequest> LoadTemporaryBundle(const std::string& url, std::uint32_t version,
                                                       BundleFinished finished, Progress progress) override;
    void DeleteCachedBundle(const std::string& resource) override { DeleteCachedResource(resource); }
    void DeleteCachedBundle(const std::string& resource, const std::string& variant) override {
        DeleteCachedResource(resource, variant);
    }
    void DownloadBundle(const std::string& resource) override { DownloadResource(resource); }
    void DownloadBundle(const std::string& resource, const std::string& variant) override {
        DownloadResource(resource, variant);
    }
    void DownloadBundle(const std::string& resource, Progress progress, DownloadCallback succeeded,
                        DownloadCallback failed) override {
        DownloadResource(resource, std::move(progress), std::move(succeeded), std::move(failed));
    }
    void DownloadBundle(const std::string& resource, const std::string& variant, Progress progress,
                        DownloadCallback succeeded, DownloadCallback failed) override {
        DownloadResource(resource, variant, std::move(progress), std::move(succeeded), std::move(failed));
    }

    /// Cancels every variant being downloaded.
    void CancelAllDownloads();

    /// The first configured resource with that identifier; throws std::invalid_argument.
    Resource& FindResource(const std::string& identifier);
    /// The variant of that identifier; throws std::invalid_argument.
    Variant& GetVariant(Resource& resource, const std::string& identifier);
    /// The default variant (see the rules in the implementation); throws std::invalid_argument.
    Variant& GetDefaultVariant(Resource& resource);
    /// The download URL of a variant; throws std::invalid_argument for an empty server url.
    std::string VariantUrl(const Variant& variant) const;

    std::shared_ptr<Config::AssetsConfigNode> ConfigNode() const { return node_; }
    std::shared_ptr<AssetsCache> Cache() const { return cache_; }

protected:
    void InitializeService() override;
    void DeinitializeService() override;

private:
    struct Target {
        Resource* resource;
        Variant* variant;
    };
    Target Resolve(const std::string& resource);
    Target Resolve(const std::string& resource, const std::string& variant);
    static std::string Key(const Resource& resource, const Variant& variant);
    static std::string Label(const Variant& variant);
    std::string Base(const Resource& resource, const Variant& variant) const;
    std::string StreamingPath(const Variant& variant) const;
    bool UpToDateInStreamingAssets(const Variant& variant) const;
    bool UpToDateInCache(const std::string& base, std::uint32_t requiredVersion, const std::string& warningSubject,
                         bool temporary);
    bool MoveFromOlderLocation(const Resource& resource, const Variant& variant);
    std::shared_ptr<AssetFileDownloadRequest> MakeDownload(const std::string& url, const std::string& base,
                                                           std::uint32_t version);
    void Mark(const std::string& key, const std::shared_ptr<AssetRequest>& request);

    void DownloadVariant(Target target, Progress progress, DownloadCallback succeeded, DownloadCallback failed);
    void LoadResource(Target target, const std::shared_ptr<AssetRequest>& request);
    void LoadTemporaryResource(const std::string& url, std::uint32_t version, const std::shared_ptr<AssetRequest>& request);
    static void LoadFile(const std::shared_ptr<AssetRequest>& request, const std::string& fullPath);
    static void LoadBundleFile(const std::shared_ptr<BundleRequest>& request, const std::string& fullPath);
    void CleanCache();

    std::shared_ptr<Config::AssetsConfigNode> node_;
    std::shared_ptr<AssetsCache> cache_;
    std::vector<std::string> defaultVariants_;
    std::map<std::string, std::shared_ptr<AssetRequest>> downloading_;               ///< by resource and variant
    std::map<std::string, std::shared_ptr<AssetFileDownloadRequest>> temporaryDownloads_;  ///< by cache entry
    /// Downloads outlive a stopped service; their bookkeeping checks this first.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Pelmark::Assets
