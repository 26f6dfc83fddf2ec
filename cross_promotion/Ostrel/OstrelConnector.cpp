/*
 * Fetches creatives for the advert units from an HTTP queue service and reports impressions back
 * to it. The waterfall source settles the advertising identifier with the consent service, posts
 * one queue query per run, turns the JSON reply into entries and hands them to the unit
 * controllers. The impression target works separately, with its own identifier and client, and
 * posts one event per impression it accepts. Both keep their state in a shared object that
 * callbacks hold weakly, with a stopped flag, so answers arriving after Deinitialize are dropped.
 */
#include "cross_promotion/Ostrel/OstrelConnector.h"

#include <nlohmann/json.hpp>
#include <algorithm>
#include <stdexcept>

#include "core_services/Initialization/Core.h"
#include "core_services/config/Config.h"
#include "core_services/logging/Exceptions.h"
#include "core_services/logging/Log.h"
#include "cross_promotion/Targets/Addresses.h"
#include "engine/runtime/Application.h"
#include "platform/device/Device.h"
#include "platform/http/HttpClient.h"
#include "privacy/IConsentService.h"

namespace Pelmark::CrossPromo::Ostrel {

using Json = nlohmann::ordered_json;
using Privacy::ConsentStatus;
using Privacy::ConsentType;

namespace {

// Counts requests, not repeats: a query that keeps failing sends 3 requests with 2 waits between
// them.
constexpr int kAttempts = 3;
constexpr const char* kJsonContent = "application/json; charset=utf-8";
constexpr const char* kConsentWarning =
    "[ostrel] Consent Service implementation is not available in project. App might be liable for using IDFA w/o "
    "consent.";
// Only the addresses of these two tags matter, as the second half of a delegate key; their values
// are not read. Removing a subscription needs the same object pointer and the same tag that added
// it.
const char kSourceTag = 0;
const char kTargetTag = 0;

// The function-local static is built on first use, so a caller may set the timeouts at any point.
// MakeClient copies them, so a change reaches only clients made afterwards.
RequestTimeouts& Timeouts() {
    static RequestTimeouts timeouts;
    return timeouts;
}

std::shared_ptr<::Platform::HttpClient> MakeClient() {
    ::Platform::HttpClientOptions options;
    options.timeouts.connect = Timeouts().connect;
    options.timeouts.total = Timeouts().total;
    // The low-speed limit follows the total timeout in whole seconds, held between 1 and 10. A
    // total of 30 s gives 10, 4 s gives 4, and 500 ms truncates to 0 and is raised to 1.
    options.timeouts.lowSpeedTime =
        std::max(std::chrono::seconds(1), std::min(std::chrono::seconds(10),
                                                   std::chrono::duration_cast<std::chrono::seconds>(Timeouts().total)));
    options.workers = 2;
    return std::make_shared<::Platform::HttpClient>(options);
}

// Does not return null: with no configuration, or no node in it, callers get a node with its
// default values and can dereference the result unchecked.
std::shared_ptr<OstrelConfigNode> ReadNode() {
    auto config = Core::Config();
    auto node = config ? config->GetDeserializedPropertyTree<OstrelConfigNode>(OstrelConfigNode::ConfigNodeKey) : nullptr;
    return node ? node : std::make_shared<OstrelConfigNode>();
}

}  // namespace

void SetRequestTimeouts(RequestTimeouts timeouts) { Timeouts() = timeouts; }

namespace {

// Holds the override set by SetConsentLookup. While it is empty, Consent asks the service registry
// instead, so setting an empty function brings back the normal lookup.
ConsentLookup& ConsentLookupSlot() {
    static ConsentLookup lookup;
    return lookup;
}

// May return null, which callers must handle. An installed lookup is final: when it answers null,
// the registry is not tried.
std::shared_ptr<Privacy::IConsentService> Consent() {
    if (auto& lookup = ConsentLookupSlot()) return lookup();
    return Core::GetService<Privacy::IConsentService>();
}

/// The sent body as the logs may show it: the advertising id masked.
std::string Redacted(const std::string& body) {
    try {
        Json json = Json::parse(body);
        // The queue body carries the identifier as "idfa" and the event body as "tracking_idfa". A
        // new body field holding an identifier has to be added here, or it would be logged in
        // full.
        for (const char* key : {"idfa", "tracking_idfa"})
            if (json.contains(key) && json[key].is_string()) json[key] = MaskIdentifier(json[key].get<std::string>());
        return json.dump();
    } catch (...) {
        // A body that cannot be parsed cannot be masked either, so none of it is shown.
        return "(not shown)";
    }
}

/// A text field of a reply element: a string, or null/absent for "". Throws on another kind.
std::string Text(const Json& object, const char* key) {
    // Missing and null both become "", leaving the caller to decide whether the field is required.
    // A number or an object throws, which makes ReadUnitEntries skip that one element.
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (!it->is_string()) throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
    return it->get<std::string>();
}

// These are the keys of the reply's "ad_units" object and must match the names WriteQueuePayload
// sends. The embedded square is called "video" there, not by its unit name.
const char* ListName(AdUnit unit) {
    switch (unit) {
        case AdUnit::Banner: return "banner";
        case AdUnit::EmbeddedSquare: return "video";
        case AdUnit::Interstitial: return "interstitial";
        case AdUnit::Rewarded: return "rewarded";
    }
    return "";
}

}  // namespace

// ---- configuration and bodies -----------------------------------------------------

void SetConsentLookup(ConsentLookup lookup) { ConsentLookupSlot() = std::move(lookup); }

// Rewrites the address only when it equals the default with "http" in place of "https"; a custom
// address is left alone. The result tells whether the node changed, so a second call returns
// false.
bool OstrelConfigNode::UpgradeVersion() {
    std::string plain = kDefaultServiceUrl;
    plain.replace(0, 5, "http");  // "https" -> "http"
    if (serviceUrl != plain) return false;
    serviceUrl = kDefaultServiceUrl;
    return true;
}

// Keeps identifiers out of the logs while still telling apart the useful cases: an empty one, the
// placeholder kZeroIdfa, and a real one, of which only the length shows. A 36-character id becomes
// "(hidden, 36 characters)".
std::string MaskIdentifier(const std::string& id) {
    if (id.empty()) return "(empty)";
    if (id == kZeroIdfa) return "(zeros)";
    return "(hidden, " + std::to_string(id.size()) + " characters)";
}

std::string ServerUrl(const OstrelConfigNode& node) {
    // The device's setting wins over the node's address, and the check runs on whichever was
    // picked. A refused device address gives "" and does not fall back to the node, so callers
    // must treat "" as "do not send".
    std::string url = ::Platform::Device::Current().servers().crossPromotion;
    if (url.empty()) url = node.serviceUrl;
    if (url.empty()) return {};
    if (!Addresses::IsAllowedServerUrl(url)) {
        Log::WarningFormat("[ostrel] The server address {0} is refused: only https, or http to this device, is used.",
                           url);
        return {};
    }
    return url;
}

std::string WriteQueuePayload(const std::string& idfa, const std::string& appId, const OstrelConfigNode& node) {
    // Starts as an explicit array so that it is written as [] rather than null when no unit is
    // enabled. With only banners and rewarded enabled it becomes ["banner","rewarded"].
    Json units = Json::array();
    if (node.queryForBanners) units.push_back("banner");
    if (node.queryForEmbeddedSquare) units.push_back("video");
    if (node.queryForInterstitials) units.push_back("interstitial");
    if (node.queryForRewarded) units.push_back("rewarded");
    // The ordered JSON type writes fields in the order they are assigned here, so moving a line
    // changes the body text.
    Json body;
    body["idfa"] = idfa;
    body["idfv"] = "";
    body["app_id"] = appId;
    body["ad_units"] = units;
    return body.dump();
}

std::string EventPayload::Write() const {
    Json body;
    body["event_type"] = eventType;
    body["placement_name"] = adUnitType;
    body["promoted_app_name"] = promotedAppName;
    body["promoted_app_id"] = promotedAppId;
    body["promoted_app_type"] = promotedAppType;
    body["url"] = clickTrackingUrl;
    body["asset"] = assetUrl;
    body["tracking_idfa"] = idfa;
    body["tracking_idfv"] = idfv;
    body["app_id"] = appId;
    return body.dump();
}

// The address must point to a value of this file's Json type, the ordered variant; the cast cannot
// check it and another JSON type would be undefined behaviour. Entries keep the order of the list,
// and a bad element costs only itself: with three elements and a broken second one, the first and
// third are returned.
std::vector<WaterfallEntry> ReadUnitEntries(AdUnit unit, const void* listAddress, const OstrelConfigNode& node) {
    const Json& list = *static_cast<const Json*>(listAddress);
    std::vector<WaterfallEntry> entries;
    for (std::size_t i = 0; i < list.size(); ++i) {
        // The try sits inside the loop so that a throw abandons one element. The entry is appended
        // as the last step, so a half-filled one is not returned.
        try {
            const Json& element = list[i];
            if (!element.is_object()) throw std::invalid_argument("not an object");
            auto assetsIt = element.find("assets");
            if (assetsIt == element.end() || !assetsIt->is_object()) throw std::invalid_argument("no \"assets\"");
            const Json& assets = *assetsIt;
            WaterfallEntry entry;
            entry.internalId = Text(element, "app_id");
            entry.targetPlacement = "default";
            entry.impressionUrl = Text(element, "impression_url");
            entry.clickUrl = Text(element, "click_url");
            entry.displayName = Text(element, "app_name");
            entry.mediaType = Text(element, "app_type");
            std::string content;
            switch (unit) {
                case AdUnit::Banner:
                    // The banner's fixed 320-wide size takes the standard image.
                    entry.hostAssetUrl = node.bannerHtmlContainer;
                    content = Text(assets, "standard");
                    break;
                case AdUnit::EmbeddedSquare: content = Text(assets, "video"); break;
                case AdUnit::Interstitial:
                case AdUnit::Rewarded:
                    // A missing "html" is accepted and leaves the host address empty; only the
                    // media address and "app_id" are required, as checked below.
                    entry.hostAssetUrl = Text(assets, "html");
                    content = Text(assets, "video");
                    break;
            }
            if (content.empty()) throw std::invalid_argument("no media address");
            if (entry.internalId.empty()) throw std::invalid_argument("no \"app_id\"");
            // The media goes under the key "video" for every unit, banners included, although a
            // banner's content is an image.
            entry.contentAssetsUrl["video"] = content;
            // The media address doubles as the creation id; the impression event sends an advert's
            // creation id in its "asset" field.
            entry.creationId = content;
            entries.push_back(std::move(entry));
        } catch (const std::exception& e) {
            Log::WarningFormat("[ostrel] Skipped element {0} of the \"{1}\" queue: {2}.", i, std::string(ListName(unit)),
                               std::string(e.what()));
        }
    }
    return entries;
}

// ---- the waterfall source -------------------------------------------------------------

struct OstrelWaterfallSource::Run {
    bool stopped = false;
    AdControllerLookup lookup;
    std::shared_ptr<OstrelConfigNode> node;
    std::string idfa = kZeroIdfa;
    std::string appId;
    std::shared_ptr<::Platform::HttpClient> client;
    std::shared_ptr<Privacy::IConsentService> consent;
    bool queried = false;

