/*
 * Makes web-view adverts and carries their life from request to removal. Each unit's controller
 * builds an ad with a fresh identifier, and Show hands that identifier to the native view together
 * with the asset paths. The view's reports come back carrying the same identifier, through a
 * communication proxy or a text event, and the controller uses it to find the ad and raise its
 * events. Banners share one native view, so their controller also remembers which banner was shown
 * last. Controllers must be initialised before reports can reach them, and deinitialising cuts
 * that path again.
 */
#include <cctype>
#include <exception>
#include <random>
#include <stdexcept>

#include "core_services/Initialization/Core.h"
#include "core_services/Threading/ThreadUtility.h"
#include "core_services/logging/Exceptions.h"
#include "core_services/logging/Log.h"
#include "core_services/serialization/JsonUtility.h"
#include "core_services/utility/NativeProxyUtility.h"
#include "cross_promotion/CrossPromoService.h"
#include "cross_promotion/Units/AdvertUnits.h"
#include "engine/core/Debug.h"
#include "platform/device/Device.h"

namespace Pelmark::CrossPromo {

namespace {

constexpr const char* kDisposed =
    "This ad is disposed and should no longer be used. Request new ad through the service.";

// The copy is taken once, when the ad is created. Later clicks and impressions send this same
// copy, so they name the placement the ad was requested for.
DisplayedAdInfo InfoOf(const std::string& placement, const AdData& data) {
    DisplayedAdInfo info;
    info.placementIdentifier = placement;
    info.creationId = data.creationId;
    info.promotedAppId = data.internalIdentifier;
    info.promotedAppName = data.name;
    info.clickTrackingUrl = data.clickUrl;
    info.impressionTrackingUrl = data.impressionUrl;
    info.promotedMediaType = data.mediaType;
    return info;
}

// The parameters are taken by value because a coroutine outlives the call that started it, and
// references would dangle after the first wait. The weak pointer lets the ad be released while the
// click is being processed, in which case Clicked is not raised. With no service, Clicked is still
// raised; if the service throws, the error is logged and Clicked is skipped.
Engine::Task<void> ClickAndRaise(std::weak_ptr<WebViewAd> weak, AdUnit unit, DisplayedAdInfo info) {
    try {
        if (auto service = Core::GetService<CrossPromoService>()) co_await service->ExecuteClickAsync(unit, info);
        if (auto ad = weak.lock()) ad->Clicked().Invoke();
    } catch (const std::exception& e) {
        Log::ErrorFormat("[CP] Exception during click.\n{0}", std::string(e.what()));
    }
}

// Holding the ad by shared pointer keeps it alive across the wait, even if the caller drops it
// straight after Show.
Engine::Task<void> ShowFailedNextFrame(std::shared_ptr<WebViewAd> ad) {
    co_await Engine::Wait::NextFrame();
    ad->ShowFailed().Invoke();
}

}  // namespace

// ---- helpers -------------------------------------------------------------------

std::string NewAdIdentifier() {
    // One generator for each thread, seeded on that thread's first use, so concurrent calls need
    // no lock.
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<unsigned> digit(0, 15);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    // Builds 32 hex digits grouped 8-4-4-4-12, which with four dashes gives 36 characters. A dash
    // goes in before digits 8, 12, 16 and 20. At digit 16 the mask leaves only 8, 9, a or b: a
    // drawn 13 becomes 8 | 1 = 9.
    for (int i = 0; i < 32; ++i) {
        unsigned value = digit(random);
        if (i == 12) value = 4;                   // version 4: random
        if (i == 16) value = 8 | (value & 3);     // the RFC 4122 variant
        if (i == 8 || i == 12 || i == 16 || i == 20) id += '-';
        id += kHex[value];
    }
    return id;
}

// Trims whitespace and NUL characters from both ends and ignores case, so " True" followed by a
// NUL reads as true. Anything else, such as "1" or "yes", returns false and leaves value
// untouched.
bool TryParseBoolean(const std::string& text, bool& value) {
    size_t begin = 0, end = text.size();
    while (begin < end && (std::isspace(static_cast<unsigned char>(text[begin])) || text[begin] == '\0')) ++begin;
    while (end > begin && (std::isspace(static_cast<unsigned char>(text[end - 1])) || text[end - 1] == '\0')) --end;
    std::string word;
    // The cast to unsigned char is required: passing a negative char to tolower or isspace is
    // undefined behaviour.
    for (size_t i = begin; i < end; ++i) word += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
    if (word == "true") value = true;
    else if (word == "false") value = false;
    else return false;
    return true;
}

// Text that can't be parsed counts as false. A "shown" event carrying "1" is therefore handled as
// a failed show, and a "hidden" event carrying it gives no reward.
bool ReadBoolean(const std::string& text) {
    bool value = false;
    return TryParseBoolean(text, value) && value;
}

// ---- WebViewAd -----------------------------------------------------------------

WebViewAd::WebViewAd(AdUnit unit, std::string id, std::string host, std::string content, DisplayedAdInfo info)
    : identifier(std::move(id)),
      localHostAssetUrl(std::move(host)),
      localContentAssetUrl(std::move(content)),
      currentlyDisplayedAdInfo(std::move(info)),
      unit_(unit) {}

// Yields a JSON object with one member that maps the asset placeholder to the local content path.
// The path is escaped before it is quoted, so the enclosing quotes are not escaped themselves.
std::string WebViewAd::DisplayContent() const {
    return "{\"$asset_path_0$\":" + Serialization::Json::JsonUtility::Enquote(
                                         Serialization::Json::JsonUtility::Escape(localContentAssetUrl)) +
           "}";
}

// Delaying the event by a frame lets Show return before handlers run. The ad must be owned by a
// shared pointer, as the controllers' CreateAd methods arrange; otherwise the lock fails and no
// event is raised.
void WebViewAd::RaiseShowFailedNextFrame() {
    if (auto self = weak_from_this().lock()) {
        auto waiting = ShowFailedNextFrame(std::move(self));
        (void)waiting;
    }
}

bool WebViewAd::CheckUsableForShow() {
    if (!isDestroyed) return true;
    // The failure event first: the soft-failure policy may throw.
    RaiseShowFailedNextFrame();
    Exceptions::Throw(std::logic_error(kDisposed));
    // Reached only when the failure policy does not throw. Callers must then leave Show at once.
    return false;
}

// Starts the click and returns without waiting for it, so Clicked may be raised after this call
// has ended.
void WebViewAd::Click() {
    auto dispatch = ClickAndRaise(weak_from_this(), unit_, currentlyDisplayedAdInfo);
    (void)dispatch;
}

void WebViewAd::Impress() {
    if (impressionTracked) return;
    // Set before the service is called, so a repeated shown report can't count a second impression
    // for the same ad.
    impressionTracked = true;
    if (auto service = Core::GetService<CrossPromoService>()) service->ExecuteImpression(unit_, currentlyDisplayedAdInfo);
}

// Common end point for the shown reports of banners, interstitials and rewarded ads. On success
// the impression is sent before Shown handlers run, so nothing they do can come ahead of it.
void WebViewAd::OnShownReport(bool success) {
    if (success) {
        Impress();
        Shown().Invoke();
    } else {
        ShowFailed().Invoke();
    }
}

// ---- Banner --------------------------------------------------------------------

Banner::Banner(std::string id, std::string host, std::string content, DisplayedAdInfo info)
    : WebViewAd(AdUnit::Banner, std::move(id), std::move(host), std::move(content), std::move(info)) {}

// A normal return means only that the request was handed over. The outcome comes later as a
// report, which ends in OnShownReport, or as ShowFailed on the next frame if the native call
// throws.
void Banner::Show() {
    if (!CheckUsableForShow()) return;
    const std::string content = DisplayContent();
    Log::Info("[CP] Show banner with id " + identifier + ".\nHost asset " + localHostAssetUrl + "\nContents:" + content);
    MarkShowRequested();
    try {
        ::Platform::Device::Current().webViewBanner().ShowBanner(identifier, localHostAssetUrl, content);
    } catch (const std::exception& e) {
        Log::ErrorFormat("[CP] The banner {0} could not be shown: {1}", identifier, std::string(e.what()));
        RaiseShowFailedNextFrame();
        return;  // the view holds what it held before
    }
    // Done only after the native call has succeeded. Had a failed show been noted, destroying this
    // banner would unload a view that still holds another one.
    if (auto* controller = BannerController::Controller()) controller->NoteShown(identifier);
}

void Banner::Hide() {
    Log::Info("[CP] Hide banner");
    try {
        ::Platform::Device::Current().webViewBanner().HideBanner();
    } catch (const std::exception& e) {
        Log::ErrorFormat("[CP] The banner {0} could not be hidden: {1}", identifier, std::string(e.what()));
    }
    // Raised here even if the native call threw. The view's own "hidden" event is only logged by
    // HandleAdEvent, so handlers are not told twice.
    Hidden().Invoke();
}

void Banner::Destroy() {
    // The native view knows no banner ids for hide and unload: only the banner
    // it holds may unload it, and only once.
    if (isDestroyed) return;
    isDestroyed = true;
    auto* controller = BannerController::Controller();
    if (!controller) return;
    // Example: banner A is shown, then banner B. Destroying A finds B recorded as last shown, so A
    // is just forgotten and B stays on screen. Destroying B matches and goes on to unload the
    // view; B's map entry then stays until the unload report reaches OnUnloaded.
    if (!controller->TakeIfLastShown(identifier)) {
        controller->Forget(identifier);  // no unload report will come for it
        return;
    }
    try {
        ::Platform::Device::Current().webViewBanner().UnloadBanner();
    } catch (const std::exception& e) {
        Log::ErrorFormat("[CP] The banner {0} could not be unloaded: {1}", identifier, std::string(e.what()));
        // The unload failed, so the entry is dropped here instead of waiting for a report.
        controller->Forget(identifier);
    }
}

// ---- BannerController ----------------------------------------------------------

BannerController::~BannerController() {
    // The shared pointer to the current controller is cleared only if it still points here. A
    // newer controller that has taken over is left in place.
    if (controller == this) controller = nullptr;
}

void BannerController::Initialize() {
    controller = this;
    // Called for its side effect: it fills in the default size if none has been set.
    GetSupportedBannerSize();
    bannerCommunication = Native::NativeProxyUtility::GetOrAddNativeProxy<BannerCommunication>(ProxyObjectName);
    // The proxy keeps a raw pointer back to this controller, which Deinitialize must clear before
    // the controller goes away.
    if (auto* communication = bannerCommunication.Get()) communication->controller = this;
}

void BannerController::Deinitialize() {
    if (controller == this) controller = nullptr;
    // The back pointer is cut while the proxy can still be reached through bannerCommunication.
    // Reports that arrive afterwards see null and are dropped.
    if (auto* communication = bannerCommunication.Get()) communication->controller = nullptr;
    bannerCommunication.Reset();
    Native::NativeProxyUtility::RemoveNativeProxy<BannerCommunication>(ProxyObjectName);
}

Engine::Vector2 BannerController::GetSupportedBannerSize() {
    // The default replaces the size only when both sides are zero; a size of 0 by 50 would be
    // returned as it is.
    if (supportedBannerSize.x == 0 && supportedBannerSize.y == 0) supportedBannerSize = Engine::Vector2(320, 50);
    return supportedBannerSize;
}

// The map shares ownership, so a report can still find the banner after the caller has let go of
// it. The data pointer must not be null, as it is dereferenced without a check.
std::shared_ptr<IAd> BannerController::CreateAd(const std::string& placement, const std::shared_ptr<AdData>& data) {
    auto banner = std::make_shared<Banner>(NewAdIdentifier(), data->localHostAssetUrl, data->localContentAssetUrl,
                                           InfoOf(placement, *data));
    banners[banner->Identifier()] = banner;
    return banner;
}

// Gives null for an unknown identifier, and the callers here then ignore the report without a
// warning.
std::shared_ptr<Banner> BannerController::Find(const std::string& id) const {
    auto it = banners.find(id);
    return it == banners.end() ? nullptr : it->second;
}

// Tests and clears in one step, so a second call for the same banner returns false and the view
// can't be unloaded twice.
bool BannerController::TakeIfLastShown(const std::string& id) {
    if (lastShownBanner_.empty() || lastShownBanner_ != id) return false;
    lastShownBanner_.clear();
    return true;
}

void BannerController::OnShownReport(const std::string& id, bool success) {
    if (auto banner = Find(id)) banner->OnShownReport(success);
}

void BannerController::OnClicked(const std::string& id) {
    if (auto banner = Find(id)) banner->Click();
}

void BannerController::OnOverridden(const std::string& id) {
    Log::Warning("[CP] You've shown another banner w/o properly destroying previous banner.");
    // The view has already replaced this banner's content, so the banner is marked as destroyed
    // without any call to the view.
    if (auto banner = Find(id)) banner->MarkDestroyed();
}

void BannerController::OnUnloaded(const std::string& id) {
    banners.erase(id);
    // Clears the record only if it names this banner. A late report for an older banner must not
    // wipe the record of the one now showing.
    if (lastShownBanner_ == id) lastShownBanner_.clear();
}

// Text-based route for banner reports. It ends in the same methods as the BannerCommunication
// callbacks, so both routes treat an event alike.
void BannerController::HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data) {
    if (!controller) {
        Log::Error("[CP] Banner event received, but the controller is not set!");
        return;
    }
    if (eventId == "click") controller->OnClicked(adId);
    else if (eventId == "hidden") Log::Info("[CP] Banner hidden.");
    else if (eventId == "override") controller->OnOverridden(adId);
    else if (eventId == "unloaded") controller->OnUnloaded(adId);
    else if (eventId == "shown") controller->OnShownReport(adId, ReadBoolean(data));
    else
        Log::Error("[CP] Unrecognized ad event " + eventId + " for banner with id " + adId + " and data: " + data);
}

