#include <gtest/gtest.h>

#include "Receivers.h"
#include "engine/scene/GameObject.h"
#include "engine/runtime/Time.h"
#include "platform/testing/PlatformHarness.h"

namespace {

using namespace Platform;
using PlatformTests::Receiver;
using Names = std::vector<std::string>;

class SdkFakes : public ::testing::Test {
protected:
    PlatformHarness h;
    // The name is the address a fake sends to, so it has to match the receiver name that the SDK
    // in question uses or was given.
    Receiver* Object(const std::string& name) { return Engine::GameObject::Create(name)->AddComponent<Receiver>(); }
    // Asks the harness each time, so no reference to a device is held across h.Restart.
    Device& d() { return h.device(); }
};

TEST_F(SdkFakes, AnalyticsRecordsTypedBundlesAndAnswersTheInstanceIdByMessage) {
    Receiver* manager = Object(IFirebaseAnalytics::kReceiver);
    // Gives one parameter each of string, floating-point and integer type; the checks below expect
    // the journal to hold the last two as numbers, not text.
    d().analytics().LogEvent("ad_impression", {{"ad_platform", std::string("MoPub")}, {"value", 0.5}, {"n", int32_t(3)}});
    auto entry = h.journal().Last("com.tollane.sdk.firebase.core.Analytics", "logEvent");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->args[1]["value"], 0.5);
    EXPECT_EQ(entry->args[1]["n"], 3);
    EXPECT_EQ(h.fakes().analytics.events.back().parameters.size(), 3u);

    d().analytics().GetAppInstanceId();
    EXPECT_TRUE(manager->got.empty());
    // Steps exactly the profile's delay, so an answer even one frame late would fail the next
    // assertion.
    h.Step(d().profile().answerFrames);
    ASSERT_EQ(manager->Methods(), Names{"AppInstanceIdReceived"});
    EXPECT_EQ(manager->got[0].argument, d().profile().appInstanceId);

    // A failed request still answers by message instead of staying silent. If nothing came, back()
    // would still be the first answer, with the profile's instance id.
    h.fakes().analytics.ScriptNext("GetAppInstanceId", Script::Fail());
    d().analytics().GetAppInstanceId();
    h.Step(5);
    EXPECT_EQ(manager->got.back().argument, "");
}

TEST_F(SdkFakes, RemoteConfigFetchScriptsDecideTheMessageAndTheValuesRead) {
    Receiver* config = Object(IRemoteConfig::kReceiver);
    h.fakes().remoteConfig.values = {{"SHOW_BANNER", "false"}};
    ASSERT_TRUE(d().remoteConfig().GetInstance());
    d().remoteConfig().Initialize(3600);
    // Both calls answer later, and their messages arrive in call order. Until the fetch lands,
    // values already set on the fake stay hidden from GetRemoteConfigs.
    d().remoteConfig().Fetch();
    EXPECT_TRUE(d().remoteConfig().GetRemoteConfigs().empty());  // nothing fetched yet
    h.Step(5);
    EXPECT_EQ(config->Methods(), (Names{"OnInitializeSucceeded", "OnFetchSucceeded"}));
    auto values = d().remoteConfig().GetRemoteConfigs();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].value, "false");

    // Scripts for the same call queue up: the first Fetch below takes Fail and the second takes
    // Never. Only one message joins the two already received, which makes 3.
    h.fakes().remoteConfig.ScriptNext("Fetch", Script::Fail());
    h.fakes().remoteConfig.ScriptNext("Fetch", Script::Never());
    d().remoteConfig().Fetch();
    d().remoteConfig().Fetch();
    h.Step(50);
    EXPECT_EQ(config->Methods().back(), "OnFetchFailed");
    EXPECT_EQ(config->got.size(), 3u);

    h.fakes().remoteConfig.ScriptNext("GetRemoteConfigs", Script::Throw());
    EXPECT_THROW(d().remoteConfig().GetRemoteConfigs(), NativeException);
}

