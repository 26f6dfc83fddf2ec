#pragma once
// WebRequest: a general HTTP request with the threading model of the file
// download (FileDownloadRequest): Send runs it on the download workers and
// raises Succeeded or Failed, then Executed, on the main thread when
// DispatchEventsInMainThread is set (else on the worker).
//
//   auto request = WebRequest::Create("https://host/api", std::make_shared<UrlEncodedPayload>(
//       UrlEncodedPayload::Data{{"id", "7"}}));
//   request->Succeeded += [](WebRequest& r) { Use(r.ResponseText()); };
//   request->Send();
//
// Headers: "Accept", "Connection", "Content-Length", "Content-Type", "Date",
// "Expect", "Host", "If-Modified-Since", "Keep-Alive", "Proxy-Connection",
// "Range", "Referer", "Transfer-Encoding" and "User-Agent" are checked by kind
// before anything is sent: dates (RFC 1123, "Sun, 06 Nov 1994 08:49:37 GMT"),
// "Keep-Alive" as a boolean (sent as "Connection: keep-alive" or "close"), and
// "Content-Length" and "Range" as numbers; a bad value fails the request. Only
// GET and POST are sent; server certificates are verified.
//
// Threading: configure and subscribe before Send, on one thread; getters are
// safe from any thread after the outcome event.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core_services/Web/CoreWebClient.h"
#include "engine/core/Event.h"

namespace Pelmark::Web {

class IWebRequestPayload {
public:
    virtual ~IWebRequestPayload() = default;
    /// The payload as text (for AttachToUri, the part appended to the URL).
    virtual std::string Payload() const = 0;
    virtual std::string ContentType() const = 0;
    /// "GET" or "POST".
    virtual std::string DefaultMethod() const = 0;
    /// Whether the payload goes into the URL rather than the body.
    virtual bool AttachToUri() const = 0;
    virtual std::vector<std::uint8_t> BinaryData() const = 0;
};

/// Key-value pairs as "?k1=v1&k2=v2", keys and values percent-escaped.
class UrlEncodedPayload final : public IWebRequestPayload {
public:
    using Data = std::vector<std::pair<std::string, std::string>>;
    explicit UrlEncodedPayload(Data data) : data_(std::move(data)) {}

    std::string Payload() const override;
    std::string ContentType() const override { return "application/x-www-form-urlencoded"; }
    std::string DefaultMethod() const override { return "GET"; }
    bool AttachToUri() const override { return true; }
    std::vector<std::uint8_t> BinaryData() const override;

    /// Percent-escapes every byte outside A-Z a-z 0-9 "-._~".
    static std::string Escape(std::string_view text);

private:
    Data data_;
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    static std::shared_ptr<WebRequest> Create(std::string url, std::shared_ptr<IWebRequestPayload> payload = nullptr);

    Engine::Event<WebRequest&> Succeeded;
    Engine::Event<WebRequest&> Failed;
    Engine::Event<WebRequest&> Executed;

    std::string Url;
    std::shared_ptr<IWebRequestPayload> payload;
    std::string Method;       ///< empty: the payload's default, else "GET"
    std::string ContentType;  ///< empty: the payload's
    int TimeoutMs = 60000;
    std::string Authorization;
    std::vector<std::pair<std::string, std::string>> Headers;
    /// Asks for a compressed answer (gzip, deflate, ...); ResponseText is decoded.
    bool AutomaticDecompression = false;
    bool DispatchEventsInMainThread;

    /// Queues the request; false when it was refused at once (then Failed was raised).
    bool Send();

    int StatusCode() const;
    std::string ResponseText() const;
    std::string ResponseHeader(std::string_view name) const;
    std::string Error() const;

private:
    explicit WebRequest(std::string url, std::shared_ptr<IWebRequestPayload> payload);
    bool Build(::Platform::HttpRequest& out, std::string& error) const;
    void Finish(const ::Platform::HttpResponse& response, std::string error);

    std::unique_ptr<CoreWebClient> sized_;
    mutable std::mutex mutex_;
    ::Platform::HttpResponse response_;
    std::string error_;
};

}  // namespace Pelmark::Web
