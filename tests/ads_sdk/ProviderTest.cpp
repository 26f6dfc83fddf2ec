// The mediation providers over the SDK fakes: load retries on real time, the
// rewarded close with and without a reward, refused and stuck interstitial
// shows, the banner slot, the MoPub configuration, impressions, and the
// IronSource differences.
#include <gtest/gtest.h>

#include <map>

#include "ads_sdk/Ads/AdImpressionTracker.h"
#include "ads_sdk/Ads/HuaweiAdsService.h"
#include "ads_sdk/Ads/IronSourceProvider.h"
#include "ads_sdk/Ads/MoPubProvider.h"
#include "ads_sdk/Firebase/FirebaseBinding.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Time.h"
#include "engine/scene/GameObject.h"
#include "platform/testing/PlatformHarness.h"

namespace SdkTests {
namespace {

using namespace Tollane::Quilbo;

// Builds a property list in which each value becomes a string node, with the keys in the map's
// sorted order. Keys and values go in as they are, without escaping, so they must hold no XML
// markup characters.
std::string Plist(const std::map<std::string, std::string>& values) {
    std::string body;
    for (const auto& [key, value] : values) body += "<key>" + key + "</key><string>" + value + "</string>";
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" + body + "</dict></plist>";
}

/// What a provider raised, in order, each with the real time it came at.
struct Recorder {
    // The two lists grow together in Note, so an index means the same event in both, and
    // `times.back()` is the time of the last event noted.
    std::vector<std::string> events;
    std::vector<float> times;
    void Note(const std::string& what) {
        events.push_back(what);
        times.push_back(Engine::Time::realtimeSinceStartup());
    }
    // Compares the whole text. An event raised with a placement has to be asked for with it:
    // "VideoFail:upgrade" is counted, "VideoFail" alone gives 0.
    int Count(const std::string& what) const { return int(std::count(events.begin(), events.end(), what)); }
    // The handlers keep a pointer to this recorder, so it must stay at its address for as long as
    // the provider can raise events. The fixture empties it in place for that reason and does not
    // make a new one.
    void Attach(IAdsProvider& p) {
        p.AdFailEvent.Add([this] { Note("AdFail"); });
        p.EndOfAdEvent.Add([this] { Note("EndOfAd"); });
        p.InterstitialCachedSuccessfulEvent.Add([this] { Note("InterstitialCached"); });
        p.InterstitialCachedFailEvent.Add([this] { Note("InterstitialCachedFail"); });
        p.InterstitialDisplayEvent.Add([this](const std::string& place) { Note("InterstitialDisplay:" + place); });
        p.VideoCachedSuccessfulEvent.Add([this] { Note("VideoCached"); });
        p.VideoCachedFailEvent.Add([this] { Note("VideoCachedFail"); });
        p.VideoDisplayEvent.Add([this](const std::string& place) { Note("VideoDisplay:" + place); });
        p.VideoSuccessEvent.Add([this] { Note("VideoSuccess"); });
        p.VideoFailEvent.Add([this](const std::string& place) { Note("VideoFail:" + place); });
        p.VideoCaneceledEvent.Add([this] { Note("VideoCanceled"); });
        p.BannerShowEvent.Add([this] { Note("BannerShow"); });
        p.BannerHideEvent.Add([this] { Note("BannerHide"); });
        p.BannerIsNotShownEvent.Add([this] { Note("BannerIsNotShown"); });
    }
};

/// The text of an analytics parameter ("" when absent or not text).
std::string Param(const Platform::FakeFirebaseAnalytics::LoggedEvent& event, const std::string& key) {
    // The first parameter with the name decides. If its value is not text the answer is "" at
    // once, and no later parameter of the same name is looked at.
    for (const auto& [name, value] : event.parameters)
        if (name == key) return std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : "";
    return "";
}

class ProviderTest : public testing::Test {
protected:
    void SetUp() override { FirebaseBinding::SetConsent(true); }
    // The file is written before the restart, so whatever starts afterwards meets the new values.
    // A provider made before this call must not be used after it.
    void Settings(const std::map<std::string, std::string>& values) {
        h.world().WriteAsset("Resources/Android/AndroidConfiguration.plist", Plist(values));
        Restart();
    }
    // The order matters: the consent is given again only after the world has restarted, and the
    // recorder is emptied last, so that events raised while the old world goes down do not count
    // in the new one.
    void Restart() {
        h.world().Restart();
        FirebaseBinding::SetConsent(true);
        recorder = {};
    }
    // Attaches the recorder before the consent and Initialize, so no event of the start-up is
    // lost. The three ids are the rewarded, the interstitial and the banner unit, in that order.
    // Without `autoCache` a rewarded video is still loaded, but tests that need an interstitial
    // start with it on.
    MoPubProvider* StartMoPub(bool autoCache = true) {
        auto* object = Engine::GameObject::Create("MoPubProvider");
        auto* provider = object->AddComponent<MoPubProvider>();
        recorder.Attach(*provider);
        provider->SetConsent(true);
        provider->Initialize({"unit-r", "unit-i", "unit-b"}, autoCache);
        // An EXPECT, because gtest's ASSERT macros cannot be used in a method that returns a
        // value. The limit is counted in frames: 30 are half a second.
        EXPECT_TRUE(h.StepUntil([&] { return h.fakes().moPub.initialized; }, 30));
        return provider;
    }
    Platform::FakeMoPub& moPub() { return h.fakes().moPub; }

