#pragma once
// FileUtility: every file access of the framework, relative to one of the
// application folders.
//
//   Global              the path is absolute and used as given
//   DataPath            the application data folder
//   PersistentDataPath  the player's persistent folder
//   Cache               the temporary cache folder
//   StreamingAssets     read-only files shipped with the application
//
// Rules: a relative path that leaves its folder (absolute, or ".." past the root)
// is refused with a logged error; every write, move, delete and folder operation
// aimed at StreamingAssets logs an error and does nothing; a missing file reads
// as none; writes replace the file atomically (temporary file, sync, rename), so
// a crash leaves the old or the new content, never a mix.
//
// Threading: safe from any thread (the folders come from the cached
// Pelmark::Platform::Application values).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Pelmark::Utility {

enum class TargetDirectory { Global, DataPath, PersistentDataPath, Cache, StreamingAssets };

class FileUtility {
public:
    using Bytes = std::vector<std::uint8_t>;
    /// Called with whether the write succeeded, on the writing thread, after the file is closed.
    using Done = std::function<void(bool)>;

    /// The absolute path (StreamingAssets on Android: "jar:file://{data}!/assets/..."), or ""
    /// when the path is refused. Throws std::out_of_range("targetDirectory") for a value
    /// outside the enumeration.
    static std::string GetGlobalPathToFile(std::string_view path, TargetDirectory target);

    static bool FileExists(std::string_view path, TargetDirectory target);
    static bool DirectoryExists(std::string_view path, TargetDirectory target);

    static std::optional<std::string> ReadTextFile(std::string_view path, TargetDirectory target);
    static std::optional<Bytes> ReadBinaryFile(std::string_view path, TargetDirectory target);

    /// Creates the parent folder when missing, then replaces the file. False when refused or failed.
    static bool WriteTextFile(std::string_view path, std::string_view text, TargetDirectory target);
    static bool WriteBinaryFile(std::string_view path, const Bytes& bytes, TargetDirectory target);
    /// The same on a background thread; `done` (optional) runs after the file is closed.
    static void WriteTextFileAsync(std::string_view path, std::string text, TargetDirectory target, Done done);
    static void WriteBinaryFileAsync(std::string_view path, Bytes bytes, TargetDirectory target, Done done);

    /// Deletes the file when it exists; true when it is gone afterwards.
    static bool DeleteFile(std::string_view path, TargetDirectory target);
    /// Moves when the source exists and the destination does not ("Cannot move file to
    /// the occupied path." otherwise).
    static bool MoveFile(std::string_view from, std::string_view to, TargetDirectory target);
    static bool CreateDirectory(std::string_view path, TargetDirectory target);
    /// Deletes the folder with all its content when it exists.
    static bool DeleteDirectory(std::string_view path, TargetDirectory target);

    /// The non-empty parts joined with "/", without doubling a "/" that a part already ends with.
    static std::string CombinePath(std::initializer_list<std::string_view> parts);
    template <typename... Parts>
    static std::string CombinePath(const Parts&... parts) {
        return CombinePath({std::string_view(parts)...});
    }
    /// The path unchanged when it contains "://", else with "file://" in front.
    static std::string FixPathFileProtocol(std::string_view path);

    /// A package URL with the package file's name replaced by "base" (".../x.apk!/..." ->
    /// ".../base.apk!/..."), the second place a streaming asset is looked for.
    static std::string PackageBaseUrl(std::string_view url);
};

}  // namespace Pelmark::Utility
