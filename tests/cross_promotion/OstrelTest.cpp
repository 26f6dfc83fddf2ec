// The server connector against a loopback server speaking the queue and event protocol.
#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include <filesystem>

#include "core_services/Initialization/Core.h"
#include "cross_promotion/Controllers/AdUnitControllerBase.h"
#include "cross_promotion/CrossPromoService.h"
#include "cross_promotion/Ostrel/OstrelConnector.h"
#include "platform/device/Device.h"
#include "platform/testing/LoopbackServer.h"
#include "privacy/IConsentService.h"

using namespace Pelmark::CrossPromo;
using namespace Pelmark::CrossPromo::Ostrel;
using Pelmark::Privacy::ConsentStatus;
using Pelmark::Privacy::ConsentType;
using CrossPromoTests::StepUntil;

namespace {

constexpr const char* kRealId = "38400000-8cf0-11bd-b23e-10b96e40000d";

class FakeConsent final : public Pelmark::Privacy::IConsentService {
public:
    bool IsInitialized() const override { return true; }
    void Initialize() override {}
    void Deinitialize() override {}
    Engine::Event<ConsentType, ConsentStatus>& ConsentStatusChanged() override { return changed; }
    ConsentStatus GetConsentStatus(ConsentType type) override { return statuses[type]; }
    void SetConsentStatus(ConsentType type, ConsentStatus status) override { statuses[type] = status; }
    Engine::Task<Pelmark::Privacy::ConsentViewResult> AskForConsentAsync(ConsentType) override {
        return Engine::FromResult(Pelmark::Privacy::ConsentViewResult(std::string("unsupported")));
    }
    Engine::Task<Pelmark::Privacy::ConsentViewResult> OpenConsentManagementAsync() override {
        return Engine::FromResult(Pelmark::Privacy::ConsentViewResult(std::string("unsupported")));
    }
    void Change(ConsentType type, ConsentStatus status) {
        statuses[type] = status;
        changed.Invoke(type, status);
    }
    std::map<ConsentType, ConsentStatus> statuses;
    Engine::Event<ConsentType, ConsentStatus> changed;
};

/// Keeps what the source hands to a unit.
class RecordingController final : public IAdUnitController {
public:
    bool IsAvailable() const override { return !entries.empty(); }
    void Initialize() override {}
    void Deinitialize() override {}
    std::shared_ptr<IAd> GetAdForPlacement(const std::string&) override { return nullptr; }
    void SetWaterfallsData(const std::vector<WaterfallEntry>& e) override { entries = e; }
    bool IsAdAvailableForPlacement(const std::string&) override { return false; }
    void AdvanceQueue(const std::string&) override {}
    std::vector<WaterfallEntry> entries;
};

const char* kFullReply = R"({"app":"com.pelmark.flarnow","ad_units":{
  "banner":[{"app_id":"com.promo.one","app_name":"Promo One","click_url":"http://H/click/b1","impression_url":"","app_type":"game",
             "assets":{"standard":"http://H/media/b1_320x50.png","ipad":"http://H/media/b1_728x90.png"}}],
  "video":[{"app_id":"com.promo.two","app_name":"Promo Two","click_url":"http://H/click/v1","impression_url":"","app_type":"game",
            "assets":{"video":"http://H/media/v1.mp4"}}],
  "interstitial":[{"app_id":"com.promo.three","app_name":"Promo Three","click_url":"http://H/click/i1","impression_url":"http://H/imp/i1","app_type":"game",
                   "assets":{"html":"http://H/html/full.html","video":"http://H/media/i1.mp4"}}],
  "rewarded":[{"app_id":"com.promo.four","app_name":"Promo Four","click_url":"http://H/click/r1","impression_url":"","app_type":"game",
               "assets":{"html":"http://H/html/full_r.html","video":"http://H/media/r1.mp4"}}]}})";

/// A scripted cross-promotion server: each queue request takes the next reply of the script.
struct FakeServer {
    struct Reply {
        int status;
        std::string body;
        int delayMs = 0;
    };
    ::Platform::LoopbackServer server;
    std::mutex mutex;
    std::vector<Reply> script;
    std::vector<std::string> queueBodies, eventBodies;