    Platform::PlatformHarness h;
    Recorder recorder;
};

TEST_F(ProviderTest, FailedLoadsRetryAfterZeroTwoAndFourSecondsOfRealTimeAndASuccessResetsTheWait) {
    // The scripted answers are used up in order, one for each request: three failures, a success,
    // then a fifth that fails and is kept for the second half. They are queued before the start
    // because the first request goes out during it.
    for (int i = 0; i < 3; ++i) moPub().ScriptNext("RequestRewardedVideo", Platform::Script::Fail("NO_FILL"));
    moPub().ScriptNext("RequestRewardedVideo", Platform::Script::Succeed());
    moPub().ScriptNext("RequestRewardedVideo", Platform::Script::Fail("NO_FILL"));
    // The game runs at a slow time scale: the waits are real time all the same.
    Engine::Time::SetTimeScale(0.25f);
    std::vector<float> requests;
    int seen = 0;
    StartMoPub(false);
    // The condition runs once a frame and notes the time when the call count has grown. The 900
    // frames are 15 s, against the little more than 6 s that the waits of 0, 2 and 4 s add up to.
    ASSERT_TRUE(h.StepUntil(
        [&] {
            int calls = moPub().CallCount("RequestRewardedVideo");
            for (; seen < calls; ++seen) requests.push_back(Engine::Time::realtimeSinceStartup());
            // The fourth request is seen before its answer, so the count alone would end the wait
            // too early; the success has to be in as well.
            return calls >= 4 && recorder.Count("VideoCached") == 1;
        },
        900));
    Engine::Time::SetTimeScale(1);
    ASSERT_EQ(requests.size(), 4u);
    const float answer = 2.0f / 60.0f;  // the fake answers two frames after a call
    // Even a wait of zero costs a frame: two frames for the answer and one for the retry make 3 /
    // 60 = 0.05 s between the requests.
    EXPECT_NEAR(requests[1] - requests[0], answer + 1.0f / 60, 0.02);      // 0 s
    EXPECT_NEAR(requests[2] - requests[1], answer + 2.0f, 0.04);           // 2 s
    EXPECT_NEAR(requests[3] - requests[2], answer + 4.0f, 0.04);           // 4 s
    EXPECT_EQ(recorder.Count("VideoCachedFail"), 3);

    // After the success the count starts again: the next failure retries at once.
    auto* provider = Engine::GameObject::Find("MoPubProvider")->GetComponent<MoPubProvider>();
    // With the fake's ready set emptied the provider finds no video, so the question below has to
    // start the fifth request.
    moPub().videosReady.clear();
    EXPECT_FALSE(provider->IsVideoAvailable("p"));  // starts a load, which fails
    // The fifth request fails after two frames and the sixth follows about a frame later, so six
    // frames are enough. If the old count had gone on, the wait would be seconds long and the
    // calls would still stand at 5.
    h.Step(6);
    EXPECT_EQ(moPub().CallCount("RequestRewardedVideo"), 6);
}

TEST_F(ProviderTest, ARewardedCloseReportsSuccessOrCancelOneFrameAndOneSecondAfterTheClose) {
    struct Case {
        const char* outcome;
        bool lateReward;  // the reward callback comes half a second after the close
        const char* expected;
        int canceled;
    };
    // The second and third case have the same outcome. Only the reward sent by hand half a second
    // after the close turns the cancel into a success, which shows that the provider does not
    // judge at the moment of the close.
    for (const Case& c : {Case{"rewarded", false, "VideoSuccess", 0}, Case{"cancelled", false, "VideoCanceled", 1},
                          Case{"cancelled", true, "VideoSuccess", 0}}) {
        SCOPED_TRACE(std::string(c.outcome) + (c.lateReward ? " with a late reward" : ""));
        Restart();
        // The counts are stored preferences. Without this the show count of the second case would
        // read 2 where exactly 1 is expected.
        Engine::PlayerPrefs::DeleteAll();
        moPub().outcomes.rewarded = c.outcome;
        auto* provider = StartMoPub(false);
        ASSERT_TRUE(h.StepUntil([&] { return recorder.Count("VideoCached") == 1; }, 30));
        // A negative time means "not closed yet"; the wait below ends as soon as the close handler
        // has written a real one.
        float closedAt = -1;
        int64_t closedFrame = -1;
        moPub().Events().RewardedVideoClosed.Add([&](std::string) {
            closedAt = Engine::Time::realtimeSinceStartup();
            closedFrame = Engine::Time::frameCount();
        });
        provider->ShowVideo("continue");
        // The flag and the stored count are both set inside ShowVideo, before a single frame has
        // passed.
        EXPECT_TRUE(provider->IsVideoShowed());
        EXPECT_EQ(Engine::PlayerPrefs::GetInt(AdsProviderBase::kShowedVideoKey), 1);
        ASSERT_TRUE(h.StepUntil([&] { return closedAt >= 0; }, 30));
        // The video no longer counts as on screen once it has closed, although its result is still
        // a second away.
        EXPECT_FALSE(provider->IsVideoShowed());
        if (c.lateReward) {
            h.StepSeconds(0.5);
            moPub().Events().RewardedVideoReceivedReward.Invoke("unit-r", "", 1.0f);
        }
        ASSERT_TRUE(h.StepUntil([&] { return recorder.Count(c.expected) == 1; }, 120));
        // The second runs from the close and not from the reward: a reward at 0.5 s does not put
        // the result off to 1.5 s. The upper bound leaves six frames of slack.
        EXPECT_GE(recorder.times.back() - closedAt, 1.0f);
        EXPECT_LT(recorder.times.back() - closedAt, 1.1f);
        EXPECT_GT(Engine::Time::frameCount(), closedFrame + 1);
        // Exactly one of the two results comes. A late reward must not add a success to a cancel
        // already reported.
        EXPECT_EQ(recorder.Count("VideoSuccess") + recorder.Count("VideoCanceled"), 1);
        EXPECT_EQ(recorder.Count("VideoDisplay:continue"), 1);
        EXPECT_EQ(Engine::PlayerPrefs::GetInt(AdsProviderBase::kCanceledVideoKey), c.canceled);
        // The next video was asked for after the close.
        EXPECT_GE(moPub().CallCount("RequestRewardedVideo"), 2);
    }
}

TEST_F(ProviderTest, AVideoThatFailsToPlayOrIsMissingFailsOneFrameLaterWithThePlacement) {
    // A default answers each request, retries included, so no video can become ready. A single
    // scripted failure would be followed by a retry that might fill.
    moPub().SetDefault("RequestRewardedVideo", Platform::Script::Fail("NO_FILL"));
    auto* provider = StartMoPub(false);
    provider->ShowVideo("upgrade");
    EXPECT_EQ(recorder.Count("VideoFail:upgrade"), 0);  // never inside the call
    h.Step(1);
    EXPECT_EQ(recorder.Count("VideoFail:upgrade"), 1);
    // A video that was missing was never on screen, so it leaves the stored count alone.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(AdsProviderBase::kShowedVideoKey), 0);

    // The second half needs the opposite start: a video that loads and is ready, but fails when it
    // is played.
    Restart();
    moPub().outcomes.rewarded = "failed";
    provider = StartMoPub(false);
    ASSERT_TRUE(h.StepUntil([&] { return recorder.Count("VideoCached") == 1; }, 30));
    provider->ShowVideo("continue");
    ASSERT_TRUE(h.StepUntil([&] { return recorder.Count("VideoFail:continue") == 1; }, 30));
    EXPECT_FALSE(provider->IsVideoShowed());
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(AdsProviderBase::kShowedVideoKey), 0);  // counted, then taken back
}

TEST_F(ProviderTest, ASecondShowWhileAnInterstitialIsOnScreenIsRefusedWithAFailureOneFrameLater) {
    // Starts with automatic caching, so the interstitial is loaded without being asked for.
    auto* provider = StartMoPub();
    ASSERT_TRUE(h.StepUntil([&] { return recorder.Count("InterstitialCached") == 1; }, 30));
    moPub().ScriptNext("ShowInterstitialAd", Platform::Script::Never());  // the advert stays on screen
    ASSERT_TRUE(provider->IsInterstitialReady("level_end"));
    provider->ShowAdWithLocation("level_end");
    // The unit is marked ready again by hand. Otherwise the second show could be refused for want
    // of a loaded advert, and the test would not prove that the first one blocks it.
    moPub().interstitialsReady.insert("unit-i");
    provider->ShowAdWithLocation("level_end");
    EXPECT_EQ(recorder.Count("AdFail"), 0);
    h.Step(1);
    EXPECT_EQ(recorder.Count("AdFail"), 1);
    // The refused show never reached the SDK: the one call is that of the first show.
    EXPECT_EQ(moPub().CallCount("ShowInterstitialAd"), 1);

    // No closing callback ever comes: the guard ends the show, and the next one may go.
    h.StepSeconds(AdsProviderBase::kShowGuardSeconds + 0.1);
    // The guard ends the show as a normal close. The game gets EndOfAd, so a flow that waits for
    // the end goes on, and AdFail stays at the one refusal.
    EXPECT_EQ(recorder.Count("EndOfAd"), 1);
    EXPECT_TRUE(h.log().Contains(Engine::LogType::Warning, "no closing callback"));
    ASSERT_TRUE(h.StepUntil([&] { return provider->IsInterstitialReady("level_end"); }, 30));
    provider->ShowAdWithLocation("level_end");
    ASSERT_TRUE(h.StepUntil([&] { return recorder.Count("EndOfAd") == 2; }, 30));
    // Only the last show was displayed. The stuck one sent no callback at all, and the refused one
    // was not started.
    EXPECT_EQ(recorder.Count("InterstitialDisplay:level_end"), 1);
    EXPECT_EQ(recorder.Count("AdFail"), 1);
}

TEST_F(ProviderTest, TheBannerHiddenWhileLoadingStaysHiddenAndAWantedBannerThatFailsRetriesWithTheGrowingWait) {
    auto* provider = StartMoPub(false);
    provider->ShowBanner();
    provider->HideBanner();  // while the banner loads
    // BannerShow tells that the banner has arrived, even though the game no longer wants it.
    // Whether it is seen is read from the fake's visible set.
    ASSERT_TRUE(h.StepUntil([&] { return recorder.Count("BannerShow") == 1; }, 30));
    EXPECT_TRUE(moPub().bannersLoaded.count("unit-b"));
    EXPECT_FALSE(moPub().bannersVisible.count("unit-b"));  // hidden at once when it arrived
    h.Step(2);
    EXPECT_EQ(recorder.Count("BannerHide"), 1);
    provider->ShowBanner();
    EXPECT_TRUE(moPub().bannersVisible.count("unit-b"));
    // The banner hidden before is kept loaded, so showing it again needs no second request.
    EXPECT_EQ(moPub().CallCount("RequestBanner"), 1);

    // A wanted banner that never fills is asked for again after 0, 2, 4 ... s, not once a frame.
    Restart();
    moPub().SetDefault("RequestBanner", Platform::Script::Fail("NO_FILL"));
    provider = StartMoPub(false);
    provider->ShowBanner();
    // Seven seconds end a second after the fourth request, which goes out at about 0 + 0 + 2 + 4 =
    // 6 s.
    h.StepSeconds(7);
    EXPECT_EQ(moPub().CallCount("RequestBanner"), 4);  // at about 0, 0, 2 and 6 s
    EXPECT_EQ(recorder.Count("BannerIsNotShown"), 4);
    // Hidden by the game between two attempts: the pending retry asks for nothing.
    provider->HideBanner();
    // Long enough to take in a next wait of 8 s, counted from the failure at about 6 s.
    h.StepSeconds(10);
    EXPECT_EQ(moPub().CallCount("RequestBanner"), 4);
}

TEST_F(ProviderTest, TheConfigurationAddsOnlyNetworksWhoseSettingsAreAllSetAndMapsTheLogLevel) {
    Settings({{"MP_LOG_LEVEL", "Debug"},
              {"AdColony_appId", "colony"},  // no zone ids: left out
              {"AppLovin_id", "lovin"},
              {"ChartBoost_id", "cb"},
              {"ChartBoost_signature", "sig"},
              {"Vungle_id", ""}});
    Platform::MoPubSdkConfiguration c = MoPubConfigurator::Build("unit-r");
    EXPECT_EQ(c.adUnitId, "unit-r");
    EXPECT_EQ(c.logLevel, 20);
    // Four networks are named but two remain. AdColony has only one of its settings, and Vungle's
    // id is there but empty, which counts as not set.
    ASSERT_EQ(c.networks.size(), 2u);
    // The indexes rest on the order in which the configurator adds the networks, so moving its
    // calls changes this test too.
    EXPECT_EQ(c.networks[0].adapterClass, "com.mopub.mobileads.AppLovinAdapterConfiguration");
    EXPECT_EQ(c.networks[0].settings, (std::map<std::string, std::string>{{"sdk_key", "lovin"}}));
    EXPECT_EQ(c.networks[1].adapterClass, "com.mopub.mobileads.ChartboostAdapterConfiguration");
    // The keys of the settings are translated to the names the adapter wants: ChartBoost_id
    // becomes appId and ChartBoost_signature becomes appSignature.
    EXPECT_EQ(c.networks[1].settings, (std::map<std::string, std::string>{{"appId", "cb"}, {"appSignature", "sig"}}));
    // The log texts are matched letter by letter, spelling included, so changing the text in the
    // configurator means changing it here.
    EXPECT_TRUE(h.log().Contains("MoPubConfiguration :: AddAppLovinIfPossible"));
    EXPECT_TRUE(h.log().Contains(
        "MoPubConfiguration :: AddProividerIfPossible :: com.mopub.mobileads.ChartboostAdapterConfiguration"));
    EXPECT_FALSE(h.log().Contains("AdColonyAdapterConfiguration"));

    // The names are compared with their case: "Info" gives 30, while "info" gives the same 70 as
    // an empty setting.
    for (const auto& [text, level] : std::vector<std::pair<std::string, int>>{{"Info", 30}, {"Debug", 20}, {"info", 70}, {"", 70}}) {
        Settings({{"MP_LOG_LEVEL", text}});
        EXPECT_EQ(MoPubConfigurator::LogLevel(), level) << text;
    }
}

TEST_F(ProviderTest, AnImpressionReachesTheTrackerAndTheAnalyticsEvent) {
    auto* provider = StartMoPub();
    ASSERT_TRUE(h.StepUntil([&] { return recorder.Count("InterstitialCached") == 1; }, 30));
    provider->ShowAdWithLocation("level_end");
    ASSERT_TRUE(h.StepUntil([&] { return recorder.Count("EndOfAd") == 1; }, 30));
    // The record is taken from the tracker by pointer and from the front of its list, so both must
    // be known to exist before the lines below.
    ASSERT_NE(provider->impressionTracker(), nullptr);
    ASSERT_EQ(provider->impressionTracker()->impressionList().size(), 1u);
    const auto& record = provider->impressionTracker()->impressionList().front();
    EXPECT_EQ(record["ad_mediation"], "MoPub");
    EXPECT_EQ(record["adunit_id"], "unit-i");
    EXPECT_EQ(record["server_version"], "v1");
    EXPECT_EQ(record["appsflyer_id"], "");  // no attribution runs here
    EXPECT_NEAR(provider->impressionTracker()->lifetimeRevenue(), 0.01, 1e-9);
    const auto& events = h.fakes().analytics.events;
    // Looked up by name, as showing an advert may log other events before this one.
    auto it = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.name == "ad_impression"; });
    ASSERT_NE(it, events.end());
    EXPECT_EQ(Param(*it, "ad_platform"), "MoPub");
    EXPECT_EQ(Param(*it, "ad_format"), "Fullscreen");
    EXPECT_EQ(Param(*it, "ad_unit_name"), "unit-i");
    EXPECT_EQ(Param(*it, "currency"), "USD");
    // The show went through the SDK with the interstitial unit and the next one was loaded.
    EXPECT_GE(moPub().CallCount("RequestInterstitialAd"), 2);
}