    void Unsubscribe() {
        // The key must match the one used in ProcessConsent: this object's address with the source
        // tag.
        if (consent) consent->ConsentStatusChanged().RemoveKey(Engine::DelegateKey::Make(this, &kSourceTag));
    }
};

namespace {

using Run = OstrelWaterfallSource::Run;

// Hands each enabled unit's creatives to its controller. Malformed JSON throws out of here and is
// caught in Query, which ends the query without another attempt.
void Process(const std::shared_ptr<Run>& run, const std::string& text) {
    Json reply = Json::parse(text);
    if (!reply.is_object()) {
        Log::Warning("[ostrel] Queue response was successful, but the response body is null!");
        return;
    }
    std::string app = reply.contains("app") && reply["app"].is_string() ? reply["app"].get<std::string>() : "";
    // A different app id is only reported; the creatives in the reply are still used.
    if (app != run->appId)
        Log::WarningFormat("[ostrel] Queue response has a different app id than queried!. Queried: `{0}` Got: `{1}`",
                           run->appId, app);
    // Stands in for a missing "ad_units". It is a null value, so the is_object test below fails
    // and every enabled unit ends at its "queue is empty" warning. Being static, it can be bound
    // by reference like the real object.
    static const Json kNone;
    const Json& units = reply.contains("ad_units") && reply["ad_units"].is_object() ? reply["ad_units"] : kNone;
    struct UnitRead {
        bool enabled;
        AdUnit unit;
        const char* empty;
    };
    const OstrelConfigNode& node = *run->node;
    for (const UnitRead& u : {
             UnitRead{node.queryForBanners, AdUnit::Banner,
                      "[ostrel] Response for banners was successful, but the queue is empty!"},
             UnitRead{node.queryForEmbeddedSquare, AdUnit::EmbeddedSquare,
                      "[ostrel] Response for embedded squares was successful, but the queue is empty!"},
             UnitRead{node.queryForInterstitials, AdUnit::Interstitial,
                      "[ostrel] Response for interstitials was successful, but the queue is empty!"},
             UnitRead{node.queryForRewarded, AdUnit::Rewarded,
                      "[ostrel] Response for rewarded was successful, but the queue is empty!"},
         }) {
        if (!u.enabled) continue;
        const char* key = ListName(u.unit);
        std::vector<WaterfallEntry> entries;
        if (units.is_object() && units.contains(key) && units[key].is_array())
            entries = ReadUnitEntries(u.unit, &units[key], node);
        // A missing list, an empty list and a list whose elements were all skipped end here alike.
        // The controller is then not called, so this reply does not replace its data with an empty
        // list.
        if (entries.empty()) {
            Log::Warning(u.empty);
            continue;
        }
        // Looked up at delivery time rather than kept, and one missing controller does not stop
        // the units after it.
        std::shared_ptr<IAdUnitController> controller = run->lookup ? run->lookup(u.unit) : nullptr;
        if (!controller) {
            Log::Error("[ostrel] Could not communicate with Ad Controller to set waterfalls data");
            continue;
        }
        controller->SetWaterfallsData(entries);
    }
}

// Takes the run by value, so the coroutine keeps the run, its node and its client alive across the
// waits even after the source has let go of them.
Engine::Task<void> Query(std::shared_ptr<Run> run) {
    if (run->stopped || run->queried) co_return;
    // Set before the checks, so a query refused for an empty app id or a missing address also uses
    // up the run's single try. Another one needs a new Initialize.
    run->queried = true;
    if (run->appId.empty()) {
        Log::Warning("[ostrel] App Id is not set in Ostrel Config Node. Won't query service for ads.");
        co_return;
    }
    const OstrelConfigNode& node = *run->node;
    if (!node.queryForBanners && !node.queryForEmbeddedSquare && !node.queryForInterstitials && !node.queryForRewarded) {
        Log::Warning(
            "[ostrel] There's no ad unit for which 'Use' is marked as 'true' in the Ostrel Config Node. Won't query "
            "service for ads.");
        co_return;
    }
    const std::string server = ServerUrl(node);
    if (server.empty()) {
        Log::Warning("[ostrel] No usable server address is set. Won't query service for ads.");
        co_return;
    }
    const std::string url = Addresses::WithPath(server, "api/queue");
    // Built once, so each attempt sends the same body with the identifier known at this moment.
    const std::string body = WriteQueuePayload(run->idfa, run->appId, node);
    try {
        for (int attempt = 1; attempt <= kAttempts; ++attempt) {
            Log::InfoFormat("Querying {0} on attempt {1} of {2}", url, attempt, kAttempts);
            ::Platform::HttpResponse response =
                co_await run->client->SendAsync(::Platform::HttpRequest::Post(url, body, kJsonContent));
            // Deinitialize may have run while the request was under way, so the flag is tested
            // after each suspension before any result is used.
            if (run->stopped) co_return;
            // A transport failure has no HTTP status; 0 matches neither the 400 nor the 2xx test
            // and so goes the retry way, as a 500 or a 404 does.
            const int status = response.IsTransportFailure() ? 0 : response.status;
            // Repeating the same body would be refused again, so this status alone ends the query
            // at once.
            if (status == 400) {
                Log::Error("[ostrel] Bad Request. No retry attempts will be made.\nRequest sent:" + Redacted(body) +
                           "\nResponse received:" + response.body);
                co_return;
            }
            if (status >= 200 && status < 300) {
                if (status == 204)
                    Log::Info("[ostrel] queue request was successful, but no content is available for this app.");
                else
                    Process(run, response.body);
                co_return;
            }
            Log::WarningFormat(
                "[ostrel] Could not fetch data from server on attempt {0} of {1}. Http return code: {2}. Waiting {3} "
                "seconds to retry.",
                attempt, kAttempts, status == 0 ? std::string("0") : response.StatusName(),
                static_cast<int>(OstrelWaterfallSource::kRetryWaitSeconds));
            if (attempt == kAttempts) {
                Log::ErrorFormat("[ostrel] Could not fetch queue data after {0} failed attempts.", kAttempts);
                co_return;
            }
            co_await Engine::Delay(OstrelWaterfallSource::kRetryWaitSeconds, true);
            if (run->stopped) co_return;
        }
    } catch (const std::exception& e) {
        Log::ErrorFormat("[ostrel] Exception during communication with server.\n{0}", std::string(e.what()));
    }
}

// Asks the platform for the identifier and queries when the answer comes. If the request cannot be
// started, it queries at once with the placeholder still in the run.
void RequestIdentifierAndQuery(const std::shared_ptr<Run>& run) {
    Log::Info("[ostrel] Get ifda and request ads");
    std::weak_ptr<Run> weak = run;
    // Shared by all copies of the callback, so a repeated answer cannot change the identifier
    // after the query has begun.
    auto answered = std::make_shared<bool>(false);
    bool requested = ::Platform::Device::Current().advertisingId().Request(
        [weak, answered](const std::string& id, bool trackingEnabled, const std::string& error) {
            auto run = weak.lock();
            if (!run || run->stopped || *answered) return;
            *answered = true;
            Log::InfoFormat("[ostrel] Advertising id {0}, tracking enabled {1}, error '{2}'", MaskIdentifier(id),
                            trackingEnabled, error);
            run->idfa = id.empty() ? kZeroIdfa : id;
            auto query = Query(run);
            (void)query;
        });
    if (!requested) {
        auto query = Query(run);
        (void)query;
    }
}

// Decides when to query: at once with the placeholder when denied, after fetching the identifier
// when granted, and not until a change arrives while unknown. The Unknown case needs run->consent
// to be set, which Initialize ensures by handling a null service first.
void ProcessConsent(const std::shared_ptr<Run>& run, ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown: {
            std::weak_ptr<Run> weak = run;
            run->consent->ConsentStatusChanged().Add(Engine::Delegate<void(ConsentType, ConsentStatus)>::Keyed(
                run.get(), &kSourceTag, [weak](ConsentType type, ConsentStatus changed) {
                    auto run = weak.lock();
                    if (!run || run->stopped || type != ConsentType::AdvertisingIdentifier) return;
                    // Removed before the new status is handled, because another Unknown subscribes
                    // again under the same key. The local strong pointer keeps the run usable once
                    // the subscription is gone.
                    run->Unsubscribe();
                    ProcessConsent(run, changed);
                }));
            break;
        }
        case ConsentStatus::Granted: RequestIdentifierAndQuery(run); break;
        case ConsentStatus::Denied: {
            run->idfa = kZeroIdfa;
            auto query = Query(run);
            (void)query;
            break;
        }
        default: throw std::out_of_range("status");
    }
}

}  // namespace

