#pragma once
// The connector to the publisher's cross-promotion server ("Ostrel"):
// OstrelWaterfallSource asks POST "api/queue" once per start, when the
// advertising-identifier consent is known, for the creative lists of the
// enabled units and hands them to the unit controllers; OstrelImpressionTarget
// reports a display event to POST "api/event" for every shown creative without
// an impression address of its own.
//
// Server addresses must be https; plain http is accepted only for a loopback
// host (tests and local servers). The device profile's "crossPromotion"
// server, when set, takes the place of the node's serviceUrl. Every request has
// connect and total time-outs. Replies, consent changes and identifiers that
// arrive after the stop are ignored. The advertising id is never logged.
//
// Threading: main thread; requests complete on the main thread.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core_services/config/ConfigNode.h"
#include "cross_promotion/Interfaces.h"

namespace Platform {
class HttpClient;
}
namespace Pelmark::Privacy {
class IConsentService;
}

namespace Pelmark::CrossPromo::Ostrel {

inline constexpr const char* kZeroIdfa = "00000000-0000-0000-0000-000000000000";

class OstrelConfigNode : public Config::ConfigNode {
public:
    static constexpr const char* ConfigNodeKey = "CrossPromo.Ostrel";
    std::string Key() const override { return ConfigNodeKey; }
    /// Replaces the default server's plain http address by its https form; true when it did.
    bool UpgradeVersion();

    std::string KeyField = ConfigNodeKey;
    std::string serviceUrl = kDefaultServiceUrl;
    std::string appStoreId;
    bool useDifferentAppIdInEditor = false;
    std::string applicationIdentifier;
    std::string editorIdfa = "00000000-0000-0000-0000-000000000001";
    std::string bannerHtmlContainer = "https://content.pelmark.example/crosspromo/test/banner_container.html";
    bool queryForBanners = true;
    bool queryForEmbeddedSquare = true;
    bool queryForInterstitials = true;
    bool queryForRewarded = true;

    static constexpr const char* kDefaultServiceUrl = "https://ostrel-dev.pelmark.example/";
};

/// The queue request body, in the wire's field order.
std::string WriteQueuePayload(const std::string& idfa, const std::string& appId, const OstrelConfigNode& node);

/// One display event, in the wire's field order (the record's own fields, then its base's).
struct EventPayload {
    std::string idfa, idfv, appId;  // base fields
    std::string eventType = "display", adUnitType, promotedAppName, promotedAppId, promotedAppType, clickTrackingUrl,
                assetUrl;
    std::string Write() const;
};

/// The entries of one unit's reply list; bad elements are skipped with a warning.
std::vector<WaterfallEntry> ReadUnitEntries(AdUnit unit, const void* list, const OstrelConfigNode& node);

class OstrelWaterfallSource final : public IWaterfallsSource {
public:
    OstrelWaterfallSource();
    ~OstrelWaterfallSource() override;
    void Initialize(AdControllerLookup lookup) override;
    void Deinitialize() override;
    Engine::Task<std::shared_ptr<IAdSignature>> GetSkAdNetworkSignatureAsync(const std::string& promotedAppId,
                                                                              AdUnit adUnit,
                                                                              unsigned int fidelityType) override;

    /// The seconds between queue attempts (3; tests shorten nothing, they step the clock).
    static constexpr double kRetryWaitSeconds = 3.0;
    struct Run;

private:
    std::shared_ptr<Run> run_;
    std::shared_ptr<::Platform::HttpClient> client_;
};

class OstrelImpressionTarget final : public IImpressionTarget {
public:
    OstrelImpressionTarget();
    ~OstrelImpressionTarget() override;
    int Priority() const override { return -10; }
    void Initialize() override;
    void Deinitialize() override;
    Engine::Task<bool> ExecuteImpression(AdUnit unit, DisplayedAdInfo info) override;

    struct State;

private:
    std::shared_ptr<State> state_;
    std::shared_ptr<::Platform::HttpClient> httpClient_;
};

/// The server address to use: the device profile's, else the node's; empty when not allowed (logged).
std::string ServerUrl(const OstrelConfigNode& node);

/// Where the connector finds the consent service (the core's by default; tests put their own).
using ConsentLookup = std::function<std::shared_ptr<Privacy::IConsentService>()>;
void SetConsentLookup(ConsentLookup lookup);

/// The time-outs of the connector's requests: 10 s to connect, 30 s in all
/// (a stalled reply ends after the shorter of 10 s and the total). Tests shorten
/// them; a connector takes the values in force when it is made.
struct RequestTimeouts {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds total{30'000};
};
void SetRequestTimeouts(RequestTimeouts timeouts);

/// The advertising id as log lines may show it.
std::string MaskIdentifier(const std::string& id);

}  // namespace Pelmark::CrossPromo::Ostrel
