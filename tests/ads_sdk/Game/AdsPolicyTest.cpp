// The advert policy: when it starts, banners by game state, the ordered steps
// of interstitial pacing, rewarded videos, and the wrappers it talks through.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads_sdk/Game/AdsConfig.h"
#include "ads_sdk/Game/GameAdsTypes.h"
#include "ads_sdk/QBSDK.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Clock.h"
#include "game_framework/GameController.h"
#include "game_framework/upgrades/AdvertAccess.h"
#include "gameplay/progression/LevelChunks.h"
#include "gameplay/progression/WorldsConfigs.h"
#include "platform/testing/PlatformHarness.h"
#include "tests/ads_sdk/Game/Fakes.h"
#include "tests/gameplay/progression/ProgressionContent.h"
#include "ui/windows/Buttons.h"
#include "ui/windows/InterstitialUILocker.h"

namespace {

using AdsGameTest::FakeAds;
using AdsGameTest::FakeRemote;
using GameCore::GameController;
using GameCore::GameState;
using GameCore::Monetization::AdsEvent;
using GamePlay::Analytics::RemoteConfig;
using GamePlay::Monetization::AdsConfig;
using GamePlay::Monetization::VideoAdConfig;
using Dependency = AdsConfig::AdIntervalDependency;
using VideoType = AdsConfig::VideoAdEnum;
using Scenes::Flarnow::Scripts::LevelChunks::LevelChunksController;

// Fixture holding one AdsConfig between two hand-driven fakes: remote decides when and how the
// fetch ends, and ads records what the policy asks for. A test changes fields of config, calls
// Start(), then moves game state, clock or frames and reads the counters in ads. The defaults set
// in SetUp let adverts through, so a test only has to change the condition it is about.
class PolicyTest : public ::testing::Test {
protected:
    // Declared first, so the harness exists before the other members are built and outlives them
    // when the fixture is torn down.
    Platform::PlatformHarness h;
    std::shared_ptr<FakeRemote> remote = std::make_shared<FakeRemote>();
    std::shared_ptr<FakeAds> ads = std::make_shared<FakeAds>();
    AdsConfig* config = nullptr;

    void SetUp() override {
        // World W has two levels: index 0 is the first level, where the chunk count gates adverts,
        // and index 1 is the one a test moves to when it needs a level without that gate.
        ProgressionTest::WriteContent(h.world(), {{"W", {{"W_L1", 3}, {"W_L2", 1}}, true}});
        // The fake source must be in place before Start(), because the policy starts on the
        // outcome of this source's fetch.
        RemoteConfig::SetSource(remote);
        config = Engine::ScriptableObject::CreateInstance<AdsConfig>();
        config->showBannerOnFirstSession = true;
        config->showInterstitialOnFirstSession = true;
        config->bannerGameStates = {GameState::BUILD};
        config->interstitialGameStates = {GameState::GAME_OVER};
        config->showInterstitialDelay = 0;
        config->interstitialPlacement = "level_end";
        config->videoAdsConfigs = {{"rewarded_continue", VideoType::RewardMultiplier},
                                   {"rewarded_upgrade", VideoType::Upgrade1}};
        // A first-level count of 2 already allows adverts, so 5 keeps that gate open for tests
        // that don't set their own count.
        LevelChunksController::SetTotalChunkCompleteCount(5);
    }

    /// The policy on the fake advert side, its remote fetch ended as asked.
    void Start(bool fetched = true) {
        AdsConfig::Use(config);
        AdsConfig::adsSDK = ads;
        // The fetch ends after adsSDK is set, so whatever the started policy asks for lands in the
        // fake. With fetched false the policy stays unstarted until the test calls Succeed() or
        // Fail() itself.
        if (fetched) remote->Succeed();
    }

    /// One eligible attempt; whether it asked for an interstitial.
    bool Attempt() {
        // Compares sizes rather than testing for an empty list, so several attempts in one test
        // can be judged separately.
        size_t before = ads->interstitials.size();
        config->ShowInterstitial();
        // The request goes out after showInterstitialDelay, 0 in this fixture, and these frames
        // give it time to arrive before the list is read.
        h.Step(2);
        return ads->interstitials.size() > before;
    }