// The client is made once and shared by all later runs, so timeouts set after construction do not
// reach it.
OstrelWaterfallSource::OstrelWaterfallSource() : client_(MakeClient()) {}

OstrelWaterfallSource::~OstrelWaterfallSource() { Deinitialize(); }

void OstrelWaterfallSource::Initialize(AdControllerLookup lookup) {
    // Ends an earlier run first, so a late reply to it cannot reach the controllers alongside the
    // new one.
    Deinitialize();
    auto run = std::make_shared<Run>();
    run->lookup = std::move(lookup);
    run->node = ReadNode();
    run->appId = Engine::Application::identifier();
    run->client = client_;
    // Holds the run beyond this call. The consent and identifier callbacks have only weak
    // pointers, so without this they would find it expired.
    run_ = run;
    Log::Info("Initializing ostrel waterfall source");
    run->consent = Consent();
    if (!run->consent) {
        Log::Warning(kConsentWarning);
        RequestIdentifierAndQuery(run);
        return;
    }
    ProcessConsent(run, run->consent->GetConsentStatus(ConsentType::AdvertisingIdentifier));
}

void OstrelWaterfallSource::Deinitialize() {
    if (!run_) return;
    // A query under way owns the run too, so resetting the pointer does not end it; this flag
    // does, at its next check. Clearing the lookup also releases whatever it captured.
    run_->stopped = true;
    run_->Unsubscribe();
    run_->lookup = nullptr;
    run_.reset();
}

