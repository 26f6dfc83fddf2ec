// The SDK settings: the property list read as text, the "TRUE" switches, the
// required keys, invariant numbers, and the shipped sample.
#include <gtest/gtest.h>

#include "ads_sdk/SdkSettings.h"
#include "engine/testing/TestWorld.h"

namespace SdkTests {
namespace {

using Tollane::Quilbo::MissingSettingError;
using Tollane::Quilbo::ParseInvariantDouble;
using Tollane::Quilbo::ParseInvariantInt;
using Tollane::Quilbo::SdkSettings;

// Takes the inside of the dictionary as raw XML, so a test can use any node type. The text begins
// with the XML declaration because nothing may stand before it, not even a line break.
std::string Plist(const std::string& body) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>)" +
           body + "</dict></plist>";
}

TEST(SdkSettings, EveryValueIsReadAsItsText) {
    // One entry of each node type. Whatever the type, the settings keep text, so the checks below
    // compare strings and not numbers or booleans.
    auto settings = SdkSettings::Parse(Plist(R"(
        <key>text</key><string>IS</string>
        <key>on</key><true/>
        <key>off</key><false/>
        <key>count</key><integer>42</integer>
        <key>negative</key><integer>-3</integer>
        <key>delay</key><real>0.5</real>
        <key>nested</key><dict><key>a</key><string>b</string></dict>
        <key>empty</key><string></string>)"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->Get("text"), "IS");
    EXPECT_EQ(settings->Get("on"), "True");
    EXPECT_EQ(settings->Get("off"), "False");
    EXPECT_EQ(settings->Get("count"), "42");
    EXPECT_EQ(settings->Get("negative"), "-3");
    EXPECT_EQ(settings->Get("delay"), "0.5");
    // A nested dictionary has no text of its own and reads as empty; its inner text "b" does not
    // leak out.
    EXPECT_EQ(settings->Get("nested"), "");
    // Get gives "" both for an empty value and for an absent key. Only Has tells the two apart.
    EXPECT_TRUE(settings->Has("empty"));
    EXPECT_EQ(settings->Get("absent"), "");
    EXPECT_FALSE(settings->Has("absent"));
}

TEST(SdkSettings, APropertyListBooleanDoesNotTurnOnATRUESwitch) {
    auto settings = SdkSettings::Parse(Plist(R"(
        <key>wait_for_deeplink</key><true/>
        <key>initialize_after_remote_config</key><string>TRUE</string>
        <key>manual_interstitial_caching</key><string>true</string>)"));
    ASSERT_TRUE(settings);
    // The switch compares with "TRUE" exactly. A boolean node reads "True" and the third key reads
    // "true", so both stay off; to turn a switch on, the list needs a string node in capitals.
    EXPECT_FALSE(settings->IsTrue("wait_for_deeplink"));  // reads "True"
    EXPECT_TRUE(settings->IsTrue("initialize_after_remote_config"));
    EXPECT_FALSE(settings->IsTrue("manual_interstitial_caching"));
    EXPECT_FALSE(settings->IsTrue("absent"));
}

TEST(SdkSettings, TextThatIsNoDictionaryGivesNoSettings) {
    // Four ways to fail: no text, text that is no XML, well-formed XML whose root value is an
    // array, and a dictionary that is cut off. None of them gives half-filled settings.
    for (const std::string& text : {std::string(), std::string("not a property list"),
                                   std::string(R"(<?xml version="1.0"?><plist version="1.0"><array><string>a</string></array></plist>)"),
                                   std::string("<plist><dict><key>a</key>")})
        EXPECT_FALSE(SdkSettings::Parse(text)) << text;
}

TEST(SdkSettings, RequiredKeysDependOnTheMediation) {
    auto ironSource = SdkSettings::Parse(Plist("<key>Facebook_appId</key><string>1</string>"));
    ASSERT_TRUE(ironSource);
    // Without `ads_mediation` the IronSource key is the one required. The comparison covers the
    // order too, which the error text at load follows.
    EXPECT_EQ(ironSource->MissingRequiredKeys(),
              (std::vector<std::string>{"AppsFlyer_devKey", "AppsFlyer_appId", "IronSource_id"}));
    EXPECT_THROW(ironSource->Required("AppsFlyer_devKey"), MissingSettingError);
    EXPECT_EQ(ironSource->Required("Facebook_appId"), "1");

    auto moPub = SdkSettings::Parse(Plist(R"(<key>ads_mediation</key><string>MP</string>
        <key>Facebook_appId</key><string>1</string><key>AppsFlyer_devKey</key><string>k</string>
        <key>AppsFlyer_appId</key><string>a</string><key>MoPub_banner</key><string>b</string>)"));
    ASSERT_TRUE(moPub);
    // With "MP" the three MoPub units are required in place of the IronSource id. The banner is
    // set, so two are left.
    EXPECT_EQ(moPub->MissingRequiredKeys(), (std::vector<std::string>{"MoPub_rewarded", "MoPub_interstitial"}));
}

TEST(SdkSettings, NumbersParseInTheInvariantCultureOnly) {
    struct Case {
        std::string text;
        std::optional<double> value;
    };
    // Empty braces stand for "no number". A text is taken whole or not at all: "1,5" is not cut to
    // 1, nor "2s" to 2. Infinity and NaN are refused although the C library's number parsing
    // accepts those words.
    for (const Case& c : std::vector<Case>{{"0.5", 0.5}, {"3", 3.0}, {"+2.25", 2.25}, {"-1", -1.0}, {"1,5", {}},
                                           {"", {}}, {"abc", {}}, {"2s", {}}, {"inf", {}}, {"nan", {}}})
        EXPECT_EQ(ParseInvariantDouble(c.text), c.value) << c.text;
    EXPECT_EQ(ParseInvariantInt("-1"), -1);
    // A fraction is refused for an integer, not rounded or cut to 3.
    EXPECT_EQ(ParseInvariantInt("3.5"), std::nullopt);
}

TEST(SdkSettings, AMissingRequiredKeyIsReportedOnceAtLoad) {
    Engine::TestWorld world;
    world.WriteAsset("Resources/Android/AndroidConfiguration.plist",
                     Plist("<key>Facebook_appId</key><string>1</string><key>IronSource_id</key><string>i</string>"));
    auto settings = SdkSettings::Load();
    ASSERT_TRUE(settings);
    // Two keys are missing but there is one error line, which names both. The settings are
    // returned all the same.
    EXPECT_EQ(world.log().Count(Engine::LogType::Error), 1u);
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Error, "\"AppsFlyer_devKey\", \"AppsFlyer_appId\""));
}

TEST(SdkSettings, AMissingPropertyListIsOneErrorAndNoSettings) {
    Engine::TestWorld world;
    // No file is written into this world first, so the load has nothing to read.
    EXPECT_FALSE(SdkSettings::Load());
    EXPECT_EQ(world.log().Count(Engine::LogType::Error), 1u);
}

TEST(SdkSettings, TheSampleHoldsEveryKeyTheSdkReads) {
    // This world uses the project's own assets, so the test reads the shipped file and not one
    // written here.
    Engine::TestWorld world(Engine::TestWorld::Assets::Project);
    auto settings = SdkSettings::Load();
    ASSERT_TRUE(settings);
    EXPECT_EQ(world.log().Count(Engine::LogType::Error), 0u);
    // A key that the SDK starts to read belongs in this list and in the sample. Has is also true
    // for an empty value, so the loop proves presence only; the last line covers the required
    // keys.
    for (const char* key :
         {"ads_mediation", "MoPub_rewarded", "MoPub_interstitial", "MoPub_banner", "IronSource_id",
          "manual_interstitial_caching", "initialize_after_remote_config", "delay_for_remote_config",
          "wait_for_deeplink", "deeplink_wait_time", "Facebook_appId", "AppsFlyer_devKey", "AppsFlyer_appId", "appId",
          "QB_MidCore", "QBSDK_SHOW_IDFA_POPUP", "FORCE_HMS", "OstrelInterstitialInterval", "OstrelRewardedInterval",
          "QBSDK_DISABLE_SENDING_IMPRESSION_DATA_IS", "MP_LOG_LEVEL", "Fyber_AppId", "AdColony_appId",
          "adColony_allZoneIds", "AppLovin_id", "ChartBoost_id", "ChartBoost_signature", "Pangle_id", "Tapjoy_sdk_key",
          "Vungle_id", "IronSource_moPub_id", "AdDataServer"})
        EXPECT_TRUE(settings->Has(key)) << key;
    EXPECT_TRUE(settings->MissingRequiredKeys().empty());
}

}  // namespace
}  // namespace SdkTests