    void Advance(double seconds) { h.world().clock().Advance(seconds); }
};

// ---- start and banners ----

TEST_F(PolicyTest, BeforeTheFirstFetchEndsNoBannerAndNoInterstitialWhateverTheState) {
    Start(false);
    GameController::Instance().SetGameState(GameState::BUILD);
    GameController::Instance().SetGameState(GameState::GAME_OVER);
    h.Step(5);
    EXPECT_EQ(ads->bannersShown, 0);
    EXPECT_TRUE(ads->interstitials.empty());
    EXPECT_FALSE(config->Started());
}

// Fail() delivers no values, so SHOW_BANNER=false is not yet applied and the BUILD state still
// shows a banner. The later Succeed() overwrites showBanner on a policy that is already running.
TEST_F(PolicyTest, AFailedFetchStartsThePolicyOnItsOwnValuesAndALaterSuccessStillAppliesTheOverrides) {
    remote->values["SHOW_BANNER"] = "false";
    Start(false);
    remote->Fail();
    EXPECT_TRUE(config->Started());
    GameController::Instance().SetGameState(GameState::BUILD);
    EXPECT_EQ(ads->bannersShown, 1);
    remote->Succeed();
    EXPECT_TRUE(config->RemoteApplied());
    EXPECT_FALSE(config->showBanner);
}

TEST_F(PolicyTest, TheBannerFollowsTheStatesAndIsHiddenEverywhereElse) {
    Start();
    GameController::Instance().SetGameState(GameState::BUILD);
    EXPECT_EQ(ads->bannersShown, 1);
    GameController::Instance().SetGameState(GameState::GAMEPLAY);
    EXPECT_EQ(ads->bannersHidden, 1);
    EXPECT_EQ(ads->bannersShown, 1);
}

// Calls ShowBanner() directly without Start(), so each row tests that method's own conditions. The
// review row is held back because reviewModeAppVersion equals the application version "1.0"; "0"
// matches nothing here. Each row changes one condition, with the counter reset so that shown is 1
// or 0 per row.
TEST_F(PolicyTest, BannersAreHeldBackByReviewVersionFirstSessionAndTheSwitch) {
    struct Case {
        const char* name;
        std::string reviewVersion;
        bool onFirstSession;
        bool showBanner;
        int shown;
    };
    for (const Case& c : std::vector<Case>{{"allowed", "0", true, true, 1},
                                           {"running version under review", "1.0", true, true, 0},
                                           {"first session", "0", false, true, 0},
                                           {"switched off", "0", true, false, 0}}) {
        SCOPED_TRACE(c.name);
        Engine::Application::SetIdentity("com.tollane.flarnow", "1.0", "Flarnow");
        config->reviewModeAppVersion = c.reviewVersion;
        config->showBannerOnFirstSession = c.onFirstSession;
        config->showBanner = c.showBanner;
        ads->bannersShown = 0;
        AdsConfig::adsSDK = ads;
        config->ShowBanner();
        EXPECT_EQ(ads->bannersShown, c.shown);
    }
}

// In the first level a count of 1 is too few and 2 is enough. The count then drops to 0 before
// moving to level index 1, so the final true can come only from the level, not from chunks left
// over.
TEST_F(PolicyTest, InAWorldsFirstLevelAdvertsWaitForTheChunkCountElsewhereNot) {
    Start();
    auto* levels = Scenes::Flarnow::Scripts::World::WorldsConfigs::Instance()->CurrentWorld()->GetLevelsConfig();
    LevelChunksController::SetTotalChunkCompleteCount(1);
    EXPECT_FALSE(config->CanShowAds());
    LevelChunksController::SetTotalChunkCompleteCount(2);
    EXPECT_TRUE(config->CanShowAds());
    LevelChunksController::SetTotalChunkCompleteCount(0);
    levels->SetNextLevel(1);
    EXPECT_TRUE(config->CanShowAds());
}

// ---- interstitial pacing ----

struct PacingStep {
    double advance;  ///< seconds passed before the attempt
    bool shown;
};
// One pacing rule set with the attempts made under it. A time or calls of 0 switches that rule
// off; dependency is the raw enum value, 0 for "or" and 1 for "and", kept as an int so that a
// value outside the enum's meanings can be tried too.
struct PacingCase {
    const char* name;
    float time;
    int calls;
    int dependency;
    std::vector<PacingStep> steps;
};

// In the first row, attempt 1 has its 61 s but is only the first of 2 calls; attempt 2 meets both
// rules and shows. Attempts 3 to 5 come too soon after it, whatever their count, and attempt 6
// passes after another 61 s. Under "or", attempt 2 shows on the count alone with no time passed,
// and attempt 3 on the time alone. A count rule of 0 doesn't satisfy "or" while a time rule is
// set: with 30 s, the attempt at 0 s is refused.
TEST_F(PolicyTest, InterstitialPacingFollowsTheCountRuleTheTimeRuleAndHowTheyCombine) {
    const std::vector<PacingCase> cases = {
        {"60 s and every 2nd (the defaults): the count and the time must both be met",
         60, 2, 1, {{61, false}, {0, true}, {0, false}, {0, false}, {0, false}, {61, true}}},
        {"or: either rule is enough", 60, 2, 0, {{0, false}, {0, true}, {61, true}}},
        {"no time rule: every 3rd attempt", 0, 3, 1, {{0, false}, {0, false}, {0, true}, {0, false}, {0, false}, {0, true}}},
        {"no rule at all: every attempt", 0, 0, 0, {{0, true}, {0, true}}},
        {"no count rule: only the time", 30, 0, 0, {{0, false}, {31, true}, {0, false}, {31, true}}},
        {"an unknown combination never shows", 60, 2, 5, {{61, false}, {0, false}, {61, false}}},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        config->timeBetweenInterstitial = c.time;
        config->callsBetweenInterstitals = c.calls;
        config->adIntervalDependency = static_cast<Dependency>(c.dependency);
        // All rows share one config, so it is started once, after the first row's values are in
        // place.
        if (!config->Started()) Start();
        // Restarts both the count and the time measurement; without it, calls and seconds from the
        // previous row would shift the attempts that show in this one.
        config->ResetInterstitialCounter(c.time);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("attempt " + std::to_string(i + 1));
            Advance(c.steps[i].advance);
            EXPECT_EQ(Attempt(), c.steps[i].shown);
        }
    }
}

