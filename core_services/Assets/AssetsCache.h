#pragma once
// AssetsCache: the names and files of the asset cache under the persistent-data
// folder, with an in-memory index of the sidecars read or written so far.
//
//   AssetBundles/<resource identifier>[/<variant identifier>]   configured resources
//   Temp/<URL file name>_<URL hash>                              temporary resources
//
// Each entry is named by its base path (relative, without extension). The
// sidecar is base + ".meta"; the file is base + the sidecar's fileExtension. An
// entry counts as cached only when the sidecar reads and the file exists with
// the size the sidecar records. A download is written to base + ".download"
// and only renamed into place when complete; Commit then writes the sidecar
// (atomically), so a kill or a failure never leaves an entry that reads as
// valid. Leftover ".download" files are removed by RemoveLeftovers.
//
// Threading: main thread only (the cache of one asset service).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core_services/Assets/AssetMetadata.h"
#include "engine/math/DateTime.h"

namespace Pelmark::Assets {

class AssetsCache {
public:
    static constexpr const char* BundlesFolder = "AssetBundles";
    static constexpr const char* TemporaryFolder = "Temp";
    static constexpr const char* MetaExtension = ".meta";
    static constexpr const char* DownloadExtension = ".download";

    // ---- names (pure, thread-safe) ----------------------------------------------
    /// The absolute value of the URL text's 32-bit FNV-1a hash (stable across runs and
    /// builds); 2147483648 for the one value whose absolute value has no 32-bit form.
    static std::int64_t UrlHash(std::string_view url);
    /// The URL's last path segment without query, fragment and extension, cut to at
    /// most 100 bytes; "" when that segment is empty, only dots, or holds a
    /// backslash or a control character (such names are never used in a path).
    static std::string UrlFileName(std::string_view url);
    /// "Temp/<UrlFileName>_<UrlHash>".
    static std::string TemporaryBasePath(std::string_view url);
    /// "AssetBundles/<identifier>[/<variant identifier>]", leading separators of the
    /// identifier dropped. Throws std::invalid_argument when a part would leave the
    /// cache folder ("..", a backslash).
    static std::string ResourceBasePath(std::string_view identifier, std::string_view variantIdentifier);
    /// ".mp4", ".html", ".png", ".gif" or ".jpg" for the exact content types
    /// "video/mp4", "text/html", "image/png", "image/gif", "image/jpg", "image/jpeg"; else "".
    static std::string ExtensionForContentType(std::string_view contentType);

    /// A cache under `root` (the persistent-data folder).
    explicit AssetsCache(std::string root);

    const std::string& Root() const { return root_; }
    /// root + "/" + relative.
    std::string FullPath(std::string_view relative) const;

    /// The entry's sidecar (index first, then the file); none when missing or unreadable.
    std::optional<AssetMetadata> Metadata(const std::string& base);
    /// Whether the entry is complete (sidecar, file, recorded size); fills `metadata`.
    bool IsCached(const std::string& base, AssetMetadata* metadata = nullptr);
    /// The relative path of the entry's file: base + the sidecar's extension, or base
    /// alone without a sidecar.
    std::string FilePath(const std::string& base);

    /// Replaces the sidecar atomically; false when it could not be written.
    bool WriteMetadata(const std::string& base, const AssetMetadata& metadata);
    /// Puts a complete download (a full path) in place as the entry's file and writes
    /// its sidecar: the old sidecar goes first, then the file is renamed (replacing),
    /// then the new sidecar is written. False (and the entry removed) on failure.
    bool Commit(const std::string& base, const std::string& downloadedFile, AssetMetadata metadata);
    /// Deletes sidecar, file and any partial download; with `pruneFolders`, every
    /// folder on the way up that became empty (never the root).
    void DeleteEntry(const std::string& base, bool pruneFolders);
    /// Moves file and sidecar of `from` to `to` (replacing); false when `from` is not cached.
    bool MoveEntry(const std::string& from, const std::string& to);
    /// Records a use now (UTC); the sidecar is rewritten when its recorded use is
    /// more than an hour old, so frequent hits cost no disk write.
    void MarkUsed(const std::string& base, Engine::DateTime utcNow);
    /// The last use of an entry: the sidecar's, else the file's modification time.
    std::optional<Engine::DateTime> LastUse(const std::string& base);

    /// The bases of every readable sidecar under `folder` (relative, sorted); sidecars
    /// that cannot be read are skipped.
    std::vector<std::string> ListEntries(std::string_view folder);
    /// Deletes partial downloads and unfinished sidecar writes under `folder`, left
    /// by a kill. Returns the relative paths removed.
    std::vector<std::string> RemoveLeftovers(std::string_view folder);
    /// Forgets the index (the next reads go to the files).
    void ClearIndex() { index_.clear(); }

private:
    struct Entry {
        AssetMetadata metadata;
        std::optional<Engine::DateTime> storedUse;  ///< the last use written to disk
    };
    Entry* Find(const std::string& base);
    std::optional<AssetMetadata> ReadSidecar(const std::string& base) const;
    void PruneFolders(const std::string& relativeFile) const;

    std::string root_;
    std::unordered_map<std::string, Entry> index_;
};

}  // namespace Pelmark::Assets