TEST_F(SdkFakes, ProfileOfAFailingOrSilentRemoteConfiguration) {
    // Here the profile decides the outcome and no script is set, so it holds from the moment the
    // device restarts.
    for (const char* fetch : {"fail", "never"}) {
        DeviceProfile profile;
        profile.remoteConfigFetch = fetch;
        h.Restart(profile);
        Receiver* config = Object(IRemoteConfig::kReceiver);
        d().remoteConfig().Fetch();
        h.Step(10);
        EXPECT_EQ(config->Methods(), std::string(fetch) == "fail" ? Names{"OnFetchFailed"} : Names{}) << fetch;
        // The next pass makes another object with the same name. Leaving this one would put two in
        // the scene, and the message could go to the old receiver.
        Engine::Object::DestroyImmediate(config->gameObject());
    }
}

TEST_F(SdkFakes, AttributionDeliversConversionDataToItsReceiverLateOrNever) {
    Receiver* provider = Object("AppsFlyerProvider");
    // The last argument names the object that gets the conversion data, so it must equal the name
    // of the receiver made above.
    d().attribution().InitSdk("devkey", "", "AppsFlyerProvider");
    EXPECT_EQ(d().attribution().GetAppsFlyerId(), "");
    // Due at frame 700: the 600 steps below must bring nothing, and the next 100 complete the
    // wait.
    h.fakes().attribution.ScriptNext("StartSdk", Script::Late(700));
    d().attribution().StartSdk();
    // The id is available as soon as StartSdk returns, long before the conversion data arrives.
    EXPECT_FALSE(d().attribution().GetAppsFlyerId().empty());
    h.Step(600);  // 10 s: the caller's time-out
    EXPECT_TRUE(provider->got.empty());
    h.Step(100);
    ASSERT_EQ(provider->Methods(), Names{"onConversionDataSuccess"});
    EXPECT_EQ(nlohmann::json::parse(provider->got[0].argument)["af_status"], "Organic");

    DeviceProfile silent;
    // With no conversion data in the profile, StartSdk sends nothing at all. The receiver keeps
    // its earlier message, so its count must stay at 1.
    silent.conversionData.reset();
    h.Restart(silent);
    d().attribution().InitSdk("devkey", "", "AppsFlyerProvider");
    d().attribution().StartSdk();
    h.Step(100);
    EXPECT_EQ(provider->got.size(), 1u);
}

TEST_F(SdkFakes, SocialSdkInitCompletesLaterOrNever) {
    int completions = 0;
    // The callback captures the local counter by reference, so it must not run after the test body
    // ends.
    d().socialSdk().Init("fb-app", "en_US", [&] { ++completions; });
    EXPECT_FALSE(d().socialSdk().IsInitialized());
    h.Step(5);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(d().socialSdk().IsInitialized());

    // The second Init never completes, so the counter has to stay at the 1 left by the first.
    h.fakes().socialSdk.ScriptNext("Init", Script::Never());
    d().socialSdk().Init("fb-app", "en_US", [&] { ++completions; });
    h.Step(100);
    EXPECT_EQ(completions, 1);
}

TEST_F(SdkFakes, AndroidProbesAnswerFromTheProfileOrThrow) {
    DeviceProfile profile;
    profile.installedPackages = {"com.facebook.lite"};
    profile.hmsOnly = true;
    profile.systemProperties = {{"ro.build.version.sdk", "33"}};
    h.Restart(profile);
    // Only packages listed in the profile have a launch intent: the lite package is listed, the
    // other is not.
    EXPECT_TRUE(d().activity().HasLaunchIntentForPackage("com.facebook.lite"));
    EXPECT_FALSE(d().activity().HasLaunchIntentForPackage("com.facebook.katana"));
    EXPECT_TRUE(d().deviceUtils().IsHmsOnly());
    EXPECT_EQ(d().deviceUtils().GetAndroidSystemProperty("ro.build.version.sdk"), "33");
    EXPECT_EQ(d().deviceUtils().GetAndroidSystemProperty("unknown"), "");
    EXPECT_EQ(d().activity().GetDisplayMetrics().xdpi, profile.xdpi);
    // The probe returns its result directly, so a scripted failure surfaces as an exception at the
    // call, with no step needed.
    h.fakes().activity.ScriptNext("GetDisplayMetrics", Script::Throw());
    EXPECT_THROW(d().activity().GetDisplayMetrics(), NativeException);
    d().activity().StartActivity("android.settings.WIFI_SETTINGS");
    EXPECT_EQ(h.journal().Last("android.app.Activity", "startActivity")->args[0], "android.settings.WIFI_SETTINGS");
}

