// The advert units over the native web-view fakes: banner, interstitial and
// rewarded adverts from ready creatives, their reports, and the embedded square.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

#include "TestSupport.h"
#include "core_services/Initialization/Core.h"
#include "core_services/config/Config.h"
#include "cross_promotion/CrossPromoService.h"
#include "cross_promotion/Units/AdvertUnits.h"
#include "engine/core/TypeRegistry.h"
#include "engine/media/Media.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Camera.h"
#include "platform/testing/LoopbackServer.h"
#include "platform/testing/PlatformHarness.h"

using namespace Pelmark;
using namespace Pelmark::CrossPromo;

namespace {

/// A waterfall source that delivers nothing by itself: the tests hand the creatives to the controllers.
class QuietSource final : public IWaterfallsSource {
public:
    void Initialize(AdControllerLookup) override {}
    void Deinitialize() override {}
    Engine::Task<std::shared_ptr<IAdSignature>> GetSkAdNetworkSignatureAsync(const std::string&, AdUnit,
                                                                              unsigned int) override {
        return Engine::FromResult<std::shared_ptr<IAdSignature>>(nullptr);
    }
};

/// Counts the raises of an advert's events, in order.
struct Recorder {
    std::vector<std::string> events;
    // The handlers capture this, so a recorder must neither move nor go away while the advert can
    // still raise an event.
    void Watch(IAd& ad) {
        ad.Shown().Add([this] { events.push_back("shown"); });
        ad.Hidden().Add([this] { events.push_back("hidden"); });
        ad.ShowFailed().Add([this] { events.push_back("failed"); });
        ad.Clicked().Add([this] { events.push_back("clicked"); });
    }
    int Count(const std::string& event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }
};

class UnitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registered before Start, because the configuration names the source by this string.
        Engine::TypeRegistry::Class<QuietSource>("CrossPromoTests.QuietSource").Implements<IWaterfallsSource>();
        // The page carries the marker that the unit has to replace with the path of the local clip
        // before showing it.
        server.server().Get(R"(/html/(\w+)\.html)", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><video src=\"$asset_path_0$\"></video></html>", "text/html");
        });
        server.server().Get(R"(/media/(\w+)\.mp4)", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("mp4 bytes of " + std::string(req.matches[1]), "video/mp4");
        });
        server.server().Get(R"(/imp/(\w+))", [this](const httplib::Request&, httplib::Response& res) {
            ++impressionHits;
            res.set_content("", "text/plain");
        });
        // Holds the answer back until a test sets releaseClick, which keeps a click dispatch
        // running as long as needed. The loop also ends when the server stops, so a failed test
        // cannot hang in the teardown. The 404 is no redirect.
        server.server().Get(R"(/click/slow)", [this](const httplib::Request&, httplib::Response& res) {
            while (!releaseClick && server.SleepUnlessStopping(5)) {
            }
            res.status = 404;
        });
        server.server().set_keep_alive_max_count(1);  // no idle connection holds the server's stop
        server.Start();
        Start(R"({"waterfallsSource":"CrossPromoTests.QuietSource"})");
    }
    // Core stops first, while the server and the harness it may still use exist.
    void TearDown() override { Core::Deinitialize(); }

    // Stops Core before starting it, so a test can call this again to replace the configuration
    // from SetUp. A failed ASSERT in here leaves just this function and not the calling test.
    void Start(const std::string& crossPromo) {
        Core::Deinitialize();
        h.world().WriteAsset("Resources/Core/config.json",
                             R"({"diagnostics":{"throwExceptions":false},"CrossPromo":)" + crossPromo + "}");
        h.world().Restart();
        bool ok = false;
        Core::Initialize([&](bool result) { ok = result; });
        ASSERT_TRUE(ok);
        service = Core::GetService<CrossPromoService>();
        ASSERT_TRUE(service && service->IsInitialized());
    }

    // Entry("a") gives com.promo.a with its clip, click and impression addresses on the local
    // server. Of the click addresses, /click/slow alone has a route; another name gets the
    // server's 404.
    WaterfallEntry Entry(const std::string& name, bool withHost = true) {
        WaterfallEntry e;
        e.internalId = "com.promo." + name;
        e.displayName = "Promo " + name;
        e.targetPlacement = "default";
        if (withHost) e.hostAssetUrl = server.Url("/html/page_" + name + ".html");
        e.contentAssetsUrl["video"] = server.Url("/media/" + name + ".mp4");
        e.creationId = e.contentAssetsUrl["video"];
        e.clickUrl = server.Url("/click/" + name);
        e.impressionUrl = server.Url("/imp/" + name);
        e.mediaType = "game";
        return e;
    }

    /// Hands the creatives to the unit and waits until their media are in the cache.
    void Fill(AdUnit unit, std::vector<std::string> names) {
        std::vector<WaterfallEntry> entries;
        // The square plays the clip alone, so its creatives have no page. The other units are
        // given one.
        for (const auto& name : names) entries.push_back(Entry(name, unit != AdUnit::EmbeddedSquare));
        auto controller = service->GetAdUnitController(unit);
        controller->SetWaterfallsData(entries);
        auto* base = dynamic_cast<AdUnitControllerBase*>(controller.get());
        ASSERT_NE(base, nullptr);
        // Every creative prefetched (a step per impression, so ask for each directly).
        auto queue = base->GetQueue("default");
        // The step is repeated in each round because it holds while a download is running, so one
        // call would not reach the last creative.
        ASSERT_TRUE(h.StepUntilReal([&] {
            queue->QueueNextAdForDownload();
            for (const auto& data : queue->Elements())
                if (!data->IsReady()) return false;
            return true;
        }));
        // The fake player looks up a clip's length by its local path, which exists only after the
        // download. One second each lets a test cross the end of a clip in a few frames.
        for (const auto& data : queue->Elements()) Engine::VideoPlayer::SetUrlLength(data->localContentAssetUrl, 1.0);
    }

    /// The impressions the server has seen, once the count stood still for a moment (real time, no frames).
    /// The impression requests the server has received, once at least `expected` arrived
    /// (each goes out on a transfer worker, so a busy machine may deliver it late); a
    /// short settle after that lets an unexpected extra one show too.
    int Impressions(int expected) {
        // When the deadline passes, the count so far is returned and the caller's comparison
        // fails, so nothing hangs. With an expected 0 the wait is skipped and the call just reads
        // the settled count.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (impressionHits < expected && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return impressionHits;
    }

    ::Platform::PlatformHarness h;
    ::Platform::LoopbackServer server;
    // Set by the test and read on a server thread, hence atomic; the same goes for the hits, which
    // are raised there.
    std::atomic<bool> releaseClick{false};
    std::atomic<int> impressionHits{0};
    std::shared_ptr<CrossPromoService> service;
};