// This and the callbacks below use the proxy's own controller pointer, which Initialize sets and
// Deinitialize clears. With no controller the report is logged and then ignored.
void BannerCommunication::OnBannerFailedToShow(const std::string& id) {
    Log::InfoFormat("[CP] Managed - OnBannerFailedToShow `{0}`", id);
    if (controller) controller->OnShownReport(id, false);
}

void BannerCommunication::OnBannerShown(const std::string& id) {
    Log::InfoFormat("[CP] Managed - OnBannerShown `{0}`", id);
    if (controller) controller->OnShownReport(id, true);
}

void BannerCommunication::OnBannerClicked(const std::string& id) {
    Log::InfoFormat("[CP] Managed - OnBannerClicked `{0}`", id);
    if (controller) controller->OnClicked(id);
}

void BannerCommunication::OnBannerOverriden(const std::string& id) {
    Log::InfoFormat("[CP] Managed - OnBannerOverriden `{0}`", id);
    if (controller) controller->OnOverridden(id);
}

void BannerCommunication::OnBannerUnloaded(const std::string& id) {
    Log::InfoFormat("[CP] Managed - OnBannerUnloaded `{0}`", id);
    if (controller) controller->OnUnloaded(id);
}

// ---- Interstitial --------------------------------------------------------------

