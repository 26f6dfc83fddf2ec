/*
 * Takes an address apart by hand and answers the connector's and targets' questions from the
 * pieces. Split does the cutting; the scheme checks, Resolve and WithPath judge or rebuild an
 * address from its Parts, while the host tests take a host already cut out. Scheme and host are
 * lowered for comparing, whereas authority, path and query keep their spelling for rebuilding.
 */
#include "cross_promotion/Targets/Addresses.h"

#include <algorithm>
#include <cctype>

namespace Pelmark::CrossPromo::Addresses {
namespace {
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}
}  // namespace

bool Split(std::string_view url, Parts& parts) {
    parts = {};
    auto colon = url.find("://");
    // "mailto:x" stops here, since the separator must be the full "://" with something before it.
    if (colon == std::string_view::npos || colon == 0) return false;
    for (char c : url.substr(0, colon))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    parts.scheme = Lower(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 3);
    // The fragment goes first, so a '/' or '?' inside it can't be taken for the start of the path
    // or query.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    // A '?' also ends the authority: "a.example?x=1" gives an empty path and the query "?x=1".
    auto end = rest.find_first_of("/?");
    parts.authority = std::string(rest.substr(0, end));
    std::string_view tail = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    auto q = tail.find('?');
    parts.path = std::string(tail.substr(0, q));
    if (q != std::string_view::npos) parts.query = std::string(tail.substr(q));
    std::string_view host = parts.authority;
    if (auto at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    // Brackets are handled before the port, because cutting at the last ':' would split an IPv6
    // address; "[::1]:8080" gives "::1".
    if (!host.empty() && host.front() == '[') {
        auto close = host.find(']');
        if (close == std::string_view::npos) return false;
        host = host.substr(1, close - 1);
    } else if (auto port = host.rfind(':'); port != std::string_view::npos) {
        host = host.substr(0, port);
    }
    parts.host = Lower(host);
    return !parts.host.empty();
}

bool IsStoreHost(std::string_view host) {
    const std::string h = Lower(host);
    const std::string store = kStoreWebHost;
    if (h == store) return true;
    // The size test keeps the index in range, and the dot marks a true sub-domain:
    // "x.play.google.com" has 17 characters against 15, so index 1 must be '.'.
    return h.size() > store.size() + 1 && h.compare(h.size() - store.size(), store.size(), store) == 0 &&
           h[h.size() - store.size() - 1] == '.';
}

bool MayOpen(std::string_view url) {
    const std::string lower = Lower(url.substr(0, std::min<std::size_t>(url.size(), 10)));
    if (lower.rfind("market://", 0) == 0) return url.size() > 9;
    Parts parts;
    return Split(url, parts) && (parts.scheme == "http" || parts.scheme == "https");
}

std::string Resolve(const std::string& base, const std::string& location) {
    // An address with a scheme of its own (also "intent:" or "mailto:") is absolute.
    auto colon = location.find(':');
    if (colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(location[0]))) {
        bool scheme = true;
        // A character outside the scheme set before the colon makes the value relative, as in
        // "page?u=a:b", where '?' ends the test.
        for (std::size_t i = 0; i < colon && scheme; ++i) {
            char c = location[i];
            scheme = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        }
        if (scheme) return location;
    }
    Parts origin;
    if (!Split(base, origin)) return location;
    // Must precede the single '/' test, which would otherwise treat the new host as a path.
    if (location.rfind("//", 0) == 0) return origin.scheme + ":" + location;
    const std::string root = origin.scheme + "://" + origin.authority;
    if (!location.empty() && location.front() == '/') return root + location;
    if (!location.empty() && location.front() == '?') return root + (origin.path.empty() ? "/" : origin.path) + location;
    // Keeps the base path up to its last '/': "/x/y" with the location "z" gives "/x/z".
    std::string dir = origin.path.substr(0, origin.path.rfind('/') == std::string::npos ? 0 : origin.path.rfind('/') + 1);
    if (dir.empty()) dir = "/";
    return root + dir + location;
}

bool IsLoopbackHost(std::string_view host) {
    const std::string h = Lower(host);
    return h == "localhost" || h == "::1" || h.rfind("127.", 0) == 0;
}

bool IsAllowedServerUrl(std::string_view url) {
    Parts parts;
    if (!Split(url, parts)) return false;
    if (parts.scheme == "https") return true;
    return parts.scheme == "http" && IsLoopbackHost(parts.host);
}

std::string WithPath(const std::string& url, const std::string& path) {
    Parts parts;
    if (!Split(url, parts)) return {};
    // The authority is used as written, so a port survives; `path` comes without a leading '/'.
    return parts.scheme + "://" + parts.authority + "/" + path;
}

}  // namespace Pelmark::CrossPromo::Addresses