    FakeServer() {
        server.server().Post("/api/queue", [this](const httplib::Request& req, httplib::Response& res) {
            Reply reply{500, ""};
            {
                std::lock_guard lock(mutex);
                queueBodies.push_back(req.body);
                if (!script.empty()) {
                    reply = script.front();
                    if (script.size() > 1) script.erase(script.begin());
                }
            }
            if (reply.delayMs) server.SleepUnlessStopping(reply.delayMs);
            res.status = reply.status;
            res.set_content(reply.body, "application/json");
        });
        server.server().Post("/api/event", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            eventBodies.push_back(req.body);
            res.status = 200;
        });
        // The creatives' media: pages with the asset marker, images and clips.
        server.server().Get(R"(/html/([\w.]+))", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>$asset_path_0$</body></html>", "text/html");
        });
        server.server().Get(R"(/media/(\w+)\.(png|mp4))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("bytes of " + std::string(req.matches[1]), req.matches[2] == "png" ? "image/png" : "video/mp4");
        });
        server.server().set_keep_alive_max_count(1);
        server.Start();
    }
    std::size_t Queries() {
        std::lock_guard lock(mutex);
        return queueBodies.size();
    }
};

class OstrelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::Platform::DeviceProfile profile;
        profile.servers.crossPromotion = fake.server.Url("/some/path");
        profile.advertisingId = kRealId;
        ::Platform::Device::Start(profile);
        consent = std::make_shared<FakeConsent>();
        consent->statuses[ConsentType::AdvertisingIdentifier] = ConsentStatus::Denied;
        SetConsentLookup([this] { return consent; });
        for (AdUnit unit : {AdUnit::EmbeddedSquare, AdUnit::Banner, AdUnit::Interstitial, AdUnit::Rewarded})
            controllers[unit] = std::make_shared<RecordingController>();
    }
    void TearDown() override {
        source.Deinitialize();
        SetConsentLookup(nullptr);
    }
    void Start() {
        source.Initialize([this](AdUnit unit) -> std::shared_ptr<IAdUnitController> { return controllers[unit]; });
    }
    nlohmann::json Sent(std::size_t i = 0) {
        std::lock_guard lock(fake.mutex);
        return nlohmann::json::parse(fake.queueBodies.at(i));
    }
    bool Filled() {
        for (auto& [unit, c] : controllers)
            if (c->entries.empty()) return false;
        return true;
    }

    Engine::TestWorld world;
    FakeServer fake;
    std::shared_ptr<FakeConsent> consent;
    std::map<AdUnit, std::shared_ptr<RecordingController>> controllers;
    OstrelWaterfallSource source;
};

}  // namespace

TEST_F(OstrelTest, DeniedConsentQueriesAtOnceWithZerosAndFillsAllFourUnits) {
    fake.script = {{200, kFullReply}};
    Start();
    ASSERT_TRUE(StepUntil(world, [&] { return Filled(); }));
    EXPECT_EQ(fake.queueBodies.at(0),
              R"({"idfa":"00000000-0000-0000-0000-000000000000","idfv":"","app_id":"com.pelmark.flarnow",)"
              R"("ad_units":["banner","video","interstitial","rewarded"]})");
    const WaterfallEntry& banner = controllers[AdUnit::Banner]->entries.at(0);
    EXPECT_EQ(banner.internalId, "com.promo.one");
    EXPECT_EQ(banner.targetPlacement, "default");
    EXPECT_EQ(banner.hostAssetUrl, OstrelConfigNode().bannerHtmlContainer);
    EXPECT_EQ(banner.contentAssetsUrl.at("video"), "http://H/media/b1_320x50.png");
    EXPECT_EQ(banner.creationId, "http://H/media/b1_320x50.png");
    const WaterfallEntry& square = controllers[AdUnit::EmbeddedSquare]->entries.at(0);
    EXPECT_TRUE(square.hostAssetUrl.empty());
    EXPECT_EQ(square.contentAssetsUrl.at("video"), "http://H/media/v1.mp4");
    const WaterfallEntry& interstitial = controllers[AdUnit::Interstitial]->entries.at(0);
    EXPECT_EQ(interstitial.hostAssetUrl, "http://H/html/full.html");
    EXPECT_EQ(interstitial.impressionUrl, "http://H/imp/i1");
    EXPECT_EQ(interstitial.displayName, "Promo Three");
    EXPECT_EQ(controllers[AdUnit::Rewarded]->entries.at(0).creationId, "http://H/media/r1.mp4");
}

