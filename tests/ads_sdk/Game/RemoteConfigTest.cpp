// Remote values as the game reads them: typed reads that keep the default on
// missing, empty or unreadable text, in the invariant culture, and the
// policy's overrides applied once.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads_sdk/Game/AdsConfig.h"
#include "ads_sdk/Game/RemoteConfig.h"
#include "platform/testing/PlatformHarness.h"
#include "tests/ads_sdk/Game/Fakes.h"

namespace {

using AdsGameTest::FakeRemote;
using GamePlay::Analytics::RemoteConfig;
using GamePlay::Monetization::AdsConfig;

// GoogleTest builds a new fixture object for each test, so each one gets its own harness, log and
// fake source. RemoteConfig is read through static calls, so SetUp has to hand it this test's fake
// before any read. Tests fill remote->values first and call Succeed() to play the fetch that makes
// them readable.
class RemoteValuesTest : public ::testing::Test {
protected:
    Platform::PlatformHarness h;
    std::shared_ptr<FakeRemote> remote = std::make_shared<FakeRemote>();
    void SetUp() override { RemoteConfig::SetSource(remote); }
    bool Logged(const std::string& text) { return h.log().Contains(text); }
};

TEST_F(RemoteValuesTest, NumbersReadInTheInvariantCultureAndKeepTheDefaultOtherwise) {
    struct Case {
        std::string text;
        float expected;
        bool logged;
    };
    remote->Succeed();
    // Two kinds of kept default are told apart here. An empty text leaves 0.25 without a word,
    // while "0,5", "x" and "1e400" leave it and log. The comma is no decimal separator in the
    // invariant culture, and 1e400 is beyond the range of a float (about 3.4e38).
    for (const Case& c : std::vector<Case>{{"0.5", 0.5f, false},
                                           {"0,5", 0.25f, true},
                                           {"", 0.25f, false},
                                           {"x", 0.25f, true},
                                           {" 2 ", 2.0f, false},
                                           {"1e400", 0.25f, true}}) {
        SCOPED_TRACE("\"" + c.text + "\"");
        // Without this, the empty case would fail: its expected text ends right after "with value
        // ", so the line logged for "0,5" just before would match it too.
        h.log().Clear();
        remote->values["show_interstitial_delay"] = c.text;
        // The default is none of the parsed results (0.5 and 2), so a kept value can't be mistaken
        // for a read one.
        float value = 0.25f;
        RemoteConfig::GetRemoteValue("show_interstitial_delay", value);
        EXPECT_FLOAT_EQ(value, c.expected);
        EXPECT_EQ(Logged("Can't parse show_interstitial_delay with value " + c.text), c.logged);
    }
    // A fraction read into an int is refused, not cut to 0: the call returns false and count stays
    // 2.
    remote->values["Interstitial_ad_frequency_interval"] = "0.5";
    int count = 2;
    EXPECT_FALSE(RemoteConfig::GetRemoteValue("Interstitial_ad_frequency_interval", count));
    EXPECT_EQ(count, 2);
}

TEST_F(RemoteValuesTest, BoolsAreTrueOrFalseInAnyCaseAndEnumerationsANameOrANumber) {
    remote->Succeed();
    remote->values = {{"on", "TRUE"}, {"one", "1"}, {"dep name", "or"}, {"dep number", "0"}, {"dep bad", "maybe"}};
    bool on = false, one = false;
    EXPECT_TRUE(RemoteConfig::GetRemoteValue("on", on));
    EXPECT_TRUE(on);
    EXPECT_FALSE(RemoteConfig::GetRemoteValue("one", one));
    // The variable was false from the start, so this check alone can't show that "1" was refused.
    // The returned false and the log line do.
    EXPECT_FALSE(one);
    EXPECT_TRUE(Logged("Can't parse one with value 1"));
    for (const char* key : {"dep name", "dep number"}) {
        SCOPED_TRACE(key);
        // Starting from and_ makes the check below meaningful: both the name "or" and the number
        // "0" have to change the value to or_.
        auto dependency = AdsConfig::AdIntervalDependency::and_;
        EXPECT_TRUE(RemoteConfig::GetRemoteValue(key, dependency));
        EXPECT_EQ(dependency, AdsConfig::AdIntervalDependency::or_);
    }
    auto kept = AdsConfig::AdIntervalDependency::and_;
    EXPECT_FALSE(RemoteConfig::GetRemoteValue("dep bad", kept));
    EXPECT_EQ(kept, AdsConfig::AdIntervalDependency::and_);
}

TEST_F(RemoteValuesTest, BeforeTheFirstSuccessfulFetchEveryReadKeepsItsDefault) {
    // The fake already holds the value, but no fetch has succeeded, so the key counts as absent in
    // the typed read, in HasKey and in the string read.
    remote->values = {{"SHOW_BANNER", "false"}};
    bool show = true;
    EXPECT_FALSE(RemoteConfig::GetRemoteValue("SHOW_BANNER", show));
    EXPECT_TRUE(show);
    EXPECT_FALSE(RemoteConfig::HasKey("SHOW_BANNER"));
    EXPECT_EQ(RemoteConfig::GetRemoteValue("SHOW_BANNER"), "");
    remote->Succeed();
    EXPECT_TRUE(RemoteConfig::HasKey("SHOW_BANNER"));
}

TEST_F(RemoteValuesTest, ThePolicyAppliesEachOverrideOnceAtTheFirstSuccessfulFetch) {
    // The keys must stay exactly as spelled, including the space in "Interstitial_ad
    // _interval_dependency": the checks below hold only if the policy finds its values under these
    // names.
    remote->values = {{"Interstitial_ad_time_interval", "30.5"},
                      {"Interstitial_ad_frequency_interval", "4"},
                      {"Interstitial_ad _interval_dependency", "or"},
                      {"SHOW_BANNER", "false"},
                      {"SHOW_INTERSTITIAL", "False"},
                      {"REVIEW_MODE", "2.0"},
                      {"interstitial_first_session", "true"},
                      {"banners_first_session", "true"},
                      {"interstitial_freq_video_reset", "true"},
                      {"show_ads_since_chunk", "5"},
                      {"time_to_next_interstitial_after_reset", "12"},
                      {"show_interstitial_delay", "0,75"}};
    auto* config = Engine::ScriptableObject::CreateInstance<AdsConfig>();
    AdsConfig::Use(config);
    // The source already holds 30.5 here, so a value of 60 shows that Use alone applies nothing
    // and that the override waits for the fetch.
    EXPECT_FLOAT_EQ(config->timeBetweenInterstitial, 60);
    remote->Succeed();
    EXPECT_FLOAT_EQ(config->timeBetweenInterstitial, 30.5f);
    EXPECT_EQ(config->callsBetweenInterstitals, 4);
    EXPECT_EQ(config->adIntervalDependency, AdsConfig::AdIntervalDependency::or_);
    EXPECT_FALSE(config->showBanner);
    EXPECT_FALSE(config->showInterstitial);
    EXPECT_EQ(config->reviewModeAppVersion, "2.0");
    EXPECT_TRUE(config->showInterstitialOnFirstSession);
    EXPECT_TRUE(config->showBannerOnFirstSession);
    EXPECT_TRUE(config->rewardedVideoResetsInterstitialDelay);
    EXPECT_EQ(config->showAdsSinceChunk, 5);
    EXPECT_FLOAT_EQ(config->timeToNextInterstitialAfterReset, 12);
    EXPECT_FLOAT_EQ(config->showInterstitialDelay, 0.5f);  // "0,75" is not a number here
    EXPECT_TRUE(h.log().Contains("[AdsConfig] Remote Config red."));

    // The second successful fetch brings the opposite value, and showBanner stays false. A config
    // that followed each fetch would turn true here.
    remote->values["SHOW_BANNER"] = "true";
    remote->Succeed();
    EXPECT_FALSE(config->showBanner);
}

}  // namespace