Interstitial::Interstitial(std::string id, std::string host, std::string content, DisplayedAdInfo info)
    : WebViewAd(AdUnit::Interstitial, std::move(id), std::move(host), std::move(content), std::move(info)) {}

// On success the ad stays in activeAds, because the shown, clicked and hidden reports find it
// there by identifier.
void Interstitial::Show() {
    if (!CheckUsableForShow()) return;
    const std::string content = DisplayContent();
    Log::Info("[CP] Show interstitial with id " + identifier + ".\nHost asset " + localHostAssetUrl +
              "\nContents:" + content);
    MarkShowRequested();
    try {
        ::Platform::Device::Current().webViewInterstitial().ShowInterstitial(identifier, localHostAssetUrl, content);
    } catch (const std::exception& e) {
        // No report will come from the view: the failure is the caller's answer.
        Log::ErrorFormat("[CP] The interstitial {0} could not be shown: {1}", identifier, std::string(e.what()));
        // With the entry gone, any later report for this identifier only logs a warning.
        if (auto* controller = InterstitialController::Controller()) controller->Forget(*this);
        RaiseShowFailedNextFrame();
    }
}

// Raises the event and marks the ad as destroyed without calling the native view. A report from
// the view goes through the controller's OnHidden instead.
void Interstitial::Hide() {
    Hidden().Invoke();
    isDestroyed = true;
}

