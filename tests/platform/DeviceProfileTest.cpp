/*
 * Turns device profiles written as JSON into the behaviour of the simulated device and checks both
 * halves of that path. Text goes through DeviceProfile::Parse, or a file through Load, and a good
 * profile is then given to a PlatformHarness, whose device and fakes answer with the scripted
 * values. Keys left out keep the defaults of DeviceProfile, while a bad document yields no profile
 * and an error that names the place. Device outlives a single call and is reached through static
 * methods, so a test that starts one by hand must also reset it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/testing/PlatformHarness.h"

namespace {

using namespace Platform;

TEST(DeviceProfile, FullProfileScriptsEveryValue) {
    std::string error;
    // The raw string lets the JSON keep its quotes unescaped. Values differ from the defaults
    // where possible, so that a key the parser ignored would show up as a default in the checks
    // below.
    auto p = DeviceProfile::Parse(R"({
        "answerFrames": 5,
        "locale": {"language": "de", "country": "AT"},
        "advertisingId": {"supported": true, "id": "abc", "trackingEnabled": false},
        "privacyPopup": {"autoClose": false, "closeAfterFrames": 7},
        "installedPackages": ["com.facebook.katana"],
        "adverts": {"interstitial": {"fill": false}, "rewarded": {"outcome": "cancelled"}, "banner": {"fill": true}},
        "remoteConfig": {"fetch": "fail", "values": {"SHOW_BANNER": "false", "BannerRefreshTime": 30}},
        "conversionData": {"af_status": "Non-organic", "media_source": "net"},
        "screen": {"width": 800, "height": 1280, "xdpi": 160, "ydpi": 160.5},
        "systemMemoryMb": 2048,
        "hmsOnly": true, "isoCountry": "AUT", "systemProperties": {"ro.x": "1"},
        "servers": {"crossPromotion": "http://127.0.0.1:9000/", "impressions": "https://x/", "connectionTest": ""}
    })", "p.json", error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->answerFrames, 5);
    EXPECT_EQ(p->locale->language, "de");
    EXPECT_FALSE(p->trackingEnabled);
    EXPECT_FALSE(p->privacyPopupAutoClose);
    EXPECT_EQ(p->installedPackages, std::vector<std::string>{"com.facebook.katana"});
    EXPECT_FALSE(p->interstitial.fill);
    EXPECT_EQ(p->rewarded.outcome, "cancelled");
    EXPECT_EQ(p->remoteConfigFetch, "fail");
    // Remote config values are kept as text whatever their JSON type: the number 30 in the
    // document comes back as "30".
    EXPECT_EQ(p->remoteConfigValues.at("BannerRefreshTime"), "30");
    EXPECT_EQ((*p->conversionData)["media_source"], "net");
    EXPECT_EQ(p->screenWidth, 800);
    EXPECT_FLOAT_EQ(p->ydpi, 160.5f);
    EXPECT_TRUE(p->hmsOnly);
    EXPECT_EQ(p->servers.crossPromotion, "http://127.0.0.1:9000/");
}

// An empty object is valid: every key is optional. Comparing with a default-constructed profile
// keeps this test right when a default such as answerFrames changes.
TEST(DeviceProfile, EmptyProfileIsTheDefaultDevice) {
    std::string error;
    auto p = DeviceProfile::Parse("{}", "p.json", error);
    ASSERT_TRUE(p) << error;
    DeviceProfile d;
    EXPECT_EQ(p->answerFrames, d.answerFrames);
    EXPECT_EQ(p->locale->language, "en");
    EXPECT_TRUE(p->trackingEnabled);
    EXPECT_TRUE(p->servers.crossPromotion.empty());
}

// An explicit null differs from a missing key: without the key the locale is the default "en",
// with null there is no locale at all.
TEST(DeviceProfile, NullLocaleAndNullConversionMeanNone) {
    std::string error;
    auto p = DeviceProfile::Parse(R"({"locale": null, "conversionData": null})", "p.json", error);
    ASSERT_TRUE(p) << error;
    EXPECT_FALSE(p->locale);
    EXPECT_FALSE(p->conversionData);
}

TEST(DeviceProfile, BadDocumentsNameTheFileAndTheJsonPath) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The path joins object keys with dots and puts array positions in brackets, counted from 0:
    // in ["a", 3] the first entry is fine and the 3 is not a string, hence installedPackages[1]. A
    // misspelt key is an error too, so a typo cannot silently leave a default in place.
    const Case cases[] = {
        {R"({"screen": {"width": "wide"}})", "p.json: screen.width: expected a whole number"},
        {R"({"installedPackages": ["a", 3]})", "p.json: installedPackages[1]: expected a package name"},
        {R"({"adverts": {"rewarded": {"outcome": "maybe"}}})",
         "p.json: adverts.rewarded.outcome: expected one of rewarded, cancelled, failed"},
        {R"({"servers": {"impressions": "ftp://x"}})", "p.json: servers.impressions: expected an http or https address"},
        {R"({"scren": {}})", "p.json: scren: unknown key"},
        {R"({"answerFrames": 0})", "p.json: answerFrames: out of range"},
        {R"([1, 2])", "p.json: (top level): expected an object"},
        {R"({"locale": )", "p.json: (document): not valid JSON"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(DeviceProfile::Parse(c.text, "p.json", error)) << c.text;
        // rfind with position 0 can match only at the start, so this is a prefix test: the message
        // may go on after the expected text, for instance with a parser's own detail.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

TEST(DeviceProfile, SampleProfileUnderAssetsLoads) {
    std::string error;
    auto p = DeviceProfile::Load(Engine::ProjectAssetsDir() / "Profiles" / "device.json", error);
    ASSERT_TRUE(p) << error;
    // A run without --profile plays the same device.
    DeviceProfile d;
    // The sample file and the defaults in code have to change together: editing one of these
    // values on one side only fails here.
    EXPECT_EQ(p->answerFrames, d.answerFrames);
    EXPECT_EQ(p->locale->language, d.locale->language);
    EXPECT_EQ(p->locale->country, d.locale->country);
    EXPECT_EQ(p->advertisingId, d.advertisingId);
    EXPECT_EQ(p->trackingEnabled, d.trackingEnabled);
    EXPECT_EQ(p->privacyPopupAutoClose, d.privacyPopupAutoClose);
    EXPECT_EQ(p->privacyPopupCloseAfterFrames, d.privacyPopupCloseAfterFrames);
    EXPECT_EQ(p->installedPackages, d.installedPackages);
    EXPECT_EQ(p->rewarded.outcome, d.rewarded.outcome);
    EXPECT_EQ(p->interstitial.fill, d.interstitial.fill);
    EXPECT_EQ(p->remoteConfigFetch, d.remoteConfigFetch);
    EXPECT_EQ(p->conversionData, d.conversionData);
    EXPECT_EQ(p->screenWidth, d.screenWidth);
    EXPECT_EQ(p->xdpi, d.xdpi);
    EXPECT_EQ(p->systemMemoryMb, d.systemMemoryMb);
    EXPECT_EQ(p->isoCountry, d.isoCountry);
}

// Follows the device through its states: gone with its harness, created without a runtime, then
// attached once a runtime exists. The order of the steps matters, as each one sets up the state
// the next one checks.
TEST(Device, GoesWithTheRuntimeAndNeverStartsOne) {
    {
        PlatformHarness h;
        h.Restart(DeviceProfile{}).fakes().locale.locale = NativeLocale{"xx", "YY"};
    }
    EXPECT_FALSE(Device::Exists());
    Engine::Runtime::Reset();
    // Asking for the current device creates one if needed but must not bring a runtime to life, or
    // a reset would undo itself.
    Device& detached = Device::Current();  // as a reset handler might
    EXPECT_FALSE(Engine::Runtime::Exists());
    EXPECT_FALSE(detached.frames().Attached());
    DeviceProfile profile;
    profile.answerFrames = 7;
    Device::Start(profile);  // still detached: keeps the profile for the next runtime
    Engine::TestWorld world;
    // Fetched again after the world exists: this call is where the device is expected to be
    // attached to the new runtime, still with answerFrames 7.
    Device& attached = Device::Current();
    EXPECT_TRUE(attached.frames().Attached());
    EXPECT_EQ(attached.profile().answerFrames, 7);
    bool answered = false;
    attached.frames().Schedule(1, [&] { answered = true; });
    world.Step();
    EXPECT_TRUE(answered);
    // Drops the device with the changed profile, so that later tests do not inherit it.
    Device::Reset();
}

TEST(DeviceProfile, ServersOfTheProfileTakeThePlaceOfTheConfiguredOnes) {
    DeviceProfile profile;
    profile.servers.crossPromotion = "http://127.0.0.1:9000/";
    PlatformHarness h(profile);
    EXPECT_EQ(h.device().ServerAddress(Device::Server::CrossPromotion, "https://promo.example/"),
              "http://127.0.0.1:9000/");
    // The profile leaves this address empty, which means no override, so the configured address
    // passed in comes back unchanged.
    EXPECT_EQ(h.device().ServerAddress(Device::Server::Impressions, "https://ads.example/"), "https://ads.example/");
}

TEST(DeviceProfile, ProfileReachesTheFakes) {
    DeviceProfile profile;
    profile.trackingEnabled = false;
    profile.locale = NativeLocale{"fr", "FR"};
    profile.answerFrames = 4;
    PlatformHarness h(profile);
    EXPECT_FALSE(h.fakes().advertisingId.trackingEnabled);
    EXPECT_EQ(h.device().locale().GetDefault()->language, "fr");
    EXPECT_EQ(h.fakes().advertisingId.answerFrames(), 4);
}

}  // namespace

namespace {

// One scripted popup behaviour and its expected outcome. When throws is set, closesAfter is not
// looked at, because the test returns first.
struct PopupCase {
    const char* title;
    const char* profile;
    bool throws;
    int closesAfter;  ///< frames; 0: never closes
};

class PrivacyPopupProfile : public testing::TestWithParam<PopupCase> {};

TEST_P(PrivacyPopupProfile, ClosesAfterItsFramesNeverClosesOrFails) {
    std::string error;
    auto profile = Platform::DeviceProfile::Parse(GetParam().profile, "p.json", error);
    ASSERT_TRUE(profile) << error;
    Platform::PlatformHarness h(*profile);
    if (GetParam().throws) {
        EXPECT_THROW(h.device().privacyPopup().Show({}), Platform::NativeException);
        return;
    }
    h.device().privacyPopup().Show({});
    int frames = 0;
    // The limit of 100 frames ends the loop for the popup that never closes. With closeAfterFrames
    // 4 the loop runs four times and leaves with frames at 4.
    while (h.fakes().privacyPopup.isOpen() && frames < 100) {
        h.Step();
        ++frames;
    }
    EXPECT_EQ(h.fakes().privacyPopup.isOpen(), GetParam().closesAfter == 0);
    if (GetParam().closesAfter) {
        EXPECT_EQ(frames, GetParam().closesAfter);
    }
}

// The lambda names each case by its title, so titles must be unique and hold only letters, digits
// or underscores, as GoogleTest requires of test names.
INSTANTIATE_TEST_SUITE_P(
    Profiles, PrivacyPopupProfile,
    testing::Values(PopupCase{"ClosesAfterFrames", R"({"privacyPopup": {"closeAfterFrames": 4}})", false, 4},
                    PopupCase{"NeverCloses", R"({"privacyPopup": {"autoClose": false}})", false, 0},
                    PopupCase{"Fails", R"({"privacyPopup": {"fail": true}})", true, 0}),
    [](const testing::TestParamInfo<PopupCase>& info) { return std::string(info.param.title); });

}  // namespace