TEST_F(SdkFakes, CrashReportingThrowingModeStillJournalsTheCall) {
    // The journal counts the attempt although the call throws, while the fake's messages list
    // stays empty because the message never got through. A test that needs to know what was
    // delivered must look at the fake, not the journal.
    h.fakes().crashReporting.ScriptNext("LogMessage", Script::Throw("bridge down"));
    EXPECT_THROW(d().crashReporting().LogMessage("stack"), NativeException);
    d().crashReporting().SetCustomKey("QBSDK Version", "1.27.1");
    // An integer value must stay a number in the journal, next to the text value of the first key.
    d().crashReporting().SetCustomKey("count", 3);
    EXPECT_EQ(h.journal().Count("com.tollane.sdk.firebase.FCrashlytics", "logMessage"), 1u);
    EXPECT_TRUE(h.fakes().crashReporting.messages.empty());
    auto keys = h.journal().Calls("com.tollane.sdk.firebase.FCrashlytics", "setCustomKey");
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].args[1], "1.27.1");
    EXPECT_EQ(keys[1].args[1], 3);
}

TEST_F(SdkFakes, PushTokenArrivesAtThePluginsReceiver) {
    // Takes the receiver's name from the interface, so the test follows whichever name the plugin
    // reports.
    Receiver* receiver = Object(d().pushMessaging().ReceiverName());
    d().pushMessaging().FetchToken();
    h.Step(5);
    ASSERT_EQ(receiver->Methods(), Names{"OnTokenFetchSucceeded"});
    EXPECT_EQ(receiver->got[0].argument, d().profile().pushToken);
}

/// Records the MoPub events in order, with frames.
struct MoPubLog {
    // Runs parallel to frames: the event at index i happened in frames[i]. Adding to one without
    // the other would break the frame checks.
    std::vector<std::string> events;
    std::vector<int64_t> frames;
    void Add(const std::string& e) {
        events.push_back(e);
        frames.push_back(Engine::Time::frameCount());
    }
    // The listeners capture this object's address and are not removed here, so the log must not be
    // moved or copied, and no event may fire once it is gone.
    explicit MoPubLog(MoPubEvents& ev) {
        ev.SdkInitialized.Add([this](std::string) { Add("initialized"); });
        ev.RewardedVideoLoaded.Add([this](std::string) { Add("loaded"); });
        ev.RewardedVideoFailed.Add([this](std::string, std::string) { Add("load failed"); });
        ev.RewardedVideoShown.Add([this](std::string) { Add("shown"); });
        ev.RewardedVideoReceivedReward.Add([this](std::string, std::string, float) { Add("reward"); });
        ev.RewardedVideoClosed.Add([this](std::string) { Add("closed"); });
        ev.RewardedVideoFailedToPlay.Add([this](std::string, std::string) { Add("failed to play"); });
        // An impression without publisher revenue is logged as "?", which makes a comparison with
        // the expected sequence fail.
        ev.ImpressionTracked.Add([this](std::string, ImpressionData d) { Add(d.publisherRevenue ? "impression" : "?"); });
        ev.InterstitialLoaded.Add([this](std::string) { Add("interstitial loaded"); });
        ev.InterstitialShown.Add([this](std::string) { Add("interstitial shown"); });
        ev.InterstitialDismissed.Add([this](std::string) { Add("interstitial dismissed"); });
        ev.InterstitialFailed.Add([this](std::string, std::string) { Add("interstitial failed"); });
    }
};

TEST_F(SdkFakes, MoPubRewardedVideoPlaysOutItsOutcomeAFrameApart) {
    MoPubLog log(d().moPub().Events());
    d().moPub().InitializeSdk({"rewarded-unit", 70, {}});
    d().moPub().RequestRewardedVideo("rewarded-unit");
    EXPECT_TRUE(log.events.empty());
    h.Step(3);
    EXPECT_TRUE(d().moPub().HasRewardedVideo("rewarded-unit"));
    d().moPub().ShowRewardedVideo("rewarded-unit");
    // Showing uses up the loaded video at once, before any step; another show needs a new request.
    EXPECT_FALSE(d().moPub().HasRewardedVideo("rewarded-unit"));
    h.Step(10);
    EXPECT_EQ(log.events, (Names{"initialized", "loaded", "shown", "impression", "reward", "closed"}));
    // Index 2 is "shown", 4 is "reward" and 5 is "closed". If the video shows in frame 20, the
    // reward must come in 21 and the close in 22.
    EXPECT_EQ(log.frames[4], log.frames[2] + 1);
    EXPECT_EQ(log.frames[5], log.frames[2] + 2);
}