void Interstitial::Destroy() {
    isDestroyed = true;
    // An ad that was never asked to show will get no report, so its entry is removed now. Once a
    // show has been requested the entry must stay, since the hidden or failed report still has to
    // find the ad.
    if (!ShowRequested())
        if (auto* controller = InterstitialController::Controller()) controller->Forget(*this);
}

// ---- InterstitialController ----------------------------------------------------

InterstitialController::~InterstitialController() {
    if (controller == this) controller = nullptr;
}

void InterstitialController::Initialize() {
    controller = this;
    platformProxy = Native::NativeProxyUtility::GetOrAddNativeProxy<InterstitialCommunication>(ProxyObjectName);
    if (auto* proxy = platformProxy.Get()) proxy->Initialize(this);
}

void InterstitialController::Deinitialize() {
    if (controller == this) controller = nullptr;
    // The proxy must drop its link to this controller before the reference to it is released.
    if (auto* proxy = platformProxy.Get()) proxy->Deinitialize();
    platformProxy.Reset();
    Native::NativeProxyUtility::RemoveNativeProxy<InterstitialCommunication>(ProxyObjectName);
}

std::shared_ptr<IAd> InterstitialController::CreateAd(const std::string& placement,
                                                      const std::shared_ptr<AdData>& data) {
    auto ad = std::make_shared<Interstitial>(NewAdIdentifier(), data->localHostAssetUrl, data->localContentAssetUrl,
                                             InfoOf(placement, *data));
    activeAds[ad->Identifier()] = ad;
    return ad;
}

