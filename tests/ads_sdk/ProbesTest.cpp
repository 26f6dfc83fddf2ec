// The analytics bridge (its wait for the consent, once-only events, bundles),
// the advert analytics tracker and the device probes.
#include <gtest/gtest.h>

#include "ads_sdk/Analytics/AnalyticsTracker.h"
#include "ads_sdk/Firebase/FirebaseBinding.h"
#include "ads_sdk/Probes/AndroidUtils.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Screen.h"
#include "platform/testing/PlatformHarness.h"

namespace SdkTests {
namespace {

using namespace Tollane::Quilbo;
// The harness journal is filtered by this class name, so the counts below cover every kind of call
// to the analytics bridge, not only events.
constexpr const char* kAnalytics = "com.tollane.sdk.firebase.core.Analytics";

// Gives the names in the order of sending, without parameters. The result is a copy, so a test
// calls this again to see events sent since.
std::vector<std::string> EventNames(Platform::PlatformHarness& h) {
    std::vector<std::string> names;
    for (const auto& e : h.fakes().analytics.events) names.push_back(e.name);
    return names;
}

TEST(FirebaseBinding, NothingLeavesBeforeTheConsentThenTheConsentGoesFirst) {
    // FirebaseBinding is used through static calls, so a new harness has to begin with no consent
    // given. A consent left over from another test would make the count below non-zero.
    Platform::PlatformHarness h;
    FirebaseBinding::LogEvent("first");
    FirebaseBinding::SetProperty("ad_network", "organic");
    FirebaseBinding::RequestAppInstanceId();
    EXPECT_EQ(h.journal().Count(kAnalytics), 0u);

    // The bridge waits for an answer, not for an approval: even a refusal releases the held calls.
    // That makes four, the consent followed by the three earlier calls in their original order.
    FirebaseBinding::SetConsent(false);
    auto calls = h.journal().Calls(kAnalytics);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].method, "setConsent");
    EXPECT_EQ(calls[0].args, nlohmann::json::array({false}));
    EXPECT_EQ(calls[1].method, "logEvent");
    EXPECT_EQ(calls[2].method, "setUserProperty");
    EXPECT_EQ(calls[3].method, "getAppInstanceId");

    // Later calls go at once; a later consent is passed on again.
    FirebaseBinding::LogEvent("second");
    FirebaseBinding::SetConsent(true);
    EXPECT_EQ(EventNames(h), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(h.fakes().analytics.consent, true);
}

TEST(FirebaseBinding, AOnceOnlyEventIsSentOncePerInstallation) {
    Platform::PlatformHarness h;
    FirebaseBinding::SetConsent(true);
    FirebaseBinding::LogEventOnce("no_tablet");
    FirebaseBinding::LogEventOnce("no_tablet");
    EXPECT_EQ(EventNames(h), (std::vector<std::string>{"no_tablet"}));
    // The mark is kept in the player preferences under "event_" + name + "_tracked", so the second
    // call is dropped because of a stored value.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("event_no_tablet_tracked"), 1);
}

// Of the eight entries, the null and the unsupported one are dropped and the other six keep their
// order, which puts "l" at index 3 and "f" at index 4. The value 1 << 40 doesn't fit into 32 bits,
// so a narrowed integer would be noticed.
TEST(FirebaseBinding, TheBundleKeepsSupportedValuesInOrderAndLeavesTheRestOut) {
    Platform::PlatformHarness h;
    FirebaseBinding::SetConsent(true);
    FirebaseBinding::LogEvent("ad", {{"s", std::string("x")},
                                     {"null", nullptr},
                                     {"b", true},
                                     {"i", int32_t{3}},
                                     {"odd", UnsupportedValue{"DateTime"}},
                                     {"l", int64_t{1} << 40},
                                     {"f", 0.5f},
                                     {"d", 0.25}});
    ASSERT_EQ(h.fakes().analytics.events.size(), 1u);
    const auto& bundle = h.fakes().analytics.events[0].parameters;
    std::vector<std::string> keys;
    for (const auto& [key, value] : bundle) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"s", "b", "i", "l", "f", "d"}));
    EXPECT_EQ(std::get<int64_t>(bundle[3].second), int64_t{1} << 40);
    // std::get throws when the variant holds another type, so this also proves that a float wasn't
    // widened to a double.
    EXPECT_EQ(std::get<float>(bundle[4].second), 0.5f);
}

