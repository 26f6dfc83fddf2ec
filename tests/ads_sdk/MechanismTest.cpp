// The three placement mechanisms over a scripted provider and scripted
// cross-promotion units behind the real cross-promotion service: the interval
// tables, readiness, the one-frame-later failures, the cross-promotion
// outcomes, the banner rotation and refresh, the banner around full-screen
// adverts, and the queued banner.
#include <gtest/gtest.h>

#include "AdvertTestSupport.h"
#include "ads_sdk/Ads/BannerMechanism.h"
#include "ads_sdk/Ads/InterstitialMechanism.h"
#include "ads_sdk/Ads/RewardedMechanism.h"
#include "ads_sdk/Firebase/FirebaseRemoteConfig.h"
#include "ads_sdk/QBSDK.h"
#include "core_services/Initialization/Core.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/GameObject.h"
#include "platform/testing/PlatformHarness.h"

namespace SdkTests {
namespace {

using namespace Tollane::Quilbo;
using Pelmark::CrossPromo::AdUnit;

/// A waterfall source that delivers nothing: the scripted controllers hand out the adverts.
class NullWaterfallSource final : public Pelmark::CrossPromo::IWaterfallsSource {
public:
    void Initialize(Pelmark::CrossPromo::AdControllerLookup) override {}
    void Deinitialize() override {}
    Engine::Task<std::shared_ptr<Pelmark::CrossPromo::IAdSignature>> GetSkAdNetworkSignatureAsync(const std::string&, AdUnit,
                                                                                               unsigned int) override {
        // The task is already complete and its signature is null, so a caller that waits for it
        // goes on at once without a signature.
        return Engine::FromResult<std::shared_ptr<Pelmark::CrossPromo::IAdSignature>>(nullptr);
    }
};

// Runs real mechanisms and the real cross-promotion service; only the provider and the four units
// are scripted. A test calls Start before it touches `units`, because the map is empty until then,
// and sets up supplies and flags between Start and a mechanism's Initialize.
class MechanismTest : public testing::Test {
protected:
    void SetUp() override {
        // The fixture is built anew for each test, while the static flag lives as long as the
        // process, so the class is registered a single time. The registered name must equal the
        // `waterfallsSource` text that Start writes into config.json.
        static bool registered = false;
        if (!registered) {
            Engine::TypeRegistry::Class<NullWaterfallSource>("SdkTests.NullWaterfallSource")
                .Implements<Pelmark::CrossPromo::IWaterfallsSource>();
            registered = true;
        }
    }
    void TearDown() override {
        // The framework is stopped while the controller factory is still in place. The factory is
        // then cleared because its lambda holds `this`, which dangles once the fixture is gone.
        Pelmark::Core::Deinitialize();
        Pelmark::CrossPromo::CrossPromoService::SetControllerFactory({});
    }