// Erasing an identifier that is not in the map does nothing, so calling this more than once is
// harmless.
void InterstitialController::Forget(const Interstitial& ad) { activeAds.erase(ad.Identifier()); }

void InterstitialController::OnShownReport(const std::string& id, bool success) {
    auto it = activeAds.find(id);
    if (it == activeAds.end()) {
        Log::Warning("Received an 'executed' event for interstitial which is no longer available.");
        return;
    }
    // This copy keeps the ad alive after its entry is erased, which may have held the last other
    // reference.
    auto ad = it->second;
    // A view that failed to show reports nothing more for it.
    if (!success) activeAds.erase(it);
    ad->OnShownReport(success);
}

void InterstitialController::OnClicked(const std::string& id) {
    auto it = activeAds.find(id);
    if (it == activeAds.end()) {
        Log::Warning("Received a 'clicked' event for interstitial which is no longer available.");
        return;
    }
    // The entry is kept, so the ad can be clicked again while it is on screen.
    it->second->Click();
}

void InterstitialController::OnHidden(const std::string& id) {
    auto it = activeAds.find(id);
    if (it == activeAds.end()) {
        Log::Warning("Received a 'hidden' event for interstitial which is no longer available.");
        return;
    }
    auto ad = it->second;
    // Erased before the handlers run, so a second hidden report for this ad only logs a warning,
    // and a handler that requests a new ad changes a map no longer in use here.
    activeAds.erase(it);
    ad->Hidden().Invoke();
    ad->MarkDestroyed();
}