// A version 4 GUID in lower case: the third group starts with 4 and the fourth with 8, 9, a or b.
// It is used with regex_match, so nothing may stand before or after it.
const std::regex kGuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");

}  // namespace

// ---- banner ----------------------------------------------------------------------

TEST_F(UnitsTest, ABannerShownThenOverriddenBySecondAndDestroyedTwiceUnloadsOnlyTheBannerOnScreen) {
    Fill(AdUnit::Banner, {"a", "b"});
    auto& view = h.fakes().webViewBanner;
    auto first = service->GetAd<Banner>();
    auto second = service->GetAd<Banner>();
    auto never = service->GetAd<Banner>();
    ASSERT_TRUE(first && second && never);
    EXPECT_TRUE(std::regex_match(first->Identifier(), kGuid)) << first->Identifier();
    EXPECT_NE(first->Identifier(), second->Identifier());
    EXPECT_EQ(BannerController::GetSupportedBannerSize(), Engine::Vector2(320, 50));
    auto* controller = BannerController::Controller();
    ASSERT_NE(controller, nullptr);
    // A banner is registered when GetAd makes it and not when it is shown, so three are known here
    // although none is on screen.
    EXPECT_EQ(controller->Banners().size(), 3u);

    Recorder a, b;
    a.Watch(*first);
    b.Watch(*second);
    first->Show();
    EXPECT_TRUE(a.events.empty());  // the view reports in a later frame
    h.Step(3);
    EXPECT_EQ(a.events, std::vector<std::string>{"shown"});
    // The impression request leaves once the view has reported the banner as shown.
    EXPECT_EQ(Impressions(1), 1);
    // The view shows the local page with the local image in place of the marker.
    EXPECT_TRUE(view.visible);
    EXPECT_EQ(view.page.html.find("$asset_path_0$"), std::string::npos);
    EXPECT_NE(view.page.html.find(first->LocalContentAssetUrl()), std::string::npos);
    EXPECT_TRUE(h.log().Contains("[CP] Managed - OnBannerShown `" + first->Identifier() + "`"));

    // Hidden and shown again: no second impression.
    first->Hide();
    // Hide reports inside the call, with no frame in between, whereas a show is reported by the
    // view later.
    EXPECT_EQ(a.events.back(), "hidden");
    first->Show();
    h.Step(3);
    EXPECT_EQ(a.Count("shown"), 2);
    EXPECT_EQ(Impressions(1), 1);

    second->Show();  // without destroying the first: the view reports the override
    h.Step(3);
    // The override destroys the first banner without a call from its owner, and the log tells the
    // owner about it.
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_TRUE(h.log().Contains("[CP] You've shown another banner w/o properly destroying previous banner."));
    EXPECT_EQ(b.events, std::vector<std::string>{"shown"});

    first->Show();  // disposed: reported, and the caller hears a failure a frame later
    EXPECT_TRUE(h.log().Contains("This ad is disposed and should no longer be used."));
    // The failure must not arrive inside Show, where the caller may not be ready for it. It takes
    // exactly the one frame below.
    EXPECT_EQ(a.Count("failed"), 0);
    h.Step();
    EXPECT_EQ(a.Count("failed"), 1);

    first->Destroy();  // the overridden banner is not on screen: the second stays loaded
    never->Destroy();  // never shown: nothing to unload, and it is forgotten at once
    EXPECT_EQ(view.CallCount("UnloadBanner"), 0);
    EXPECT_EQ(view.currentId, second->Identifier());
    EXPECT_EQ(controller->Find(never->Identifier()), nullptr);

    // The second call has no effect, so the view is told to unload just once.
    second->Destroy();
    second->Destroy();
    EXPECT_EQ(view.CallCount("UnloadBanner"), 1);
    // The banner is forgotten only after the view has reported the unload, which takes frames.
    h.Step(2);
    EXPECT_EQ(controller->Find(second->Identifier()), nullptr);
    EXPECT_NE(controller->Find(first->Identifier()), nullptr);  // overridden: kept until the view unloads it
}