// Answers a record whose fields are all empty rather than a null pointer, and makes no request.
Engine::Task<std::shared_ptr<IAdSignature>> OstrelWaterfallSource::GetSkAdNetworkSignatureAsync(const std::string&,
                                                                                                 AdUnit, unsigned int) {
    class EmptySignature final : public IAdSignature {
    public:
        std::string Signature() const override { return {}; }
        std::string Nonce() const override { return {}; }
        std::string Timestamp() const override { return {}; }
        std::string CampaignId() const override { return {}; }
        std::string PromotedAppId() const override { return {}; }
        std::string PromotingAppId() const override { return {}; }
    };
    return Engine::FromResult<std::shared_ptr<IAdSignature>>(std::make_shared<EmptySignature>());
}

// ---- the impression target ------------------------------------------------------------

struct OstrelImpressionTarget::State {
    bool stopped = false;
    std::string idfa = kZeroIdfa;
    std::string appId;
    std::shared_ptr<Privacy::IConsentService> consent;

    void RequestIdentifier(const std::shared_ptr<State>& self) {
        std::weak_ptr<State> weak = self;
        ::Platform::Device::Current().advertisingId().Request([weak](const std::string& id, bool, const std::string&) {
            auto state = weak.lock();
            // An empty answer keeps the identifier already held instead of erasing it.
            if (state && !state->stopped && !id.empty()) state->idfa = id;
        });
    }
    void OnStatus(const std::shared_ptr<State>& self, ConsentStatus status) {
        switch (status) {
            case ConsentStatus::Granted: RequestIdentifier(self); break;
            case ConsentStatus::Unknown:
            // A withdrawn consent leaves the stored identifier in place; ExecuteImpression checks
            // the status again and swaps in the placeholder before sending.
            case ConsentStatus::Denied: break;
            default: Exceptions::Throw(std::out_of_range("status"));
        }
    }
};

