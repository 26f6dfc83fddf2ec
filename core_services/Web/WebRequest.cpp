/*
 * Builds a GET or POST from a URL, an optional payload and the caller's headers, sends it and
 * reports the result through events. Send calls Build first; a build error goes straight to Finish
 * without any transfer, otherwise a new client sends the request and its completion calls Finish
 * on a worker. Finish stores response and error under the mutex and then raises Succeeded or
 * Failed, followed by Executed. Which of the two is raised depends on whether the stored error
 * text is empty.
 */
#include "core_services/Web/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "core_services/Threading/ThreadUtility.h"
#include "core_services/Web/FileDownloadRequest.h"
#include "core_services/logging/Log.h"

namespace Pelmark::Web {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    // The parameter is unsigned char because tolower is undefined for the negative values that a
    // plain char can hold.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool IsNumber(std::string_view text) {
    // all_of is true for an empty range, so empty text has to be refused separately.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool IsHttpDate(const std::string& text) {
    std::tm parts{};
    const char* end = ::strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
    // strptime returns null on a mismatch and otherwise the first character it did not read, so
    // text after "GMT" is refused too.
    return end && *end == '\0';
}

/// "bytes=0-99", "bytes=100-", "bytes=-50".
bool IsRange(std::string_view text) {
    if (text.rfind("bytes=", 0) != 0) return false;
    text.remove_prefix(6);
    const auto dash = text.find('-');
    if (dash == std::string_view::npos) return false;
    const auto from = text.substr(0, dash), to = text.substr(dash + 1);
    // One end may be missing but not both, so "bytes=-" is refused. A list such as
    // "bytes=0-5,10-15" fails as well, because "5,10-15" is not a number.
    return (from.empty() || IsNumber(from)) && (to.empty() || IsNumber(to)) && !(from.empty() && to.empty());
}

}  // namespace

// Works byte by byte, so a character of several UTF-8 bytes becomes several escapes: "é" gives
// "%C3%A9". A space gives "%20", not "+".
std::string UrlEncodedPayload::Escape(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // The high four bits come first: '/' is 0x2F, which gives '2' and then 'F'.
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

std::string UrlEncodedPayload::Payload() const {
    // Build appends this text to the URL unchanged, so the question mark has to come from here.
    // The pairs a=1 and b="x y" give "?a=1&b=x%20y".
    std::string out = "?";
    for (std::size_t i = 0; i < data_.size(); ++i) {
        if (i) out.push_back('&');
        out += Escape(data_[i].first) + "=" + Escape(data_[i].second);
    }
    return out;
}

std::vector<std::uint8_t> UrlEncodedPayload::BinaryData() const {
    const std::string text = Payload();
    return {text.begin(), text.end()};
}

WebRequest::WebRequest(std::string url, std::shared_ptr<IWebRequestPayload> payload)
    : Url(std::move(url)), payload(std::move(payload)),
      DispatchEventsInMainThread(FileDownloadRequest::DispatchEventsToMainThreadByDefault()) {}

std::shared_ptr<WebRequest> WebRequest::Create(std::string url, std::shared_ptr<IWebRequestPayload> payload) {
    // Send and Finish call shared_from_this, which throws unless a shared_ptr owns the request, so
    // objects are made here.
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), std::move(payload)));
}

