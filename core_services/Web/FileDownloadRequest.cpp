/*
 * Fetches a URL into a side file and moves it into place once it is whole. StartDownload checks
 * the destination and makes its folder on the calling thread, then Run hands the transfer to the
 * client, whose worker reports progress and sorts the response into an outcome. Each ending goes
 * through Succeed or Fail, where the exchange on finished_ lets just the first one count; that one
 * stores status and error, sets completed_ and raises the events. The callbacks take a shared_ptr
 * to the request, so it must be owned by one, which the Create functions see to.
 */
#include "core_services/Web/FileDownloadRequest.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "core_services/Threading/ThreadUtility.h"
#include "core_services/logging/Log.h"

namespace Pelmark::Web {
namespace fs = std::filesystem;
namespace {

// Read when a request is constructed, so a change reaches later requests but not those that exist
// already.
std::atomic<bool> gDispatchByDefault{false};

// Appended to the full destination path, which keeps the side file in the same folder; a rename
// cannot move a file across filesystems.
constexpr const char* kPartialSuffix = ".download";

bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

/// Flushes the file's data to the disk; the errno on failure, else 0.
int SyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    // errno is taken before close, which could overwrite it.
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

// Drops the query and fragment before it looks for the last slash, because a query may hold
// slashes itself: "a/pack.zip?from=x/y" gives "pack.zip". A URL that ends in a slash gives an
// empty name. Percent escapes stay as they are.
std::string UrlFileName(std::string_view url) {
    if (auto cut = url.find_first_of("?#"); cut != std::string_view::npos) url = url.substr(0, cut);
    if (auto slash = url.find_last_of('/'); slash != std::string_view::npos) url = url.substr(slash + 1);
    return std::string(url);
}

}  // namespace

bool FileDownloadRequest::DispatchEventsToMainThreadByDefault() { return gDispatchByDefault.load(); }
void FileDownloadRequest::SetDispatchEventsToMainThreadByDefault(bool value) { gDispatchByDefault = value; }
int FileDownloadRequest::WorkerCount() { return CoreWebClient::Workers(); }

FileDownloadRequest::FileDownloadRequest(std::string fileUrl, std::string destinationPath, int timeoutMs)
    : fileUrl_(std::move(fileUrl)), destinationPath_(std::move(destinationPath)), client_(timeoutMs) {}

FileDownloadRequest::~FileDownloadRequest() = default;

std::shared_ptr<FileDownloadRequest> FileDownloadRequest::Create(std::string fileUrl, std::string destinationPath,
                                                                 int timeoutMs) {
    // make_shared cannot reach the private constructor, hence the plain new.
    return std::shared_ptr<FileDownloadRequest>(
        new FileDownloadRequest(std::move(fileUrl), std::move(destinationPath), timeoutMs));
}

std::shared_ptr<FileDownloadRequest> FileDownloadRequest::Create(std::string fileUrl, std::string_view relativePath,
                                                                 Utility::TargetDirectory root, int timeoutMs) {
    return Create(std::move(fileUrl), Utility::FileUtility::GetGlobalPathToFile(relativePath, root), timeoutMs);
}

std::shared_ptr<FileDownloadRequest> FileDownloadRequest::CreateInFolder(std::string fileUrl, std::string_view folderPath,
                                                                         int timeoutMs) {
    // A name that is empty, only dots or holds a separator names no file in the folder.
    const std::string name = UrlFileName(fileUrl);
    // UrlFileName has already cut at the last '/', so only the backslash is left to test for. ".."
    // fails the last test, while ".config" passes.
    const bool usable = !name.empty() && name.find('\\') == std::string::npos &&
                        name.find_first_not_of('.') != std::string::npos;
    // An unusable name becomes an empty destination, which StartDownload reports as
    // FileSaveFailed, so the caller learns of it through the Failed event and not from this call.
    return Create(std::move(fileUrl), usable ? Utility::FileUtility::CombinePath(folderPath, name) : std::string(),
                  timeoutMs);
}

std::shared_ptr<FileDownloadRequest> FileDownloadRequest::CreateInFolder(std::string fileUrl,
                                                                         std::string_view relativeFolder,
                                                                         Utility::TargetDirectory root, int timeoutMs) {
    return CreateInFolder(std::move(fileUrl), Utility::FileUtility::GetGlobalPathToFile(relativeFolder, root),
                          timeoutMs);
}

std::string FileDownloadRequest::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

int FileDownloadRequest::StatusCode() const {
    std::lock_guard lock(mutex_);
    return statusCode_;
}

void FileDownloadRequest::StartDownload() {
    // The flag is never cleared, so a request that has failed cannot be started again; a retry
    // needs a new object.
    if (started_.exchange(true)) return;
    std::error_code ec;
    if (destinationPath_.empty() || fs::is_directory(destinationPath_, ec)) {
        Fail(FileDownloaderStatusCode::FileSaveFailed,
             "Unhandled IO exception during file download.\nThe destination path '" + destinationPath_ +
                 "' cannot hold a file. ");
        return;
    }
    if (fs::exists(destinationPath_, ec) && !OverwriteIfExists) {
        Fail(FileDownloaderStatusCode::FileAlreadyExist,
             "Destination target file (" + destinationPath_ +
                 ") exists. Set OverwriteIfExists to true, if you want to enable file overwrites.");
        return;
    }
    const fs::path parent = fs::path(destinationPath_).parent_path();
    // The parent is empty for a bare name such as "a.bin", which goes into the working directory
    // and needs no folder.
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        fs::create_directories(parent, ec);
        if (ec) {
            Fail(IsDiskFull(ec.value()) ? FileDownloaderStatusCode::NoSpaceOnDisk : FileDownloaderStatusCode::FileSaveFailed,
                 IsDiskFull(ec.value()) ? "There is no space on the disk to download the file"
                                        : "Unhandled IO exception during file download.\n" + ec.message() + " ");
            return;
        }
    }
    Run();
}