TEST_F(OstrelTest, UnknownConsentWaitsForTheAnswerThenSendsTheRealIdentifier) {
    consent->statuses[ConsentType::AdvertisingIdentifier] = ConsentStatus::Unknown;
    fake.script = {{200, kFullReply}};
    Start();
    world.Step(10);
    EXPECT_EQ(fake.Queries(), 0u);
    consent->Change(ConsentType::Analytics, ConsentStatus::Granted);  // another type changes nothing
    world.Step(10);
    EXPECT_EQ(fake.Queries(), 0u);
    consent->Change(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted);
    ASSERT_TRUE(StepUntil(world, [&] { return Filled(); }));
    EXPECT_EQ(Sent()["idfa"], kRealId);
    EXPECT_EQ(fake.Queries(), 1u);
    for (const auto& line : world.log().Lines()) EXPECT_EQ(line.message.find(kRealId), std::string::npos) << line.message;
}

TEST_F(OstrelTest, ServerErrorsAreRetriedThreeSecondsApartThenTheReplyIsRead) {
    fake.script = {{500, ""}, {500, ""}, {200, kFullReply}};
    Start();
    ASSERT_TRUE(StepUntil(world, [&] { return fake.Queries() == 1; }));
    world.Step(30);
    EXPECT_EQ(fake.Queries(), 1u);  // waits before the next attempt
    ASSERT_TRUE(StepUntil(world, [&] { return Filled(); }, 2000));
    EXPECT_EQ(fake.Queries(), 3u);
    EXPECT_TRUE(world.log().Contains(
        "[ostrel] Could not fetch data from server on attempt 2 of 3. Http return code: InternalServerError. Waiting 3 "
        "seconds to retry."));
}

TEST_F(OstrelTest, RepliesThatEndTheQuery) {
    struct Case {
        FakeServer::Reply reply;
        const char* line;
    };
    const std::vector<Case> cases{
        {{204, ""}, "[ostrel] queue request was successful, but no content is available for this app."},
        {{400, "bad"}, "[ostrel] Bad Request. No retry attempts will be made.\nRequest sent:"},
        {{200, "<html>garbage"}, "[ostrel] Exception during communication with server."},
        {{200, "null"}, "[ostrel] Queue response was successful, but the response body is null!"},
    };
    for (const auto& c : cases) {
        world.log().Clear();
        {
            std::lock_guard lock(fake.mutex);
            fake.script = {c.reply};
            fake.queueBodies.clear();
        }
        Start();
        ASSERT_TRUE(StepUntil(world, [&] { return world.log().Contains(c.line); })) << c.line;
        world.Step(200);
        EXPECT_EQ(fake.Queries(), 1u) << c.line;
        for (auto& [unit, controller] : controllers) EXPECT_TRUE(controller->entries.empty()) << c.line;
        source.Deinitialize();
    }
}

TEST_F(OstrelTest, BadElementsAreSkippedOneByOneAndAnotherAppOnlyWarns) {
    fake.script = {{200, R"({"app":"com.other.app","ad_units":{
        "banner":[null, {"app_id":"com.promo.one"}, {"app_id":"com.promo.two","assets":{"standard":"http://H/b.png"}}],
        "video":[{"app_id":"com.promo.three","assets":{"video":42}}],
        "interstitial":[], "rewarded":[{"app_id":"com.promo.four","assets":{"html":"http://H/r.html","video":"http://H/r.mp4"}}]}})"}};
    Start();
    ASSERT_TRUE(StepUntil(world, [&] { return !controllers[AdUnit::Rewarded]->entries.empty(); }));
    EXPECT_TRUE(world.log().Contains("[ostrel] Queue response has a different app id than queried!."));
    ASSERT_EQ(controllers[AdUnit::Banner]->entries.size(), 1u);
    EXPECT_EQ(controllers[AdUnit::Banner]->entries[0].internalId, "com.promo.two");
    EXPECT_TRUE(controllers[AdUnit::EmbeddedSquare]->entries.empty());
    EXPECT_TRUE(world.log().Contains("[ostrel] Response for embedded squares was successful, but the queue is empty!"));
    EXPECT_TRUE(world.log().Contains("[ostrel] Response for interstitials was successful, but the queue is empty!"));
    EXPECT_EQ(world.log().Count(Engine::LogType::Error), 0u);
}