bool WebRequest::Build(::Platform::HttpRequest& out, std::string& error) const {
    // An explicit Method wins over the payload's default, and with neither it is GET. Case does
    // not matter, as "post" is raised to "POST" before the test.
    std::string method = Method.empty() ? (payload ? payload->DefaultMethod() : "GET") : Method;
    std::transform(method.begin(), method.end(), method.begin(), [](unsigned char c) { return std::toupper(c); });
    if (method != "GET" && method != "POST") {
        error = "The method '" + method + "' is not supported.";
        return false;
    }
    out.method = method == "POST" ? ::Platform::HttpMethod::Post : ::Platform::HttpMethod::Get;
    out.url = Url;
    out.decompress = AutomaticDecompression;
    // A payload travels either in the URL or in the body, never in both. In the URL it leaves the
    // body empty, and no Content-Type is added for it below.
    if (payload && payload->AttachToUri()) {
        out.url += payload->Payload();
    } else if (payload) {
        const auto bytes = payload->BinaryData();
        out.body.assign(bytes.begin(), bytes.end());
    }
    const std::string contentType = ContentType.empty() && payload ? payload->ContentType() : ContentType;
    if (!contentType.empty() && !(payload && payload->AttachToUri())) out.headers.emplace_back("Content-Type", contentType);
    if (!Authorization.empty()) out.headers.emplace_back("Authorization", Authorization);
    for (const auto& [name, value] : Headers) {
        // Header names ignore case, so the lower-case copy serves for comparing while the caller's
        // spelling is sent. Branches that end in `continue` replace or drop the entry; the others
        // fall through to the append at the end of the loop.
        const std::string key = Lower(name);
        if (key == "date" || key == "if-modified-since") {
            if (!IsHttpDate(value)) {
                error = "The header '" + name + "' must be a date, not '" + value + "'.";
                return false;
            }
        } else if (key == "keep-alive") {
            const std::string flag = Lower(value);
            if (flag != "true" && flag != "false") {
                error = "The header '" + name + "' must be true or false, not '" + value + "'.";
                return false;
            }
            // Treated as a switch and sent under another name: "TRUE" becomes "Connection:
            // keep-alive".
            out.headers.emplace_back("Connection", flag == "true" ? "keep-alive" : "close");
            continue;
        } else if (key == "content-length") {
            // The length of the body is sent as it is; a different number is refused.
            if (!IsNumber(value) || std::stoull(value) != out.body.size()) {
                error = "The header '" + name + "' does not match the body (" + std::to_string(out.body.size()) +
                        " bytes).";
                return false;
            }
            continue;
        } else if (key == "range") {
            if (!IsRange(value)) {
                error = "The header '" + name + "' must be a byte range, not '" + value + "'.";
                return false;
            }
        } else if (key == "content-type" && !contentType.empty()) {
            // A type from ContentType or the payload takes precedence; the entry in Headers counts
            // only when neither gives one.
            continue;
        }
        out.headers.emplace_back(name, value);
    }
    return true;
}

bool WebRequest::Send() {
    // A request may be sent again once its previous transfer has ended. A refused call raises no
    // event and leaves the running transfer alone.
    if (sized_ && sized_->IsBusy()) {
        Log::ErrorFormat("Unhandled exception with request ({0})", Url);
        return false;
    }
    ::Platform::HttpRequest request;
    std::string error;
    if (!Build(request, error)) {
        // Ends like a failed transfer, with an empty response. Unless the events are queued for
        // the main thread, listeners run before Send returns false.
        Finish({}, std::move(error));
        return false;
    }
    // The previous client's completion points back at it, so it may be replaced only because the
    // test above found it idle.
    sized_ = std::make_unique<CoreWebClient>(TimeoutMs);
    auto self = shared_from_this();
    const bool started = sized_->SendAsync(std::move(request), std::max(1, TimeoutMs) * 10,
                                           [self](const ::Platform::HttpResponse& response) {
                                               std::string failure;
                                               if (response.IsTransportFailure()) failure = response.error;
                                               else if (!response.Succeeded())
                                                   failure = "The remote server returned an error: (" +
                                                             std::to_string(response.status) + ") " +
                                                             response.StatusName() + ".";
                                               // An HTTP error passes its response on too, so the
                                               // status, headers and body of a 404, say, can be
                                               // read beside the error text.
                                               self->Finish(response, std::move(failure));
                                           });
    return started;
}

void WebRequest::Finish(const ::Platform::HttpResponse& response, std::string error) {
    {
        // The lock covers just the store. Listeners call getters that take the same mutex, so the
        // events must be raised after this block.
        std::lock_guard lock(mutex_);
        response_ = response;
        error_ = std::move(error);
    }
    auto self = shared_from_this();
    auto raise = [self] {
        const bool ok = self->Error().empty();
        (ok ? self->Succeeded : self->Failed).Invoke(*self);
        self->Executed.Invoke(*self);
    };
    if (DispatchEventsInMainThread) Utility::ThreadUtility::ExecuteOnMainThread(std::move(raise));
    else raise();
}

int WebRequest::StatusCode() const {
    std::lock_guard lock(mutex_);
    return response_.status;
}

std::string WebRequest::ResponseText() const {
    std::lock_guard lock(mutex_);
    // Copies the whole body on each call, so keep the result when it is needed more than once.
    return response_.body;
}

std::string WebRequest::ResponseHeader(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return response_.Header(name);
}

std::string WebRequest::Error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

}  // namespace Pelmark::Web