TEST_F(ProviderTest, IronSourceSendsItsSegmentAndConsentAndTreatsCappedPlacementsAsNotReady) {
    // The segment is sent during Initialize, so the counts and the source must be stored before
    // it. With 8 shown and 2 cancelled the share is 2 * 100 / 8 = 25.
    Engine::PlayerPrefs::SetInt(AdsProviderBase::kShowedVideoKey, 8);
    Engine::PlayerPrefs::SetInt(AdsProviderBase::kCanceledVideoKey, 2);
    Engine::PlayerPrefs::SetString("QBSDK_ad_source", "Face book_ads-int");
    auto* provider = Engine::GameObject::Create("IronSourceProvider")->AddComponent<IronSourceProvider>();
    recorder.Attach(*provider);
    provider->SetConsent(false);
    provider->Initialize({"is-key"}, true);
    auto& is = h.fakes().ironSource;
    EXPECT_EQ(is.segment.at("CancelPercent"), "25");
    // The version's dots are spelled out as words, and the source below loses its space,
    // underscore and hyphen: "Face book_ads-int" arrives as "Facebookadsint".
    EXPECT_EQ(is.segment.at("QBSDKVersion"), "1dot27dot1");
    EXPECT_EQ(is.segment.at("RAMMemory"), "4096");
    EXPECT_EQ(is.segment.at("AdSource"), "Facebookadsint");
    EXPECT_EQ(is.segment.at("FbInstalled"), "FALSE");
    EXPECT_EQ(is.consent, false);
    // The flag is the opposite of the consent and is sent as text: consent false gives "true", and
    // the later change to true gives "false".
    EXPECT_EQ(is.metaData.at("do_not_sell"), "true");
    ASSERT_TRUE(h.StepUntil([&] { return recorder.Count("InterstitialCached") == 1 && recorder.Count("VideoCached") == 1; }, 30));
    // Set only after both adverts have loaded, so that the placement alone makes the difference
    // between ready and not ready.
    is.cappedPlacements = {"capped"};
    EXPECT_TRUE(provider->IsInterstitialReady("level_end"));
    EXPECT_FALSE(provider->IsInterstitialReady("capped"));
    EXPECT_TRUE(provider->IsVideoAvailable("continue"));
    EXPECT_FALSE(provider->IsVideoAvailable("capped"));

    provider->SetConsent(true);  // a later change reaches the SDK
    EXPECT_EQ(is.consent, true);
    EXPECT_EQ(is.metaData.at("do_not_sell"), "false");

    // A rewarded video through IronSource: display, then success a second after the close.
    provider->ShowVideo("continue");
    ASSERT_TRUE(h.StepUntil([&] { return recorder.Count("VideoSuccess") == 1; }, 200));
    EXPECT_EQ(recorder.Count("VideoDisplay:continue"), 1);
    const auto& events = h.fakes().analytics.events;
    // No interstitial is shown in this test, so the first impression found is that of the video.
    auto it = std::find_if(events.begin(), events.end(), [](const auto& e) { return e.name == "ad_impression"; });
    ASSERT_NE(it, events.end());
    EXPECT_EQ(Param(*it, "ad_platform"), "ironSource");
    // The two receivers use different spellings: "ironSource" in the analytics event, "IronSource"
    // in the tracker's record.
    EXPECT_EQ(provider->impressionTracker()->impressionList().front()["ad_mediation"], "IronSource");
}

