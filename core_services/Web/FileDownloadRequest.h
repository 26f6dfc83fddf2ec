#pragma once
// FileDownloadRequest: one URL fetched into one file on the download workers.
//
//   auto request = FileDownloadRequest::Create(url, "Temp/x_1", TargetDirectory::PersistentDataPath, 60000);
//   request->DispatchEventsInMainThread = true;
//   request->Succeded += [](FileDownloadRequest& r) { Use(r.DestinationPath()); };
//   request->Failed += [](FileDownloadRequest& r) { Log(r.StatusCode(), r.Error()); };
//   request->StartDownload();
//
// The body is written to DestinationPath() + ".download" and renamed onto the
// destination only when it is complete (and as long as the response's
// Content-Length said, when it gave one), so the destination never holds a
// partial file. Only http and https are fetched (redirects too, at most 10).
// The time-out is a stall limit: a transfer that makes no progress for that
// long fails with Timeout; a transfer also fails with Timeout once it has run
// for TotalTimeoutMs (by default ten times the time-out), so a peer that drips
// bytes cannot hold a worker for ever.
//
// Events: progress raises DownloadProgressChanged (percentage) and then
// DownloadProgressChangedTo (0..1) whenever the whole percentage moves;
// success raises Succeded then Executed, failure Failed then Executed. With
// DispatchEventsInMainThread they reach listeners on the main thread through
// the dispatcher (ThreadUtility), else on the worker. A request finishes once:
// a cancel that races the end of the transfer gives one outcome.
//
// Threading: configure and subscribe before StartDownload, on one thread; the
// getters and CancelDownload are safe from any thread. Lifetime: hold the
// request through its shared_ptr; a running transfer keeps it alive.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "core_services/Web/CoreWebClient.h"
#include "core_services/Web/FileDownloaderStatusCode.h"
#include "core_services/utility/FileUtility.h"
#include "engine/core/Event.h"

namespace Pelmark::Web {

class FileDownloadRequest : public std::enable_shared_from_this<FileDownloadRequest> {
public:
    static constexpr int DefaultTimeoutMs = 60000;
    static constexpr int MaxRedirects = 10;

    /// Downloads `fileUrl` into `destinationPath` (a full path).
    static std::shared_ptr<FileDownloadRequest> Create(std::string fileUrl, std::string destinationPath,
                                                       int timeoutMs = DefaultTimeoutMs);
    /// The destination relative to one of the application folders (resolved now).
    static std::shared_ptr<FileDownloadRequest> Create(std::string fileUrl, std::string_view relativePath,
                                                       Utility::TargetDirectory root, int timeoutMs = DefaultTimeoutMs);
    /// Into a folder (a full path), under the URL's file name.
    static std::shared_ptr<FileDownloadRequest> CreateInFolder(std::string fileUrl, std::string_view folderPath,
                                                               int timeoutMs = DefaultTimeoutMs);
    static std::shared_ptr<FileDownloadRequest> CreateInFolder(std::string fileUrl, std::string_view relativeFolder,
                                                               Utility::TargetDirectory root,
                                                               int timeoutMs = DefaultTimeoutMs);

    /// Whether new requests dispatch their events to the main thread (false unless changed).
    static bool DispatchEventsToMainThreadByDefault();
    static void SetDispatchEventsToMainThreadByDefault(bool value);

    ~FileDownloadRequest();
    FileDownloadRequest(const FileDownloadRequest&) = delete;
    FileDownloadRequest& operator=(const FileDownloadRequest&) = delete;

    Engine::Event<float> DownloadProgressChangedTo;  ///< 0..1
    Engine::Event<int> DownloadProgressChanged;      ///< percentage 0..100
    Engine::Event<FileDownloadRequest&> Succeded;
    Engine::Event<FileDownloadRequest&> Failed;
    Engine::Event<FileDownloadRequest&> Executed;

    bool OverwriteIfExists = false;
    bool DispatchEventsInMainThread = DispatchEventsToMainThreadByDefault();
    /// ms of running time after which the transfer fails with Timeout; 0: ten times the time-out.
    int TotalTimeoutMs = 0;

    const std::string& FileUrl() const { return fileUrl_; }
    const std::string& DestinationPath() const { return destinationPath_; }
    CoreWebClient& Client() { return client_; }
    int TimeoutMs() const { return client_.TimeoutMs(); }

    float DownloadProgress() const { return progress_.load(); }
    bool Completed() const { return completed_.load(); }
    std::string Error() const;
    int StatusCode() const;
    /// The response's Content-Type header ("" when none or before the response).
    std::string ContentType() const { return client_.ResponseHeader("Content-Type"); }

    /// Fails at once with FileAlreadyExist (no request sent) when the destination exists
    /// and OverwriteIfExists is false; otherwise creates the destination's folder and
    /// queues the transfer. A second start does nothing.
    void StartDownload();
    /// Cancels the transfer; it then fails with WebRequestCanceled. Nothing after the end.
    void CancelDownload();

    /// How many downloads run at once at most (the worker count).
    static int WorkerCount();

private:
    FileDownloadRequest(std::string fileUrl, std::string destinationPath, int timeoutMs);
    friend class DownloadWorkers;
    void Run();
    void ReportProgress(std::int64_t received, std::int64_t total);
    void Succeed();
    void Fail(FileDownloaderStatusCode code, std::string error);
    void Raise(Engine::Event<FileDownloadRequest&>& first);
    void RaiseProgress(int percentage);

    std::string fileUrl_;
    std::string destinationPath_;
    CoreWebClient client_;
    std::atomic<float> progress_{0};
    std::atomic<int> lastPercentage_{-1};
    std::atomic<bool> completed_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> cancelled_{false};
    mutable std::mutex mutex_;
    std::string error_;
    int statusCode_ = 0;
};

}  // namespace Pelmark::Web