TEST_F(UnitsTest, BannerEventsFromANativeListenerReadTheirDataAsBooleans) {
    Fill(AdUnit::Banner, {"a"});
    struct Case {
        std::string data;
        const char* expected;
    };
    // Case and surrounding spaces do not matter, so " tRUE " counts as shown. Other text and empty
    // data mean that the display failed, even though the event is called shown.
    for (const Case& c : {Case{"True", "shown"}, Case{" tRUE ", "shown"}, Case{"yes", "failed"}, Case{"", "failed"}}) {
        auto banner = service->GetAd<Banner>();
        Recorder r;
        r.Watch(*banner);
        // The event is handed to the handler directly, so the result can be read without running a
        // frame.
        BannerController::HandleAdEvent(banner->Identifier(), "shown", c.data);
        EXPECT_EQ(r.events, std::vector<std::string>{c.expected}) << "data '" << c.data << "'";
    }
    // An unknown event name is logged with its id and data and raises nothing, whether or not such
    // a banner exists.
    BannerController::HandleAdEvent("x", "resized", "7");
    EXPECT_TRUE(h.log().Contains("[CP] Unrecognized ad event resized for banner with id x and data: 7"));
    // The native side may still report after the service has stopped. Without a controller the
    // event is logged and dropped.
    Core::Deinitialize();
    BannerController::HandleAdEvent("x", "shown", "true");
    EXPECT_TRUE(h.log().Contains("[CP] Banner event received, but the controller is not set!"));
}

// ---- interstitial and rewarded -----------------------------------------------------

