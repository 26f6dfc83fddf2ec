/*
 * Sends the requests of a shown or clicked advert and hands click addresses to the operating
 * system. An impression is a GET repeated until it succeeds or three attempts are spent. A click
 * either goes straight to Open or first asks the click address, resolves a 302 by hand and turns a
 * store page into a market address. Both click paths end in Open, which holds the scheme check.
 */
#include "cross_promotion/Targets/DefaultTargets.h"

#include "core_services/logging/Log.h"
#include "cross_promotion/Targets/Addresses.h"
#include "platform/device/Device.h"
#include "platform/http/HttpClient.h"

namespace Pelmark::CrossPromo {
namespace {

::Platform::HttpTimeouts Timeouts(int totalSeconds) {
    ::Platform::HttpTimeouts t;
    t.connect = std::chrono::seconds(10);
    t.total = std::chrono::seconds(totalSeconds);
    // The stall limit never exceeds the total: 30 seconds give 10, and 5 give 5.
    t.lowSpeedTime = std::chrono::seconds(std::min(totalSeconds, 10));
    return t;
}

std::shared_ptr<::Platform::HttpClient> MakeClient(bool followRedirects, int totalSeconds) {
    ::Platform::HttpClientOptions options;
    options.followRedirects = followRedirects;
    options.timeouts = Timeouts(totalSeconds);
    options.workers = 2;
    return std::make_shared<::Platform::HttpClient>(options);
}

/// Opens an address through the operating system when its scheme is allowed.
bool Open(const std::string& url) {
    if (!Addresses::MayOpen(url)) return false;
    ::Platform::Device::Current().urlOpener().OpenUrl(url);
    return true;
}

}  // namespace

DefaultImpressionTarget::DefaultImpressionTarget() : httpClient_(MakeClient(true, 30)) {}
DefaultImpressionTarget::~DefaultImpressionTarget() = default;

Engine::Task<bool> DefaultImpressionTarget::ExecuteImpression(AdUnit, DisplayedAdInfo info) {
    if (info.impressionTrackingUrl.empty()) co_return false;
    // The coroutine's own reference keeps the client alive across the waits, even if the target
    // goes away.
    auto client = httpClient_;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ::Platform::HttpResponse response = co_await client->SendAsync(::Platform::HttpRequest::Get(info.impressionTrackingUrl));
        if (response.Succeeded()) co_return true;
        Log::WarningFormat("[cp] Can't execute impression request on attempt {0} of 3.", attempt);
    }
    co_return false;
}

RedirectAndOpenStoreClickTarget::~RedirectAndOpenStoreClickTarget() = default;

// Redirects stay off so that ExecuteClick can read the 302 and its Location itself; until this has
// run there is no client and ExecuteClick answers false.
void RedirectAndOpenStoreClickTarget::Initialize() { httpClient_ = MakeClient(false, 5); }

Engine::Task<bool> RedirectAndOpenStoreClickTarget::ExecuteClick(AdUnit, DisplayedAdInfo info) {
    auto client = httpClient_;
    if (!client || !::Platform::IsHttpUrl(info.clickTrackingUrl)) co_return false;
    ::Platform::HttpResponse response = co_await client->SendAsync(::Platform::HttpRequest::Get(info.clickTrackingUrl));
    // Only a failed transport ends the click here; an answer other than 302, even a 404, goes on
    // to open the click address itself.
    if (response.IsTransportFailure()) co_return false;
    std::string target = info.clickTrackingUrl;
    if (response.status == 302) {
        const std::string location = response.Header("Location");
        if (location.empty()) co_return false;
        target = Addresses::Resolve(info.clickTrackingUrl, location);
    }
    Addresses::Parts parts;
    if (Addresses::Split(target, parts) && (parts.scheme == "http" || parts.scheme == "https") &&
        Addresses::IsStoreHost(parts.host))
        target = "market://details" + parts.query;
    // A resolved Location can carry a scheme of its own, such as "intent:", which Open refuses.
    co_return Open(target);
}

Engine::Task<bool> DefaultClickTarget::ExecuteClick(AdUnit, DisplayedAdInfo info) {
    if (info.clickTrackingUrl.empty()) co_return false;
    co_return Open(info.clickTrackingUrl);
}

}  // namespace Pelmark::CrossPromo
