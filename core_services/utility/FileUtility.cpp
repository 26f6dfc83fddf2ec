/*
 * Turns a path and a target directory into a local path, then reads, writes, moves or deletes
 * there. Every call first resolves its path, and an empty result means the call was refused and
 * must not touch the disk. Changes go through ResolveForChange, which rejects streaming assets;
 * reads of those go through their own lookup. All writes, synchronous or on a thread, end in
 * ReplaceAtomically, so readers see the old content or the new, not a mixture.
 */
#include "core_services/utility/FileUtility.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include "core_services/logging/Log.h"
#include "core_services/utility/Application.h"
#include "engine/runtime/Application.h"

namespace Pelmark::Utility {
namespace fs = std::filesystem;
namespace {

constexpr const char* kWriteRefused = "You can't write to Streaming assets in runtime!";
constexpr const char* kModifyRefused = "You can't modify Streaming Assets in runtime!";

// Compares the text of the path only and does not look at the disk. "a/../b" normalizes to "b" and
// passes; "a/../../b" normalizes to "../b" and is refused. Rooted paths are refused because
// joining one to a folder would drop the folder. The empty path passes.
bool StaysInside(std::string_view path) {
    const fs::path p{std::string(path)};
    if (p.has_root_name() || p.has_root_directory()) return false;
    for (const auto& part : p.lexically_normal())
        if (part == "..") return false;
    return true;
}

bool IsPackageUrl(std::string_view path) { return path.rfind("jar:", 0) == 0; }

/// Where a streaming asset's bytes live in this build: the package URL's entry
/// maps onto the streaming-assets folder, which the engine exposes as a folder.
std::string LocalStreamingPath(std::string_view globalPath) {
    if (!IsPackageUrl(globalPath)) return std::string(globalPath);
    const auto marker = globalPath.find("!/assets");
    if (marker == std::string_view::npos) return {};
    std::string_view rest = globalPath.substr(marker + 8);
    while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    return (fs::path(Platform::Application::StreamingAssetsPath()) / std::string(rest)).string();
}

/// The local path of a streaming asset that exists (the package URL first, then its "base" twin).
std::string ExistingStreamingPath(std::string_view globalPath) {
    // The error_code overloads make a failed lookup count as "not there" instead of throwing.
    std::error_code ec;
    std::string local = LocalStreamingPath(globalPath);
    if (!local.empty() && fs::is_regular_file(local, ec)) return local;
    if (IsPackageUrl(globalPath)) {
        local = LocalStreamingPath(FileUtility::PackageBaseUrl(globalPath));
        if (!local.empty() && fs::is_regular_file(local, ec)) return local;
    }
    return {};
}

/// The local path of any target, "" when refused.
std::string Resolve(std::string_view path, TargetDirectory target) {
    std::string global = FileUtility::GetGlobalPathToFile(path, target);
    if (global.empty()) return {};
    if (target == TargetDirectory::StreamingAssets) return LocalStreamingPath(global);
    return global;
}

/// The local path for a change aimed at `target`; "" when refused: streaming
/// assets are read-only (logged with `refusal`), or the path leaves its folder.
std::string ResolveForChange(std::string_view path, TargetDirectory target, const char* refusal) {
    if (target == TargetDirectory::StreamingAssets) {
        Log::Error(refusal);
        return {};
    }
    return Resolve(path, target);
}

// An empty optional means there is no regular file or it cannot be opened; an existing empty file
// gives an empty string.
std::optional<std::string> ReadAll(const std::string& local) {
    std::error_code ec;
    if (local.empty() || !fs::is_regular_file(local, ec)) return std::nullopt;
    std::ifstream in(local, std::ios::binary);
    if (!in) return std::nullopt;
    std::string content;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) content.resize(static_cast<std::size_t>(size));
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    // Drops the unread tail when the file turned out shorter than its reported size.
    content.resize(static_cast<std::size_t>(in.gcount()));
    // Read to the end even when the size was an estimate.
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) content.append(buffer, static_cast<std::size_t>(in.gcount()));
    return content;
}