TEST_F(UnitsTest, AnInterstitialShowsIsClickedAndClosedThenLateReportsAreWarnedAbout) {
    Fill(AdUnit::Interstitial, {"a"});
    auto& view = h.fakes().webViewInterstitial;
    auto ad = service->GetAd<Interstitial>();
    ASSERT_NE(ad, nullptr);
    Recorder r;
    r.Watch(*ad);
    ad->Show();
    h.Step(3);
    EXPECT_EQ(r.events, std::vector<std::string>{"shown"});
    EXPECT_EQ(Impressions(1), 1);
    // The click is not expected inside the tap, so frames run until it has been reported.
    view.Tap();
    ASSERT_TRUE(h.StepUntilReal([&] { return r.Count("clicked") == 1; }));
    ad->Destroy();  // destroyed by the caller while the view still shows it
    view.Close();
    h.Step(2);
    // Destroy does not cut the advert off from its view: the close is still delivered, and exactly
    // once. Only then does it leave the active list.
    EXPECT_EQ(r.events, (std::vector<std::string>{"shown", "clicked", "hidden"}));
    EXPECT_TRUE(InterstitialController::Controller()->ActiveAds().empty());
    // The advert is gone from the controller by now, so this late report raises no event. The log
    // calls a shown event 'executed'.
    InterstitialController::HandleAdEvent(ad->Identifier(), "shown", "true");
    EXPECT_TRUE(h.log().Contains("Received an 'executed' event for interstitial which is no longer available."));
}

TEST_F(UnitsTest, ANativeCallThatThrowsOrAShowOfADisposedAdvertFailsAFrameLater) {
    Fill(AdUnit::Interstitial, {"a"});
    Fill(AdUnit::Rewarded, {"b"});
    // Makes the next native show throw. The script takes effect at Show further down and not when
    // the adverts are fetched.
    h.fakes().webViewInterstitial.ScriptNext("ShowInterstitial", ::Platform::Script::Throw("no activity"));
    h.fakes().webViewRewarded.ScriptNext("ShowRewarded", ::Platform::Script::Throw("no activity"));
    std::vector<std::shared_ptr<WebViewAd>> ads{service->GetAd<Interstitial>(), service->GetAd<Rewarded>()};
    auto disposed = service->GetAd<Rewarded>();
    // The third advert fails for another reason: it is disposed before its show, so its native
    // call is not what goes wrong.
    disposed->Destroy();
    ads.push_back(disposed);
    // Sized in one go, because Watch stores the address of each recorder and a vector that grew
    // later would move them.
    std::vector<Recorder> recorders(ads.size());
    for (size_t i = 0; i < ads.size(); ++i) {
        recorders[i].Watch(*ads[i]);
        ads[i]->Show();
        EXPECT_TRUE(recorders[i].events.empty());  // never inside the call
    }
    // One frame is enough for all three, whether the native call threw or the advert was already
    // disposed.
    h.Step();
    for (size_t i = 0; i < ads.size(); ++i) EXPECT_EQ(recorders[i].events, std::vector<std::string>{"failed"}) << i;
    // Further frames must add nothing: one show gives one failure.
    h.Step(5);
    for (auto& r : recorders) EXPECT_EQ(r.events.size(), 1u);
    EXPECT_TRUE(h.log().Contains("no activity"));
    // A failed advert has to leave the active list too, or a later report would still find it.
    EXPECT_TRUE(InterstitialController::Controller()->ActiveAds().empty());
    EXPECT_TRUE(RewardedController::Controller()->ActiveAds().empty());
}

TEST_F(UnitsTest, ARewardedAdvertClosedWithOddDataGrantsTheRewardOnlyForTheWordTrue) {
    Fill(AdUnit::Rewarded, {"a"});
    struct Case {
        std::string data;
        bool granted;
    };
    // Spaces, a line break and upper case are ignored round the word, so "true\n" grants the
    // reward. "1" and empty data do not: in doubt, no reward.
    for (const Case& c : {Case{" True ", true}, Case{"", false}, Case{"1", false}, Case{"FALSE", false},
                          Case{"true\n", true}}) {
        auto ad = service->GetAd<Rewarded>();
        std::vector<std::string> order;
        // Both events are written into one list to fix their order: the result is raised before
        // the plain hidden event.
        ad->HiddenWithResult.Add([&](bool granted) { order.push_back(granted ? "result:true" : "result:false"); });
        ad->Hidden().Add([&] { order.push_back("hidden"); });
        RewardedController::HandleAdEvent(ad->Identifier(), "hidden", c.data);
        EXPECT_EQ(order, (std::vector<std::string>{c.granted ? "result:true" : "result:false", "hidden"}))
            << "data '" << c.data << "'";
        EXPECT_EQ(ad->GrantReward(), c.granted);
        // Closing destroys the advert, which is why each case fetches a new one.
        EXPECT_TRUE(ad->IsDestroyed());
    }
    // Closed by the caller: no reward.
    auto ad = service->GetAd<Rewarded>();
    // Starts as true, so it can turn false only if the handler really ran.
    bool result = true;
    ad->HiddenWithResult.Add([&](bool granted) { result = granted; });
    ad->Hide();
    EXPECT_FALSE(result);
    RewardedController::HandleAdEvent("gone", "hidden", "true");
    EXPECT_TRUE(h.log().Contains("Received a 'hidden' event for rewarded which is no longer available."));
}

