#pragma once
// The impression records and the revenue upload (child object
// "AdImpressionTracker" of the provider's object). Every impression the
// provider reports becomes a JSON record with its own fields plus
// "ad_mediation", "app_id", "appsflyer_id", "server_version", "event_timestamp",
// "request_timestamp" and "idempotency_key" (event timestamp and impression
// id, so that a record sent again after a kill is recognised). The queue is
// stored under "MP_IMP_LIST" and committed at every new record; records go
// one at a time, in arrival order, as POSTs of "application/json" to
// <server>/send-data/v1 (MoPub) or <server>/send-data/ironsource/v1 (others).
//
// Upload rules: a 200 removes the record whatever its reply says (the reply's
// "status" other than "ok", or a reply that is no JSON object, is logged as an
// error); a 4xx drops the record with a warning; anything else (another
// status, a transport failure, a time-out) retries the same record after
// failCount cubed seconds of scaled time, at most 5 minutes. Every request has
// a time-out. The server is the setting "AdDataServer" (the device profile's
// impressions server takes its place); it must be https, or http to a loopback
// host; without a usable server the records wait in the queue.
//
// The lifetime revenue ("QB_LIFETIME_REVENUE", invariant text) sends the
// once-only events "ad_revenue_over_0_1" ... "ad_revenue_over_2" when it first
// passes each floor.
//
// Threading: main thread only (the HTTP transfers run on the client's workers
// and complete on the main thread). Lifetime: lives with the provider.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/runtime/MonoBehaviour.h"
#include "platform/http/HttpTypes.h"

namespace Platform {
class HttpClient;
}

namespace Tollane::Quilbo {

class AdImpressionTracker final : public Engine::MonoBehaviour {
public:
    static constexpr const char* kQueueKey = "MP_IMP_LIST";
    static constexpr const char* kRevenueKey = "QB_LIFETIME_REVENUE";
    static constexpr const char* kServerSetting = "AdDataServer";
    static constexpr const char* ServerVersion = "v1";
    /// Longest retry wait (scaled seconds).
    static constexpr double kMaxRetrySeconds = 300.0;
    static const std::vector<double> revenueFloors;

    AdImpressionTracker();
    ~AdImpressionTracker() override;

    /// Reads the lifetime revenue and the stored queue; starts the upload unless it runs.
    void Initialize();
    /// Adds one impression (its raw key-value record) to the queue and starts the upload.
    void TrackImpression(nlohmann::json record, const std::string& mediation, std::optional<double> revenue);
    /// Stores the queue under "MP_IMP_LIST" (deleted when empty); `save` commits the store at once.
    void SerializeImpressions(bool save);
    /// failCount + 1, then its cube (seconds).
    float TimeForNextRetry();

    /// "<server>/send-data/" and "<server>/send-data/ironsource/"; "" without a usable server.
    std::string MoPubServerApi() const;
    std::string IronSourceServerApi() const;

    const std::vector<nlohmann::json>& impressionList() const { return impressionList_; }
    bool impressionSending() const { return impressionSending_; }
    double lifetimeRevenue() const { return lifetimeRevenue_; }
    int actualFloor() const { return actualFloor_; }
    float failCount() const { return failCount_; }
    /// Limits of every upload request (tests shorten them).
    void SetRequestTimeouts(Platform::HttpTimeouts timeouts) { timeouts_ = timeouts; }

private:
    void IncreaseLifetimeRevenue(std::optional<double> revenue);
    void DeserializeImpressions();
    void StartSending();
    std::string ServerBase() const;
    Engine::Routine SendingImpressionData();

    std::vector<nlohmann::json> impressionList_;
    float failCount_ = 0;
    bool impressionSending_ = false;
    int actualFloor_ = 0;
    double lifetimeRevenue_ = 0;
    Platform::HttpTimeouts timeouts_;
    std::unique_ptr<Platform::HttpClient> http_;
    mutable bool reportedServer_ = false;
};

}  // namespace Tollane::Quilbo
