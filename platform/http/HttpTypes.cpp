/*
 * Turns failures and status codes into names, looks up response headers and decides which
 * addresses count as HTTP. Header names and URL schemes are compared through the same case-blind
 * helpers, which fold byte by byte with tolower. The functions keep no state of their own, so they
 * depend only on their arguments and, for the lookups, on the response's header list.
 */
#include "platform/http/HttpTypes.h"

#include <algorithm>
#include <cctype>

namespace Platform {
namespace {

// The sizes must be compared first: std::equal takes no end for b and would read past it if b were
// shorter. The casts are needed because tolower is undefined for negative char values.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

const char* TransportFailureName(TransportFailure failure) {
    switch (failure) {
        case TransportFailure::None: return "None";
        case TransportFailure::Dns: return "Dns";
        case TransportFailure::Refused: return "Refused";
        case TransportFailure::Reset: return "Reset";
        case TransportFailure::Timeout: return "Timeout";
        case TransportFailure::Tls: return "Tls";
        case TransportFailure::Cancelled: return "Cancelled";
        case TransportFailure::UnsupportedUrl: return "UnsupportedUrl";
        case TransportFailure::TooManyRedirects: return "TooManyRedirects";
        case TransportFailure::FileWrite: return "FileWrite";
        case TransportFailure::Other: return "Other";
    }
    // Reached only by a value that is none of the enumerators listed above, such as one cast from
    // an integer.
    return "Other";
}

// Gives one-word names, not the phrases sent on the wire: 404 becomes "NotFound". A code without a
// name is returned as its digits, so 299 gives "299" and the result is never empty.
std::string StatusName(int status) {
    switch (status) {
        case 100: return "Continue";
        case 101: return "SwitchingProtocols";
        case 102: return "Processing";
        case 103: return "EarlyHints";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 203: return "NonAuthoritativeInformation";
        case 204: return "NoContent";
        case 205: return "ResetContent";
        case 206: return "PartialContent";
        case 207: return "MultiStatus";
        case 208: return "AlreadyReported";
        case 226: return "IMUsed";
        case 300: return "MultipleChoices";
        case 301: return "MovedPermanently";
        case 302: return "Found";
        case 303: return "SeeOther";
        case 304: return "NotModified";
        case 305: return "UseProxy";
        case 306: return "Unused";
        case 307: return "TemporaryRedirect";
        case 308: return "PermanentRedirect";
        case 400: return "BadRequest";
        case 401: return "Unauthorized";
        case 402: return "PaymentRequired";
        case 403: return "Forbidden";
        case 404: return "NotFound";
        case 405: return "MethodNotAllowed";
        case 406: return "NotAcceptable";
        case 407: return "ProxyAuthenticationRequired";
        case 408: return "RequestTimeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "LengthRequired";
        case 412: return "PreconditionFailed";
        case 413: return "RequestEntityTooLarge";
        case 414: return "RequestUriTooLong";
        case 415: return "UnsupportedMediaType";
        case 416: return "RequestedRangeNotSatisfiable";
        case 417: return "ExpectationFailed";
        case 421: return "MisdirectedRequest";
        case 422: return "UnprocessableEntity";
        case 423: return "Locked";
        case 424: return "FailedDependency";
        case 426: return "UpgradeRequired";
        case 428: return "PreconditionRequired";
        case 429: return "TooManyRequests";
        case 431: return "RequestHeaderFieldsTooLarge";
        case 451: return "UnavailableForLegalReasons";
        case 500: return "InternalServerError";
        case 501: return "NotImplemented";
        case 502: return "BadGateway";
        case 503: return "ServiceUnavailable";
        case 504: return "GatewayTimeout";
        case 505: return "HttpVersionNotSupported";
        case 506: return "VariantAlsoNegotiates";
        case 507: return "InsufficientStorage";
        case 508: return "LoopDetected";
        case 510: return "NotExtended";
        case 511: return "NetworkAuthenticationRequired";
        default: return std::to_string(status);
    }
}

// Returns the first match in the order received, so of several Set-Cookie lines only the first is
// seen; read headers directly for the rest. A missing header and one with no value both give an
// empty string, and HasHeader tells them apart.
std::string HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (EqualsNoCase(key, name)) return value;
    return {};
}

bool HttpResponse::HasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return EqualsNoCase(h.first, name); });
}

bool IsHttpUrl(std::string_view url) {
    std::string_view rest;
    if (StartsWithNoCase(url, "http://")) rest = url.substr(7);
    else if (StartsWithNoCase(url, "https://")) rest = url.substr(8);
    else return false;
    // A host must follow: not empty, not starting a path, no white space anywhere.
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#' || rest.front() == ':')
        return false;
    // Refuses the space and every control byte below it, line breaks included. Without the cast, a
    // UTF-8 byte such as 0xC3 would be -61 where char is signed and would be refused as well.
    return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

}  // namespace Platform