TEST_F(UnitsTest, ARewardedViewShownWithOddDataCountsOnlyAReadableTrueAsShown) {
    Fill(AdUnit::Rewarded, {"a"});
    auto& view = h.fakes().webViewRewarded;
    for (auto [data, expected] : {std::pair<std::string, const char*>{" True ", "shown"}, {"1", "failed"}}) {
        // The data the fake view sends with its shown report. "1" is no readable true, so that
        // show counts as failed.
        view.shownData = data;
        auto ad = service->GetAd<Rewarded>();
        Recorder r;
        r.Watch(*ad);
        ad->Show();
        h.Step(3);
        EXPECT_EQ(r.events, std::vector<std::string>{expected}) << "data '" << data << "'";
        // The view is closed after a failed show as well, so the next case does not start with an
        // advert still on screen.
        view.Close(false);
        h.Step(3);
    }
}

TEST_F(UnitsTest, RewardedListenerCallsFromOtherThreadsAreHandledOnTheMainThreadInArrivalOrder) {
    Fill(AdUnit::Rewarded, {"a"});
    auto& view = h.fakes().webViewRewarded;
    // From here on the fake view calls its listener from a thread other than the one running the
    // frames.
    view.foreignThread = true;
    const auto main = std::this_thread::get_id();
    auto ad = service->GetAd<Rewarded>();
    std::vector<std::string> events;
    bool offMain = false;
    // Records the event and notes whether it was raised away from the main thread, which is
    // checked once at the end for the whole test.
    auto note = [&](const char* name) {
        if (std::this_thread::get_id() != main) offMain = true;
        events.push_back(name);
    };
    ad->Shown().Add([&] { note("shown"); });
    ad->Clicked().Add([&] { note("clicked"); });
    ad->HiddenWithResult.Add([&](bool granted) { note(granted ? "granted" : "refused"); });
    ad->Show();
    ASSERT_TRUE(h.StepUntil([&] { return !events.empty(); }, 10));
    EXPECT_EQ(events, std::vector<std::string>{"shown"});

    // A burst from four threads of their own: nothing runs on them, all of it on the main thread.
    RewardedAndroidListner listener;
    std::vector<std::thread> threads;
    // Atomic because four threads take their numbers from it at the same time.
    std::atomic<int> sent{0};
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            listener.OnAdEventReceived(ad->Identifier(), "unknown", std::to_string(sent++));
        });
    // The threads are joined before the log is read, so the four reports have been sent, and
    // finding none of them proves that they wait in a queue.
    for (auto& t : threads) t.join();
    EXPECT_FALSE(h.log().Contains("[CP] Unrecognized ad event unknown"));  // queued, not yet handled
    // Sent from one more thread after the others have ended, so its place behind the four is
    // certain.
    std::thread([&] {
        listener.OnAdEventReceived(ad->Identifier(), "hidden", "true");
    }).join();
    // A single frame handles the five waiting reports: four unknown ones and the close.
    h.Step();
    // The lines differ in the number they carry, so they are counted by their common beginning.
    int unknown = 0;
    for (const auto& line : h.log().Lines())
        if (line.message.find("[CP] Unrecognized ad event unknown for rewarded") != std::string::npos) ++unknown;
    EXPECT_EQ(unknown, 4);
    // The unknown events reached the log but not the advert, whose close arrived with its reward.
    EXPECT_EQ(events, (std::vector<std::string>{"shown", "granted"}));
    EXPECT_FALSE(offMain);
    // The entry line names the advert, the event and the data, in that order.
    EXPECT_TRUE(h.log().Contains("ENTER callback OnAndroidAdEventReceived: " + ad->Identifier() + " hidden true"));
}

// ---- embedded square -------------------------------------------------------------