TEST_F(ProviderTest, TheCancelShareIsZeroWithoutCountsAndAtMostAHundred) {
    // With nothing shown the share is 0 even after 3 cancels, so there is no division by zero. 1
    // of 4 gives 25, and 5 of 3 would be 166 but is held at 100.
    for (const auto& [showed, canceled, percent] :
         std::vector<std::tuple<int, int, int>>{{0, 0, 0}, {5, 0, 0}, {0, 3, 0}, {4, 1, 25}, {3, 5, 100}, {3, 3, 100}}) {
        Engine::PlayerPrefs::SetInt(AdsProviderBase::kShowedVideoKey, showed);
        Engine::PlayerPrefs::SetInt(AdsProviderBase::kCanceledVideoKey, canceled);
        EXPECT_EQ(IronSourceProvider::CancelPercent(), percent) << showed << " " << canceled;
    }
}

TEST_F(ProviderTest, HuaweiAnswersByMessagesAndWaitsHalfASecondBeforeTheNextInterstitial) {
    // This service takes its units from the settings, which is why Initialize below gets an empty
    // list of ids.
    Settings({{"HUAWEI_ADS_INTERSTITIAL_ID", "hw-i"}, {"HUAWEI_ADS_VIDEO_ID", "hw-v"}, {"HUAWEI_ADS_BANNER_ID", "hw-b"},
              {"HUAWEI_ADS_TEST_MODE", "True"}});
    auto* provider = Engine::GameObject::Create("HuaweiAdsService")->AddComponent<HuaweiAdsService>();
    recorder.Attach(*provider);
    provider->SetConsent(true);
    provider->Initialize({}, true);
    auto& hw = h.fakes().huaweiAds;
    // The proxy is the name under which the game object was created above, so the two have to
    // change together.
    EXPECT_EQ(hw.proxy, "HuaweiAdsService");
    EXPECT_TRUE(hw.testMode);
    EXPECT_EQ(hw.consent, true);
    ASSERT_TRUE(h.StepUntil([&] { return recorder.Count("InterstitialCached") == 1 && recorder.Count("VideoCached") == 1; }, 30));
    provider->ShowAdWithLocation("level_end");
    ASSERT_TRUE(h.StepUntil([&] { return recorder.Count("EndOfAd") == 1; }, 30));
    EXPECT_EQ(recorder.Count("InterstitialDisplay:level_end"), 1);
    // Read in the frame that saw the close, before the pause is over. After 0.4 s nothing new may
    // have been asked for; after 0.6 s in all there must be exactly one more load.
    const int loads = hw.CallCount("LoadInterstitial");
    h.StepSeconds(0.4);
    EXPECT_EQ(hw.CallCount("LoadInterstitial"), loads);
    h.StepSeconds(0.2);
    EXPECT_EQ(hw.CallCount("LoadInterstitial"), loads + 1);
    provider->ShowVideo("continue");
    ASSERT_TRUE(h.StepUntil([&] { return recorder.Count("VideoSuccess") == 1; }, 200));
}

}  // namespace
}  // namespace SdkTests
