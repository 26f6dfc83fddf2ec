#pragma once
// Requests and responses of the HTTP client (see HttpClient.h).
//
// A response tells two kinds of failure apart: a transport failure (no HTTP
// answer at all: the name did not resolve, the connection was refused or
// reset, a time-out, a cancelled transfer, a refused address, a file that
// could not be written) and an HTTP error (an answer with a status outside
// 200-299). `failure` is None exactly when the server answered.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {

enum class HttpMethod { Get, Post };

/// Why a transfer ended without an HTTP answer.
enum class TransportFailure {
    None,            ///< the server answered (look at the status)
    Dns,             ///< the host name did not resolve
    Refused,         ///< nothing listens at the address
    Reset,           ///< the peer closed or reset the connection mid-transfer
    Timeout,         ///< connect time-out, total time-out or the low-speed limit
    Tls,             ///< the secure channel could not be set up or verified
    Cancelled,       ///< HttpTransfer::Cancel, or the client was destroyed
    UnsupportedUrl,  ///< not an http or https address (refused before any I/O), or malformed
    TooManyRedirects,
    FileWrite,       ///< the destination file could not be opened or written (see fileError)
    Other,
};

/// The failure kind's name ("Timeout", "Refused", ...).
const char* TransportFailureName(TransportFailure failure);

/// The name of an HTTP status as the game prints it: 404 "NotFound",
/// 503 "ServiceUnavailable", 200 "OK"; a code without a name as its number ("418").
std::string StatusName(int status);

/// Time limits of a transfer. Every transfer has all of them.
struct HttpTimeouts {
    std::chrono::milliseconds connect{10'000};  ///< to set up the connection, > 0
    std::chrono::milliseconds total{60'000};    ///< the whole transfer, > 0
    /// A transfer slower than `lowSpeedBytes` per second for `lowSpeedTime` ends
    /// with Timeout (a stalled body). lowSpeedTime counts in whole seconds, >= 1.
    /// The speed is averaged over the last few seconds, so a body that stops
    /// dead ends a few seconds after lowSpeedTime.
    long lowSpeedBytes = 1;
    std::chrono::seconds lowSpeedTime{20};

    /// The defaults used when neither the client nor the request sets limits.
    static HttpTimeouts Defaults() { return {}; }
};

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;  ///< http:// or https:// only
    std::vector<std::pair<std::string, std::string>> headers;  ///< sent in order
    std::string body;  ///< sent with Post (bytes, any encoding)
    /// Overrides the client's limits for this request.
    std::optional<HttpTimeouts> timeouts;
    /// Not empty: a 2xx body is streamed into this file (created or truncated;
    /// its folder must exist) instead of `HttpResponse::body`. A transfer that
    /// fails or is cancelled halfway leaves the partial file for the caller.
    std::filesystem::path destination;
    /// Called on the transfer's worker thread whenever more body bytes arrived:
    /// (bytes so far, expected total or -1 when the server did not say).
    std::function<void(int64_t received, int64_t total)> progress;
    /// Asks for a compressed answer (every encoding libcurl decodes) and hands
    /// over the decoded body.
    bool decompress = false;

    static HttpRequest Get(std::string url) {
        HttpRequest r;
        r.url = std::move(url);
        return r;
    }
    /// A POST of `body`, with a "Content-Type" header when `contentType` is not empty.
    static HttpRequest Post(std::string url, std::string body, const std::string& contentType = {}) {
        HttpRequest r;
        r.method = HttpMethod::Post;
        r.url = std::move(url);
        r.body = std::move(body);
        if (!contentType.empty()) r.headers.emplace_back("Content-Type", contentType);
        return r;
    }
};

struct HttpResponse {
    TransportFailure failure = TransportFailure::None;
    std::string error;  ///< text of a transport failure; empty otherwise
    int fileError = 0;  ///< errno of a FileWrite failure (ENOSPC: the disk is full)
    int status = 0;     ///< HTTP status of the last answer; 0 when none came
    /// Header fields of the last answer, in order, names as sent.
    std::vector<std::pair<std::string, std::string>> headers;
    /// The body as text; empty when it went to HttpRequest::destination (an
    /// error answer's body is kept here even then).
    std::string body;
    int64_t bytesReceived = 0;  ///< body bytes of the last answer
    std::string url;            ///< the address of the last answer (after redirects)

    /// The first header of that name, compared without letter case; "" when absent.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
    std::string StatusName() const { return Platform::StatusName(status); }
    bool IsTransportFailure() const { return failure != TransportFailure::None; }
    /// An answer with a status in 200-299.
    bool Succeeded() const { return failure == TransportFailure::None && status >= 200 && status < 300; }
};

/// Whether `url` starts with http:// or https:// (letter case ignored) and names a host.
bool IsHttpUrl(std::string_view url);

}  // namespace Platform
