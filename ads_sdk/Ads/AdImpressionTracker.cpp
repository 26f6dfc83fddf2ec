/*
 * Turns each reported impression into a JSON record, keeps the records in a stored queue and
 * uploads them from one coroutine. TrackImpression adds the revenue, completes and stores the
 * record, then calls StartSending, which launches SendingImpressionData when none runs, a record
 * waits and ServerBase gives a usable address. The coroutine works on the front record until the
 * queue is empty, while new impressions may join at the back. Initialize has to come before the
 * first impression, because it replaces both the queue and the revenue total with the stored ones.
 */
#include "ads_sdk/Ads/AdImpressionTracker.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>

#include "ads_sdk/Attribution/AppsFlyerProvider.h"
#include "ads_sdk/Firebase/FirebaseBinding.h"
#include "ads_sdk/QBSDK.h"
#include "ads_sdk/SdkSettings.h"
#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Time.h"
#include "platform/device/Device.h"
#include "platform/http/HttpClient.h"

namespace Tollane::Quilbo {
namespace {

// std::to_chars ignores the locale and writes the shortest text that reads back as the same
// double: 0.1 gives "0.1" and 1 gives "1". That form fits easily in 64 characters.
std::string InvariantText(double value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string UnixSecondsNow() {
    // Ticks are shifted to the Unix epoch first; the integer division below then drops the
    // fraction of a second.
    const std::int64_t ticks = Engine::Time::UtcNow().Ticks() - Engine::DateTime::UnixEpochTicks;
    return std::to_string(ticks / Engine::TimeSpan::TicksPerSecond);
}

// The first key that is present and not null wins, even if its text is empty. A value that is no
// string comes back as JSON text, so a numeric id 42 gives "42".
std::string TextOf(const nlohmann::json& record, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (auto it = record.find(key); it != record.end() && !it->is_null())
            return it->is_string() ? it->get<std::string>() : it->dump();
    return {};
}

std::string RandomId() {
    // Seeded once, at the first call; later calls continue the same sequence.
    static std::mt19937_64 random{std::random_device{}()};
    char buffer[17];
    std::snprintf(buffer, sizeof(buffer), "%016llx", static_cast<unsigned long long>(random()));
    return buffer;
}

/// https, or http to a loopback host.
bool AllowedServer(const std::string& url) {
    auto lower = url;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower.rfind("https://", 0) == 0) return lower.size() > 8;
    if (lower.rfind("http://", 0) != 0) return false;
    std::string host = lower.substr(7);
    host = host.substr(0, host.find_first_of("/?#"));
    // Whatever stands before the last '@' is user information, not the host.
    if (auto at = host.rfind('@'); at != std::string::npos) host = host.substr(at + 1);
    // An IPv6 literal contains colons itself, so it has to be decided before the port is cut at
    // the first colon.
    if (!host.empty() && host.front() == '[') return host.rfind("[::1]", 0) == 0;
    host = host.substr(0, host.find(':'));
    if (host == "localhost") return true;
    // 127.x.y.z, as a dotted IPv4 address (not a name that starts so).
    int parts = 0;
    // The bound includes host.size(), so an empty host or a trailing dot yields an empty part and
    // is refused. A nine-character host with four parts ends with begin at 10 and parts at 4.
    for (size_t begin = 0; begin <= host.size(); ++parts) {
        size_t end = host.find('.', begin);
        if (end == std::string::npos) end = host.size();
        std::string part = host.substr(begin, end - begin);
        // The length and digit tests run before std::stoi, which therefore sees one to three
        // digits and cannot throw.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(part) > 255)
            return false;
        if (parts == 0 && part != "127") return false;
        begin = end + 1;
    }
    return parts == 4;
}

}  // namespace

const std::vector<double> AdImpressionTracker::revenueFloors = {0.1, 0.2, 0.3, 0.4, 0.5, 1, 2};

AdImpressionTracker::AdImpressionTracker() {
    timeouts_.connect = std::chrono::seconds(10);
    timeouts_.total = std::chrono::seconds(30);
    timeouts_.lowSpeedTime = std::chrono::seconds(10);
}

// Defined here because the header only forward-declares HttpClient, and std::unique_ptr needs the
// complete type to delete it.
AdImpressionTracker::~AdImpressionTracker() = default;

void AdImpressionTracker::Initialize() {
    // Lifetime revenue.
    if (Engine::PlayerPrefs::HasKey(kRevenueKey))
        if (auto value = ParseInvariantDouble(Engine::PlayerPrefs::GetString(kRevenueKey)); value && std::isfinite(*value))
            lifetimeRevenue_ = *value;
    // Has to precede StartSending, which does nothing while the list is empty.
    DeserializeImpressions();
    StartSending();
}

void AdImpressionTracker::DeserializeImpressions() {
    impressionList_.clear();
    if (!Engine::PlayerPrefs::HasKey(kQueueKey)) return;
    nlohmann::json stored;
    try {
        stored = nlohmann::json::parse(Engine::PlayerPrefs::GetString(kQueueKey));
    } catch (const std::exception& e) {
        Engine::Debug::LogError(std::string("AdImpressionTracker :: DeserializeImpressions :: Can't Deserialize impression list :: ") +
                                e.what());
        // The queue stays empty, and the unreadable text stays stored until the next
        // SerializeImpressions replaces or deletes it.
        return;
    }
    if (!stored.is_array()) return;
    size_t dropped = 0;
    for (auto& element : stored) {
        if (element.is_object()) impressionList_.push_back(std::move(element));
        else ++dropped;
    }
    if (dropped)
        Engine::Debug::LogWarning("AdImpressionTracker :: DeserializeImpressions :: " + std::to_string(dropped) +
                                  " stored element(s) that are not records dropped");
}

void AdImpressionTracker::SerializeImpressions(bool save) {
    if (impressionList_.empty()) {
        Engine::PlayerPrefs::DeleteKey(kQueueKey);
    } else {
        std::string text = "[";
        for (size_t i = 0; i < impressionList_.size(); ++i) {
            if (i) text += ',';
            text += impressionList_[i].dump();
        }
        text += ']';
        Engine::PlayerPrefs::SetString(kQueueKey, text);
    }
    if (save) Engine::PlayerPrefs::Save();
}

// Each call changes the state, so call it once per failure. Starting from 0 the results are 1, 8,
// 27, 64, 125, 216 and 343; the sending loop caps the last at kMaxRetrySeconds.
float AdImpressionTracker::TimeForNextRetry() {
    failCount_ += 1;
    return failCount_ * failCount_ * failCount_;
}

void AdImpressionTracker::IncreaseLifetimeRevenue(std::optional<double> revenue) {
    // A NaN or infinity would stay in the sum for good, so such a revenue adds nothing.
    if (revenue && std::isfinite(*revenue)) lifetimeRevenue_ += *revenue;
    if (ConversionReporter::Instance) ConversionReporter::Instance->UpdateConversionValue(static_cast<float>(lifetimeRevenue_));
    // actualFloor_ is not stored and starts at 0 in each run. With a stored total of 0.35, the
    // first impression walks past 0.1, 0.2 and 0.3 again, and LogEventOnce has to keep those
    // events from repeating. A total equal to a floor has not passed it.
    while (actualFloor_ < static_cast<int>(revenueFloors.size()) && lifetimeRevenue_ > revenueFloors[actualFloor_]) {
        std::string floor = InvariantText(revenueFloors[actualFloor_]);
        std::replace(floor.begin(), floor.end(), '.', '_');
        ++actualFloor_;
        FirebaseBinding::LogEventOnce("ad_revenue_over_" + floor);
    }
    // Not committed here; TrackImpression's SerializeImpressions(true) commits it together with
    // the queue.
    Engine::PlayerPrefs::SetString(kRevenueKey, InvariantText(lifetimeRevenue_));
}

void AdImpressionTracker::TrackImpression(nlohmann::json record, const std::string& mediation,
                                          std::optional<double> revenue) {
    // Checked before the revenue is added, so a value that is no object changes nothing.
    if (!record.is_object()) return;
    IncreaseLifetimeRevenue(revenue);

    // One clock reading serves both timestamps and the idempotency key, so they agree in a new
    // record.
    const std::string eventTimestamp = UnixSecondsNow();
    // The attribution id only when attribution runs (not when the analytics consent was denied).
    std::string appsFlyerId;
    if (QBSDK* sdk = QBSDK::Existing(); sdk && sdk->attribution()) {
        // A failed lookup leaves the id empty, and the impression is still recorded.
        try {
            appsFlyerId = ::Platform::Device::Current().attribution().GetAppsFlyerId();
        } catch (const std::exception&) {
        }
    }
    // These assignments replace fields of the same name in the incoming record.
    record["ad_mediation"] = mediation;
    record["app_id"] = QBSDK::GetLocalParameter("appId");
    record["appsflyer_id"] = appsFlyerId;
    record["server_version"] = ServerVersion;
    record["event_timestamp"] = eventTimestamp;
    record["request_timestamp"] = eventTimestamp;
    std::string impressionId = TextOf(record, {"id", "impression_id", "auctionId", "auction_id"});
    // The random id keeps apart two impressions without an id that arrive in the same second.
    if (impressionId.empty()) impressionId = RandomId();
    // Built once and stored with the record, so each attempt to send it carries the same key.
    record["idempotency_key"] = eventTimestamp + "-" + impressionId;

    impressionList_.push_back(std::move(record));
    // Committed before any sending, so the record survives a process that ends during the upload.
    SerializeImpressions(true);
    StartSending();
}

std::string AdImpressionTracker::ServerBase() const {
    std::string base = ::Platform::Device::Current().ServerAddress(::Platform::Device::Server::Impressions,
                                                                   QBSDK::GetLocalParameter(kServerSetting));
    while (!base.empty() && base.back() == '/') base.pop_back();
    if (base.empty()) {
        if (!reportedServer_) Engine::Debug::Log("AdImpressionTracker :: no advert-data server is set; records wait");
        // One flag serves both messages, so this object logs a server problem once, not at each
        // impression.
        reportedServer_ = true;
        return {};
    }
    if (!AllowedServer(base)) {
        if (!reportedServer_)
            Engine::Debug::LogError("AdImpressionTracker :: the advert-data server must be https (plain http only to a "
                                    "loopback host): " + base + "; records wait");
        reportedServer_ = true;
        return {};
    }
    return base;
}

std::string AdImpressionTracker::MoPubServerApi() const {
    std::string base = ServerBase();
    return base.empty() ? base : base + "/send-data/";
}

std::string AdImpressionTracker::IronSourceServerApi() const {
    std::string base = ServerBase();
    return base.empty() ? base : base + "/send-data/ironsource/";
}

void AdImpressionTracker::StartSending() {
    // A second coroutine would send and erase the same front record. Records left waiting are
    // tried again at the next TrackImpression or Initialize.
    if (impressionSending_ || impressionList_.empty()) return;
    if (ServerBase().empty()) return;
    StartCoroutine(SendingImpressionData());
}

Engine::Routine AdImpressionTracker::SendingImpressionData() {
    impressionSending_ = true;
    if (!http_) {
        Platform::HttpClientOptions options;
        options.workers = 1;
        options.timeouts = timeouts_;
        options.journal = &::Platform::Device::Current().journal();
        http_ = std::make_unique<Platform::HttpClient>(options);
    }
    while (!impressionList_.empty()) {
        nlohmann::json& record = impressionList_.front();
        // The path is chosen for each record, so a stored queue may mix networks. Any mediation
        // other than exactly "MoPub" takes the ironSource path.
        const bool moPub = TextOf(record, {"ad_mediation"}) == "MoPub";
        const std::string api = moPub ? MoPubServerApi() : IronSourceServerApi();
        // The address is read again for each attempt; if it is no longer usable, the loop ends and
        // the records stay queued.
        if (api.empty()) break;
        // Has to be set before record.dump() below. It tells when this attempt was made, while
        // event_timestamp keeps the time of the impression.
        record["request_timestamp"] = UnixSecondsNow();
        Platform::HttpRequest request =
            Platform::HttpRequest::Post(api + ServerVersion, record.dump(), "application/json");
        request.headers.emplace_back("Idempotency-Key", TextOf(record, {"idempotency_key"}));
        request.timeouts = timeouts_;
        // TrackImpression may append during this wait and move the vector's storage, so the record
        // reference must not be used after this line.
        Platform::HttpResponse response = co_await http_->SendAsync(std::move(request));

        // A refused record would otherwise hold up everything queued behind it. The range covers
        // 400 to 499, so 408 and 429 drop the record too.
        if (!response.IsTransportFailure() && response.status >= 400 && response.status < 500) {
            failCount_ = 0;
            Engine::Debug::LogWarning("AdImpressionTracker :: SendingImpressionData :: the server refused the record (" +
                                      std::to_string(response.status) + "); it is dropped");
            impressionList_.erase(impressionList_.begin());
            SerializeImpressions(false);
            continue;
        }
        // Any other status than 200 lands here, even 201. The record stays at the front, so later
        // ones wait with it.
        if (response.IsTransportFailure() || response.status != 200) {
            const double wait = std::min<double>(TimeForNextRetry(), kMaxRetrySeconds);
            Engine::Debug::LogWarning(
                "AdImpressionTracker :: SendingImpressionData :: " +
                (response.IsTransportFailure() ? std::string(Platform::TransportFailureName(response.failure)) + ": " + response.error
                                               : "HTTP " + std::to_string(response.status)) +
                "; retry in " + InvariantText(wait) + " s");
            co_await Engine::Wait::Seconds(wait);
            continue;
        }
        failCount_ = 0;
        // With exceptions off, bad JSON gives a discarded value. The reply only decides what is
        // logged.
        nlohmann::json reply = nlohmann::json::parse(response.body, nullptr, false);
        if (reply.is_discarded() || !reply.is_object() || !reply.contains("status")) {
            Engine::Debug::LogError("AdImpressionTracker :: SendingImpressionData :: Can't Deserialize server response :: " +
                                    std::string(reply.is_discarded() ? "not JSON" : reply.is_object() ? "no status" : "not a JSON object"));
        } else if (TextOf(reply, {"status"}) != "ok") {
            Engine::Debug::LogError("AdImpressionTracker :: SendingImpressionData :: Server Error :: " + TextOf(reply, {"message"}));
        } else {
            Engine::Debug::Log("AdImpressionTracker :: SendingImpressionData :: OK");
        }
        // The front is still the record just sent, since new ones join at the back and only this
        // coroutine removes them.
        impressionList_.erase(impressionList_.begin());
        // Not committed at once: after a kill the record may be back in the queue and go out again
        // under its old key.
        SerializeImpressions(false);
    }
    // Reached both when the queue is empty and when the server is unusable; until then
    // StartSending returns early.
    impressionSending_ = false;
}

}  // namespace Tollane::Quilbo