OstrelImpressionTarget::OstrelImpressionTarget() : state_(std::make_shared<State>()), httpClient_(MakeClient()) {}

OstrelImpressionTarget::~OstrelImpressionTarget() { Deinitialize(); }

void OstrelImpressionTarget::Initialize() {
    auto state = state_;
    state->stopped = false;
    ReadNode();
    state->appId = Engine::Application::identifier();
    state->consent = Consent();
    if (!state->consent) {
        Log::Warning(kConsentWarning);
        state->RequestIdentifier(state);
        return;
    }
    state->OnStatus(state, state->consent->GetConsentStatus(ConsentType::AdvertisingIdentifier));
    std::weak_ptr<State> weak = state;
    // Stays subscribed until Deinitialize, whereas the source drops its subscription at the first
    // identifier change. A grant given later in the session therefore still fetches the
    // identifier.
    state->consent->ConsentStatusChanged().Add(Engine::Delegate<void(ConsentType, ConsentStatus)>::Keyed(
        state.get(), &kTargetTag, [weak](ConsentType type, ConsentStatus status) {
            auto state = weak.lock();
            if (!state || state->stopped || type != ConsentType::AdvertisingIdentifier) return;
            state->OnStatus(state, status);
        }));
}

void OstrelImpressionTarget::Deinitialize() {
    if (!state_) return;
    state_->stopped = true;
    if (state_->consent) {
        state_->consent->ConsentStatusChanged().RemoveKey(Engine::DelegateKey::Make(state_.get(), &kTargetTag));
        state_->consent.reset();
    }
}