TEST_F(OstrelTest, AStopDuringTheRetryWaitEndsTheQuery) {
    fake.script = {{500, ""}};
    Start();
    ASSERT_TRUE(StepUntil(world, [&] { return world.log().Contains("attempt 1 of 3. Http return code"); }));
    source.Deinitialize();
    world.StepSeconds(8);
    EXPECT_EQ(fake.Queries(), 1u);
    EXPECT_FALSE(world.log().Contains("on attempt 2 of 3"));
}

TEST_F(OstrelTest, TransportFailuresCountAsCodeZeroAndPlainHttpToAnotherHostIsRefused) {
    ::Platform::RawLoopbackServer reset(::Platform::RawLoopbackServer::Mode::Reset);
    ::Platform::DeviceProfile profile;
    profile.servers.crossPromotion = reset.Url("/");
    ::Platform::Device::Start(profile);
    Start();
    ASSERT_TRUE(StepUntil(world, [&] { return world.log().Contains("after 3 failed attempts"); }, 3000));
    EXPECT_TRUE(world.log().Contains("on attempt 3 of 3. Http return code: 0."));

    source.Deinitialize();
    world.log().Clear();
    profile.servers.crossPromotion = "http://ostrel.example/";
    ::Platform::Device::Start(profile);
    Start();
    EXPECT_TRUE(world.log().Contains("is refused"));
    EXPECT_FALSE(world.log().Contains("Querying"));
}