// Text-based route for interstitial reports, ending in the same methods as the
// InterstitialCommunication callbacks. An unknown event is logged and changes nothing.
void InterstitialController::HandleAdEvent(const std::string& adId, const std::string& eventId,
                                           const std::string& data) {
    if (!controller) {
        Log::Error("[CP] Interstitial event received, but the controller is not set!");
        return;
    }
    if (eventId == "click") controller->OnClicked(adId);
    else if (eventId == "hidden") controller->OnHidden(adId);
    else if (eventId == "shown") controller->OnShownReport(adId, ReadBoolean(data));
    else
        Log::Error("[CP] Unrecognized ad event " + eventId + " for interstitial with id " + adId +
                   " and data: " + data);
}

// Like the callbacks below, passes the report on only while the proxy is linked to a controller.
void InterstitialCommunication::OnAdFailedToShow(const std::string& id) {
    Log::InfoFormat("[CP] Managed - OnAdFailedToShow `{0}`", id);
    if (controller) controller->OnShownReport(id, false);
}

void InterstitialCommunication::OnAdShown(const std::string& id) {
    Log::InfoFormat("[CP] Managed - OnAdShown `{0}`", id);
    if (controller) controller->OnShownReport(id, true);
}

void InterstitialCommunication::OnAdClicked(const std::string& id) {
    Log::InfoFormat("[CP] Managed - OnAdClicked `{0}`", id);
    if (controller) controller->OnClicked(id);
}

void InterstitialCommunication::OnAdHidden(const std::string& id) {
    Log::InfoFormat("[CP] Managed - OnAdHidden `{0}`", id);
    if (controller) controller->OnHidden(id);
}

// ---- Rewarded ------------------------------------------------------------------

Rewarded::Rewarded(std::string id, std::string host, std::string content, DisplayedAdInfo info)
    : WebViewAd(AdUnit::Rewarded, std::move(id), std::move(host), std::move(content), std::move(info)) {}

// Unlike the other units, each show hands the view a listener of its own. Reports come back
// through that listener to HandleAdEvent, not through a registered proxy.
void Rewarded::Show() {
    if (!CheckUsableForShow()) return;
    const std::string content = DisplayContent();
    Log::Info("[CP] Show rewarded with id " + identifier + ".\nHost asset " + localHostAssetUrl + "\nContents:" + content);
    MarkShowRequested();
    try {
        ::Platform::Device::Current().webViewRewarded().ShowRewarded(identifier, localHostAssetUrl, content,
                                                                     std::make_shared<RewardedAndroidListner>());
    } catch (const std::exception& e) {
        Log::ErrorFormat("[CP] The rewarded advert {0} could not be shown: {1}", identifier, std::string(e.what()));
        if (auto* controller = RewardedController::Controller()) controller->Forget(*this);
        RaiseShowFailedNextFrame();
    }
}

// Hiding from code never grants the reward; only a "hidden" event whose data reads as true does.
void Rewarded::Hide() { HideWithResult(false); }

void Rewarded::HideWithResult(bool grantReward) {
    // The state is complete before any handler runs. HiddenWithResult comes before Hidden, so a
    // Hidden handler can rely on the reward having been reported.
    isDestroyed = true;
    grantReward_ = grantReward;
    HiddenWithResult.Invoke(grantReward);
    Hidden().Invoke();
}

void Rewarded::Destroy() {
    isDestroyed = true;
    // As with interstitials, the entry is removed only if no show was requested; otherwise the
    // view's final report removes it.
    if (!ShowRequested())
        if (auto* controller = RewardedController::Controller()) controller->Forget(*this);
}

// ---- RewardedController --------------------------------------------------------