// Writes a temporary file beside the target and renames it over the target. Both being in one
// folder keeps the rename within one file system, where it replaces the target in a single step.
// On failure the temporary file is removed and the old target stays as it was.
bool ReplaceAtomically(const std::string& local, const void* data, std::size_t size) {
    std::error_code ec;
    const fs::path target(local);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // The process id keeps the names of different processes apart, the counter those of threads
    // and repeated writes within one process.
    static std::atomic<unsigned> counter{0};
    const std::string temp = local + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("Could not write file " + local + ": " + std::strerror(errno));
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    bool ok = true;
    while (written < size) {
        // write may accept only part of the data: if 4 of 10 bytes go out, the next round sends
        // the remaining 6 from offset 4.
        const ssize_t n = ::write(fd, bytes + written, size - written);
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same range is
            // tried again.
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // Kept now because the calls below can overwrite errno before the message is built.
    const int error = ok ? 0 : errno;
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (ok && ::fsync(fd) != 0) ok = false;
    // Runs after a failed write too, so the descriptor is not leaked. An error on close counts as
    // a failed write, since some file systems report lost data only then.
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), local.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        Log::Error("Could not write file " + local + ": " + std::strerror(error ? error : errno));
    }
    return ok;
}

}  // namespace

// Global paths are returned as given, without the check that keeps the others inside their folder.
// An empty result stands for a refused path, except for Global, where it only repeats an empty
// input.
std::string FileUtility::GetGlobalPathToFile(std::string_view path, TargetDirectory target) {
    const auto join = [&](const std::string& root) -> std::string {
        if (!StaysInside(path)) {
            Log::Error("The path '" + std::string(path) + "' leaves its target folder and is refused.");
            return {};
        }
        // The empty path names the target folder itself, so the directory calls can act on it.
        if (path.empty()) return root;
        return (fs::path(root) / std::string(path)).string();
    };
    switch (target) {
        case TargetDirectory::Global: return std::string(path);
        case TargetDirectory::DataPath: return join(Platform::Application::DataPath());
        case TargetDirectory::PersistentDataPath: return join(Platform::Application::PersistentDataPath());
        case TargetDirectory::Cache: return join(Platform::Application::TemporaryCachePath());
        case TargetDirectory::StreamingAssets:
            // On Android streaming assets are inside the application package, so the result is a
            // package URL and not a file path. LocalStreamingPath must translate it before any
            // file call.
            if (Engine::Application::platform() == Engine::RuntimePlatform::Android) {
                if (!StaysInside(path)) {
                    Log::Error("The path '" + std::string(path) + "' leaves its target folder and is refused.");
                    return {};
                }
                return CombinePath("jar:file://" + Platform::Application::DataPath() + "!/assets", path);
            }
            return join(Platform::Application::StreamingAssetsPath());
    }
    // Reached only for a value outside the enumeration.
    throw std::out_of_range("targetDirectory");
}

bool FileUtility::FileExists(std::string_view path, TargetDirectory target) {
    if (target == TargetDirectory::StreamingAssets) {
        const std::string global = GetGlobalPathToFile(path, target);
        return !global.empty() && !ExistingStreamingPath(global).empty();
    }
    const std::string local = Resolve(path, target);
    std::error_code ec;
    return !local.empty() && fs::is_regular_file(local, ec);
}

bool FileUtility::DirectoryExists(std::string_view path, TargetDirectory target) {
    const std::string local = Resolve(path, target);
    std::error_code ec;
    return !local.empty() && fs::is_directory(local, ec);
}

std::optional<std::string> FileUtility::ReadTextFile(std::string_view path, TargetDirectory target) {
    if (target == TargetDirectory::StreamingAssets) {
        const std::string global = GetGlobalPathToFile(path, target);
        if (global.empty()) return std::nullopt;
        return ReadAll(ExistingStreamingPath(global));
    }
    return ReadAll(Resolve(path, target));
}

// ReadAll opens files in binary mode, so going through the text form changes no byte.
std::optional<FileUtility::Bytes> FileUtility::ReadBinaryFile(std::string_view path, TargetDirectory target) {
    auto text = ReadTextFile(path, target);
    if (!text) return std::nullopt;
    return Bytes(text->begin(), text->end());
}

// False covers a refusal as well as a failed write; both are logged.
bool FileUtility::WriteTextFile(std::string_view path, std::string_view text, TargetDirectory target) {
    const std::string local = ResolveForChange(path, target, kWriteRefused);
    if (local.empty()) return false;
    return ReplaceAtomically(local, text.data(), text.size());
}

bool FileUtility::WriteBinaryFile(std::string_view path, const Bytes& bytes, TargetDirectory target) {
    const std::string local = ResolveForChange(path, target, kWriteRefused);
    if (local.empty()) return false;
    return ReplaceAtomically(local, bytes.data(), bytes.size());
}