TEST(FirebaseBinding, ADeviceWithoutGoogleServicesSendsNothing) {
    Platform::PlatformHarness h;
    // Set before the first call to the bridge. The zero count below includes the consent itself,
    // which isn't passed on either.
    h.fakes().deviceUtils.hmsOnly = true;
    FirebaseBinding::SetConsent(true);
    FirebaseBinding::LogEvent("ad");
    FirebaseBinding::SetProperty("campaign", "c");
    EXPECT_EQ(h.journal().Count(kAnalytics), 0u);
    EXPECT_TRUE(AndroidUtils::IsHmsOnly());
}

TEST(AndroidUtils, TheSettingForcesHuaweiServicesWithoutStartingTheSdk) {
    Platform::PlatformHarness h;
    h.world().WriteAsset("Resources/Android/AndroidConfiguration.plist",
                         R"(<?xml version="1.0"?><plist version="1.0"><dict><key>FORCE_HMS</key><string>TRUE</string>)"
                         R"(</dict></plist>)");
    // The fake device flag is left at its default here, so the positive answer is owed to the
    // property list. The upper-case "TRUE" has to be accepted.
    EXPECT_TRUE(AndroidUtils::IsHmsOnly());
    EXPECT_EQ(Engine::GameObject::Find("QBSDK"), nullptr);
}

TEST(AnalyticsTracker, DisplaysCountTowardsMilestonesAndBannersSendNothing) {
    Platform::PlatformHarness h;
    FirebaseBinding::SetConsent(true);
    AnalyticsTracker tracker;
    // Banners are left out of both the events and the stored count, otherwise they would shift the
    // milestones checked below.
    tracker.TrackDisplay(AdType::banner, "bottom");
    tracker.TrackFill(AdType::banner);
    tracker.TrackAdFail(AdType::banner, "bottom");
    EXPECT_TRUE(h.fakes().analytics.events.empty());
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(AnalyticsTracker::kDisplayedAdsCountKey), 0);

    tracker.TrackDisplay(AdType::rewarded, "upgrade");
    EXPECT_EQ(EventNames(h), (std::vector<std::string>{"ad", "ad_video"}));
    // This refers into the list of sent events, so it is read before further displays extend that
    // list. Parameters are checked by position: the advert type first, then the placement.
    const auto& ad = h.fakes().analytics.events[0].parameters;
    EXPECT_EQ(std::get<std::string>(ad[0].second), "rewarded");
    EXPECT_EQ(std::get<std::string>(ad[1].second), "upgrade");

    // One rewarded display plus these four makes five, so "ads_5" follows the fifth display's own
    // "ad" event and is the last name.
    for (int i = 0; i < 4; ++i) tracker.TrackDisplay(AdType::interstitial, "level");
    EXPECT_EQ(EventNames(h).back(), "ads_5");
    tracker.TrackDisplay(AdType::interstitial, "level");
    EXPECT_EQ(EventNames(h).back(), "ad");  // the sixth: no milestone
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(AnalyticsTracker::kDisplayedAdsCountKey), 6);

    tracker.TrackFill(AdType::interstitial);
    tracker.TrackAdFail(AdType::rewarded, "continue");
    EXPECT_EQ(EventNames(h).back(), "ad_fail");
    // Fill and failure send one event each, so the fill is the last but one.
    EXPECT_EQ(EventNames(h)[EventNames(h).size() - 2], "ad_fill");
}

