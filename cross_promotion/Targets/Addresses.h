#pragma once
// Address checks of cross-promotion: which outside addresses may be opened,
// the store-host test, relative redirect targets, and the server addresses.
// Pure functions.
#include <string>
#include <string_view>

namespace Pelmark::CrossPromo::Addresses {

struct Parts {
    std::string scheme;     // lower case, without ':'
    std::string authority;  // host[:port], as written
    std::string host;       // lower case, without port or brackets
    std::string path;       // from the first '/' after the authority, without query or fragment
    std::string query;      // from '?' (included) up to a fragment; empty when none
};

/// Splits "scheme://authority/path?query#fragment"; false when there is no scheme or host.
bool Split(std::string_view url, Parts& parts);

/// The Google Play store's web host.
inline constexpr const char* kStoreWebHost = "play.google.com";

/// Exactly the store host or a sub-domain of it ("x.play.google.com"), never "play.google.com.evil".
bool IsStoreHost(std::string_view host);

/// Only http, https and market addresses are ever handed to the URL opener.
bool MayOpen(std::string_view url);

/// A "Location" value resolved against the address that answered it.
std::string Resolve(const std::string& base, const std::string& location);

/// Whether the host is this device's loopback (127.x.x.x, localhost, ::1).
bool IsLoopbackHost(std::string_view host);

/// A server address the connector may use: https, or http to a loopback host.
bool IsAllowedServerUrl(std::string_view url);

/// `url` with its path (and query) replaced: "scheme://authority/" + path; empty when unusable.
std::string WithPath(const std::string& url, const std::string& path);

}  // namespace Pelmark::CrossPromo::Addresses