// False leaves the impression to other targets: it has its own tracking address, or analytics
// consent is denied. Once past those checks the answer is true even when sending fails, so a lost
// event is logged and not retried.
Engine::Task<bool> OstrelImpressionTarget::ExecuteImpression(AdUnit unit, DisplayedAdInfo info) {
    if (!info.impressionTrackingUrl.empty()) co_return false;
    auto state = state_;
    // A copy, so replacing it with the placeholder below affects this event only and not the
    // stored identifier.
    std::string idfa = state->idfa;
    if (auto consent = state->consent) {
        if (consent->GetConsentStatus(ConsentType::Analytics) == ConsentStatus::Denied) co_return false;
        if (consent->GetConsentStatus(ConsentType::AdvertisingIdentifier) != ConsentStatus::Granted) idfa = kZeroIdfa;
    }
    EventPayload payload;
    switch (unit) {
        // Events name the embedded square "default", while the queue calls it "video"; the two
        // sets of names are not interchangeable.
        case AdUnit::EmbeddedSquare: payload.adUnitType = "default"; break;
        case AdUnit::Banner: payload.adUnitType = "banner"; break;
        case AdUnit::Interstitial: payload.adUnitType = "interstitial"; break;
        case AdUnit::Rewarded: payload.adUnitType = "rewarded"; break;
        default: throw std::out_of_range("adUnit");
    }
    payload.idfa = idfa;
    payload.appId = state->appId;
    payload.promotedAppName = info.promotedAppName;
    payload.promotedAppId = info.promotedAppId;
    payload.promotedAppType = info.promotedMediaType;
    payload.clickTrackingUrl = info.clickTrackingUrl;
    payload.assetUrl = info.creationId;
    // Copied into the coroutine so that the code after the wait does not touch this target, which
    // may be gone by then.
    auto client = httpClient_;
    try {
        // The node is read again for each impression, so a changed address applies without a
        // restart.
        const std::string server = ServerUrl(*ReadNode());
        if (server.empty()) {
            Log::WarningFormat("[ostrel] Failed to send impression event.\nException:{0}\nMessage:\n{1}",
                               std::string("address"), std::string("no usable server address is set"));
            co_return true;
        }
        ::Platform::HttpResponse response = co_await client->SendAsync(
            ::Platform::HttpRequest::Post(Addresses::WithPath(server, "api/event"), payload.Write(), kJsonContent));
        // Separates a request that got no HTTP answer, logged as a warning, from one the server
        // answered with a failing status, logged as an error with its body.
        if (response.IsTransportFailure())
            Log::WarningFormat("[ostrel] Failed to send impression event.\nException:{0}\nMessage:\n{1}",
                               std::string(::Platform::TransportFailureName(response.failure)), response.error);
        else if (!response.Succeeded())
            Log::ErrorFormat("[ostrel] Impression event failed server-side.\nHttp code:{0}\nMessage:\n{1}",
                             response.StatusName(), response.body);
    } catch (const std::exception& e) {
        Log::ErrorFormat("[ostrel] Impression event failed client-side.\nException:{0}\nMessage:\n{1}",
                         std::string(typeid(e).name()), std::string(e.what()));
    }
    co_return true;
}

}  // namespace Pelmark::CrossPromo::Ostrel