// 4.14 by 5.52 inches gives a diagonal of 6.9, and 4.2 by 5.6 gives exactly 7.0, which already
// counts as a tablet. A zero density would make the quotient infinite, and a negative one would
// vanish in the squares, 4200 / -5 = -840, so both must be refused before the sum.
TEST(AndroidUtils, TheTabletTestMeasuresTheDiagonalAndIgnoresAZeroDensity) {
    Platform::PlatformHarness h;
    struct Case {
        float xdpi, ydpi;
        int width, height;
        bool tablet;
    };
    // 6.9 and 7.0 inch diagonals (a 3:4 screen at 100 dpi: 414x552 and 420x560 pixels).
    for (const Case& c : std::vector<Case>{{100, 100, 414, 552, false},
                                           {100, 100, 420, 560, true},
                                           {0, 100, 420, 560, false},
                                           {100, 0, 420, 560, false},
                                           {-5, 100, 4200, 5600, false}}) {
        // The pixel size is given to the metrics and to the engine's screen alike, so the two
        // can't contradict each other.
        h.fakes().activity.metrics = {c.xdpi, c.ydpi, c.width, c.height};
        Engine::Screen::SetResolution(c.width, c.height);
        EXPECT_EQ(AndroidUtils::IsTablet(), c.tablet) << c.xdpi << " " << c.ydpi << " " << c.width;
    }
    h.fakes().activity.ScriptNext("GetDisplayMetrics", Platform::Script::Throw());
    EXPECT_FALSE(AndroidUtils::IsTablet());
}

TEST(AndroidUtils, NoTabletIsSentOnceForAPhoneAndNeverForATablet) {
    Platform::PlatformHarness h;
    FirebaseBinding::SetConsent(true);
    AnalyticsTracker tracker;
    h.fakes().activity.metrics = {100, 100, 420, 560};
    Engine::Screen::SetResolution(420, 560);
    // The tablet comes first on purpose: this call must not store the once-only mark, or the phone
    // below would send nothing.
    tracker.TrackNoTablet();
    EXPECT_TRUE(h.fakes().analytics.events.empty());
    h.fakes().activity.metrics = {100, 100, 414, 552};
    Engine::Screen::SetResolution(414, 552);
    tracker.TrackNoTablet();
    tracker.TrackNoTablet();
    EXPECT_EQ(EventNames(h), (std::vector<std::string>{"no_tablet"}));
}

// "deu" shows that case is ignored; "usa" alone couldn't, since unknown and empty codes give US as
// well.
TEST(AndroidUtils, CountryCodesConvertByTheTable) {
    for (const auto& [iso3, iso2] : std::vector<std::pair<std::string, std::string>>{
             {"DEU", "DE"}, {"deu", "DE"}, {"TAJ", "TJ"}, {"SCG", "CS"}, {"TJK", "US"}, {"", "US"}, {"XYZ", "US"},
             {"GBR", "GB"}, {"usa", "US"}, {"ZWE", "ZW"}})
        EXPECT_EQ(ConvertISO3ToISO2(iso3), iso2) << iso3;
}

TEST(AndroidUtils, ProbesAnswerNoWhenTheirCallsFail) {
    Platform::PlatformHarness h;
    auto& whitelist = *Engine::GameObject::Create("WhitelistMechanism")->AddComponent<WhitelistMechanism>();
    EXPECT_FALSE(whitelist.IsFbInstalled());
    h.fakes().activity.installedPackages = {"com.facebook.lite"};
    EXPECT_TRUE(whitelist.IsFbInstalled());
    // SetDefault makes this call throw from now on, whereas ScriptNext affects a single call. The
    // package is still installed, so the negative answer comes from the failure alone.
    h.fakes().activity.SetDefault("HasLaunchIntentForPackage", Platform::Script::Throw());
    EXPECT_FALSE(whitelist.HasApp("com.facebook.lite"));

    auto& region = *Engine::GameObject::Create("DeviceRegionMechanism")->AddComponent<DeviceRegionMechanism>();
    h.fakes().deviceUtils.isoCountry = "fra";
    EXPECT_EQ(region.GetDeviceLocalization(), "FR");
    // The failed call gives US, the same fallback as an unknown code, and not the FR found a
    // moment before, so no earlier answer is reused.
    h.fakes().deviceUtils.ScriptNext("GetISOCountry", Platform::Script::Throw());
    EXPECT_EQ(region.GetDeviceLocalization(), "US");
}

}  // namespace
}  // namespace SdkTests