    /// Starts the framework with the cross-promotion service over scripted units, and the
    /// settings `local` (property list) and `remote` (remote configuration).
    void Start(const std::map<std::string, std::string>& local = {}, const std::string& remote = "{}") {
        // Each pair becomes one plist entry: {"OstrelRewardedInterval", "3"} gives a key element
        // followed by a string element holding 3. Keys and values go in unescaped, so they must
        // contain no XML markup.
        std::string body;
        for (const auto& [key, value] : local) body += "<key>" + key + "</key><string>" + value + "</string>";
        h.world().WriteAsset("Resources/Android/AndroidConfiguration.plist",
                             R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" + body + "</dict></plist>");
        h.world().WriteAsset("Resources/Core/config.json",
                             R"({"diagnostics":{"throwExceptions":false},"CrossPromo":{"waterfallsSource":"SdkTests.NullWaterfallSource"}})");
        // Both assets are written before the restart and the Initialize below, so the new run
        // finds them. The controllers are created afresh on each Start, which is why show counts
        // and handed-out adverts begin at zero in every table row.
        h.world().Restart();
        for (AdUnit unit : {AdUnit::Banner, AdUnit::Interstitial, AdUnit::Rewarded, AdUnit::EmbeddedSquare})
            units[unit] = std::make_shared<ScriptedController>(unit);
        // The lookup happens when the service asks for a controller, so `units` has to be filled
        // first. A unit outside the four above would get a null pointer, since operator[] inserts
        // an empty entry.
        Pelmark::CrossPromo::CrossPromoService::SetControllerFactory([this](AdUnit unit) { return units[unit]; });
        bool ok = false;
        Pelmark::Core::Initialize([&](bool result) { ok = result; });
        // A result of false leaves `ok` unset and ends in the same failure as no answer at all. A
        // failed ASSERT leaves only Start: the remote values are then not delivered, but the
        // calling test runs on.
        ASSERT_TRUE(h.StepUntil([&] { return ok; }, 60));
        Remote(remote);
    }
    /// Delivers remote values (as a successful fetch).
    void Remote(const std::string& json) {
        // The component is created on the first delivery and reused by later ones. It has to set
        // `instance` while it is being added, because the next line uses it without a frame in
        // between.
        if (!FirebaseRemoteConfig::instance)
            Engine::GameObject::Create("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
        FirebaseRemoteConfig::instance->ConfigJsonReceiver(json);
    }
    // Gives the mechanism its own game object and returns a borrowed pointer that tests don't
    // delete. Calling Initialize and SetProvider is left to the test, as some tests need the time
    // before a provider exists.
    template <typename M>
    M* Make(const char* name) {
        auto* m = Engine::GameObject::Create(name)->AddComponent<M>();
        return m;
    }

    // Declared before the harness: the mechanisms let go of them when the harness ends the runtime.
    ScriptedProvider provider;
    std::map<AdUnit, std::shared_ptr<ScriptedController>> units;
    Platform::PlatformHarness h;
};

// One row of an interval table. The interval is kept as text, as it stands in the settings, so
// that empty and unreadable values can be rows too. The length of `expected` sets how many
// requests are made.
struct IntervalCase {
    const char* interval;
    bool providerHas;
    int cpAdverts;  // -1: without end
    const char* expected;  // per request: P provider, C cross-promotion, F failure one frame later
};

/// The letter of the interval tables for the source a mechanism tells.
char SourceLetter(AdvertSource source) {
    // Any source other than the two named ones counts as F, so a request that nobody served must
    // leave the mechanism with neither of them.
    return source == AdvertSource::Provider ? 'P' : source == AdvertSource::CrossPromotion ? 'C' : 'F';
}

// With interval 3 and endless supply, requests 3 and 6 go to cross-promotion: PPCPPC. With a
// single cross-promotion advert, request 3 uses it and request 6 falls back to the provider:
// PPCPPP. Interval 0 turns to cross-promotion only when the provider has nothing, and a negative
// one not even then. The unreadable "three" gives the same failures as "-1".
TEST_F(MechanismTest, RewardedRequestsFollowTheIntervalTable) {
    for (const IntervalCase& c : std::vector<IntervalCase>{{"3", true, -1, "PPCPPC"},
                                                           {"3", true, 0, "PPPPPP"},
                                                           {"3", true, 1, "PPCPPP"},
                                                           {"1", true, -1, "CCC"},
                                                           {"0", false, -1, "CCC"},
                                                           {"0", true, -1, "PPP"},
                                                           {"-1", false, -1, "FFF"},
                                                           {"-1", true, -1, "PPP"},
                                                           {"three", false, -1, "FFF"}}) {
        SCOPED_TRACE(std::string("interval ") + c.interval + " -> " + c.expected);
        Start({{"OstrelRewardedInterval", c.interval}});
        // This has to stand after Start, which replaces the controllers, and before Initialize,
        // which already takes the first advert from the supply.
        units[AdUnit::Rewarded]->available = c.cpAdverts;
        // The provider belongs to the fixture and outlives a row, so its counters and flags are
        // reset here.
        provider = ScriptedProvider{};
        provider.videoAvailable = c.providerHas;
        auto* m = Make<RewardedMechanism>("RewardedMechanism");
        m->Initialize();
        m->SetProvider(&provider);
        std::string got;
        int fails = 0, successes = 0;
        m->FailEvent.Add([&](const std::string& placement) {
            EXPECT_EQ(placement, "continue");
            ++fails;
        });
        m->SuccessEvent.Add([&] { ++successes; });
        for (size_t i = 0; i < std::string(c.expected).size(); ++i) {
            // The counters are noted before the request; whichever has risen afterwards tells who
            // served it.
            const int p = provider.videoShows, cp = units[AdUnit::Rewarded]->Shows(), f = fails;
            m->ShowRewarded("continue");
            EXPECT_EQ(fails, f);  // never inside the call
            // Four frames leave room for a scripted advert to show, hide and report, or for a
            // failure to arrive, before the next request is made.
            h.Step(4);
            // If no counter moved, the letter is '?', which occurs in no expected string, so a
            // request that vanished without a result fails the row.
            got += provider.videoShows > p ? 'P' : units[AdUnit::Rewarded]->Shows() > cp ? 'C' : fails > f ? 'F' : '?';
            // The source the mechanism tells is the one that served the request.
            EXPECT_EQ(SourceLetter(m->LastSource()), got.back());
        }
        EXPECT_EQ(got, c.expected);
        // Every request must end in exactly one success or failure: PPCPPC needs 6 + 0, FFF needs
        // 0 + 3. A cancel or a doubled report would upset the sum.
        EXPECT_EQ(successes + fails, int(got.size()));
        // Stops the framework so that the next row's Start begins with a new one. After the last
        // row TearDown calls this once more.
        Pelmark::Core::Deinitialize();
    }
}

// The same procedure as for rewarded videos, with the close event in the place of success.
// Interval 2 sends requests 2 and 4 to cross-promotion: PCPC. The last row has one cross-promotion
// advert in supply and still expects FF, so unreadable text must not open that source.
TEST_F(MechanismTest, InterstitialRequestsFollowTheIntervalTable) {
    for (const IntervalCase& c : std::vector<IntervalCase>{{"2", true, -1, "PCPC"},
                                                           {"2", true, 0, "PPPP"},
                                                           {"0", false, -1, "CC"},
                                                           {"0", true, -1, "PP"},
                                                           {"-1", false, -1, "FF"},
                                                           {"", false, -1, "FF"},
                                                           {"x", false, 1, "FF"}}) {
        SCOPED_TRACE(std::string("interval '") + c.interval + "' -> " + c.expected);
        Start({{"OstrelInterstitialInterval", c.interval}});
        units[AdUnit::Interstitial]->available = c.cpAdverts;
        provider = ScriptedProvider{};
        provider.interstitialReady = c.providerHas;
        auto* m = Make<InterstitialMechanism>("InterstitialMechanism");
        m->Initialize();
        m->SetProvider(&provider);
        std::string got;
        int fails = 0, closes = 0;
        m->FailEvent.Add([&] { ++fails; });
        m->CloseEvent.Add([&] { ++closes; });
        for (size_t i = 0; i < std::string(c.expected).size(); ++i) {
            const int p = provider.interstitialShows, cp = units[AdUnit::Interstitial]->Shows(), f = fails;
            m->ShowInterstitial("level_end");
            EXPECT_EQ(fails, f);
            h.Step(4);
            got += provider.interstitialShows > p ? 'P' : units[AdUnit::Interstitial]->Shows() > cp ? 'C' : fails > f ? 'F' : '?';
            EXPECT_EQ(SourceLetter(m->LastSource()), got.back());
        }
        EXPECT_EQ(got, c.expected);
        // A served interstitial closes once and an unserved request fails once, so the two counts
        // together equal the number of requests.
        EXPECT_EQ(closes + fails, int(got.size()));
        Pelmark::Core::Deinitialize();
    }
}

TEST_F(MechanismTest, ReadinessCountsThePreparedCrossPromotionAdvertUnlessTheIntervalIsNegative) {
    Start({{"OstrelRewardedInterval", "0"}, {"OstrelInterstitialInterval", "0"}});
    // With the provider empty, a positive answer below can come only from the prepared
    // cross-promotion advert.
    provider.videoAvailable = provider.interstitialReady = false;
    auto* r = Make<RewardedMechanism>("RewardedMechanism");
    auto* i = Make<InterstitialMechanism>("InterstitialMechanism");
    r->Initialize();
    i->Initialize();
    r->SetProvider(&provider);
    i->SetProvider(&provider);
    EXPECT_TRUE(r->IsRewardedReady("continue"));
    EXPECT_TRUE(i->IsInterstitialReady("level_end"));
    EXPECT_EQ(units[AdUnit::Rewarded]->handedOut.size(), 1u);  // prepared once, kept
    EXPECT_TRUE(r->IsRewardedReady("continue"));
    // Asking about readiness neither uses up the prepared advert nor requests another, so a game
    // may ask as often as it likes.
    EXPECT_EQ(units[AdUnit::Rewarded]->handedOut.size(), 1u);

    // The property list still says 0, so the negative answers below also show that the remote
    // value takes precedence. Second mechanisms are made because the first pair was already
    // initialized under 0.
    Remote(R"({"OstrelRewardedInterval":"-1","OstrelInterstitialInterval":"-1"})");
    auto* r2 = Make<RewardedMechanism>("RewardedMechanism2");
    auto* i2 = Make<InterstitialMechanism>("InterstitialMechanism2");
    r2->Initialize();
    i2->Initialize();
    r2->SetProvider(&provider);
    i2->SetProvider(&provider);
    EXPECT_FALSE(r2->IsRewardedReady("continue"));
    EXPECT_FALSE(i2->IsInterstitialReady("level_end"));
    // A negative interval shuts out cross-promotion only; the provider's own video still makes the
    // placement ready.
    provider.videoAvailable = true;
    EXPECT_TRUE(r2->IsRewardedReady("continue"));
}

TEST_F(MechanismTest, ACrossPromotionVideoReportsSuccessOrCancelOneFrameAfterItHidAndIsReplaced) {
    for (bool grant : {true, false}) {
        SCOPED_TRACE(grant ? "granted" : "not granted");
        // Interval 1 gives the very first request to cross-promotion, so no provider has to be
        // set.
        Start({{"OstrelRewardedInterval", "1"}});
        units[AdUnit::Rewarded]->grantRewards = grant;
        auto* m = Make<RewardedMechanism>("RewardedMechanism");
        m->Initialize();
        ASSERT_EQ(units[AdUnit::Rewarded]->handedOut.size(), 1u);  // prepared at configuration
        // Holding a shared pointer keeps the advert alive for the `destroyed` check after the
        // mechanism has let go of it.
        auto ad = std::dynamic_pointer_cast<ScriptedAd<Pelmark::CrossPromo::Rewarded>>(units[AdUnit::Rewarded]->handedOut[0]);
        // Without automatic hiding the test itself picks the moment at which the advert ends, and
        // can look at the events just before and just after it.
        ad->autoHide = false;
        std::vector<std::string> events;
        m->DisplayEvent.Add([&](const std::string& p) { events.push_back("display " + p); });
        m->SuccessEvent.Add([&] { events.push_back("success"); });
        m->CancelEvent.Add([&] { events.push_back("cancel"); });
        m->ShowRewarded("upgrade");
        h.Step(1);
        EXPECT_EQ(events, std::vector<std::string>{"display upgrade"});
        ad->HideNow();
        EXPECT_EQ(events.size(), 1u);  // not inside the hide
        h.Step(1);
        EXPECT_EQ(events.back(), grant ? "success" : "cancel");
        EXPECT_TRUE(ad->destroyed);
        // The replacement is handed out by the same frame that delivers the result, so the next
        // request needs no wait.
        EXPECT_EQ(units[AdUnit::Rewarded]->handedOut.size(), 2u);  // the next one is prepared
        Pelmark::Core::Deinitialize();
    }
}

// Unlike the full-screen tables, the rotation opens with cross-promotion: interval 3 gives
// CPPCPPC, interval 2 gives CPCP. Intervals that are zero, empty or unreadable show one provider
// banner that later periods leave alone. A refresh time of 0 yields 20 seconds, the same as no
// setting.
TEST_F(MechanismTest, BannerSourcesFollowTheIntervalAndTheRefreshAdvancesTheRotation) {
    struct Case {
        const char* remote;
        const char* expected;  // per refresh period: C cross-promotion, P provider, - nothing new
        float period;
    };
    for (const Case& c : std::vector<Case>{{R"({"OstrelBannerInterval":"3"})", "CPPCPPC", 20},
                                           {R"({"OstrelBannerInterval":"2","BannerRefreshTime":"5"})", "CPCP", 5},
                                           {R"({"OstrelBannerInterval":"1","BannerRefreshTime":"0"})", "CCC", 20},
                                           {R"({"OstrelBannerInterval":""})", "P--", 20},
                                           {R"({"OstrelBannerInterval":"0"})", "P--", 20},
                                           {R"({"OstrelBannerInterval":"often"})", "P--", 20}}) {
        SCOPED_TRACE(c.remote);
        Start({}, c.remote);
        provider = ScriptedProvider{};
        auto* b = Make<BannerMechanism>("BannerMechanism");
        b->SetProvider(&provider);
        std::string got;
        int cpShows = 0, pShows = 0;
        b->ShowBanner();
        for (size_t i = 0; i < std::string(c.expected).size(); ++i) {
            h.Step(1);
            const int cp = units[AdUnit::Banner]->Shows();
            // Both counters run on from Start, so each is compared with its value from the
            // previous turn; '-' means that neither source was asked to show again.
            got += cp > cpShows ? 'C' : provider.bannerShows > pShows ? 'P' : '-';
            cpShows = cp;
            pShows = provider.bannerShows;
            // The extra 0.1 seconds carries the clock past the refresh. Over seven turns these
            // extras come to 0.7 seconds, well short of a further period, so no turn holds two
            // refreshes.
            h.StepSeconds(c.period + 0.1f);
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_FLOAT_EQ(b->refreshPeriod(), c.period);
        Pelmark::Core::Deinitialize();
    }
}

TEST_F(MechanismTest, UnreadableRefreshTimeWarnsAndKeepsThePreviousPeriod) {
    Start({}, R"({"OstrelBannerInterval":"2","BannerRefreshTime":"7.5"})");
    auto* b = Make<BannerMechanism>("BannerMechanism");
    b->SetProvider(&provider);
    b->ShowBanner();
    EXPECT_FLOAT_EQ(b->refreshPeriod(), 7.5f);
    Remote(R"({"OstrelBannerInterval":"2","BannerRefreshTime":"7,5"})");
    // The wish is withdrawn and made again after the new values came, so this second ShowBanner
    // runs with the unreadable "7,5" in place.
    b->HideBanner(true);
    b->ShowBanner();
    // The value must be the 7.5 read earlier, not the 20 seconds used when there is no setting.
    EXPECT_FLOAT_EQ(b->refreshPeriod(), 7.5f);
    EXPECT_TRUE(h.log().Contains(Engine::LogType::Warning, "ostrel banner time refresh parse error: "));
}

TEST_F(MechanismTest, TheBannerIsSuspendedDuringAFullScreenAdvertAndComesBackAfterIt) {
    Start();
    auto* b = Make<BannerMechanism>("BannerMechanism");
    b->SetProvider(&provider);
    b->ShowBanner();
    ASSERT_TRUE(provider.bannerVisible);
    // What the facade does when a ready interstitial or video is asked for.
    for (Engine::Event<>* end : {&QBSDK::InterstitialCloseEvent, &QBSDK::InterstitialFailEvent, &QBSDK::VideoSuccessEvent,
                                 &QBSDK::VideoCancelEvent, &QBSDK::VideoFailEvent}) {
        b->SetFullscreenAdOnScreen(true);
        EXPECT_FALSE(provider.bannerVisible);
        EXPECT_FALSE(BannerMechanism::BannerOnScreen());
        // The wish and the display are separate states: the wish stays true while the banner is
        // off the screen, and that is what brings it back.
        EXPECT_TRUE(b->bannerShouldBeShowedNow());
        // Each of the five events has to end the suspension by itself, whatever the kind of
        // advert; one without a listener would leave the banner hidden.
        end->Invoke();
        EXPECT_TRUE(provider.bannerVisible);
        EXPECT_TRUE(BannerMechanism::BannerOnScreen());
    }

    // A hide by the game during the advert keeps the banner away afterwards.
    b->SetFullscreenAdOnScreen(true);
    // This hide clears the wish as well, so the end event that follows finds nothing to restore.
    b->HideBanner(true);
    QBSDK::VideoSuccessEvent.Invoke();
    EXPECT_FALSE(provider.bannerVisible);

    // A wish made during the advert is kept and honoured after it.
    b->SetFullscreenAdOnScreen(true);
    b->ShowBanner();
    // The request is recorded but the provider isn't shown yet, or the banner would appear during
    // the advert.
    EXPECT_FALSE(provider.bannerVisible);
    QBSDK::InterstitialCloseEvent.Invoke();
    EXPECT_TRUE(provider.bannerVisible);
}

// Here the test never calls SetFullscreenAdOnScreen: the interstitial and the banner mechanism
// have to arrange the suspension between themselves.
TEST_F(MechanismTest, ACrossPromotionInterstitialTakesTheBannerAwayAndBringsItBackOneFrameAfterItHid) {
    Start({{"OstrelInterstitialInterval", "1"}});
    auto* b = Make<BannerMechanism>("BannerMechanism");
    b->SetProvider(&provider);
    auto* m = Make<InterstitialMechanism>("InterstitialMechanism");
    m->Initialize();
    m->SetProvider(&provider);
    b->ShowBanner();
    ASSERT_TRUE(provider.bannerVisible);
    auto ad = std::dynamic_pointer_cast<ScriptedAd<Pelmark::CrossPromo::Interstitial>>(
        units[AdUnit::Interstitial]->handedOut.at(0));
    ad->autoHide = false;
    int closes = 0;
    m->CloseEvent.Add([&] { ++closes; });
    m->ShowInterstitial("level_end");
    h.Step(1);  // shown
    EXPECT_FALSE(provider.bannerVisible);
    ad->HideNow();
    // The banner waits for the frame that also reports the close, so it doesn't return from inside
    // the advert's own hide call.
    EXPECT_FALSE(provider.bannerVisible);
    h.Step(1);
    EXPECT_TRUE(provider.bannerVisible);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(ad->destroyed);
    // Differs from the rewarded mechanism, which has its replacement ready as soon as the result
    // is out.
    EXPECT_FALSE(m->HasCpInterstitial());  // the next request prepares one
}

// ShowBanner without a provider leaves the request in a queue. Once a provider is set, the queue
// must notice it within 1.1 seconds and check the wish again before showing.
TEST_F(MechanismTest, AQueuedBannerWaitsForTheProviderAndRechecksTheWishWhenItComes) {
    Start();
    auto* b = Make<BannerMechanism>("BannerMechanism");
    b->ShowBanner();
    EXPECT_TRUE(b->bannerQueuedNow());
    h.StepSeconds(2.5);  // no provider yet: it keeps waiting, nothing crashes
    EXPECT_TRUE(b->bannerQueuedNow());
    b->SetProvider(&provider);
    h.StepSeconds(1.1);
    EXPECT_FALSE(b->bannerQueuedNow());
    EXPECT_TRUE(provider.bannerVisible);
    EXPECT_TRUE(BannerMechanism::BannerOnScreen());

    // Hidden by the game before the provider came: nothing shows.
    Start();
    ScriptedProvider& late = provider;
    // `late` is the same object as `provider`; the reset clears the show count left by the first
    // half, on which the last check depends.
    late = ScriptedProvider{};
    auto* b2 = Make<BannerMechanism>("BannerMechanism");
    b2->ShowBanner();
    b2->HideBanner(true);
    b2->SetProvider(&late);
    // Longer than the 1.1 seconds that were enough above, so a banner that was still queued would
    // have appeared by now.
    h.StepSeconds(1.5);
    EXPECT_FALSE(late.bannerVisible);
    // A count of zero also rules out a banner that was shown briefly and hidden again.
    EXPECT_EQ(late.bannerShows, 0);
}

}  // namespace
}  // namespace SdkTests
