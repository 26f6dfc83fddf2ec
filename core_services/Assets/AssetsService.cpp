/*
 * Serves configured resources and plain URLs from the nearest copy that is new enough: a bundle
 * already in memory, streaming assets, the disk cache, and last a download. The public overloads
 * turn identifiers into a resource and variant pair, and the work then runs through
 * DownloadVariant, LoadResource or LoadTemporaryResource; file loads end in LoadFile, which picks
 * the decoder by the request's type. Two maps hold the running work: downloading_ refuses a second
 * transfer of the same variant, while temporaryDownloads_ lets later callers join.
 * InitializeService must run first, because it creates the configuration node and the cache that
 * the other methods use.
 */
#include "core_services/Assets/AssetsService.h"

#include <filesystem>
#include <stdexcept>

#include "core_services/Initialization/Core.h"
#include "core_services/Threading/ComponentHostService.h"
#include "core_services/config/Config.h"
#include "core_services/logging/Exceptions.h"
#include "core_services/logging/Log.h"
#include "core_services/utility/Application.h"
#include "core_services/utility/FileUtility.h"
#include "engine/runtime/Time.h"

namespace Pelmark::Assets {
namespace {

using Utility::FileUtility;
using Utility::TargetDirectory;

std::string Format(const std::string& pattern, const std::vector<Engine::FormatArg>& args) {
    return Engine::Format(pattern, args);
}

// An absent result from the read becomes an empty vector, so the texture decoder is handed zero
// bytes and the failure surfaces through its null result.
std::vector<std::uint8_t> ReadBytes(const std::string& fullPath) {
    auto bytes = FileUtility::ReadBinaryFile(fullPath, TargetDirectory::Global);
    return bytes ? std::move(*bytes) : std::vector<std::uint8_t>{};
}

}  // namespace

// ---- start and stop ----------------------------------------------------------------

void AssetsService::InitializeService() {
    auto config = Core::Config();
    // Without a configuration service or a "CoreAssets" node, a default node stands in: 60000 ms
    // time-out, 7 days of retention and no resources. Later code can then read node_ freely, and
    // look-ups fail with the usual "could not find" exception.
    node_ = config ? config->GetDeserializedPropertyTree<Config::AssetsConfigNode>("CoreAssets") : nullptr;
    if (!node_) node_ = std::make_shared<Config::AssetsConfigNode>();
    // Default variants added before this call are dropped, so AddDefaultVariant has to be called
    // after initialization, and again after each further one.
    defaultVariants_.clear();
    // The cache must exist before CleanCache, which lists and deletes entries through it.
    cache_ = std::make_shared<AssetsCache>(Platform::Application::PersistentDataPath());
    CleanCache();
}

void AssetsService::DeinitializeService() {}

void AssetsService::CleanCache() {
    for (const char* folder : {AssetsCache::BundlesFolder, AssetsCache::TemporaryFolder})
        for (const auto& leftover : cache_->RemoveLeftovers(folder))
            Log::InfoFormat("Removed an unfinished download from the cache: {0}", leftover);

    // The listing is a snapshot of base paths, taken before any deletion, so the loop below can
    // delete entries while walking it.
    std::vector<std::string> entries = cache_->ListEntries(AssetsCache::BundlesFolder);
    std::vector<std::string> owned;
    for (auto& resource : node_->resources) {
        // With variants, the default choice is one of them, so listing the variants covers it.
        for (Variant* variant : resource.GetVariants()) {
            // An identifier that cannot form a cache path makes Base throw. Catching it per
            // variant logs that one and keeps the clean-up, and with it the service start, going
            // for the rest.
            try {
                owned.push_back(Base(resource, *variant));
            } catch (const std::invalid_argument& e) {
                Log::Error(e.what());
            }
        }
    }
    // Ownership is decided by base path alone. With entries A and B and a configuration that
    // yields just A, B is deleted; A stays even when its version is too old, since the version is
    // checked when the resource is asked for. An empty resource list owns nothing, so it empties
    // this folder's listing.
    for (const auto& base : entries) {
        if (std::find(owned.begin(), owned.end(), base) != owned.end()) continue;
        Log::InfoFormat("Removed undefined assets resource from the cache: {0}", cache_->FilePath(base));
        cache_->DeleteEntry(base, true);
    }

    // Temporary files have no configuration entry to own them, so age since last use decides
    // instead. The time is read once so that the entries are measured against the same instant.
    const Engine::DateTime now = Engine::Time::UtcNow();
    const Engine::TimeSpan retention = node_->TemporaryResourcesRetentionSpan();
    for (const auto& base : cache_->ListEntries(AssetsCache::TemporaryFolder)) {
        auto lastUse = cache_->LastUse(base);
        // An entry with no recorded last use is kept, as its age is unknown. The limit itself is
        // inclusive: with 7 days of retention, a file used exactly 7 days ago stays and one used a
        // moment earlier goes.
        if (!lastUse || now - *lastUse <= retention) continue;
        Log::InfoFormat("Removed unused assets temporary file from the cache: {0}", cache_->FilePath(base));
        cache_->DeleteEntry(base, false);
    }
}

// ---- look-ups ------------------------------------------------------------------------

void AssetsService::AddDefaultVariant(const std::string& variantIdentifier) { defaultVariants_.push_back(variantIdentifier); }

// Searches in configuration order, so the first of two resources with the same identifier wins.
// The returned reference points into node_->resources and is valid as long as that node and its
// vector are left unchanged.
AssetsService::Resource& AssetsService::FindResource(const std::string& identifier) {
    if (node_)
        for (auto& resource : node_->resources)
            if (resource.identifier == identifier) return resource;
    throw std::invalid_argument(Format("Could not find resource named \"{0}\" in Assets config.", {identifier}));
}

// For a resource without variants, GetVariants yields the default variant, so that one can be
// asked for by its own identifier, including an empty one. CancelDownload relies on this when it
// forwards the identifier of a resolved default.
AssetsService::Variant& AssetsService::GetVariant(Resource& resource, const std::string& identifier) {
    for (Variant* variant : resource.GetVariants())
        if (variant->identifier == identifier) return *variant;
    throw std::invalid_argument(Format("Variant with identifier \"{0}\" does not exist in \"{1}\" resource.",
                                       {identifier, resource.identifier}));
}

// The order of the resource's variants decides, not the order in which defaults were added: with
// variants hd, sd and defaults added as sd, hd, the result is hd. Once a resource has variants,
// its defaultVariant field is ignored here, and having no match is an error rather than a
// fallback.
AssetsService::Variant& AssetsService::GetDefaultVariant(Resource& resource) {
    if (!resource.HasVariants()) return resource.defaultVariant;
    for (auto& variant : resource.variants)
        if (std::find(defaultVariants_.begin(), defaultVariants_.end(), variant.identifier) != defaultVariants_.end())
            return variant;
    throw std::invalid_argument(
        Format("Resource with identifier \"{0}\" contains at least one variant. None from default variants were found. "
               "Use GetVariant with variantName instead.",
               {resource.identifier}));
}

// The target holds raw pointers into the configuration node. Use it within the call and copy what
// a later callback needs, as LoadResource does with the identifier and the label.
AssetsService::Target AssetsService::Resolve(const std::string& resource) {
    Resource& found = FindResource(resource);
    return {&found, &GetDefaultVariant(found)};
}

AssetsService::Target AssetsService::Resolve(const std::string& resource, const std::string& variant) {
    Resource& found = FindResource(resource);
    return {&found, &GetVariant(found, variant)};
}

// The line break keeps pairs apart that would otherwise run together: "a" with "bc" and "ab" with
// "c" would both give "abc". This holds for identifiers that contain no line break themselves.
std::string AssetsService::Key(const Resource& resource, const Variant& variant) {
    return resource.identifier + '\n' + variant.identifier;
}

// The leading space belongs to the result because the log patterns place the label directly after
// the quoted resource name: "intro" gives either nothing more or "intro" variant "hd".
std::string AssetsService::Label(const Variant& variant) {
    return variant.identifier.empty() ? std::string() : " variant \"" + variant.identifier + "\"";
}

// The path comes from the identifiers, not from the server path or the version, so changing those
// in the configuration still finds the same cache entry and leaves the version check to judge it.
std::string AssetsService::Base(const Resource& resource, const Variant& variant) const {
    return AssetsCache::ResourceBasePath(resource.identifier, variant.identifier);
}

std::string AssetsService::StreamingPath(const Variant& variant) const {
    return FileUtility::GetGlobalPathToFile(variant.streamingAssetsPath, TargetDirectory::StreamingAssets);
}

// A variant's own server takes precedence over the node's. Slashes at the joint are trimmed on
// both sides and one is put back, so "host/" with "/intro.png" and "host" with "intro.png" both
// give "host/intro.png". Throws when neither server is set, so callers build the URL before they
// record a download.
std::string AssetsService::VariantUrl(const Variant& variant) const {
    std::string server = variant.customServerConfig.url.empty() ? (node_ ? node_->serverConfig.url : std::string())
                                                                : variant.customServerConfig.url;
    if (server.empty()) throw std::invalid_argument("Server url cannot be empty.");
    while (!server.empty() && server.back() == '/') server.pop_back();
    std::string_view relative = variant.serverRelativePath;
    while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
    return server + "/" + std::string(relative);
}

// ---- up to date ----------------------------------------------------------------------

bool AssetsService::UpToDateInStreamingAssets(const Variant& variant) const {
    // The version in streaming assets is the one stated in the configuration, not one read from
    // the file. The file look-up comes last so that it is skipped when the path is empty or the
    // stated version is too low.
    return !variant.streamingAssetsPath.empty() && variant.versionInStreamingAssets >= variant.requiredVersion &&
           FileUtility::FileExists(variant.streamingAssetsPath, TargetDirectory::StreamingAssets);
}

bool AssetsService::UpToDateInCache(const std::string& base, std::uint32_t requiredVersion,
                                    const std::string& warningSubject, bool temporary) {
    AssetMetadata metadata;
    // IsCached fills the metadata, so the version may be read only after it has returned true; the
    // short circuit ensures that order.
    if (!cache_->IsCached(base, &metadata) || metadata.fileVersion < requiredVersion) return false;
    // A newer copy than required is accepted with a warning. With 3 required, a cached 2 is
    // refused, 3 passes silently and 4 passes with the message. The temporary flag changes the
    // wording and nothing else.
    if (metadata.fileVersion > requiredVersion) {
        if (temporary)
            Log::WarningFormat("Cached resource for URL '{0}' version is higher than required. It can cause unexpected "
                               "error in future updates.",
                               warningSubject);
        else
            Log::WarningFormat("Cached resource '{0}' version is higher than required. It can cause unexpected error "
                               "in future updates.",
                               warningSubject);
    }
    return true;
}

// This is a pure query: an entry still stored at the older location counts as not up to date here,
// although a download or load of the same resource would move it and use it without a transfer.
bool AssetsService::IsResourceUpToDate(const std::string& resource) {
    auto target = Resolve(resource);
    return UpToDateInStreamingAssets(*target.variant) ||
           UpToDateInCache(Base(*target.resource, *target.variant), target.variant->requiredVersion, resource, false);
}

bool AssetsService::IsResourceUpToDate(const std::string& resource, const std::string& variant) {
    auto target = Resolve(resource, variant);
    return UpToDateInStreamingAssets(*target.variant) ||
           UpToDateInCache(Base(*target.resource, *target.variant), target.variant->requiredVersion, resource, false);
}

// Returns true when a usable entry was moved to the current base path, which saves a download. The
// older location is the path obtained by treating the server path as the identifier, with no
// variant part.
bool AssetsService::MoveFromOlderLocation(const Resource& resource, const Variant& variant) {
    if (variant.serverRelativePath.empty()) return false;
    std::string older;
    try {
        older = AssetsCache::ResourceBasePath(variant.serverRelativePath, "");
    } catch (const std::invalid_argument&) {
        // A server path that cannot form a cache path cannot have an entry under one either, so
        // this means "nothing to move" and not an error.
        return false;
    }
    const std::string base = Base(resource, variant);
    // Equal paths mean there is nothing to move. An older entry below the required version is left
    // where it is, since moving it would still end in a download.
    if (older == base || !UpToDateInCache(older, variant.requiredVersion, resource.identifier, false)) return false;
    Log::InfoFormat("Moving resource \"{0}\"{1} to the new path...", resource.identifier, Label(variant));
    return cache_->MoveEntry(older, base);
}

// ---- downloads of configured resources ---------------------------------------------

bool AssetsService::IsDownloadingResource(const std::string& resource) {
    // Resolve throws for an unknown resource or when no default variant matches, so false means
    // that the resource is known and has no transfer marked. Transfers begun by DownloadResource
    // and by the load methods both count, as they share the map.
    auto target = Resolve(resource);
    return downloading_.count(Key(*target.resource, *target.variant)) > 0;
}

bool AssetsService::IsDownloadingResource(const std::string& resource, const std::string& variant) {
    auto target = Resolve(resource, variant);
    return downloading_.count(Key(*target.resource, *target.variant)) > 0;
}

// Returns null when no transfer is running. The request is the one stored in the map, so for a
// transfer started by a load it is the caller's own texture or bundle request.
std::shared_ptr<IAssetRequest> AssetsService::GetCurrentDownloadRequest(const std::string& resource) {
    auto target = Resolve(resource);
    auto it = downloading_.find(Key(*target.resource, *target.variant));
    return it == downloading_.end() ? nullptr : it->second;
}

std::shared_ptr<IAssetRequest> AssetsService::GetCurrentDownloadRequest(const std::string& resource,
                                                                        const std::string& variant) {
    auto target = Resolve(resource, variant);
    auto it = downloading_.find(Key(*target.resource, *target.variant));
    return it == downloading_.end() ? nullptr : it->second;
}

void AssetsService::CancelDownload(const std::string& resource) {
    auto target = Resolve(resource);
    // The default variant is settled once here and then passed on by identifier, so both overloads
    // share the same warning and cancel path.
    CancelDownload(resource, target.variant->identifier);
}

void AssetsService::CancelDownload(const std::string& resource, const std::string& variant) {
    auto target = Resolve(resource, variant);
    auto it = downloading_.find(Key(*target.resource, *target.variant));
    if (it == downloading_.end()) {
        Log::WarningFormat("There is no asset download request being active for the resource: {0} with variant {1}.",
                           resource, variant);
        return;
    }
    // The local pointer also keeps the request alive while its own cancel erases the map's
    // reference to it.
    auto request = it->second;  // the cancel releases the mark
    request->CancelDownload();
}

// The requests are copied first because a cancel erases its entry from downloading_, which would
// invalidate the iterator of a loop over the map. Temporary transfers are kept in another map and
// carry on.
void AssetsService::CancelAllDownloads() {
    std::vector<std::shared_ptr<AssetRequest>> requests;
    for (const auto& [key, request] : downloading_) requests.push_back(request);
    for (const auto& request : requests) request->CancelDownload();
}

// Records the running transfer and installs the handler that removes the record. Call it before
// StartDownload: if the transfer ended inside that call with no mark in place, a later mark would
// have nothing left to release it and would block the variant.
void AssetsService::Mark(const std::string& key, const std::shared_ptr<AssetRequest>& request) {
    downloading_[key] = request;
    // The handler is stored in the request itself, so a strong pointer here would form a cycle and
    // keep the request from being freed.
    std::weak_ptr<AssetRequest> weak = request;
    request->onReleased = [this, alive = std::weak_ptr<int>(alive_), key, weak] {
        // A request can outlive the service. The token is tested before anything touches the
        // captured this pointer.
        if (alive.expired()) return;
        auto it = downloading_.find(key);
        // The entry goes only if it still belongs to this request; otherwise a late release from
        // an earlier transfer would erase the mark of a newer one under the same key.
        if (it != downloading_.end() && it->second == weak.lock()) downloading_.erase(it);
    };
}

// Also used to build requests whose outcome is already known: those are given to Finish directly
// and StartDownload is not called on them.
std::shared_ptr<AssetFileDownloadRequest> AssetsService::MakeDownload(const std::string& url, const std::string& base,
                                                                      std::uint32_t version) {
    return std::make_shared<AssetFileDownloadRequest>(cache_, url, base, version, node_->timeout);
}

// Removes the cached copy only. A variant that is also up to date in streaming assets still counts
// as up to date afterwards.
void AssetsService::DeleteCachedResource(const std::string& resource) {
    auto target = Resolve(resource);
    cache_->DeleteEntry(Base(*target.resource, *target.variant), false);
}

void AssetsService::DeleteCachedResource(const std::string& resource, const std::string& variant) {
    auto target = Resolve(resource, variant);
    cache_->DeleteEntry(Base(*target.resource, *target.variant), false);
}

// Resolve runs before the download logic in these overloads, so an unknown identifier reaches the
// caller as an exception and not through the failed callback.
void AssetsService::DownloadResource(const std::string& resource) { DownloadVariant(Resolve(resource), {}, {}, {}); }

void AssetsService::DownloadResource(const std::string& resource, const std::string& variant) {
    DownloadVariant(Resolve(resource, variant), {}, {}, {});
}

void AssetsService::DownloadResource(const std::string& resource, Progress progress, DownloadCallback succeeded,
                                     DownloadCallback failed) {
    DownloadVariant(Resolve(resource), std::move(progress), std::move(succeeded), std::move(failed));
}

void AssetsService::DownloadResource(const std::string& resource, const std::string& variant, Progress progress,
                                     DownloadCallback succeeded, DownloadCallback failed) {
    DownloadVariant(Resolve(resource, variant), std::move(progress), std::move(succeeded), std::move(failed));
}

// Ends in one of three ways: a finished request when a good copy is at hand, a refusal when the
// variant is already being transferred, or a new marked download. The first two call the callbacks
// before this method returns.
void AssetsService::DownloadVariant(Target target, Progress progress, DownloadCallback succeeded,
                                    DownloadCallback failed) {
    Resource& resource = *target.resource;
    Variant& variant = *target.variant;
    const std::string base = Base(resource, variant);
    const std::string key = Key(resource, variant);
    const auto call = [](const auto& callback, const auto& argument) {
        if (callback) callback(argument);
    };

    const bool inStreaming = UpToDateInStreamingAssets(variant);
    // The checks run from the plain look-ups to the one with a side effect: the move on disk is
    // tried only when neither streaming assets nor the current cache path can serve the variant.
    if (inStreaming || UpToDateInCache(base, variant.requiredVersion, resource.identifier, false) ||
        MoveFromOlderLocation(resource, variant)) {
        call(progress, 1.f);
        auto done = MakeDownload({}, base, variant.requiredVersion);
        // Served from streaming assets: the request names the file that serves it.
        done->Finish(true, 0, {}, inStreaming ? StreamingPath(variant) : std::string());
        call(progress, 1.f);
        call(succeeded, std::static_pointer_cast<IAssetFileDownloadRequest>(done));
        return;
    }
    // A second caller is refused through its failed callback and does not join the running
    // transfer, unlike in DownloadTemporaryResource. The mark may also come from a texture or
    // bundle load of the same variant.
    if (downloading_.count(key)) {
        auto refused = MakeDownload({}, base, variant.requiredVersion);
        refused->Finish(false, static_cast<int>(AssetsRequestStatusCode::AlreadyDownloading), kAlreadyDownloadingMessage);
        call(progress, 1.f);
        call(failed, std::static_pointer_cast<IAssetFileDownloadRequest>(refused));
        return;
    }
    // Built before the mark is set, because it throws on an empty server URL; thrown later, it
    // would leave a mark for a transfer that never began.
    const std::string url = VariantUrl(variant);
    // A plain request wraps the file download so that the state, progress and cancel methods treat
    // it just like a load. Here it stays in the Downloading state until it is finished, as no load
    // follows.
    auto request = std::make_shared<AssetRequest>();
    request->SetState(AssetRequestState::Downloading);
    auto download = MakeDownload(url, base, variant.requiredVersion);
    request->SetDownload(download);
    Mark(key, request);
    Log::InfoFormat("Downloading resource \"{0}\"{1} from remote server...", resource.identifier, Label(variant));
    download->StartDownload(
        [request, progress](float value) {
            request->SetProgress(value);
            if (progress) progress(value);
        },
        [request, succeeded](const std::shared_ptr<IAssetFileDownloadRequest>& file) {
            // The wrapper is completed before the caller's callback runs, so code in that callback
            // finds this request already finished.
            request->SetStatusCode(0);
            request->Finish(true);
            if (succeeded) succeeded(file);
        },
        [request, failed](const std::shared_ptr<IAssetFileDownloadRequest>& file) {
            // A cancelled request has been finished already, so its outcome is left alone and it
            // is not finished twice. The caller's failed callback still runs, since that caller
            // has had no answer yet.
            if (!request->IsDone()) {
                request->SetError(file->Error());
                request->SetStatusCode(file->StatusCode());
                request->Finish(false);
            }
            if (failed) failed(file);
        });
}

// ---- loads of configured resources ---------------------------------------------------

void AssetsService::LoadResource(Target target, const std::shared_ptr<AssetRequest>& request) {
    // Tries memory, streaming assets, the cache and then the server, and finishes the request from
    // whichever applies. Textures found locally are finished before this returns; bundles and
    // downloads may finish later.
    Resource& resource = *target.resource;
    Variant& variant = *target.variant;
    // Only bundle requests can be served from memory, and only for variants that name their
    // bundle. This comes first because opening a bundle that is already loaded fails, as the
    // message in FinishBundle says. No version is compared on this path.
    if (auto bundleRequest = std::dynamic_pointer_cast<BundleRequest>(request);
        bundleRequest && !variant.resourceName.empty()) {
        if (auto bundle = AssetBundle::Find(variant.resourceName)) {
            Log::InfoFormat("Loading asset bundle \"{0}\" from memory...", variant.resourceName);
            bundleRequest->Bundle = bundle;
            request->Finish(true);
            return;
        }
    }
    const std::string label = Label(variant);
    if (UpToDateInStreamingAssets(variant)) {
        if (variant.versionInStreamingAssets > variant.requiredVersion)
            Log::WarningFormat("Resource \"{0}\"{1} version in streaming assets is higher than required. It can cause "
                               "unexpected error in future updates.",
                               resource.identifier, label);
        Log::InfoFormat("Loading resource \"{0}\"{1} from streaming assets...", resource.identifier, label);
        LoadFile(request, StreamingPath(variant));
        return;
    }
    const std::string base = Base(resource, variant);
    // The result can be ignored: if the move succeeded, the cache check on the next line finds the
    // entry at its new path, and if not, the download follows.
    MoveFromOlderLocation(resource, variant);
    if (!UpToDateInCache(base, variant.requiredVersion, resource.identifier, false)) {
        const std::string key = Key(resource, variant);
        // The map is shared with DownloadVariant, so a load is refused while a plain download of
        // the same variant runs, and the other way round. The status and error are set before
        // Finish so that its handlers can read them.
        if (downloading_.count(key)) {
            request->SetStatusCode(static_cast<int>(AssetsRequestStatusCode::AlreadyDownloading));
            request->SetError(kAlreadyDownloadingMessage);
            request->SetState(AssetRequestState::Idle);
            request->Finish(false);
            return;
        }
        // Throws on an empty server URL while the request is still untouched and unmarked.
        const std::string url = VariantUrl(variant);
        Log::InfoFormat("Downloading resource \"{0}\"{1} from remote server...", resource.identifier, label);
        request->SetState(AssetRequestState::Downloading);
        Mark(key, request);
        auto download = MakeDownload(url, base, variant.requiredVersion);
        // Linking the transfer lets a cancel of the request reach it. LoadTemporaryResource leaves
        // this link out on purpose, because its transfer may be shared.
        request->SetDownload(download);
        // Copied for the callbacks below, which may run after the configuration node that the
        // resource reference points into has been replaced.
        const std::string identifier = resource.identifier;
        download->StartDownload(
            [request](float value) { request->SetProgress(value); },
            [request, identifier, label](const std::shared_ptr<IAssetFileDownloadRequest>& file) {
                // The transfer is over but the load is not, and a bundle may need many frames
                // more. Releasing the mark now stops the variant from being reported as
                // downloading during that time. The exchange empties the handler before it runs,
                // so it cannot run a second time, and the test avoids calling an empty function.
                if (request->onReleased) std::exchange(request->onReleased, {})();
                if (request->IsDone()) return;  // cancelled meanwhile
                Log::InfoFormat("Loading resource \"{0}\"{1} from local cache...", identifier, label);
                LoadFile(request, file->DestinationPath());
            },
            [request](const std::shared_ptr<IAssetFileDownloadRequest>& file) {
                // A cancel has already finished the request with its own outcome, which must not
                // be overwritten.
                if (request->IsDone()) return;
                request->SetError(file->Error());
                request->SetStatusCode(file->StatusCode());
                request->SetState(AssetRequestState::Idle);
                request->Finish(false);
            });
        return;
    }
    Log::InfoFormat("Loading resource \"{0}\"{1} from local cache...", resource.identifier, label);
    LoadFile(request, cache_->FullPath(cache_->FilePath(base)));
}

// Chooses the decoder by the request's dynamic type, so a new kind of request needs its own branch
// here. The path must be a full one, since it is read without adding a base directory.
void AssetsService::LoadFile(const std::shared_ptr<AssetRequest>& request, const std::string& fullPath) {
    request->SetState(AssetRequestState::Loading);
    if (auto texture = std::dynamic_pointer_cast<TextureRequest>(request)) {
        Texture2D* loaded = TextureDecoder::LoadTexture(ReadBytes(fullPath));
        // Null covers data that is not a readable jpg or png as well as the empty vector that
        // ReadBytes gives for an unreadable file.
        if (!loaded) {
            request->SetError("Requested texture cannot be loaded. Make sure it is encoded as jpg or png.");
            request->SetStatusCode(static_cast<int>(AssetsRequestStatusCode::ResourceLoadFailed));
            request->Finish(false);
            return;
        }
        // The result is stored before Finish, because finished handlers read it from the request.
        texture->Texture = loaded;
        request->Finish(true);
        return;
    }
    if (auto bundle = std::dynamic_pointer_cast<BundleRequest>(request)) {
        LoadBundleFile(bundle, fullPath);
        return;
    }
    Exceptions::Throw(std::invalid_argument(Format("Unsupported AssetRequest type: {0}.", {std::string(typeid(*request).name())})));
}

namespace {

// Turns a completed load into the request's outcome. A load that is done but has no bundle is a
// failure, and the bundle is stored before Finish so that handlers find it.
void FinishBundle(const std::shared_ptr<BundleRequest>& request, const std::shared_ptr<AssetBundle::CreateRequest>& load) {
    if (load->assetBundle) {
        request->Bundle = load->assetBundle;
        request->Finish(true);
        return;
    }
    request->SetError("Requested asset bundle cannot be loaded. Make sure it has not been loaded already.");
    request->SetStatusCode(static_cast<int>(AssetsRequestStatusCode::ResourceLoadFailed));
    request->Finish(false);
}

/// Finishes a bundle request whose loading routine ends without an outcome (its
/// host went away while the framework stopped), so that no caller waits for ever.
struct FinishWhenAbandoned {
    std::shared_ptr<BundleRequest> request;
    std::shared_ptr<AssetBundle::CreateRequest> load;
    ~FinishWhenAbandoned() {
        // On the normal paths the routine has already finished the request, so the destructor does
        // nothing more.
        if (request->IsDone()) return;
        load->Abandon();
        // Finish runs callers' handlers, and an exception leaving a destructor would terminate the
        // program, so it is caught and logged here.
        try {
            request->Finish(false);
        } catch (const std::exception& e) {
            Log::Error(std::string("A bundle request's finished callback failed: ") + e.what());
        }
    }
};

// The pointers are taken by value because a coroutine keeps its parameters in its frame;
// references to the caller's variables would dangle after the first suspension.
Engine::Routine LoadBundleSteps(std::shared_ptr<BundleRequest> request, std::shared_ptr<AssetBundle::CreateRequest> load) {
    // Lives in the coroutine frame, so it is destroyed both when the routine returns and when the
    // frame is dropped while waiting for a frame that does not come.
    FinishWhenAbandoned guard{request, load};
    while (!load->Step()) {
        request->SetProgress(load->progress);
        co_await Engine::Wait::NextFrame();
        // Tested right after resuming, since shutdown can begin while the routine is suspended.
        // The load is incomplete at this point, so it is abandoned and there is no bundle to
        // unload.
        if (Core::IsDeinitializing()) {
            load->Abandon();
            request->Finish(false);
            co_return;
        }
    }
    // Here the load has completed during shutdown. The bundle is unloaded because the request
    // fails and nobody will receive it to unload it later.
    if (Core::IsDeinitializing()) {
        if (load->assetBundle) load->assetBundle->Unload();
        request->Finish(false);
        co_return;
    }
    FinishBundle(request, load);
}

}  // namespace

void AssetsService::LoadBundleFile(const std::shared_ptr<BundleRequest>& request, const std::string& fullPath) {
    auto load = AssetBundle::LoadFromFileAsync(fullPath);
    // A load that is complete at once, whether it succeeded or not, needs no routine and finishes
    // the request before this returns.
    if (load->isDone) {
        FinishBundle(request, load);
        return;
    }
    auto host = Core::ComponentHost();
    // With no component host there is nothing to run a routine on, so the load is stepped to its
    // end here. This blocks the caller but still reports progress and still finishes the request.
    if (!host) {
        while (!load->Step()) request->SetProgress(load->progress);
        FinishBundle(request, load);
        return;
    }
    host->StartRoutine(LoadBundleSteps(request, load));
}

// ---- texture and bundle entry points ---------------------------------------------------

std::shared_ptr<TextureRequest> AssetsService::LoadTexture(const std::string& resource) {
    // The request may already be finished when it is returned, as with a texture read from the
    // cache. Check IsDone, or use an overload that takes callbacks or a prepared request, so that
    // handlers are in place before loading starts.
    auto request = std::make_shared<TextureRequest>();
    LoadResource(Resolve(resource), request);
    return request;
}

std::shared_ptr<TextureRequest> AssetsService::LoadTexture(const std::string& resource, const std::string& variant) {
    auto request = std::make_shared<TextureRequest>();
    LoadResource(Resolve(resource, variant), request);
    return request;
}

// The caller supplies the request, so handlers can be attached before the load begins and an
// immediate result still reaches them.
void AssetsService::LoadTexture(const std::string& resource, const std::shared_ptr<TextureRequest>& request) {
    LoadResource(Resolve(resource), request);
}

void AssetsService::LoadTexture(const std::string& resource, const std::string& variant,
                                const std::shared_ptr<TextureRequest>& request) {
    LoadResource(Resolve(resource, variant), request);
}

namespace {

// Subscribes the callbacks before any loading starts, so that an immediate finish is reported too.
// The cast holds because the handler sits on a request created here as an R. The handlers capture
// the callbacks and not the request, which avoids a reference cycle; empty callbacks are not
// subscribed.
template <typename R, typename F>
std::shared_ptr<R> WithCallbacks(F finished, IAssetsService::Progress progress) {
    auto request = std::make_shared<R>();
    if (finished) request->Finished += [finished](AssetRequest& done) { finished(static_cast<R&>(done)); };
    if (progress) request->ProgressUpdated += [progress](float value) { progress(value); };
    return request;
}

}  // namespace

std::shared_ptr<TextureRequest> AssetsService::LoadTexture(const std::string& resource, TextureFinished finished,
                                                           Progress progress) {
    // Resolved first, so an unknown identifier throws before a request exists or the callbacks are
    // moved from.
    auto target = Resolve(resource);
    auto request = WithCallbacks<TextureRequest>(std::move(finished), std::move(progress));
    LoadResource(target, request);
    return request;
}

std::shared_ptr<TextureRequest> AssetsService::LoadTexture(const std::string& resource, const std::string& variant,
                                                           TextureFinished finished, Progress progress) {
    auto target = Resolve(resource, variant);
    auto request = WithCallbacks<TextureRequest>(std::move(finished), std::move(progress));
    LoadResource(target, request);
    return request;
}

std::shared_ptr<BundleRequest> AssetsService::LoadBundle(const std::string& resource) {
    auto request = std::make_shared<BundleRequest>();
    LoadResource(Resolve(resource), request);
    return request;
}

std::shared_ptr<BundleRequest> AssetsService::LoadBundle(const std::string& resource, const std::string& variant) {
    auto request = std::make_shared<BundleRequest>();
    LoadResource(Resolve(resource, variant), request);
    return request;
}

void AssetsService::LoadBundle(const std::string& resource, const std::shared_ptr<BundleRequest>& request) {
    LoadResource(Resolve(resource), request);
}

void AssetsService::LoadBundle(const std::string& resource, const std::string& variant,
                               const std::shared_ptr<BundleRequest>& request) {
    LoadResource(Resolve(resource, variant), request);
}

std::shared_ptr<BundleRequest> AssetsService::LoadBundle(const std::string& resource, BundleFinished finished,
                                                         Progress progress) {
    auto target = Resolve(resource);
    auto request = WithCallbacks<BundleRequest>(std::move(finished), std::move(progress));
    LoadResource(target, request);
    return request;
}

std::shared_ptr<BundleRequest> AssetsService::LoadBundle(const std::string& resource, const std::string& variant,
                                                         BundleFinished finished, Progress progress) {
    auto target = Resolve(resource, variant);
    auto request = WithCallbacks<BundleRequest>(std::move(finished), std::move(progress));
    LoadResource(target, request);
    return request;
}

// ---- temporary resources ------------------------------------------------------------------

bool AssetsService::IsTemporaryResourceUpToDate(const std::string& url, std::uint32_t version) {
    // Asking does not count as a use: the last-use time stays as it is and the retention period
    // runs on.
    return UpToDateInCache(AssetsCache::TemporaryBasePath(url), version, url, true);
}

std::optional<std::string> AssetsService::GetCachedTemporaryResourcePath(const std::string& url) {
    const std::string base = AssetsCache::TemporaryBasePath(url);
    // Any cached version will do here, as the caller names none. Handing out the path counts as a
    // use, so the file is kept for a further retention period from now.
    if (!cache_->IsCached(base)) return std::nullopt;
    cache_->MarkUsed(base, Engine::Time::UtcNow());
    return cache_->FullPath(cache_->FilePath(base));
}

void AssetsService::DeleteTemporaryResource(const std::string& url) {
    cache_->DeleteEntry(AssetsCache::TemporaryBasePath(url), true);
}

void AssetsService::DownloadTemporaryResource(const std::string& url, std::uint32_t version, Progress progress,
                                              DownloadCallback succeeded, DownloadCallback failed) {
    // An empty URL has no download object to describe it, so the failed callback receives null and
    // must be ready for that.
    if (url.empty()) {
        Log::ErrorFormat("Invalid url `{0}`.", url);
        if (progress) progress(1.f);
        if (failed) failed(nullptr);
        return;
    }
    const std::string base = AssetsCache::TemporaryBasePath(url);
    if (UpToDateInCache(base, version, url, true)) {
        if (progress) progress(1.f);
        // Marked before the callback runs, so the retention period restarts even if that callback
        // throws.
        cache_->MarkUsed(base, Engine::Time::UtcNow());
        auto done = MakeDownload(url, base, version);
        done->Finish(true);
        if (succeeded) succeeded(done);
        return;
    }
    // Transfers are keyed by the cache path derived from the URL. A later caller's callbacks are
    // attached to the running download, so the same file is fetched once and the callers share its
    // outcome.
    if (auto running = temporaryDownloads_.find(base); running != temporaryDownloads_.end()) {
        running->second->Attach(std::move(progress), std::move(succeeded), std::move(failed));
        return;
    }
    Log::InfoFormat("Downloading resource \"{0}\" from remote server...", url);
    auto download = MakeDownload(url, base, version);
    // Registered, with its clean-up handler, before the start; a transfer ending inside
    // StartDownload would otherwise leave a stale entry that later callers would attach to.
    temporaryDownloads_[base] = download;
    std::weak_ptr<AssetFileDownloadRequest> weak = download;
    // The same guards as in Mark: the token protects against a service that is gone, the weak
    // pointer avoids a cycle through the download's own handler, and the comparison spares a newer
    // download under the same path.
    download->onFinished = [this, alive = std::weak_ptr<int>(alive_), base, weak] {
        if (alive.expired()) return;
        auto it = temporaryDownloads_.find(base);
        if (it != temporaryDownloads_.end() && it->second == weak.lock()) temporaryDownloads_.erase(it);
    };
    download->StartDownload(std::move(progress), std::move(succeeded), std::move(failed));
}

void AssetsService::LoadTemporaryResource(const std::string& url, std::uint32_t version,
                                          const std::shared_ptr<AssetRequest>& request) {
    const std::string base = AssetsCache::TemporaryBasePath(url);
    // An empty URL skips the cache and goes on to DownloadTemporaryResource, which reports the
    // failure through the callback below.
    if (!url.empty() && UpToDateInCache(base, version, url, true)) {
        cache_->MarkUsed(base, Engine::Time::UtcNow());
        const std::string path = cache_->FullPath(cache_->FilePath(base));
        Log::InfoFormat("Will load resource '{0}' from local cache under path '{1}'.", url, path);
        LoadFile(request, path);
        return;
    }
    Log::InfoFormat("Will download resource '{0}' from remote server.", url);
    request->SetState(AssetRequestState::Downloading);
    DownloadTemporaryResource(
        url, version, [request](float value) { request->SetProgress(value); },
        [request](const std::shared_ptr<IAssetFileDownloadRequest>& file) {
            // When the request was cancelled during the transfer, the file is not decoded, but the
            // completed download can still serve later callers from the cache.
            if (request->IsDone()) return;
            LoadFile(request, file->DestinationPath());
        },
        [request](const std::shared_ptr<IAssetFileDownloadRequest>& file) {
            if (request->IsDone()) return;
            // Null for an empty URL, in which case the request fails with no error text or status
            // code copied.
            if (file) {
                request->SetError(file->Error());
                request->SetStatusCode(file->StatusCode());
            }
            request->SetState(AssetRequestState::Idle);
            request->Finish(false);
        });
    // The transfer of a temporary resource may be shared with other callers: cancelling
    // this request finishes it alone and lets the transfer fill the cache.
}

std::shared_ptr<TextureRequest> AssetsService::LoadTemporaryTexture(const std::string& url, std::uint32_t version) {
    auto request = std::make_shared<TextureRequest>();
    LoadTemporaryResource(url, version, request);
    return request;
}

std::shared_ptr<TextureRequest> AssetsService::LoadTemporaryTexture(const std::string& url, std::uint32_t version,
                                                                    TextureFinished finished, Progress progress) {
    auto request = WithCallbacks<TextureRequest>(std::move(finished), std::move(progress));
    LoadTemporaryResource(url, version, request);
    return request;
}

std::shared_ptr<BundleRequest> AssetsService::LoadTemporaryBundle(const std::string& url, std::uint32_t version) {
    auto request = std::make_shared<BundleRequest>();
    LoadTemporaryResource(url, version, request);
    return request;
}

std::shared_ptr<BundleRequest> AssetsService::LoadTemporaryBundle(const std::string& url, std::uint32_t version,
                                                                  BundleFinished finished, Progress progress) {
    auto request = WithCallbacks<BundleRequest>(std::move(finished), std::move(progress));
    LoadTemporaryResource(url, version, request);
    return request;
}

// ---- paths ------------------------------------------------------------------------------

std::string AssetsService::GetCachedResourcePath(const std::string& resource) {
    // Computes where the file belongs without checking that it exists or is recent enough, unlike
    // GetCachedTemporaryResourcePath. Ask IsResourceUpToDate as well, and note that it is also
    // true for a copy in streaming assets, which this path does not name.
    auto target = Resolve(resource);
    return cache_->FullPath(cache_->FilePath(Base(*target.resource, *target.variant)));
}

std::string AssetsService::GetCachedResourcePath(const std::string& resource, const std::string& variant) {
    auto target = Resolve(resource, variant);
    return cache_->FullPath(cache_->FilePath(Base(*target.resource, *target.variant)));
}

}  // namespace Pelmark::Assets