// Reads interstitialsDisplayTries to see how far an attempt got: still 0 means it ended before the
// count rule, 1 means it reached it. Each row blocks one earlier step and then undoes it, so the
// next row meets only its own obstacle.
TEST_F(PolicyTest, EachEarlierStepEndsTheAttemptBeforeTheCountRuleAdvances) {
    config->timeBetweenInterstitial = 0;
    config->callsBetweenInterstitals = 2;
    Start();
    struct Case {
        const char* name;
        std::function<void()> set;
        std::function<void()> undo;
    };
    const std::vector<Case> cases = {
        {"too few chunks", [] { LevelChunksController::SetTotalChunkCompleteCount(0); },
         [] { LevelChunksController::SetTotalChunkCompleteCount(5); }},
        {"interstitials switched off", [this] { config->showInterstitial = false; }, [this] { config->showInterstitial = true; }},
        {"first session", [this] { config->showInterstitialOnFirstSession = false; },
         [this] { config->showInterstitialOnFirstSession = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        config->interstitialsDisplayTries = 0;
        c.set();
        EXPECT_FALSE(Attempt());
        EXPECT_EQ(config->interstitialsDisplayTries, 0);
        c.undo();
    }
    // The steps after the count rule let it advance.
    config->vintorNewInterestialSystem = true;
    EXPECT_FALSE(Attempt());
    EXPECT_EQ(config->interstitialsDisplayTries, 1);
}

// The success event sets omitNextInterstitial, and the next attempt uses the flag up. With both
// pacing rules off, that flag is the only thing that can refuse the first attempt, and the second
// one shows.
TEST_F(PolicyTest, ACompletedRewardedVideoSkipsTheNextAttemptWithoutAdvancingTheCount) {
    config->timeBetweenInterstitial = 0;
    config->callsBetweenInterstitals = 0;
    Start();
    config->ShowVideoAd(VideoType::RewardMultiplier, nullptr, nullptr, nullptr);
    ads->Raise(AdsEvent::VideoSuccessEvent);
    EXPECT_TRUE(config->omitNextInterstitial);
    EXPECT_FALSE(Attempt());
    EXPECT_FALSE(config->omitNextInterstitial);
    EXPECT_TRUE(Attempt());
}

// No frame is stepped here: the forced show reaches the advert side within the call itself, unlike
// ShowInterstitial(), which waits for its delay.
TEST_F(PolicyTest, TheForcedShowIgnoresPacingButNotTheSwitches) {
    Start();  // 60 s and every 2nd: pacing would refuse now
    config->IterestalShowVintor();
    EXPECT_EQ(ads->interstitials, std::vector<std::string>{"level_end"});
    config->showInterstitial = false;
    config->IterestalShowVintor();
    EXPECT_EQ(ads->interstitials.size(), 1u);
}

// With a delay of 0.5 s, the first 0.3 s step leaves the request pending and the second, at 0.6 s,
// passes it. InterstitialWillShow() has to be true from the call until the request goes out, since
// that is the span in which input is blocked. The notice is reached through InstallGameAdverts(),
// undone at the end.
TEST_F(PolicyTest, TheInterstitialIsAskedForAfterTheDelayWhileTheLockerBlocksInput) {
    GamePlay::Monetization::InstallGameAdverts();
    config->timeBetweenInterstitial = 0;
    config->callsBetweenInterstitals = 0;
    config->showInterstitialDelay = 0.5f;
    Start();
    config->ShowInterstitial();
    const UI::IInterstitialNotice* notice = UI::InterstitialUILocker::Policy();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->InterstitialWillShow());
    h.StepSeconds(0.3);
    EXPECT_TRUE(ads->interstitials.empty());
    h.StepSeconds(0.3);
    EXPECT_EQ(ads->interstitials.size(), 1u);
    EXPECT_FALSE(notice->InterstitialWillShow());
    GamePlay::Monetization::UninstallGameAdverts();
}

// Entering GAME_OVER only schedules a check for a later frame. Here BUILD replaces it before any
// frame runs, so the check finds a state outside interstitialGameStates; the second GAME_OVER is
// left standing for 4 frames and gives one request.
TEST_F(PolicyTest, AStateLeftBeforeTheDeferredCheckAttemptsNoInterstitial) {
    config->timeBetweenInterstitial = 0;
    config->callsBetweenInterstitals = 0;
    Start();
    GameController::Instance().SetGameState(GameState::GAME_OVER);
    GameController::Instance().SetGameState(GameState::BUILD);
    h.Step(4);
    EXPECT_TRUE(ads->interstitials.empty());
    GameController::Instance().SetGameState(GameState::GAME_OVER);
    h.Step(4);
    EXPECT_EQ(ads->interstitials.size(), 1u);
}

// The time rule must count running time, not the difference between two wall-clock readings. After
// the hour's step back such a difference would be far below zero and would refuse interstitials
// for about an hour, though 61 s have really passed against the default 60.
TEST_F(PolicyTest, AWallClockSetBackDoesNotHoldInterstitialsBack) {
    config->callsBetweenInterstitals = 0;
    Start();
    auto& clock = h.world().clock();
    clock.SetUtcNow(clock.UtcNow() - Engine::TimeSpan::FromHours(1));
    Advance(61);
    EXPECT_TRUE(Attempt());
}

// Each attempt registers its own handlers, so two attempts without a display leave 2 registrations
// of the same event. Removing a handler takes away a single registration, so the cleanup has to go
// on until none is left; one remaining would fire again on the next interstitial.
TEST_F(PolicyTest, TheInterstitialHandlersMuteWhileShownAndLeaveEveryRegistration) {
    config->timeBetweenInterstitial = 0;
    config->callsBetweenInterstitals = 0;
    Start();
    EXPECT_TRUE(Attempt());
    EXPECT_TRUE(Attempt());  // the first one failed: its handlers stay until the next display
    EXPECT_EQ(ads->Listeners(AdsEvent::InterstitialDisplayEvent), 2u);
    ads->Raise(AdsEvent::InterstitialDisplayEvent);
    ads->Raise(AdsEvent::InterstitialCloseEvent);
    EXPECT_EQ(ads->Listeners(AdsEvent::InterstitialDisplayEvent), 0u);
    EXPECT_EQ(ads->Listeners(AdsEvent::InterstitialCloseEvent), 0u);
}

// ---- rewarded videos ----

struct Calls {
    std::vector<std::string> order;
    std::function<void()> Record(const char* what) {
        return [this, what] { order.push_back(what); };
    }
};

// The policy answers inside the call: "failed" is recorded without a frame step, and no placement
// is requested from the advert side.
TEST_F(PolicyTest, ARewardedVideoThatIsNotReadyShowsTheMessageAndFails) {
    Start();
    ads->ready = false;
    config->videoNotAvailableMessage = "no video";
    config->videoNotAvailableMessageDuration = 3;
    Calls calls;
    config->ShowVideoAd(VideoType::RewardMultiplier, calls.Record("displayed"), calls.Record("success"),
                        calls.Record("failed"));
    EXPECT_EQ(calls.order, std::vector<std::string>{"failed"});
    EXPECT_EQ(GameCore::UI::InfoMessage::message, "no video");
    EXPECT_TRUE(ads->rewarded.empty());
}

// The start of the policy doesn't count as an earlier request, so the first video goes through at
// once. A request 1 s later is refused, yet its caller still gets "displayed" before "failed", so
// code waiting for either callback is released. The message is cleared first so that an empty text
// afterwards proves none was set.
TEST_F(PolicyTest, TheFirstRequestAfterStartIsShownAndOneTwoSecondsLaterIsRefusedSilently) {
    Start();
    Calls first;
    config->ShowVideoAd(VideoType::RewardMultiplier, first.Record("displayed"), first.Record("success"),
                        first.Record("failed"));
    EXPECT_EQ(ads->rewarded, std::vector<std::string>{"rewarded_continue"});
    ads->Raise(AdsEvent::VideoDisplayEvent);
    ads->Raise(AdsEvent::VideoSuccessEvent);
    EXPECT_EQ(first.order, (std::vector<std::string>{"displayed", "success"}));

    Advance(1);
    GameCore::UI::InfoMessage::message.clear();
    Calls second;
    config->ShowVideoAd(VideoType::Upgrade1, second.Record("displayed"), second.Record("success"),
                        second.Record("failed"));
    EXPECT_EQ(second.order, (std::vector<std::string>{"displayed", "failed"}));
    EXPECT_TRUE(GameCore::UI::InfoMessage::message.empty());
    EXPECT_EQ(ads->rewarded.size(), 1u);
}

// Cancel ends the first video as "failed 1" and must drop its handlers for all four events. If any
// stayed, the second video's events would also reach the first caller, and the listener counts
// would be 2 instead of 1. The 3 s wait puts the second request past the span in which it would be
// refused.
TEST_F(PolicyTest, AfterAVideoEndedTheNextVideosEventsReachEachHandlerOnce) {
    Start();
    Calls calls;
    config->ShowVideoAd(VideoType::RewardMultiplier, nullptr, nullptr, calls.Record("failed 1"));
    ads->Raise(AdsEvent::VideoCancelEvent);
    Advance(3);
    config->ShowVideoAd(VideoType::RewardMultiplier, calls.Record("displayed 2"), calls.Record("success 2"),
                        calls.Record("failed 2"));
    for (AdsEvent e : {AdsEvent::VideoDisplayEvent, AdsEvent::VideoSuccessEvent, AdsEvent::VideoCancelEvent,
                       AdsEvent::VideoFailEvent})
        EXPECT_EQ(ads->Listeners(e), 1u);
    ads->Raise(AdsEvent::VideoDisplayEvent);
    ads->Raise(AdsEvent::VideoSuccessEvent);
    EXPECT_EQ(calls.order, (std::vector<std::string>{"failed 1", "displayed 2", "success 2"}));
    EXPECT_EQ(ads->Listeners(AdsEvent::VideoSuccessEvent), 0u);
}

// Called directly, the policy fails an unready video inside the call. Through the framework
// interface the same answer must wait for a frame, so callers aren't re-entered from their own
// request. RandomCar has no entry in videoAdsConfigs and still gets its failure callback, in
// request order.
TEST_F(PolicyTest, TheFrameworkGetsEveryAnswerOfThePolicyOnALaterFrame) {
    GamePlay::Monetization::InstallGameAdverts();
    Start();
    ads->ready = false;
    GameCore::Ads::IRewardedVideos* videos = GameCore::Ads::RewardedVideos::Current();
    ASSERT_NE(videos, nullptr);
    Calls calls;
    videos->ShowVideoAd(VideoType::RewardMultiplier, calls.Record("displayed"), calls.Record("success"),
                        calls.Record("failed"));
    videos->ShowVideoAd(VideoType::RandomCar, nullptr, nullptr, calls.Record("no entry"));
    EXPECT_TRUE(calls.order.empty());
    h.Step(2);
    EXPECT_EQ(calls.order, (std::vector<std::string>{"failed", "no entry"}));
    GamePlay::Monetization::UninstallGameAdverts();
}

// ---- the wrappers ----

class Listener {
public:
    int calls = 0;
    void Called() { ++calls; }
};

// Handlers compare by target and method, so a newly built Handler removes one registered earlier.
// Each removal takes one registration: 2 added give 2 calls, after one removal the next event adds
// 1 to make 3, and after the second the count stays at 3. The third removal returns false as
// nothing is left.
TEST(AdsWrappers, TheSdkWrapperRelaysTheFacadeEventsAndRemovesByAFreshHandler) {
    Platform::PlatformHarness h;
    GameCore::Monetization::QBSDKAdsWrapper wrapper;
    Listener a;
    using Handler = GameCore::Monetization::IAdsSDK::Handler;
    wrapper.AddListener(AdsEvent::VideoSuccessEvent, Handler(&a, &Listener::Called));
    wrapper.AddListener(AdsEvent::VideoSuccessEvent, Handler(&a, &Listener::Called));
    Tollane::Quilbo::QBSDK::VideoSuccessEvent.Invoke();
    EXPECT_EQ(a.calls, 2);
    EXPECT_TRUE(wrapper.RemoveListener(AdsEvent::VideoSuccessEvent, Handler(&a, &Listener::Called)));
    Tollane::Quilbo::QBSDK::VideoSuccessEvent.Invoke();
    EXPECT_EQ(a.calls, 3);
    EXPECT_TRUE(wrapper.RemoveListener(AdsEvent::VideoSuccessEvent, Handler(&a, &Listener::Called)));
    EXPECT_FALSE(wrapper.RemoveListener(AdsEvent::VideoSuccessEvent, Handler(&a, &Listener::Called)));
    Tollane::Quilbo::QBSDK::VideoSuccessEvent.Invoke();
    EXPECT_EQ(a.calls, 3);
}

// The wrapper is swapped in after Start(), and the request goes to whatever adsSDK holds at that
// moment. Over 120 frames no callback arrives, and the success handler stays registered because no
// event came to end the video.
TEST_F(PolicyTest, WithTheEditorWrapperARewardedRequestIsAcceptedAndNeverCompletes) {
    Start();
    auto editor = std::make_shared<GameCore::Monetization::EditorAdsWrapper>();
    AdsConfig::adsSDK = editor;
    Calls calls;
    config->ShowVideoAd(VideoType::RewardMultiplier, calls.Record("displayed"), calls.Record("success"),
                        calls.Record("failed"));
    h.Step(120);
    EXPECT_TRUE(calls.order.empty());
    EXPECT_EQ(editor->ListenerCount(AdsEvent::VideoSuccessEvent), 1u);
}

}  // namespace