TEST_F(SdkFakes, MoPubOutcomesFromTheProfile) {
    struct Case {
        const char* outcome;
        bool fill;
        Names events;
    };
    // In the last case there is no fill, so the load fails and the show has nothing to play; the
    // "rewarded" outcome is never reached.
    const Case cases[] = {
        {"cancelled", true, {"loaded", "shown", "impression", "closed"}},
        {"failed", true, {"loaded", "failed to play"}},
        {"rewarded", false, {"load failed", "failed to play"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        DeviceProfile profile;
        // The profile takes fill first and outcome second, the reverse of the order in Case.
        profile.rewarded = {c.fill, c.outcome};
        h.Restart(profile);
        // Built after the restart, so that the listeners are attached to the events of the device
        // now in use.
        MoPubLog log(d().moPub().Events());
        d().moPub().RequestRewardedVideo("u");
        h.Step(3);
        d().moPub().ShowRewardedVideo("u");
        h.Step(10);
        EXPECT_EQ(log.events, c.events);
    }
}

TEST_F(SdkFakes, MoPubInterstitialIsDismissedAfterItShows) {
    MoPubLog log(d().moPub().Events());
    d().moPub().ShowInterstitialAd("i");  // nothing loaded
    d().moPub().RequestInterstitialAd("i");
    h.Step(3);
    d().moPub().ShowInterstitialAd("i");
    h.Step(5);
    // The first show had nothing loaded and gives "interstitial failed"; the request after it
    // still loads and shows normally, so a failed show does not block later ones.
    EXPECT_EQ(log.events, (Names{"interstitial failed", "interstitial loaded", "interstitial shown", "impression",
                                 "interstitial dismissed"}));
}

TEST_F(SdkFakes, IronSourceOffersAVideoAfterInitAndAgainAfterEachShow) {
    auto& ev = d().ironSource().Events();
    Names log;
    ev.RewardedVideoAvailabilityChanged.Add([&](bool a) { log.push_back(a ? "available" : "unavailable"); });
    ev.RewardedVideoOpened.Add([&] { log.push_back("opened"); });
    // The placement given to ShowRewardedVideo comes back with the reward, so showing "Home" logs
    // "rewarded Home".
    ev.RewardedVideoRewarded.Add([&](std::string p) { log.push_back("rewarded " + p); });
    ev.RewardedVideoClosed.Add([&] { log.push_back("closed"); });
    ev.ImpressionDataReady.Add([&](ImpressionData) { log.push_back("impression"); });
    d().ironSource().Init("app-key");
    h.Step(3);
    ASSERT_TRUE(d().ironSource().IsRewardedVideoAvailable());
    d().ironSource().ShowRewardedVideo("Home");
    h.Step(10);
    // The first "available" follows Init. The show then takes the offer away, plays through to
    // "closed", and a new offer follows without another Init or load call.
    EXPECT_EQ(log, (Names{"available", "unavailable", "opened", "impression", "rewarded Home", "closed", "available"}));
    // Capping is set straight on the fake and read back at once, with no step between.
    h.fakes().ironSource.cappedPlacements.insert("Home");
    EXPECT_TRUE(d().ironSource().IsRewardedVideoPlacementCapped("Home"));
}

TEST_F(SdkFakes, HuaweiAdsAnswerByMessagesToItsProxy) {
    Receiver* proxy = Object("HuaweiProxy");
    ASSERT_TRUE(d().huaweiAds().GetInstance());
    // The first argument names the object that will receive the answers, so it must match the
    // proxy created above.
    d().huaweiAds().Initialize("HuaweiProxy", "i", "r", "b");
    d().huaweiAds().LoadInterstitial();
    // The load answers only after some frames, so the steps must come before ShowInterstitial.
    h.Step(3);
    d().huaweiAds().ShowInterstitial();
    h.Step(5);
    EXPECT_EQ(proxy->Methods(), (Names{"OnInterstitialLoaded", "OnInterstitialShown", "OnInterstitialClosed"}));
}

}  // namespace