void FileDownloadRequest::CancelDownload() {
    if (finished_.load()) return;
    // Set before the client is told, so that a transfer which ends by itself at this moment is
    // still reported as cancelled if its completion has not yet tested the flag.
    cancelled_ = true;
    client_.CancelAsync();
}

void FileDownloadRequest::Run() {
    const std::string partial = destinationPath_ + kPartialSuffix;
    ::Platform::HttpRequest request;
    request.url = fileUrl_;
    request.destination = partial;
    auto self = shared_from_this();
    request.progress = [this, self](std::int64_t received, std::int64_t total) { ReportProgress(received, total); };
    // With the default time-out of 60000 ms and TotalTimeoutMs left at 0, the whole transfer may
    // take 600000 ms, which is ten minutes.
    const int total = TotalTimeoutMs > 0 ? TotalTimeoutMs : 10 * TimeoutMs();
    // The order of the tests matters. A cancel comes first because the flag may be set while the
    // response carries another result; time-outs and file errors have codes of their own and must
    // be caught before the general transport failure; the HTTP status counts only when the
    // transfer itself worked. Each failing branch removes the side file before it calls Fail, so
    // it is gone by the time listeners run.
    const bool started = client_.SendAsync(std::move(request), total, [this, self, partial](const ::Platform::HttpResponse& response) {
        using ::Platform::TransportFailure;
        const auto discard = [&partial] { ::unlink(partial.c_str()); };
        if (cancelled_.load() || response.failure == TransportFailure::Cancelled) {
            discard();
            Fail(FileDownloaderStatusCode::WebRequestCanceled, "Request has been cancelled.");
            return;
        }
        if (response.failure == TransportFailure::Timeout) {
            discard();
            Fail(FileDownloaderStatusCode::Timeout, "Request timed out.");
            return;
        }
        if (response.failure == TransportFailure::FileWrite) {
            discard();
            if (IsDiskFull(response.fileError))
                Fail(FileDownloaderStatusCode::NoSpaceOnDisk, "There is no space on the disk to download the file");
            else
                Fail(FileDownloaderStatusCode::FileSaveFailed,
                     "Unhandled IO exception during file download.\n" + response.error + " ");
            return;
        }
        if (response.IsTransportFailure()) {
            discard();
            // Without any response the status is 0, which maps to BadWebRequest. If the connection
            // broke after a 2xx status had arrived, the mapping yields Success, and Fail replaces
            // that.
            Fail(AnalyzeHttpStatusCode(response.status), response.error);
            return;
        }
        if (!response.Succeeded()) {
            discard();
            Fail(AnalyzeHttpStatusCode(response.status), "The remote server returned an error: (" +
                                                             std::to_string(response.status) + ") " +
                                                             response.StatusName() + ".");
            return;
        }
        // A body shorter than announced is a transfer that broke off.
        if (const std::string length = response.Header("Content-Length"); !length.empty()) {
            std::error_code ec;
            const auto size = fs::file_size(partial, ec);
            char* end = nullptr;
            const unsigned long long expected = std::strtoull(length.c_str(), &end, 10);
            // The length must be a number to its last character, so "12a" is refused. With 1000
            // announced and 640 on disk the download fails with "The response ended after 640 of
            // 1000 bytes."; a size that cannot be read is shown as 0.
            if (ec || end == length.c_str() || *end != '\0' || size != expected) {
                discard();
                Fail(FileDownloaderStatusCode::UnknownError,
                     "The response ended after " + std::to_string(ec ? 0 : size) + " of " + length + " bytes.");
                return;
            }
        }
        // The data is flushed before the rename, so the final name is not given to contents that a
        // crash could still lose. A failed flush skips the rename; a rename that works replaces an
        // existing destination in one step.
        if (const int error = SyncFile(partial); error != 0 || std::rename(partial.c_str(), destinationPath_.c_str()) != 0) {
            // The errno of the rename has to be saved before discard, because unlink may change
            // it.
            const int cause = error != 0 ? error : errno;
            discard();
            if (IsDiskFull(cause))
                Fail(FileDownloaderStatusCode::NoSpaceOnDisk, "There is no space on the disk to download the file");
            else
                Fail(FileDownloaderStatusCode::FileSaveFailed,
                     std::string("Unhandled IO exception during file download.\n") + std::strerror(cause) + " ");
            return;
        }
        Succeed();
    });
    // A refused send never calls the completion, so the failure must be raised here. It can happen
    // on a first start, since Client() lets callers use the same client.
    if (!started) Fail(FileDownloaderStatusCode::UnknownError, "The download is already running.");
}