// The path is resolved on the calling thread, so the folder getters run there and the view need
// not outlive the call. After a refusal done runs at once on the calling thread; otherwise it runs
// on the worker thread, so it must cope with both.
void FileUtility::WriteTextFileAsync(std::string_view path, std::string text, TargetDirectory target, Done done) {
    const std::string local = ResolveForChange(path, target, kWriteRefused);
    if (local.empty()) {
        if (done) done(false);
        return;
    }
    // The thread owns the path, the text and the callback. It is detached, so nothing waits for
    // it, and without done the outcome shows only in the log on failure.
    std::thread([local, text = std::move(text), done = std::move(done)] {
        const bool ok = ReplaceAtomically(local, text.data(), text.size());
        if (done) done(ok);
    }).detach();
}

void FileUtility::WriteBinaryFileAsync(std::string_view path, Bytes bytes, TargetDirectory target, Done done) {
    WriteTextFileAsync(path, std::string(bytes.begin(), bytes.end()), target, std::move(done));
}

bool FileUtility::DeleteFile(std::string_view path, TargetDirectory target) {
    const std::string local = ResolveForChange(path, target, kModifyRefused);
    if (local.empty()) return false;
    std::error_code ec;
    if (fs::is_regular_file(local, ec)) fs::remove(local, ec);
    // Success means that nothing is at the path afterwards. A file that was already missing gives
    // true; a directory there is left alone and gives false.
    return !fs::exists(local, ec);
}

bool FileUtility::MoveFile(std::string_view from, std::string_view to, TargetDirectory target) {
    const std::string source = ResolveForChange(from, target, kModifyRefused);
    // After a refused source the destination is not resolved, so the refusal is logged once.
    const std::string destination = source.empty() ? std::string() : Resolve(to, target);
    if (source.empty() || destination.empty()) return false;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return false;
    if (fs::exists(destination, ec)) {
        Log::Error("Cannot move file to the occupied path.");
        return false;
    }
    const fs::path parent = fs::path(destination).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    // link + unlink refuses an occupied destination even when another writer races us.
    if (::link(source.c_str(), destination.c_str()) == 0) {
        ::unlink(source.c_str());
        return true;
    }
    // Another writer took the destination after the check above. Other link errors, such as a file
    // system without hard links, go on to the plain rename.
    if (errno == EEXIST) {
        Log::Error("Cannot move file to the occupied path.");
        return false;
    }
    fs::rename(source, destination, ec);
    return !ec;
}

bool FileUtility::CreateDirectory(std::string_view path, TargetDirectory target) {
    const std::string local = ResolveForChange(path, target, kModifyRefused);
    if (local.empty()) return false;
    std::error_code ec;
    fs::create_directories(local, ec);
    // Tests the outcome and not the creation, so an existing directory also gives true.
    return fs::is_directory(local, ec);
}

bool FileUtility::DeleteDirectory(std::string_view path, TargetDirectory target) {
    const std::string local = ResolveForChange(path, target, kModifyRefused);
    if (local.empty()) return false;
    std::error_code ec;
    // Removes the directory with everything in it. A regular file at the path is left alone and
    // gives false.
    if (fs::is_directory(local, ec)) fs::remove_all(local, ec);
    return !fs::exists(local, ec);
}

// Skips empty parts and adds a slash only where the text so far does not end in one: "a/", "" and
// "b" give "a/b". Slashes at the start of a part are kept.
std::string FileUtility::CombinePath(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts) {
        if (part.empty()) continue;
        if (!out.empty() && out.back() != '/') out.push_back('/');
        out.append(part);
    }
    return out;
}

std::string FileUtility::FixPathFileProtocol(std::string_view path) {
    if (path.find("://") != std::string_view::npos) return std::string(path);
    return "file://" + std::string(path);
}

std::string FileUtility::PackageBaseUrl(std::string_view url) {
    // The name between the last "/" and ".apk" (letters, digits, "_" and "."), as
    // the pattern (?<=\/)([A-Za-z0-9_\.]*)(?=\.apk) finds it, becomes "base".
    std::string out(url);
    std::size_t searchFrom = 0;
    for (auto apk = out.find(".apk", searchFrom); apk != std::string::npos; apk = out.find(".apk", searchFrom)) {
        // Walks back over the allowed characters. In "/app/my.game.apk" it passes "my.game" and
        // stops after the slash, giving "/app/base.apk". In "/my-app.apk" it stops at the hyphen,
        // so that name does not match.
        std::size_t begin = apk;
        while (begin > 0) {
            const char c = out[begin - 1];
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.') --begin;
            else break;
        }
        if (begin > 0 && out[begin - 1] == '/') {
            out.replace(begin, apk - begin, "base");
            return out;
        }
        // Continues behind the 4 characters of this ".apk", which moves the search forward each
        // time and so ends the loop. Without a match the URL is returned unchanged.
        searchFrom = apk + 4;
    }
    return out;
}

}  // namespace Pelmark::Utility