namespace {

// A new host object and texture for each use, so a player left by one case cannot be found in the
// next.
struct SquareHost {
    Engine::GameObject* host = Engine::GameObject::Create("Square");
    Engine::RenderTexture* texture = Engine::RenderTexture::GetTemporary(256, 256, 0);
    int hides = 0;
    // The handler captures this, so the place must stay alive while a square that was given it can
    // still hide.
    EmbeddedSquare::HideHandler Handler() {
        return [this](EmbeddedSquare&) { ++hides; };
    }
};

}  // namespace

TEST_F(UnitsTest, TheSquarePlaysItsClipIntoTheTextureAndAtTheEndGoesOnLoopsOrHides) {
    Fill(AdUnit::EmbeddedSquare, {"a", "b"});
    struct Case {
        const char* name;
        bool autoNext, loop;
        int impressionsAfterTwoClips;
        bool destroyed;
    };
    // The first case also sets loop, to show that going on to the next creative takes precedence
    // over it. The third sets neither, so the end of the clip hides the square.
    for (const Case& c : {Case{"auto next", true, true, 2, false}, Case{"loop", false, true, 1, false},
                          Case{"hide", false, false, 1, true}}) {
        SCOPED_TRACE(c.name);
        // The server's count runs on through the cases, so each one compares against its own
        // start.
        const int before = Impressions(0);
        auto square = service->GetAd<EmbeddedSquare>();
        ASSERT_NE(square, nullptr);
        square->AutoDisplayNextCreation = c.autoNext;
        square->LoopCreationInManualMode = c.loop;
        SquareHost place;
        Recorder r;
        r.Watch(*square);
        const std::string firstClip = square->AssetUrl();
        square->Show(place.texture, place.host, place.Handler());
        auto* player = place.host->GetComponent<Engine::VideoPlayer>();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->url, firstClip);
        EXPECT_EQ(player->targetTexture.Get(), place.texture);
        EXPECT_TRUE(player->audioMuted);
        // The player loops only in manual mode. With auto next it must reach the end of the clip,
        // or the next creative would not get its turn.
        EXPECT_EQ(player->isLooping, !c.autoNext && c.loop);
        EXPECT_EQ(r.Count("shown"), 1);
        // With clips of one second this crosses one end. Auto next is then in its second clip and
        // has sent a second impression, the loop replays its clip without a new one, and the last
        // case has hidden itself.
        h.StepSeconds(1.6);
        EXPECT_EQ(Impressions(before + c.impressionsAfterTwoClips) - before, c.impressionsAfterTwoClips);
        EXPECT_EQ(square->IsDestroyed(), c.destroyed);
        if (c.autoNext) {
            EXPECT_NE(square->AssetUrl(), firstClip);  // the next creative, on the same player and texture
            EXPECT_EQ(place.host->GetComponent<Engine::VideoPlayer>(), player);
            EXPECT_EQ(player->url, square->AssetUrl());
        }
        if (c.destroyed) {
            EXPECT_EQ(place.hides, 1);
            EXPECT_EQ(r.Count("hidden"), 1);
            // The player is taken off the host object a frame after the hide.
            h.Step();
            EXPECT_EQ(place.host->GetComponent<Engine::VideoPlayer>(), nullptr);
        } else {
            EXPECT_TRUE(player->isPlaying());
            // A square still playing is stopped before place goes out of scope, because its hide
            // handler refers to place.
            square->Hide();
        }
    }
}

