/*
 * Turns outcome codes into fixed texts and HTTP statuses into outcome codes, both as plain lookups
 * without state. FileDownloadRequest uses the second to choose the code of a failed transfer.
 */
#include "core_services/Web/FileDownloaderStatusCode.h"

namespace Pelmark::Web {

std::optional<std::string> GetMessage(int code) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a new code without a text. Numbers that match no case reach the nullopt below.
    switch (static_cast<FileDownloaderStatusCode>(code)) {
        case FileDownloaderStatusCode::Success: return "File has been successfully downloaded.";
        case FileDownloaderStatusCode::UnknownError: return "Unknown file downloading error.";
        case FileDownloaderStatusCode::Timeout: return "Request timed out.";
        case FileDownloaderStatusCode::FileSaveFailed: return "Unknown error while saving file on disk.";
        case FileDownloaderStatusCode::NoSpaceOnDisk: return "Not enough space on disk to save file.";
        case FileDownloaderStatusCode::FileAlreadyExist:
            return "Destination target file exists. Set OverwriteIfExists to true, if you want to enable file overwrites";
        case FileDownloaderStatusCode::BadWebRequest: return "Invalid web request.";
        case FileDownloaderStatusCode::WebRequestCanceled: return "Web request has been cancelled.";
        case FileDownloaderStatusCode::ServerError: return "Unknown server error.";
    }
    return std::nullopt;
}

FileDownloaderStatusCode AnalyzeHttpStatusCode(int httpStatus) {
    // The bounds are tested in rising order: 0 (no response) stops here, 204 is Success, 503 is
    // ServerError, and 304, 404 and 600 reach the last line.
    if (httpStatus < 200) return FileDownloaderStatusCode::BadWebRequest;
    if (httpStatus < 300) return FileDownloaderStatusCode::Success;
    if (httpStatus >= 500 && httpStatus < 600) return FileDownloaderStatusCode::ServerError;
    return FileDownloaderStatusCode::BadWebRequest;
}

}  // namespace Pelmark::Web
