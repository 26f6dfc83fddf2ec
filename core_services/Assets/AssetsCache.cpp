/*
 * Keeps cached files on disk in pairs, a data file and a JSON sidecar, and derives the relative
 * base path that names both. Lookups go through Find, which answers from the index and otherwise
 * loads the sidecar through ReadSidecar. Changes end in WriteMetadata, which writes the sidecar
 * and then refreshes the index, so the index follows what reached the disk. Commit, MoveEntry and
 * MarkUsed build on that step, while DeleteEntry clears both places. File system errors come back
 * as false, an empty result or an ignored error code; only ResourceBasePath throws deliberately.
 */
#include "core_services/Assets/AssetsCache.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

#include "core_services/logging/Log.h"
#include "core_services/serialization/Json.h"
#include "core_services/utility/FileUtility.h"

namespace Pelmark::Assets {
namespace fs = std::filesystem;
namespace {

// Bounds only the readable part of a temporary name. With "_", at most 10 hash digits and
// ".download" the longest such file name is 100 + 1 + 10 + 9 = 120 bytes.
constexpr std::size_t kMaxNameBytes = 100;
constexpr std::int64_t kUseRecordInterval = Engine::TimeSpan::TicksPerHour;

// Must list each extension that ExtensionForContentType can return, or ReadSidecar would reject
// entries that Commit has just written. The empty string stands for a file stored under the bare
// base path.
bool KnownExtension(std::string_view extension) {
    for (std::string_view known : {"", ".mp4", ".html", ".png", ".gif", ".jpg"})
        if (extension == known) return true;
    return false;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

/// Cuts at most `limit` bytes without splitting a UTF-8 sequence.
std::string CutUtf8(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // Steps back while the first byte to be dropped is a continuation byte. With a limit of 100
    // and a three-byte character starting at byte 99, byte 100 is a continuation, so the cut moves
    // to 99 and the whole character goes.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

bool HasEscapingPart(std::string_view path) {
    if (path.find('\\') != std::string_view::npos) return true;
    // Compares whole path components, so "a..b" passes while "a/../b" is refused.
    for (const auto& part : fs::path(std::string(path)))
        if (part == "..") return true;
    return false;
}

std::optional<Engine::DateTime> ModificationTime(const std::string& fullPath) {
    struct stat info {};
    if (::stat(fullPath.c_str(), &info) != 0) return std::nullopt;
    const double seconds = static_cast<double>(info.st_mtim.tv_sec) + static_cast<double>(info.st_mtim.tv_nsec) * 1e-9;
    // A time that cannot be converted counts as unknown instead of raising an exception through
    // LastUse.
    try {
        return Engine::DateTime::FromUnixSeconds(seconds);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// ---- names ------------------------------------------------------------------------

std::int64_t AssetsCache::UrlHash(std::string_view url) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : url) {
        // XOR comes before the multiplication, as FNV-1a requires; the unsigned product wraps
        // modulo 2^32. The order decides the names of temporary files, so changing it would orphan
        // existing entries.
        hash ^= c;
        hash *= 16777619u;
    }
    const auto value = static_cast<std::int32_t>(hash);
    // Widens before negating, because the smallest 32-bit value has no positive counterpart in 32
    // bits. An empty URL keeps the start value 2166136261, which reads as -2128831035 and returns
    // 2128831035.
    return value < 0 ? -static_cast<std::int64_t>(value) : value;
}

std::string AssetsCache::UrlFileName(std::string_view url) {
    // The query and fragment go first, since they may hold slashes and dots of their own:
    // "a/clip.v2.mp4?s=x/y.z" becomes "a/clip.v2.mp4", then "clip.v2.mp4", then "clip.v2".
    if (auto cut = url.find_first_of("?#"); cut != std::string_view::npos) url = url.substr(0, cut);
    if (auto slash = url.find_last_of('/'); slash != std::string_view::npos) url = url.substr(slash + 1);
    if (auto dot = url.find_last_of('.'); dot != std::string_view::npos) url = url.substr(0, dot);
    if (url.find('\\') != std::string_view::npos) return {};
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) return {};
    // Also catches the empty name, because all_of is true for an empty range.
    if (std::all_of(url.begin(), url.end(), [](char c) { return c == '.'; })) return {};
    return CutUtf8(url, kMaxNameBytes);
}

std::string AssetsCache::TemporaryBasePath(std::string_view url) {
    // The hash covers the full URL, including the query that the name drops, so two URLs differing
    // only there normally get separate entries. A rejected name still gives a usable path,
    // "Temp/_" plus the hash.
    return std::string(TemporaryFolder) + "/" + UrlFileName(url) + "_" + std::to_string(UrlHash(url));
}

std::string AssetsCache::ResourceBasePath(std::string_view identifier, std::string_view variantIdentifier) {
    while (!identifier.empty() && (identifier.front() == '/' || identifier.front() == '\\')) identifier.remove_prefix(1);
    // The identifier may contain slashes and so span folders, but the variant must be a single
    // component. "/ui/logo" with "hd" gives "AssetBundles/ui/logo/hd".
    if (HasEscapingPart(identifier) || HasEscapingPart(variantIdentifier) ||
        variantIdentifier.find('/') != std::string_view::npos)
        throw std::invalid_argument("Resource \"" + std::string(identifier) + "\" variant \"" +
                                    std::string(variantIdentifier) + "\" names a path outside the cache folder.");
    std::string base = std::string(BundlesFolder) + "/" + std::string(identifier);
    if (!variantIdentifier.empty()) base += "/" + std::string(variantIdentifier);
    return base;
}

std::string AssetsCache::ExtensionForContentType(std::string_view contentType) {
    // The match is exact and case-sensitive, so "text/html; charset=utf-8" yields no extension.
    if (contentType == "video/mp4") return ".mp4";
    if (contentType == "text/html") return ".html";
    if (contentType == "image/png") return ".png";
    if (contentType == "image/gif") return ".gif";
    if (contentType == "image/jpg" || contentType == "image/jpeg") return ".jpg";
    return {};
}

// ---- entries ----------------------------------------------------------------------

AssetsCache::AssetsCache(std::string root) : root_(std::move(root)) {}

std::string AssetsCache::FullPath(std::string_view relative) const {
    std::string out = root_;
    if (!out.empty() && out.back() != '/') out.push_back('/');
    out.append(relative);
    return out;
}

std::optional<AssetMetadata> AssetsCache::ReadSidecar(const std::string& base) const {
    auto text = Utility::FileUtility::ReadTextFile(FullPath(base + MetaExtension), Utility::TargetDirectory::Global);
    if (!text) return std::nullopt;
    try {
        auto tree = Serialization::Json::Json::GetPropertyTreeFromJson(*text);
        // The key is checked on the parsed tree, so a sidecar without a version is refused
        // whatever value deserialization would leave in the field.
        if (!tree || !tree->ContainsPropertyKey("fileVersion")) return std::nullopt;
        auto metadata = Serialization::Json::Json::DeserializeFromPropertyTree<AssetMetadata>(*tree);
        // The extension becomes part of paths that are later renamed and deleted, so a value
        // outside the known list invalidates the whole sidecar.
        if (!metadata || !KnownExtension(metadata->fileExtension)) return std::nullopt;
        if (metadata->fileSize && *metadata->fileSize < 0) return std::nullopt;
        return *metadata;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The pointer refers into the index and survives later insertions, but not the erasure of its
// entry, which WriteMetadata performs. Misses are not remembered, so a sidecar that appears later
// is found.
AssetsCache::Entry* AssetsCache::Find(const std::string& base) {
    if (auto it = index_.find(base); it != index_.end()) return &it->second;
    auto metadata = ReadSidecar(base);
    if (!metadata) return nullptr;
    Entry entry{*metadata, metadata->lastUseTime};
    return &index_.insert_or_assign(base, std::move(entry)).first->second;
}

std::optional<AssetMetadata> AssetsCache::Metadata(const std::string& base) {
    if (Entry* entry = Find(base)) return entry->metadata;
    return std::nullopt;
}

bool AssetsCache::IsCached(const std::string& base, AssetMetadata* metadata) {
    Entry* entry = Find(base);
    if (!entry) return false;
    std::error_code ec;
    // The file is checked on disk at each call, even when the sidecar comes from the index, so a
    // file deleted or truncated meanwhile is noticed. Without a recorded size, existence is
    // enough.
    const auto size = fs::file_size(FullPath(base + entry->metadata.fileExtension), ec);
    if (ec) return false;
    if (entry->metadata.fileSize && static_cast<std::uintmax_t>(*entry->metadata.fileSize) != size) return false;
    if (metadata) *metadata = entry->metadata;
    return true;
}

std::string AssetsCache::FilePath(const std::string& base) {
    if (Entry* entry = Find(base)) return base + entry->metadata.fileExtension;
    return base;
}

bool AssetsCache::WriteMetadata(const std::string& base, const AssetMetadata& metadata) {
    // Dropped before the write so that a failed write cannot leave old data in the index; the next
    // lookup then reads the disk.
    index_.erase(base);
    const std::string text = Serialization::Json::Json::SerializeToString(metadata);
    if (!Utility::FileUtility::WriteTextFile(FullPath(base + MetaExtension), text, Utility::TargetDirectory::Global))
        return false;
    index_.insert_or_assign(base, Entry{metadata, metadata.lastUseTime});
    return true;
}

bool AssetsCache::Commit(const std::string& base, const std::string& downloadedFile, AssetMetadata metadata) {
    std::error_code ec;
    const auto size = fs::file_size(downloadedFile, ec);
    if (ec) return false;
    // The measured size replaces whatever the caller supplied, and IsCached later compares against
    // it. If the extension changes, say from ".png" to ".jpg", the old file is removed as well,
    // since the new sidecar no longer names it.
    metadata.fileSize = static_cast<std::int64_t>(size);
    // The old entry stops reading as valid before its file is touched.
    if (auto old = ReadSidecar(base); old && old->fileExtension != metadata.fileExtension)
        fs::remove(FullPath(base + old->fileExtension), ec);
    fs::remove(FullPath(base + MetaExtension), ec);
    index_.erase(base);
    const std::string target = FullPath(base + metadata.fileExtension);
    if (downloadedFile != target && std::rename(downloadedFile.c_str(), target.c_str()) != 0) {
        ::unlink(downloadedFile.c_str());
        return false;
    }
    if (!WriteMetadata(base, metadata)) {
        // A file without a sidecar would not be found by ListEntries, so it is removed too.
        fs::remove(target, ec);
        return false;
    }
    return true;
}

void AssetsCache::DeleteEntry(const std::string& base, bool pruneFolders) {
    std::error_code ec;
    std::string extension;
    // The sidecar on disk is preferred; the index supplies the extension when the sidecar is gone
    // or unreadable.
    if (auto metadata = ReadSidecar(base)) extension = metadata->fileExtension;
    else if (auto it = index_.find(base); it != index_.end()) extension = it->second.metadata.fileExtension;
    index_.erase(base);
    fs::remove(FullPath(base + MetaExtension), ec);
    fs::remove(FullPath(base + extension), ec);
    // Also removes a file stored without extension. The removal is not recursive, so a folder of
    // the same name that still holds variants stays.
    if (!extension.empty()) fs::remove(FullPath(base), ec);
    fs::remove(FullPath(base + DownloadExtension), ec);
    if (pruneFolders) PruneFolders(base);
}

void AssetsCache::PruneFolders(const std::string& relativeFile) const {
    fs::path folder = fs::path(relativeFile).parent_path();
    // For "AssetBundles/ui/logo" this tries "AssetBundles/ui", then "AssetBundles", and ends at
    // the empty path before reaching the root.
    while (!folder.empty()) {
        if (::rmdir(FullPath(folder.string()).c_str()) != 0) return;  // not empty, gone or refused
        folder = folder.parent_path();
    }
}

bool AssetsCache::MoveEntry(const std::string& from, const std::string& to) {
    AssetMetadata metadata;
    if (!IsCached(from, &metadata)) return false;
    std::error_code ec;
    fs::create_directories(fs::path(FullPath(to)).parent_path(), ec);
    // Pruning is off because it could remove the target folder just created above.
    DeleteEntry(to, false);
    const std::string source = FullPath(from + metadata.fileExtension);
    const std::string target = FullPath(to + metadata.fileExtension);
    if (std::rename(source.c_str(), target.c_str()) != 0) return false;
    fs::remove(FullPath(from + MetaExtension), ec);
    index_.erase(from);
    return WriteMetadata(to, metadata);
}

void AssetsCache::MarkUsed(const std::string& base, Engine::DateTime utcNow) {
    Entry* entry = Find(base);
    if (!entry) return;
    entry->metadata.lastUseTime = utcNow;
    // The index already holds the new time when the disk write is skipped. With 10:00 stored, a
    // use at 10:40 stays in memory and one at 11:00 is written. An entry with no stored use is
    // written at once.
    if (entry->storedUse && (utcNow - *entry->storedUse).Ticks() < kUseRecordInterval) return;
    // Copied because WriteMetadata erases the index entry that `entry` points to before it uses
    // its argument.
    const AssetMetadata metadata = entry->metadata;
    WriteMetadata(base, metadata);
}

std::optional<Engine::DateTime> AssetsCache::LastUse(const std::string& base) {
    Entry* entry = Find(base);
    if (!entry) return std::nullopt;
    if (entry->metadata.lastUseTime) return entry->metadata.lastUseTime;
    if (auto written = ModificationTime(FullPath(base + entry->metadata.fileExtension))) return written;
    return ModificationTime(FullPath(base + MetaExtension));
}

std::vector<std::string> AssetsCache::ListEntries(std::string_view folder) {
    std::vector<std::string> bases;
    std::error_code ec;
    const fs::path top(FullPath(folder));
    if (!fs::is_directory(top, ec)) return bases;
    const fs::path rootPath(root_);
    for (auto it = fs::recursive_directory_iterator(top, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        if (!EndsWith(name, MetaExtension)) continue;
        // Taken relative to the root, not to `folder`, so the result can be passed back as a base:
        // "Temp/a_5.meta" becomes "Temp/a_5".
        std::string relative = it->path().lexically_relative(rootPath).generic_string();
        relative.resize(relative.size() - std::char_traits<char>::length(MetaExtension));
        if (Find(relative)) bases.push_back(std::move(relative));
    }
    std::sort(bases.begin(), bases.end());
    return bases;
}

std::vector<std::string> AssetsCache::RemoveLeftovers(std::string_view folder) {
    std::vector<std::string> removed;
    std::error_code ec;
    const fs::path top(FullPath(folder));
    if (!fs::is_directory(top, ec)) return removed;
    const fs::path rootPath(root_);
    std::vector<fs::path> found;
    for (auto it = fs::recursive_directory_iterator(top, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string name = it->path().filename().string();
        if (EndsWith(name, DownloadExtension) || name.find(".meta.tmp-") != std::string::npos) found.push_back(it->path());
    }
    // Deletion waits until the walk is over, because removing files during a directory iteration
    // leaves it unspecified what the iterator still reports.
    for (const auto& path : found) {
        fs::remove(path, ec);
        removed.push_back(path.lexically_relative(rootPath).generic_string());
    }
    std::sort(removed.begin(), removed.end());
    return removed;
}

}  // namespace Pelmark::Assets