TEST_F(UnitsTest, ASecondTapWhileTheClickDispatchRunsIsIgnoredAndTheBehaviourIsReadAtEachClick) {
    // Starts Core again with a configuration of its own, so service now points to a new object and
    // the controller is fetched after this.
    Start(R"({"waterfallsSource":"CrossPromoTests.QuietSource",
              "embeddedSquareConfiguration":{"behaviourOnClick":"DoNothing"}})");
    auto controller = service->GetAdUnitController(AdUnit::EmbeddedSquare);
    auto entry = Entry("a", false);
    entry.clickUrl = server.Url("/click/slow");
    // Fill is not used here: handing over the data starts the prefetch, and the loop below waits
    // for it to end.
    controller->SetWaterfallsData({entry});
    ASSERT_TRUE(h.StepUntilReal([&] { return service->IsAdAvailable(AdUnit::EmbeddedSquare); }));
    auto square = service->GetAd<EmbeddedSquare>();
    // Long enough that the end of the clip cannot hide or change the square during the test.
    Engine::VideoPlayer::SetUrlLength(square->AssetUrl(), 100.0);
    SquareHost place;
    Recorder r;
    r.Watch(*square);
    square->Show(place.texture, place.host, place.Handler());

    square->Click();
    EXPECT_EQ(r.Count("clicked"), 1);  // at once, while the dispatch runs
    EXPECT_TRUE(square->ClickDispatchRunning());
    h.Step(3);
    square->Click();  // a double tap: ignored
    EXPECT_EQ(r.Count("clicked"), 1);
    // Lets the held request answer, after which the dispatch can come to an end.
    releaseClick = true;
    ASSERT_TRUE(h.StepUntilReal([&] { return !square->ClickDispatchRunning(); }));
    EXPECT_FALSE(square->IsDestroyed());  // DoNothing keeps playing

    // The behaviour is read again at each click.
    Core::Config()
        ->GetDeserializedPropertyTree<Configuration::CrossPromoConfigNode>("CrossPromo")
        ->embeddedSquareConfiguration.behaviourOnClick = EmbeddedSquareBehaviourOnClick::Hide;
    // The hide happens inside this call and does not wait for the dispatch. That this second click
    // counts also shows that the end of the first dispatch opened the way for it.
    square->Click();
    EXPECT_EQ(r.Count("clicked"), 2);
    EXPECT_TRUE(square->IsDestroyed());
    EXPECT_EQ(place.hides, 1);
    // The dispatch is allowed to end before the locals it may report to are destroyed.
    h.StepUntilReal([&] { return !square->ClickDispatchRunning(); });
}

TEST_F(UnitsTest, TheSquareRefusesMissingArgumentsAndASecondHide) {
    Fill(AdUnit::EmbeddedSquare, {"a"});
    auto square = service->GetAd<EmbeddedSquare>();
    SquareHost place;
    // A refused show is logged and leaves the square untouched: no player is added, and the
    // complete call further down still works.
    square->Show(nullptr, place.host, place.Handler());
    EXPECT_TRUE(h.log().Contains("targetTexture"));
    EXPECT_EQ(place.host->GetComponent<Engine::VideoPlayer>(), nullptr);
    square->Show(place.texture, nullptr, place.Handler());
    EXPECT_TRUE(h.log().Contains("Parameter 'host'"));
    // The show without arguments, shared with the other adverts, has no texture or host to use, so
    // the square refuses it.
    square->Show();
    EXPECT_TRUE(h.log().Contains("not supported for EmbeddedSquare"));

    square->Show(place.texture, place.host, place.Handler());
    square->Hide();
    EXPECT_EQ(place.hides, 1);
    // Emptied so that the message about a disposed advert can only come from the second hide.
    h.log().Clear();
    Recorder r;
    r.Watch(*square);
    // The second hide is reported in the log, but the handler is not called again, so the host
    // hears of one hide.
    square->Hide();
    EXPECT_TRUE(h.log().Contains("This ad is disposed and should no longer be used."));
    EXPECT_EQ(place.hides, 1);
    // The failure is raised inside this call, with no frame between, unlike the web-view adverts,
    // which report it a frame later.
    square->Show(place.texture, place.host, place.Handler());
    EXPECT_EQ(r.events, std::vector<std::string>{"failed"});
}

TEST_F(UnitsTest, AnInterstitialThatFailedToShowHearsNoLaterCloseSoItsCallerGetsOneOutcome) {
    Fill(AdUnit::Interstitial, {"a"});
    auto ad = service->GetAd<Interstitial>();
    Recorder r;
    r.Watch(*ad);
    // The reports come over the message bus under the name of the proxy object, and both are sent
    // before a frame is run.
    h.bus().Send(InterstitialController::ProxyObjectName, "OnAdFailedToShow", ad->Identifier());
    h.bus().Send(InterstitialController::ProxyObjectName, "OnAdHidden", ad->Identifier());
    h.Step(2);
    // The failure takes the advert out of the controller, so the close that follows finds no
    // receiver and ends as a warning in the log.
    EXPECT_EQ(r.events, std::vector<std::string>{"failed"});
    EXPECT_TRUE(h.log().Contains("Received a 'hidden' event for interstitial which is no longer available."));
    EXPECT_TRUE(h.log().Contains("[CP] Managed - OnAdFailedToShow `" + ad->Identifier() + "`"));
}
