// The impression records and their upload against loopback servers: what a
// record holds, the order, the server's answers (200 ok, 200 refusal, garbage,
// 400, 500, a stall), the retry waits, the stored queue (garbage elements, a
// non-array, a kill in the middle of an upload) and the lifetime revenue.
#include <gtest/gtest.h>

#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>

#include "ads_sdk/Ads/AdImpressionTracker.h"
#include "ads_sdk/Firebase/FirebaseBinding.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "platform/testing/LoopbackServer.h"
#include "platform/testing/PlatformHarness.h"

namespace SdkTests {
namespace {

using namespace Tollane::Quilbo;
using Engine::PlayerPrefs;

/// The advert-data server: answers each POST from a script (a status and a
/// body; status 0 stalls until the server stops) and keeps what it received.
class DataServer {
public:
    struct Reply {
        int status = 200;
        std::string body = R"({"status":"ok"})";
    };
    DataServer() {
        for (const char* path : {"/send-data/v1", "/send-data/ironsource/v1"})
            server.server().Post(path, [this, path](const httplib::Request& req, httplib::Response& res) {
                Reply reply;
                {
                    std::lock_guard lock(mutex);
                    received.push_back({path, nlohmann::json::parse(req.body, nullptr, false), req.get_header_value("Content-Type"),
                                        req.get_header_value("Idempotency-Key")});
                    if (!script.empty()) {
                        reply = script.front();
                        script.pop_front();
                    }
                }
                if (reply.status == 0) {
                    while (server.SleepUnlessStopping(20)) {
                    }
                    return;
                }
                res.status = reply.status;
                res.set_content(reply.body, "application/json");
            });
        server.Start();
    }
    struct Received {
        std::string path;
        nlohmann::json record;
        std::string contentType, idempotencyKey;
    };
    std::vector<Received> Received() {
        std::lock_guard lock(mutex);
        return received;
    }
    size_t Count() {
        std::lock_guard lock(mutex);
        return received.size();
    }
    void Then(Reply reply) {
        std::lock_guard lock(mutex);
        script.push_back(std::move(reply));
    }

    Platform::LoopbackServer server;
    std::mutex mutex;
    std::deque<Reply> script;
    std::vector<struct Received> received;
};

Platform::DeviceProfile Pointing(const std::string& url) {
    Platform::DeviceProfile profile;
    profile.servers.impressions = url;
    return profile;
}

nlohmann::json Impression(int n) { return {{"id", "imp-" + std::to_string(n)}, {"seq", n}, {"network_name", "Net"}}; }

class TrackerTest : public testing::Test {
protected:
    void SetUp() override {
        h.Restart(Pointing(data.server.Url("")));
        FirebaseBinding::SetConsent(true);
    }
    AdImpressionTracker* MakeTracker() {
        auto* tracker = Engine::GameObject::Create("AdImpressionTracker")->AddComponent<AdImpressionTracker>();
        Platform::HttpTimeouts quick;
        quick.connect = std::chrono::seconds(2);
        quick.total = std::chrono::seconds(1);
        quick.lowSpeedTime = std::chrono::seconds(1);
        tracker->SetRequestTimeouts(quick);
        tracker->Initialize();
        return tracker;
    }
    std::vector<int> Sequence() {
        std::vector<int> seq;
        for (const auto& r : data.Received()) seq.push_back(r.record.value("seq", -1));
        return seq;
    }
    bool Drained(AdImpressionTracker* tracker, double seconds = 20) {
        return h.StepUntilReal([&] { return tracker->impressionList().empty() && !tracker->impressionSending(); }, seconds);
    }