void FileDownloadRequest::ReportProgress(std::int64_t received, std::int64_t total) {
    // Without a known total there is no percentage; listeners then get a single progress event,
    // the 100 that Succeed raises.
    if (finished_.load() || total <= 0) return;
    // Rounded down to whole percents, so 1999 of 2000 bytes is still 99.
    const int percentage = static_cast<int>(std::min<std::int64_t>(100, received * 100 / total));
    progress_ = static_cast<float>(percentage) / 100.f;
    // lastPercentage_ starts at -1, so 0 percent is reported once too; a repeated value stops
    // here.
    if (lastPercentage_.exchange(percentage) == percentage) return;
    RaiseProgress(percentage);
}

void FileDownloadRequest::RaiseProgress(int percentage) {
    // The action may run a frame later, when the caller has already let go of the request, so it
    // holds a reference of its own.
    auto self = shared_from_this();
    auto raise = [self, percentage] {
        self->DownloadProgressChanged.Invoke(percentage);
        self->DownloadProgressChangedTo.Invoke(static_cast<float>(percentage) / 100.f);
    };
    if (DispatchEventsInMainThread) Utility::ThreadUtility::ExecuteOnMainThread(std::move(raise));
    else raise();
}

void FileDownloadRequest::Succeed() {
    if (finished_.exchange(true)) return;
    {
        std::lock_guard lock(mutex_);
        statusCode_ = static_cast<int>(FileDownloaderStatusCode::Success);
        error_.clear();
    }
    progress_ = 1;
    // Supplies the final step when the reports stopped short of 100, and skips it when 100 was
    // already raised. It comes before Raise so that listeners see full progress before Succeded.
    if (lastPercentage_.exchange(100) != 100) RaiseProgress(100);
    // Set after status and error, so a thread that sees Completed() return true reads their final
    // values.
    completed_ = true;
    Raise(Succeded);
}

void FileDownloadRequest::Fail(FileDownloaderStatusCode code, std::string error) {
    if (finished_.exchange(true)) return;
    {
        std::lock_guard lock(mutex_);
        error_ = std::move(error);
        // Keeps a failure from carrying the success code, which AnalyzeHttpStatusCode returns for
        // a transfer that broke off after a 2xx status.
        statusCode_ = code == FileDownloaderStatusCode::Success ? static_cast<int>(FileDownloaderStatusCode::UnknownError)
                                                                : static_cast<int>(code);
    }
    // Completed means ended, by failure as well; StatusCode tells the two apart.
    completed_ = true;
    Raise(Failed);
}

void FileDownloadRequest::Raise(Engine::Event<FileDownloadRequest&>& first) {
    auto self = shared_from_this();
    // `first` is a member of this same request, so holding self also keeps the captured reference
    // valid.
    auto raise = [self, &first] {
        first.Invoke(*self);
        self->Executed.Invoke(*self);
    };
    if (DispatchEventsInMainThread) Utility::ThreadUtility::ExecuteOnMainThread(std::move(raise));
    else raise();
}

}  // namespace Pelmark::Web