namespace {

// The inner block ends the harness on the project's assets before the second one starts, so the
// two AdsConfig assets don't meet. The second asset has an interval of -1: Instance() then returns
// null instead of a config with the value replaced, and the log names the offending field.
TEST(AdsConfigAsset, TheGamesAssetLoadsWithItsStatesAndVideosAndABadValueIsNamed) {
    {
        Platform::PlatformHarness h({}, Engine::TestWorld::Assets::Project);
        AdsConfig* config = AdsConfig::Instance();
        ASSERT_NE(config, nullptr);
        EXPECT_FALSE(config->bannerGameStates.empty());
        EXPECT_FALSE(config->interstitialGameStates.empty());
        ASSERT_NE(config->VideoConfig(VideoType::RewardMultiplier), nullptr);
        EXPECT_EQ(config->adIntervalDependency, Dependency::and_);
        EXPECT_NE(config->infoMessage.Get(), nullptr);
    }
    Platform::PlatformHarness h;
    h.world().WriteAsset("Resources/Configs/AdsConfig.json",
                         R"({"type": "GamePlay.Monetization.AdsConfig", "name": "AdsConfig",
                             "fields": {"timeBetweenInterstitial": -1, "adIntervalDependency": "or"}})");
    EXPECT_EQ(AdsConfig::Instance(), nullptr);
    EXPECT_TRUE(h.log().Contains("timeBetweenInterstitial"));
}

}  // namespace