    DataServer data;
    Platform::PlatformHarness h;
};

TEST_F(TrackerTest, ARecordCarriesItsFieldsAndGoesToThePathOfItsMediation) {
    auto* tracker = MakeTracker();
    tracker->TrackImpression(Impression(1), "MoPub", 0.02);
    tracker->TrackImpression(Impression(2), "IronSource", std::nullopt);
    ASSERT_TRUE(PlayerPrefs::HasKey(AdImpressionTracker::kQueueKey));  // stored at once
    ASSERT_TRUE(Drained(tracker));
    auto received = data.Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].path, "/send-data/v1");
    EXPECT_EQ(received[1].path, "/send-data/ironsource/v1");
    const auto& r = received[0].record;
    EXPECT_EQ(received[0].contentType, "application/json");
    EXPECT_EQ(r["ad_mediation"], "MoPub");
    EXPECT_EQ(r["server_version"], "v1");
    EXPECT_EQ(r["network_name"], "Net");
    EXPECT_TRUE(r.contains("app_id"));
    EXPECT_TRUE(r.contains("appsflyer_id"));
    const std::string stamp = r["event_timestamp"];
    EXPECT_GT(std::stoll(stamp), 1'600'000'000);
    EXPECT_GE(std::stoll(r["request_timestamp"].get<std::string>()), std::stoll(stamp));
    EXPECT_EQ(r["idempotency_key"], stamp + "-imp-1");
    EXPECT_EQ(received[0].idempotencyKey, stamp + "-imp-1");
    EXPECT_FALSE(PlayerPrefs::HasKey(AdImpressionTracker::kQueueKey));  // deleted once empty
    EXPECT_TRUE(h.log().Contains("AdImpressionTracker :: SendingImpressionData :: OK"));
    EXPECT_NEAR(tracker->lifetimeRevenue(), 0.02, 1e-12);  // the impression without revenue changed nothing
}

TEST_F(TrackerTest, TheServersAnswersDropRetryOrDeliverEachRecordInOrder) {
    struct Case {
        std::vector<DataServer::Reply> replies;  // for the first record
        int sendsOfTheFirst;                     // how often the first record went out
        Engine::LogType logType;
        const char* log;
    };
    const std::vector<Case> cases{
        {{{200, R"({"status":"ok"})"}}, 1, Engine::LogType::Log, "SendingImpressionData :: OK"},
        {{{200, R"({"status":"error","message":"bad app"})"}}, 1, Engine::LogType::Error,
         "AdImpressionTracker :: SendingImpressionData :: Server Error :: bad app"},
        {{{200, "<html>garbage"}}, 1, Engine::LogType::Error,
         "AdImpressionTracker :: SendingImpressionData :: Can't Deserialize server response :: "},
        {{{200, R"(["ok"])"}}, 1, Engine::LogType::Error, "Can't Deserialize server response"},
        {{{400, "{}"}}, 1, Engine::LogType::Warning, "the server refused the record (400)"},
        {{{500, "{}"}, {200, R"({"status":"ok"})"}}, 2, Engine::LogType::Warning, "HTTP 500; retry in 1 s"},
        {{{0, ""}, {200, R"({"status":"ok"})"}}, 2, Engine::LogType::Warning, "Timeout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        h.world().Restart();
        h.Restart(Pointing(data.server.Url("")));
        {
            std::lock_guard lock(data.mutex);
            data.received.clear();
            data.script.assign(c.replies.begin(), c.replies.end());
        }
        auto* tracker = MakeTracker();
        tracker->TrackImpression(Impression(1), "MoPub", std::nullopt);
        // Two more arrive while the first is on its way: both wait behind it.
        tracker->TrackImpression(Impression(2), "MoPub", std::nullopt);
        tracker->TrackImpression(Impression(3), "IronSource", std::nullopt);
        ASSERT_TRUE(Drained(tracker));
        std::vector<int> expected(c.sendsOfTheFirst, 1);
        expected.push_back(2);
        expected.push_back(3);
        EXPECT_EQ(Sequence(), expected);
        EXPECT_TRUE(h.log().Contains(c.logType, c.log));
        EXPECT_EQ(tracker->failCount(), 0);
    }
}

TEST_F(TrackerTest, FailedAttemptsWaitOneEightAndTwentySevenSecondsAndTheWaitStopsAtFiveMinutes) {
    for (int i = 0; i < 3; ++i) data.Then({503, "{}"});
    auto* tracker = MakeTracker();
    tracker->TrackImpression(Impression(1), "MoPub", std::nullopt);
    ASSERT_TRUE(Drained(tracker, 60));
    auto posts = h.journal().Calls("HttpClient", "POST");
    ASSERT_EQ(posts.size(), 4u);
    const double waits[] = {1, 8, 27};
    for (int i = 0; i < 3; ++i) {
        const double gap = posts[i + 1].time - posts[i].time;
        EXPECT_GE(gap, waits[i]) << i;
        EXPECT_LT(gap, waits[i] + 2.0) << i;  // plus the answer's frames on a loaded machine
    }
    // The cube grows without end; the wait used is capped.
    AdImpressionTracker other;
    std::vector<float> cubes;
    for (int i = 0; i < 8; ++i) cubes.push_back(other.TimeForNextRetry());
    EXPECT_EQ(cubes, (std::vector<float>{1, 8, 27, 64, 125, 216, 343, 512}));
    EXPECT_EQ(AdImpressionTracker::kMaxRetrySeconds, 300.0);
}

TEST_F(TrackerTest, AStoredQueueKeepsOnlyItsRecordsAndAnUnreadableOneStartsEmpty) {
    struct Case {
        const char* stored;
        std::vector<int> kept;
        const char* log;
    };
    for (const Case& c : std::vector<Case>{
             {R"([7,"two",{"seq":1,"ad_mediation":"MoPub"},null,{"seq":2}])", {1, 2}, "3 stored element(s)"},
             {R"({"seq":1})", {}, ""},
             {R"([{"seq":1})", {}, "AdImpressionTracker :: DeserializeImpressions :: Can't Deserialize impression list :: "}}) {
        SCOPED_TRACE(c.stored);
        h.world().Restart();
        h.Restart(Pointing(data.server.Url("")));
        {
            std::lock_guard lock(data.mutex);
            data.received.clear();
        }
        PlayerPrefs::SetString(AdImpressionTracker::kQueueKey, c.stored);
        auto* tracker = MakeTracker();
        EXPECT_EQ(tracker->impressionList().size(), c.kept.size());
        ASSERT_TRUE(Drained(tracker));
        EXPECT_EQ(Sequence(), c.kept);
        if (*c.log) {
            EXPECT_TRUE(h.log().Contains(c.log));
        }
    }
}

TEST_F(TrackerTest, LifetimeRevenueSendsEachPassedFloorOnceAndPersists) {
    auto* tracker = MakeTracker();
    tracker->TrackImpression(Impression(1), "MoPub", 0.35);
    tracker->TrackImpression(Impression(2), "MoPub", 0.85);  // 0.35 -> 1.2 passes 0.4, 0.5 and 1
    tracker->TrackImpression(Impression(3), "MoPub", std::nullopt);
    std::vector<std::string> floors;
    for (const auto& e : h.fakes().analytics.events)
        if (e.name.rfind("ad_revenue_over_", 0) == 0) floors.push_back(e.name);
    EXPECT_EQ(floors, (std::vector<std::string>{"ad_revenue_over_0_1", "ad_revenue_over_0_2", "ad_revenue_over_0_3",
                                                "ad_revenue_over_0_4", "ad_revenue_over_0_5", "ad_revenue_over_1"}));
    EXPECT_EQ(tracker->actualFloor(), 6);
    EXPECT_NEAR(std::stod(PlayerPrefs::GetString(AdImpressionTracker::kRevenueKey)), 1.2, 1e-9);

    // A new run starts from the stored total; the floors passed before are not sent again.
    auto* again = Engine::GameObject::Create("AdImpressionTracker")->AddComponent<AdImpressionTracker>();
    again->Initialize();
    EXPECT_NEAR(again->lifetimeRevenue(), 1.2, 1e-9);
    again->TrackImpression(Impression(4), "MoPub", 1.0);
    size_t count = 0;
    for (const auto& e : h.fakes().analytics.events) count += e.name.rfind("ad_revenue_over_", 0) == 0;
    EXPECT_EQ(count, 7u);  // only ad_revenue_over_2 is new
    EXPECT_EQ(h.fakes().analytics.events.back().name.rfind("ad_revenue_over_2", 0), 0u);
}

TEST_F(TrackerTest, OnlyHttpsOrLoopbackHttpServersAreUsed) {
    for (const auto& [url, usable] : std::vector<std::pair<std::string, bool>>{{"https://ads.example", true},
                                                                                {"http://127.0.0.1:9", true},
                                                                                {"http://localhost:9/", true},
                                                                                {"http://ads.example", false},
                                                                                {"http://127.0.0.1.evil.example", false},
                                                                                {"http://127.0.0.1@evil.example", false},
                                                                                {"ftp://ads.example", false}}) {
        h.world().Restart();
        h.Restart(Pointing(url));
        AdImpressionTracker* tracker = Engine::GameObject::Create("T")->AddComponent<AdImpressionTracker>();
        EXPECT_EQ(!tracker->MoPubServerApi().empty(), usable) << url;
        if (usable) {
            std::string base = url;
            while (base.back() == '/') base.pop_back();
            EXPECT_EQ(tracker->IronSourceServerApi(), base + "/send-data/ironsource/");
        }
    }
    // Without a usable server the records wait in the queue, nothing is sent.
    h.world().Restart();
    h.Restart(Pointing("http://ads.example"));
    auto* tracker = MakeTracker();
    tracker->TrackImpression(Impression(1), "MoPub", std::nullopt);
    h.Step(10);
    EXPECT_EQ(tracker->impressionList().size(), 1u);
    EXPECT_EQ(h.journal().Count("HttpClient"), 0u);
    EXPECT_TRUE(h.log().Contains(Engine::LogType::Error, "must be https"));
}

// ---- a kill in the middle of an upload --------------------------------------

constexpr const char* kChildPrefs = "FLARNOW_TRACKER_CHILD_PREFS";
constexpr const char* kChildServer = "FLARNOW_TRACKER_CHILD_SERVER";

// Run only as the child of the test below: tracks three impressions into the
// given preference file and uploads until it is killed.
TEST(TrackerChild, DISABLED_TracksThreeAndUploadsUntilKilled) {
    const char* prefs = std::getenv(kChildPrefs);
    const char* server = std::getenv(kChildServer);
    if (!prefs || !server) GTEST_SKIP();
    Platform::PlatformHarness h(Pointing(server));
    Engine::PreferenceStore store{std::filesystem::path(prefs)};
    PlayerPrefs::Use(&store);
    auto* tracker = Engine::GameObject::Create("AdImpressionTracker")->AddComponent<AdImpressionTracker>();
    tracker->Initialize();
    for (int i = 1; i <= 3; ++i) tracker->TrackImpression(Impression(i), "MoPub", 0.01);
    std::ofstream(std::string(prefs) + ".tracked") << "3";  // the parent kills only once all three are in
    h.StepUntilReal([] { return false; }, 300);  // killed long before
    PlayerPrefs::Use(nullptr);
}

TEST_F(TrackerTest, NothingIsLostWhenTheProcessIsKilledInTheMiddleOfAnUpload) {
    const std::string prefs = (h.world().tempDir() / "child" / "prefs.sqlite").string();
    data.Then({0, ""});  // the child's first upload stalls: it is killed while waiting
    const std::string prefsEnv = std::string(kChildPrefs) + "=" + prefs;
    const std::string serverEnv = std::string(kChildServer) + "=" + data.server.Url("");
    // The child's own world folder goes inside this test's, which is removed at its end
    // (the killed child cannot remove it).
    const std::string tempEnv = "TMPDIR=" + h.world().tempDir().string();
    std::vector<std::string> env{prefsEnv, serverEnv, tempEnv};
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=TrackerChild.DISABLED_TracksThreeAndUploadsUntilKilled";
    std::string disabled = "--gtest_also_run_disabled_tests";
    std::vector<char*> argv{self.data(), filter.data(), disabled.data(), nullptr};

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        execve(self.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // Wait until the child tracked its three records and its first upload reached the
    // server, however long a busy machine takes to get it there, then kill it. Only a
    // child that ended by itself, or one hung for minutes, stops the wait otherwise.
    const std::filesystem::path tracked = prefs + ".tracked";
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    int status = 0;
    bool ended = false;
    while ((data.Count() == 0 || !std::filesystem::exists(tracked)) && std::chrono::steady_clock::now() < until) {
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        usleep(10'000);
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(std::filesystem::exists(tracked));
    ASSERT_EQ(data.Count(), 1u);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";

    // The restart: the stored queue holds every record, and all of them arrive, in order.
    Engine::PreferenceStore store{std::filesystem::path(prefs)};
    PlayerPrefs::Use(&store);
    auto* tracker = MakeTracker();
    EXPECT_EQ(tracker->impressionList().size(), 3u);
    ASSERT_TRUE(Drained(tracker));
    EXPECT_EQ(Sequence(), (std::vector<int>{1, 1, 2, 3}));
    auto received = data.Received();
    // The record sent again carries the key the server saw before the kill.
    EXPECT_EQ(received[0].idempotencyKey, received[1].idempotencyKey);
    EXPECT_NE(received[1].idempotencyKey, received[2].idempotencyKey);
    EXPECT_NEAR(tracker->lifetimeRevenue(), 0.03, 1e-9);
    PlayerPrefs::Use(nullptr);
}

}  // namespace
}  // namespace SdkTests