RewardedController::~RewardedController() {
    if (controller == this) controller = nullptr;
}

void RewardedController::Deinitialize() {
    if (controller == this) controller = nullptr;
}

std::shared_ptr<IAd> RewardedController::CreateAd(const std::string& placement, const std::shared_ptr<AdData>& data) {
    auto ad = std::make_shared<Rewarded>(NewAdIdentifier(), data->localHostAssetUrl, data->localContentAssetUrl,
                                         InfoOf(placement, *data));
    activeAds[ad->Identifier()] = ad;
    return ad;
}

void RewardedController::Forget(const Rewarded& ad) { activeAds.erase(ad.Identifier()); }

// Looks the controller up when the event is handled, not when it arrived. An event that was still
// queued when the controller was deinitialised is therefore logged and dropped.
void RewardedController::HandleAdEvent(const std::string& adId, const std::string& eventId, const std::string& data) {
    if (!controller) {
        Log::Error("[CP] Rewarded event received, but the controller is not set!");
        return;
    }
    auto& ads = controller->activeAds;
    auto it = ads.find(adId);
    if (eventId == "click") {
        if (it == ads.end()) Log::Warning("Received a 'clicked' event for rewarded which is no longer available.");
        else it->second->Click();
    } else if (eventId == "hidden") {
        if (it == ads.end()) {
            Log::Warning("Received a 'hidden' event for rewarded which is no longer available.");
            return;
        }
        // Taken before the erase, which invalidates the iterator and may release the map's share
        // of the ad.
        auto ad = it->second;
        ads.erase(it);
        ad->HideWithResult(ReadBoolean(data));
    } else if (eventId == "shown") {
        if (it == ads.end()) {
            Log::Warning("Received an 'executed' event for rewarded which is no longer available.");
            return;
        }
        auto ad = it->second;
        const bool success = ReadBoolean(data);
        if (!success) ads.erase(it);  // a view that failed to show reports nothing more for it
        ad->OnShownReport(success);
    } else {
        Log::Error("[CP] Unrecognized ad event " + eventId + " for rewarded with id " + adId + " and data: " + data);
    }
}

// The strings are captured by copy because the queued call may run after the view's own strings
// are gone.
void RewardedAndroidListner::OnAdEventReceived(const std::string& adId, const std::string& eventId,
                                               const std::string& data) {
    Engine::Debug::Log("ENTER callback OnAndroidAdEventReceived: " + adId + " " + eventId + " " + data);
    // The adverts and their callers live on the main thread; a view calling from
    // a thread of its own has its call queued there, in arrival order.
    Utility::ThreadUtility::ExecuteOnMainThread(
        [adId, eventId, data] { RewardedController::HandleAdEvent(adId, eventId, data); });
}

// ---- the units as the service's controllers ------------------------------------

void UseAdvertUnits() {
    // The service calls this factory to get the controller for a unit, so UseAdvertUnits has to
    // run before the service asks for one. A value outside the four cases yields null.
    CrossPromoService::SetControllerFactory([](AdUnit unit) -> std::shared_ptr<IAdUnitController> {
        switch (unit) {
            case AdUnit::EmbeddedSquare: return std::make_shared<EmbeddedSquareController>();
            case AdUnit::Banner: return std::make_shared<BannerController>();
            case AdUnit::Interstitial: return std::make_shared<InterstitialController>();
            case AdUnit::Rewarded: return std::make_shared<RewardedController>();
        }
        return nullptr;
    });
}

// The square gets neither an identifier nor a map entry, so the caller's pointer is the only one
// kept here. Only the content path is used, not the host asset.
std::shared_ptr<IAd> EmbeddedSquareController::CreateAd(const std::string& placement,
                                                        const std::shared_ptr<AdData>& data) {
    return std::make_shared<EmbeddedSquare>(data->localContentAssetUrl, InfoOf(placement, *data));
}

}  // namespace Pelmark::CrossPromo
