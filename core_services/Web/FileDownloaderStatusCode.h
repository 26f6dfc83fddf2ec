#pragma once
// The outcome codes of a file download and their fixed texts.
// Pure functions; safe from any thread.

#include <optional>
#include <string>

namespace Pelmark::Web {

enum class FileDownloaderStatusCode : int {
    Success = 0,
    UnknownError = 1,
    Timeout = 2,
    FileSaveFailed = 100,
    NoSpaceOnDisk = 101,
    FileAlreadyExist = 102,
    BadWebRequest = 400,
    WebRequestCanceled = 401,
    ServerError = 500,
};

/// The fixed text of a status code; none for a number that names no code.
std::optional<std::string> GetMessage(int code);
inline std::optional<std::string> GetMessage(FileDownloaderStatusCode code) { return GetMessage(static_cast<int>(code)); }

/// The download status of an HTTP status: below 200 and 300-499 (and anything
/// above 599) BadWebRequest, 2xx Success, 5xx ServerError.
FileDownloaderStatusCode AnalyzeHttpStatusCode(int httpStatus);

}  // namespace Pelmark::Web