TEST_F(OstrelTest, DisplayEventsFollowTheConsentAndTheWireOrder) {
    consent->statuses[ConsentType::AdvertisingIdentifier] = ConsentStatus::Granted;
    OstrelImpressionTarget target;
    target.Initialize();
    world.Step(5);  // the identifier arrives
    DisplayedAdInfo info{"default", "http://H/media/v1.mp4", "com.promo.two", "Promo Two", "http://H/click/v1", "", "game"};
    EXPECT_TRUE(CrossPromoTests::Await(world, target.ExecuteImpression(AdUnit::EmbeddedSquare, info)));
    ASSERT_EQ(fake.eventBodies.size(), 1u);
    EXPECT_EQ(fake.eventBodies[0],
              R"({"event_type":"display","placement_name":"default","promoted_app_name":"Promo Two",)"
              R"("promoted_app_id":"com.promo.two","promoted_app_type":"game","url":"http://H/click/v1",)"
              R"("asset":"http://H/media/v1.mp4","tracking_idfa":"38400000-8cf0-11bd-b23e-10b96e40000d",)"
              R"("tracking_idfv":"","app_id":"com.pelmark.flarnow"})");

    consent->Change(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
    EXPECT_TRUE(CrossPromoTests::Await(world, target.ExecuteImpression(AdUnit::Banner, info)));
    ASSERT_EQ(fake.eventBodies.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(fake.eventBodies[1])["tracking_idfa"], kZeroIdfa);

    consent->Change(ConsentType::Analytics, ConsentStatus::Denied);
    EXPECT_FALSE(CrossPromoTests::Await(world, target.ExecuteImpression(AdUnit::Banner, info)));
    info.impressionTrackingUrl = "http://H/imp";
    consent->Change(ConsentType::Analytics, ConsentStatus::Granted);
    EXPECT_FALSE(CrossPromoTests::Await(world, target.ExecuteImpression(AdUnit::Banner, info)));
    EXPECT_EQ(fake.eventBodies.size(), 2u);
    target.Deinitialize();
}

TEST_F(OstrelTest, AReplyStalledPastTheTimeOutEndsThatAttemptAndTheNextAttemptIsRead) {
    SetRequestTimeouts({std::chrono::milliseconds(500), std::chrono::milliseconds(1000)});
    OstrelWaterfallSource stalled;  // takes the short time-outs
    SetRequestTimeouts({});
    fake.script = {{200, kFullReply, 4000}, {200, kFullReply}};
    stalled.Initialize([this](AdUnit unit) -> std::shared_ptr<IAdUnitController> { return controllers[unit]; });
    ASSERT_TRUE(StepUntil(world, [&] { return Filled(); }, 2000));
    EXPECT_EQ(fake.Queries(), 2u);
    EXPECT_TRUE(world.log().Contains(
        "[ostrel] Could not fetch data from server on attempt 1 of 3. Http return code: 0. Waiting 3 seconds to retry."));
    stalled.Deinitialize();
}

namespace {
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
}  // namespace

TEST_F(OstrelTest, ThroughTheFrameworkStartTheUnitsGetTheServersCreativesWithTheirMediaInTheCache) {
    const std::string base = fake.server.Url("");
    fake.script = {{200, ReplaceAll(kFullReply, "http://H", base)}};
    world.WriteAsset("Resources/Core/config.json", R"({"diagnostics":{"throwExceptions":false},
        "CrossPromo":{"waterfallsSource":"Pelmark.CrossPromo.Ostrel.OstrelWaterfallSource"},
        "CrossPromo.Ostrel":{"Key":"CrossPromo.Ostrel","serviceUrl":"https://promo.example/",
                             "bannerHtmlContainer":")" + base + R"(/html/banner_container.html"}})");
    world.Restart();
    ::Platform::DeviceProfile profile;
    profile.servers.crossPromotion = base + "/";
    ::Platform::Device::Start(profile);
    bool ok = false;
    Pelmark::Core::Initialize([&](bool result) { ok = result; });
    ASSERT_TRUE(ok);
    auto service = Pelmark::Core::GetService<CrossPromoService>();
    ASSERT_TRUE(service && service->IsInitialized());
    auto allReady = [&] {
        for (AdUnit unit : {AdUnit::EmbeddedSquare, AdUnit::Banner, AdUnit::Interstitial, AdUnit::Rewarded}) {
            auto* base = dynamic_cast<AdUnitControllerBase*>(service->GetAdUnitController(unit).get());
            auto queue = base ? base->GetQueue("default") : nullptr;
            if (!queue || queue->Elements().empty() || !queue->Elements()[0]->IsReady()) return false;
        }
        return true;
    };
    ASSERT_TRUE(StepUntil(world, allReady, 2000));
    EXPECT_EQ(fake.Queries(), 1u);

    // Every medium is a cache file with its sidecar, named after its address.
    auto* interstitials = dynamic_cast<AdUnitControllerBase*>(service->GetAdUnitController(AdUnit::Interstitial).get());
    const auto& creative = *interstitials->GetQueue("default")->Elements()[0];
    for (const std::string& file : {creative.localHostAssetUrl, creative.localContentAssetUrl}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
        auto sidecar = std::filesystem::path(file).replace_extension(".meta");
        EXPECT_TRUE(std::filesystem::is_regular_file(sidecar)) << sidecar;
        EXPECT_NE(file.find("/Temp/"), std::string::npos) << file;
    }
    EXPECT_EQ(std::filesystem::path(creative.localContentAssetUrl).extension(), ".mp4");
    EXPECT_EQ(std::filesystem::path(creative.localHostAssetUrl).extension(), ".html");

    // The interstitial shows its cached page with its cached clip.
    auto ad = service->GetAd<Interstitial>();
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->CurrentlyDisplayedAdInfo().promotedAppId, "com.promo.three");
    bool shown = false;
    ad->Shown().Add([&] { shown = true; });
    ad->Show();
    ASSERT_TRUE(StepUntil(world, [&] { return shown; }, 20));
    const auto& page = ::Platform::Device::Current().fakes().webViewInterstitial.page;
    EXPECT_NE(page.html.find(creative.localContentAssetUrl), std::string::npos) << page.html;
    EXPECT_TRUE(service->IsAdAvailable(AdUnit::Banner));
    EXPECT_TRUE(service->IsAdAvailable(AdUnit::Rewarded));
    EXPECT_TRUE(service->IsAdAvailable(AdUnit::EmbeddedSquare));
    Pelmark::Core::Deinitialize();
}
