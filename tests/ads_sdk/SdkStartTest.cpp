// The SDK's start-up over the framework and the consent service: what leaves
// the device, in which order, with which consent; the provider choice; the
// conversion data and its time-out; remote configuration that fails, never
// comes or comes late; a missing key; a later withdrawal.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "ads_sdk/Ads/HuaweiAdsService.h"
#include "ads_sdk/Ads/IronSourceProvider.h"
#include "ads_sdk/Ads/MoPubProvider.h"
#include "ads_sdk/Attribution/AppsFlyerProvider.h"
#include "ads_sdk/Firebase/FirebaseRemoteConfig.h"
#include "ads_sdk/QBSDK.h"
#include "core_services/Initialization/Core.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Time.h"
#include "engine/scene/GameObject.h"
#include "platform/testing/PlatformHarness.h"
#include "privacy/IConsentService.h"

namespace SdkTests {
namespace {

using namespace Tollane::Quilbo;
using Pelmark::Privacy::ConsentState;
using Pelmark::Privacy::ConsentStatus;
using Pelmark::Privacy::ConsentType;
using Pelmark::Privacy::ConsentViewResult;

// The names under which calls stand in the journal. They are compared as whole text, so a name
// that no longer matches finds nothing: First gives -1 and Count gives 0.
constexpr const char* kAnalytics = "com.tollane.sdk.firebase.core.Analytics";
constexpr const char* kRemote = "com.tollane.sdk.firebaseremoteconfig.NativeFirebaseRemoteConfig";
constexpr const char* kCrash = "com.tollane.sdk.firebase.FCrashlytics";
constexpr const char* kPush = "com.tollane.plugins.firebase.messaging.TLFirebaseMessagingService";
constexpr const char* kAttribution = "com.appsflyer.AppsFlyerLib";
constexpr const char* kSocial = "com.facebook.FacebookSdk";
constexpr const char* kProvider = "Tollane.Quilbo.IAdsProvider";

/// The consent popup of these tests: answers the four popup types with the
/// scripted statuses, at once or when the test says.
class ScriptedConsentView final : public Pelmark::Privacy::IConsentView {
public:
    // The state is static because the framework creates the view from the type name in the
    // configuration, and the tests never hold the object. It therefore outlives a test and has to
    // be cleared by Reset.
    static inline std::map<ConsentType, ConsentStatus> answers;
    static inline bool hold = false;
    // Holds the open answers while `hold` is set. A copy of the source completes the same task as
    // the one handed to the framework, so a test can answer later through this list.
    static inline std::vector<Engine::TaskCompletionSource<ConsentViewResult>> pending;
    static inline std::vector<std::vector<ConsentState>> shownStates;

    // All four types in one view, so one popup can ask for everything and one answer settles it.
    ConsentType SupportedConsentTypes() const override {
        return ConsentType::PrivacyPolicy | ConsentType::Analytics | ConsentType::Profiling |
               ConsentType::Over16YearsOld;
    }
    // Works on its own copy of the states. A type without a scripted answer keeps the status it
    // came with.
    Engine::Task<ConsentViewResult> Show(std::vector<ConsentState> states) override {
        for (auto& state : states)
            if (auto it = answers.find(state.ConsentType); it != answers.end()) state.ConsentStatus = it->second;
        // Recorded after the answers have been filled in and before the hold is looked at, so a
        // held popup can later be completed with the last entry of this list.
        shownStates.push_back(states);
        Engine::TaskCompletionSource<ConsentViewResult> source;
        if (hold) pending.push_back(source);
        else source.TrySetResult(ConsentViewResult(states));
        return source.GetTask();
    }
    // Called before and after each test, so that neither an answer nor an open popup passes from
    // one to the next.
    static void Reset() {
        answers.clear();
        hold = false;
        pending.clear();
        shownStates.clear();
    }
};

std::string Config() {
    std::string entries;
    // Writes one entry for each consent type, all with the same view. The comma goes before an
    // entry, and only when something stands there already, so the JSON list has none at either
    // end.
    for (const char* type : {"PrivacyPolicy", "Analytics", "Profiling", "Over16YearsOld"})
        entries += std::string(entries.empty() ? "" : ",") + R"({"consentType":")" + type +
                   R"(","consentViewTypeName":"SdkTests.ScriptedConsentView","askForConsentAutomatically":true})";
    // The management screen uses the same scripted view, which lets a test change its mind later
    // by changing the answers and opening that screen.
    return R"({"diagnostics":{"throwExceptions":false},"consent":{"consentTypeViewConfigurations":[)" + entries +
           R"(],"consentManagementViewTypeName":"SdkTests.ScriptedConsentView",)"
           R"("consentStatusDataTypeName":"Pelmark.Privacy.Data.PreferencesConsentStatusData"}})";
}

std::string Plist(const std::map<std::string, std::string>& values) {
    std::string body;
    // Each value is written as a string node, so a switch such as "FALSE" reaches the SDK as
    // exactly that text.
    for (const auto& [key, value] : values) body += "<key>" + key + "</key><string>" + value + "</string>";
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)" + body + "</dict></plist>";
}

// Complete for both IronSource and MoPub, so a test changes the mediation with a single key. Both
// waits are off; a test that needs to wait for remote values turns that on itself.
std::map<std::string, std::string> BaseSettings() {
    return {{"ads_mediation", "IS"},           {"IronSource_id", "is-key"},
            {"MoPub_rewarded", "mp-r"},        {"MoPub_interstitial", "mp-i"},
            {"MoPub_banner", "mp-b"},          {"Facebook_appId", "fb-app"},
            {"AppsFlyer_devKey", "af-dev"},    {"AppsFlyer_appId", "af-app"},
            {"wait_for_deeplink", "FALSE"},    {"initialize_after_remote_config", "FALSE"}};
}

class SdkStart : public testing::Test {
protected:
    void SetUp() override {
        // The type registry outlives the fixture, which gtest builds anew for each test, so a
        // static flag keeps the view from being registered twice.
        static bool registered = false;
        if (!registered) {
            Engine::TypeRegistry::Class<ScriptedConsentView>("SdkTests.ScriptedConsentView")
                .Implements<Pelmark::Privacy::IConsentView>();
            registered = true;
        }
        ScriptedConsentView::Reset();
        // Everything is granted unless a test changes an answer, which it has to do before Start,
        // since the popup may be answered during it.
        ScriptedConsentView::answers = {{ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                                        {ConsentType::Analytics, ConsentStatus::Granted},
                                        {ConsentType::Profiling, ConsentStatus::Granted},
                                        {ConsentType::Over16YearsOld, ConsentStatus::Granted}};
    }
    void TearDown() override { ScriptedConsentView::Reset(); }

    /// Writes the configuration and the settings, starts the framework and then the SDK.
    void Start(const std::map<std::string, std::string>& settings = BaseSettings()) {
        // Both files must be in place before the restart, as the framework and the SDK read them
        // when they start.
        h.world().WriteAsset("Resources/Core/config.json", Config());
        h.world().WriteAsset("Resources/Android/AndroidConfiguration.plist", Plist(settings));
        h.world().Restart();
        // Runs between the restart and the first call of the framework, so a script is there for
        // the first use of a fake. In this order the restart cannot undo it either.
        if (beforeStart) beforeStart(h.fakes());
        bool started = false;
        // `started` takes the result and not just the fact of an answer, so a failed
        // initialization runs into the limit of 60 frames as well.
        Pelmark::Core::Initialize([&](bool ok) { started = ok; });
        ASSERT_TRUE(h.StepUntil([&] { return started; }, 60));
        // The SDK starts only when the framework has reported success, because it needs the
        // framework's consent service.
        QBSDK::StartQBSDK();
        sdk = QBSDK::Existing();
        ASSERT_NE(sdk, nullptr);
    }
    std::shared_ptr<Pelmark::Privacy::IConsentService> Consent() {
        return Pelmark::Core::GetService<Pelmark::Privacy::IConsentService>();
    }
    /// What the start-up handed the provider, as the provider journals it.
    struct Handover {
        std::vector<bool> consents;  ///< every SetConsent, in order
        std::vector<std::string> ids;
        AdsProviderKind kind = AdsProviderKind::IronSource;
    };
    // Gives nothing when there is no provider yet or when it is of none of the three known types.
    // The kind comes from the live object, the consents and the ids from the journal.
    std::optional<Handover> Provider() {
        IAdsProvider* provider = sdk->provider();
        if (!provider) return std::nullopt;
        Handover handover;
        if (dynamic_cast<MoPubProvider*>(provider)) handover.kind = AdsProviderKind::MoPub;
        else if (dynamic_cast<HuaweiAdsService*>(provider)) handover.kind = AdsProviderKind::Huawei;
        else if (!dynamic_cast<IronSourceProvider*>(provider)) return std::nullopt;
        for (const auto& entry : h.journal().Entries()) {
            if (entry.target != kProvider) continue;
            // In the provider's entries the value stands at index 1 of the arguments. Each
            // SetConsent is kept, so a later change shows as a second element; of several
            // Initialize calls the last one's ids would remain.
            if (entry.method == "SetConsent") handover.consents.push_back(entry.args.at(1).get<bool>());
            if (entry.method == "Initialize") handover.ids = entry.args.at(1).at("ids").get<std::vector<std::string>>();
        }
        return handover;
    }
    /// Index of the first journal entry of `target` (and `method`), or -1.
    long First(const std::string& target, const std::string& method = {}) {
        auto entries = h.journal().Entries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].target == target && (method.empty() || entries[i].method == method)) return long(i);
        return -1;
    }

    Platform::PlatformHarness h;
    // Stays set for later calls of Start, so a test that starts several times gives it anew for
    // each case.
    std::function<void(Platform::DeviceFakes&)> beforeStart;
    // Points at the SDK of the latest Start. After a restart of the world it must not be used
    // until Start has set it again.
    QBSDK* sdk = nullptr;
};

TEST_F(SdkStart, GrantedFirstLaunchSendsTheConsentFirstThenAttributionRemoteConfigSocialAndAdverts) {
    Start();
    ASSERT_TRUE(h.StepUntil([&] { return QBSDK::InitializationComplete(); }, 120));
    // A few frames more, so that calls sent just after completion are in the journal before it is
    // examined.
    h.Step(5);

    // Nothing analytic, attributive or social left before the consent was known, and every such call carries it.
    for (const auto& entry : h.journal().Entries()) {
        // Each entry carries the consent as it stood when the call was made, so a call that left
        // too early is found even though the consent was granted later.
        if (entry.target == kAnalytics || entry.target == kAttribution || entry.target == kSocial ||
            entry.target == kRemote || entry.target == kProvider) {
            EXPECT_EQ(entry.consent.StatusOf("Analytics"), "Granted") << entry.ToJsonLine();
        }
    }

    // Must be found, or the comparisons would prove little. With this index at 0 or more, a
    // missing call (-1) fails wherever it stands on the right, and each call used on the left
    // below has stood on the right before.
    const long consent = First(kAnalytics, "setConsent");
    ASSERT_GE(consent, 0);
    EXPECT_EQ(h.journal().Last(kAnalytics, "setConsent")->args, nlohmann::json::array({true}));
    EXPECT_LT(consent, First(kAttribution, "initSDK"));
    EXPECT_LT(First(kAttribution, "initSDK"), First(kAttribution, "startSDK"));
    EXPECT_LT(consent, First(kAnalytics, "getAppInstanceId"));
    EXPECT_LT(consent, First(kCrash, "setCrashlyticsCollectionEnabled"));
    EXPECT_LT(First(kCrash, "setCrashlyticsCollectionEnabled"), First(kRemote, "initialize"));
    EXPECT_LT(First(kRemote, "initialize"), First(kSocial, "sdkInitialize"));
    EXPECT_LT(First(kRemote, "initialize"), First(kRemote, "fetch"));
    EXPECT_LT(First(kAttribution, "startSDK"), First(kProvider, "SetConsent"));
    // Attribution learns the mediation between the provider's consent and its Initialize, so it is
    // set before the first advert is loaded.
    EXPECT_LT(First(kProvider, "SetConsent"), First(kAttribution, "setAdditionalData"));
    EXPECT_LT(First(kAttribution, "setAdditionalData"), First(kProvider, "Initialize"));
    EXPECT_EQ(h.fakes().crashReporting.collectionEnabled, true);

    // The conversion data became the user property and the stored source.
    EXPECT_EQ(h.fakes().analytics.userProperties["ad_network"], "organic");
    EXPECT_EQ(Engine::PlayerPrefs::GetString(AppsFlyerProvider::kAdSourceKey), "organic");
    EXPECT_EQ(h.fakes().attribution.additionalData["mediation"], "IS");
    ASSERT_TRUE(Provider().has_value());
    // One element: the consent was handed over once, not once for each part of the start-up.
    EXPECT_EQ(Provider()->consents, std::vector<bool>{true});
    EXPECT_EQ(Provider()->ids, (std::vector<std::string>{"is-key"}));
    EXPECT_EQ(h.fakes().socialSdk.dataProcessingOptions, std::vector<std::string>{});
    EXPECT_EQ(h.fakes().socialSdk.advertiserTracking, true);
    // The id arrived after attribution started and still identifies the player.
    EXPECT_EQ(h.fakes().attribution.customerUserId, "fake-app-instance-id");
    // The stored flag is already 0 for the next launch, while the running SDK still answers that
    // this is the first session. The default of 1 shows that the 0 was really written.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(QBSDK::kFirstSessionKey, 1), 0);
    EXPECT_TRUE(sdk->IsFirstSession());
}

TEST_F(SdkStart, DeniedAnalyticsStartsNoAttributionAndAdvertsDoNotWaitForConversionData) {
    ScriptedConsentView::answers[ConsentType::Analytics] = ConsentStatus::Denied;
    Start();
    // Thirty frames are half a second. With attribution off no conversion data can come, so
    // waiting for the time-out would serve nothing.
    ASSERT_TRUE(h.StepUntil([&] { return QBSDK::InitializationComplete(); }, 30));  // well before 10 s
    h.Step(5);
    EXPECT_EQ(h.journal().Count(kAttribution), 0u);
    EXPECT_EQ(sdk->attribution(), nullptr);
    EXPECT_EQ(h.journal().Last(kAnalytics, "setConsent")->args, nlohmann::json::array({false}));
    EXPECT_EQ(h.fakes().crashReporting.collectionEnabled, false);
    // The property is set even without attribution, so players without a known source can still be
    // told apart from those not yet handled.
    EXPECT_EQ(h.fakes().analytics.userProperties["ad_network"], "unknown");
    // Remote configuration does not depend on the analytics consent and starts all the same.
    EXPECT_GE(First(kRemote, "initialize"), 0);
    ASSERT_TRUE(Provider().has_value());
    EXPECT_EQ(Provider()->consents, std::vector<bool>{true});  // the privacy policy was granted
}

TEST_F(SdkStart, APopupNeverAnsweredLetsOnlyTheFrameworkServicesOwnCallsLeave) {
    ScriptedConsentView::hold = true;
    Start();
    // Twice the 10 s after which conversion data is given up, so the test also proves that no
    // time-out can stand in for the player's answer.
    h.StepSeconds(20);
    // The only targets that may appear before the answer. A new call that leaves this early has to
    // be added here on purpose.
    const std::set<std::string> allowed{kCrash, kPush, "com.qel.vorinandroidnative.Utils", "Engine.Application"};
    for (const auto& entry : h.journal().Entries())
        EXPECT_TRUE(allowed.count(entry.target)) << entry.ToJsonLine();
    EXPECT_FALSE(QBSDK::InitializationComplete());
    // The crash service set its keys but carries no advertising id.
    for (const auto& entry : h.journal().Calls(kCrash))
        EXPECT_EQ(entry.args.dump().find(h.fakes().advertisingId.advertisingId), std::string::npos) << entry.ToJsonLine();
    // The two services did run, so the checks above looked at real calls and not at an empty
    // journal.
    EXPECT_GE(First(kCrash, "setCustomKey"), 0);
    EXPECT_GE(First(kPush, "fetchToken"), 0);

    // The answer comes at last: the road opens.
    for (auto& pending : ScriptedConsentView::pending)
        pending.TrySetResult(ConsentViewResult(ScriptedConsentView::shownStates.back()));
    ASSERT_TRUE(h.StepUntil([&] { return QBSDK::InitializationComplete(); }, 120));
    EXPECT_GE(First(kAttribution, "initSDK"), 0);
}

TEST_F(SdkStart, TheProviderFollowsTheStoreBuildThenTheMediation) {
    struct Case {
        std::string identifier, localMediation, remoteMediation;
        AdsProviderKind kind;
        std::vector<std::string> ids;
    };
    // The first case shows the store build winning over "MP". An unknown name such as "other"
    // falls back to IronSource, and in the last case the remote "MP" overrides the local "IS".
    for (const Case& c : std::vector<Case>{
             {"com.tollane.flarnow.huawei", "MP", "", AdsProviderKind::Huawei, {}},
             {"com.tollane.flarnow", "MP", "", AdsProviderKind::MoPub, {"mp-r", "mp-i", "mp-b"}},
             {"com.tollane.flarnow", "IS", "", AdsProviderKind::IronSource, {"is-key"}},
             {"com.tollane.flarnow", "other", "", AdsProviderKind::IronSource, {"is-key"}},
             {"com.tollane.flarnow", "IS", "MP", AdsProviderKind::MoPub, {"mp-r", "mp-i", "mp-b"}}}) {
        SCOPED_TRACE(c.identifier + " " + c.localMediation + " " + c.remoteMediation);
        auto settings = BaseSettings();
        settings["ads_mediation"] = c.localMediation;
        // The remote value can only count if the start waits for it; without the switch the
        // provider might be chosen from the local setting first.
        if (!c.remoteMediation.empty()) settings["initialize_after_remote_config"] = "TRUE";
        beforeStart = [&](Platform::DeviceFakes& fakes) {
            if (!c.remoteMediation.empty()) fakes.remoteConfig.values["ads_mediation"] = c.remoteMediation;
        };
        Start(settings);
        // Set after Start and still in time, because the provider is chosen in the frames that
        // follow.
        Engine::Application::SetIdentity(c.identifier, "1.0", "Flarnow");
        ASSERT_TRUE(h.StepUntil([&] { return QBSDK::InitializationComplete(); }, 120));
        ASSERT_TRUE(Provider().has_value());
        EXPECT_EQ(Provider()->kind, c.kind);
        EXPECT_EQ(Provider()->ids, c.ids);
        EXPECT_NE(Engine::GameObject::Find(ProviderObjectName(c.kind)), nullptr);
        // The identity is put back by hand before the restart, so that the next case does not
        // begin under the Huawei name.
        Engine::Application::SetIdentity("com.tollane.flarnow", "1.0", "Flarnow");
        h.world().Restart();
    }
}

TEST_F(SdkStart, ConversionDataSetsTheSourceAndCampaignOrFallsBackToUnknown) {
    struct Case {
        std::string name;
        std::function<void(Platform::FakeAttribution&)> script;
        std::string adNetwork, campaign;
        double atMostSeconds;
    };
    // Missing status gives an empty source but still passes the campaign on. A failure and a
    // malformed answer both end the wait early with "unknown"; only silence needs the full
    // time-out, hence 11 s in place of 2.
    for (const Case& c : std::vector<Case>{
             {"non-organic", [](auto& a) { a.conversionData = nlohmann::json{{"af_status", "Non-organic"}, {"media_source", "ads_net"}, {"campaign", "spring"}}; },
              "ads_net", "spring", 2},
             {"no status", [](auto& a) { a.conversionData = nlohmann::json{{"campaign", "c2"}}; }, "", "c2", 2},
             {"failure", [](auto& a) { a.ScriptNext("StartSdk", Platform::Script::Fail("no network")); }, "unknown", "", 2},
             {"malformed", [](auto& a) { a.conversionData = nlohmann::json("not an object"); }, "unknown", "", 2},
             {"silence", [](auto& a) { a.conversionData.reset(); }, "unknown", "", 11}}) {
        SCOPED_TRACE(c.name);
        beforeStart = [&](Platform::DeviceFakes& fakes) { c.script(fakes.attribution); };
        Start();
        ASSERT_TRUE(h.StepUntil([&] { return sdk->attribution() != nullptr; }, 60));
        // The clock starts when attribution exists, so the time spent on the consent does not
        // count against the limit.
        const float started = Engine::Time::realtimeSinceStartup();
        ASSERT_TRUE(h.StepUntil([&] { return QBSDK::InitializationComplete(); }, int(c.atMostSeconds * 60) + 10));
        EXPECT_LE(Engine::Time::realtimeSinceStartup() - started, c.atMostSeconds + 0.5);
        auto& properties = h.fakes().analytics.userProperties;
        // A property that was never set and one set to "" are treated alike here.
        EXPECT_EQ(properties.count("ad_network") ? properties["ad_network"] : "", c.adNetwork);
        EXPECT_EQ(properties.count("campaign") ? properties["campaign"] : "", c.campaign);
        h.world().Restart();
    }
}

TEST_F(SdkStart, ALateConversionMessageAfterTheTimeOutIsHandledAgainButAdvertsStartOnce) {
    // The answer comes after 60 * 15 frames, that is 15 s: later than the time-out at about 10 s,
    // but within the 6 s stepped after it.
    beforeStart = [](Platform::DeviceFakes& fakes) { fakes.attribution.SetDefault("StartSdk", Platform::Script::Late(60 * 15)); };
    Start();
    ASSERT_TRUE(h.StepUntil([&] { return QBSDK::InitializationComplete(); }, 60 * 11));
    EXPECT_EQ(h.fakes().analytics.userProperties["ad_network"], "unknown");
    int received = 0;
    // Added only after the time-out has released the adverts, so the count of 1 is the late
    // message alone.
    sdk->attribution()->ReceivedConversionData.Add([&] { ++received; });
    h.StepSeconds(6);
    EXPECT_EQ(received, 1);
    EXPECT_EQ(h.fakes().analytics.userProperties["ad_network"], "organic");
    // The late data corrects the user property but does not go through the advert start a second
    // time.
    EXPECT_EQ(h.journal().Count(kProvider, "Initialize"), 1u);
}

TEST_F(SdkStart, RemoteConfigurationThatFailsNeverComesOrIsMalformedReleasesTheAdvertStart) {
    struct Case {
        std::string name;
        std::function<void(Platform::DeviceFakes&)> script;
        int atMostFrames;
    };
    // The first four give up within a second because the failure is known at once. "never" has no
    // answer to react to and ends only by the time-out, so it gets 11 s.
    for (const Case& c : std::vector<Case>{
             {"fetch fails", [](auto& f) { f.remoteConfig.SetDefault("Fetch", Platform::Script::Fail()); }, 60},
             {"read throws", [](auto& f) { f.remoteConfig.SetDefault("GetRemoteConfigs", Platform::Script::Throw()); }, 60},
             {"no Google services", [](auto& f) { f.deviceUtils.hmsOnly = true; }, 60},
             {"no native object", [](auto& f) { f.remoteConfig.SetDefault("GetInstance", Platform::Script::Fail()); }, 60},
             {"never", [](auto& f) { f.remoteConfig.SetDefault("Fetch", Platform::Script::Never()); }, 60 * 11}}) {
        SCOPED_TRACE(c.name);
        auto settings = BaseSettings();
        settings["initialize_after_remote_config"] = "TRUE";
        beforeStart = c.script;
        Start(settings);
        // An EXPECT, so that one failing case does not keep the others from running.
        EXPECT_TRUE(h.StepUntil([&] { return QBSDK::InitializationComplete(); }, c.atMostFrames));
        h.world().Restart();
    }
}

TEST_F(SdkStart, MalformedRemoteJsonKeepsTheValuesAndALateFetchStartsNothingTwice) {
    auto settings = BaseSettings();
    settings["initialize_after_remote_config"] = "TRUE";
    beforeStart = [](Platform::DeviceFakes& f) {
        f.remoteConfig.values = {{"SHOW_BANNER", "TRUE"}};
        // 12 s is after the time-out but within the 3 s stepped below, so the fetch lands when the
        // adverts have already started.
        f.remoteConfig.SetDefault("Fetch", Platform::Script::Late(60 * 12));
    };
    Start(settings);
    ASSERT_TRUE(h.StepUntil([&] { return QBSDK::InitializationComplete(); }, 60 * 11));
    // Neither side has a value yet: the key is not in the local settings, and the fetch is still
    // on its way.
    EXPECT_EQ(QBSDK::GetParameter("SHOW_BANNER"), "");
    h.StepSeconds(3);  // the late fetch arrives
    EXPECT_EQ(QBSDK::GetParameter("SHOW_BANNER"), "TRUE");
    EXPECT_EQ(h.journal().Count(kProvider, "Initialize"), 1u);

    int failed = 0;
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Add([&] { ++failed; });
    // Broken JSON raises the failure event but leaves the values of the last good fetch in place,
    // as the next check of SHOW_BANNER shows.
    h.fakes().remoteConfig.SendConfigJson("{not json");
    h.Step(2);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(QBSDK::GetParameter("SHOW_BANNER"), "TRUE");
    h.fakes().remoteConfig.SendConfigJson(R"({"SHOW_BANNER":"FALSE","OstrelRewardedInterval":3})");
    h.Step(2);
    EXPECT_EQ(QBSDK::GetParameter("SHOW_BANNER"), "FALSE");
    // A JSON number is kept as text, so 3 reads as "3", like the values of the local settings.
    EXPECT_EQ(QBSDK::GetParameter("OstrelRewardedInterval"), "3");
}

TEST_F(SdkStart, AMissingAttributionKeyIsReportedOnceAndTheTimeOutStillReleasesTheAdverts) {
    auto settings = BaseSettings();
    settings.erase("AppsFlyer_devKey");
    Start(settings);
    // The consent allows attribution, so the start does wait for its data, but without the key
    // none can come. Only the time-out lets the adverts go, hence the limit of 11 s.
    ASSERT_TRUE(h.StepUntil([&] { return QBSDK::InitializationComplete(); }, 60 * 11));
    EXPECT_EQ(h.journal().Count(kAttribution, "initSDK"), 0u);
    EXPECT_EQ(h.fakes().analytics.userProperties["ad_network"], "unknown");
    size_t reports = 0;
    // Counts error lines that name the key, whatever else they say, so a second report in
    // different words would also be noticed.
    for (const auto& line : h.log().Lines())
        if (line.type == Engine::LogType::Error && line.message.find("AppsFlyer_devKey") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1u);
}

TEST_F(SdkStart, AWithdrawalMidSessionReachesAnalyticsCrashCollectionAndTheProvider) {
    Start();
    ASSERT_TRUE(h.StepUntil([&] { return QBSDK::InitializationComplete(); }, 120));
    // Changed only after the start is complete. The management screen opened below is the same
    // scripted view and answers with the new statuses.
    ScriptedConsentView::answers[ConsentType::PrivacyPolicy] = ConsentStatus::Denied;
    ScriptedConsentView::answers[ConsentType::Analytics] = ConsentStatus::Denied;
    auto task = Consent()->OpenConsentManagementAsync();
    ASSERT_TRUE(h.StepUntil([&] { return task.IsCompleted(); }, 30));
    h.Step(2);
    EXPECT_EQ(h.journal().Last(kAnalytics, "setConsent")->args, nlohmann::json::array({false}));
    EXPECT_EQ(h.fakes().crashReporting.collectionEnabled, false);
    // The change reaches the running provider as a second SetConsent; the provider is not created
    // anew.
    EXPECT_EQ(Provider()->consents, (std::vector<bool>{true, false}));
    EXPECT_EQ(h.journal().Count(kRemote, "initialize"), 1u);  // remote configuration is not started again
}

TEST_F(SdkStart, DestroyingTheObjectStopsTheSdkForGood) {
    Start();
    EXPECT_EQ(QBSDK::Instance(), sdk);
    Engine::Object::Destroy(sdk->gameObject());
    // The destruction takes effect with the next step, so the checks have to wait for it.
    h.Step();
    EXPECT_EQ(QBSDK::Instance(), nullptr);
    // After the end the static methods answer with empty values, so game code that still calls
    // them needs no check of its own.
    EXPECT_EQ(QBSDK::GetLocalParameter("IronSource_id"), "");
    QBSDK::StartQBSDK();
    // Starting again creates no new object: the end holds for the rest of the run.
    EXPECT_EQ(Engine::GameObject::Find("QBSDK"), nullptr);
    EXPECT_FALSE(QBSDK::IsRewardedReady("x"));
}

TEST_F(SdkStart, ParametersPreferANonEmptyRemoteValueAndResumeRaisesOnlyAfterAPause) {
    // An empty value and a filled one, to show that the remote side wins only when it has
    // something to say.
    beforeStart = [](Platform::DeviceFakes& f) { f.remoteConfig.values = {{"ads_mediation", ""}, {"appId", "remote"}}; };
    Start();
    ASSERT_TRUE(h.StepUntil([&] { return FirebaseRemoteConfig::firebaseConfigReady; }, 120));
    EXPECT_EQ(QBSDK::GetParameter("ads_mediation"), "IS");  // empty remote value: the local one
    EXPECT_EQ(QBSDK::GetParameter("appId"), "remote");
    // The app id does not take the remote value. It is not in the local settings here, so it is
    // empty although GetParameter gives "remote".
    EXPECT_EQ(QBSDK::GetAppId(), "");

    int resumed = 0;
    QBSDK::BackFromBackgroundEvent.Add([&] { ++resumed; });
    // A resume with no pause before it must not count as a return from the background.
    sdk->OnApplicationPause(false);
    EXPECT_EQ(resumed, 0);
    // Read before the pause, since the start-up has already fetched; only the difference belongs
    // to the return.
    const size_t fetches = h.journal().Count(kRemote, "fetch");
    sdk->OnApplicationPause(true);
    sdk->OnApplicationPause(false);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(h.journal().Count(kRemote, "fetch"), fetches + 1);  // a fresh fetch on every return
}

TEST_F(SdkStart, ShowingARewardedVideoWithoutOneReportsTheFailureOneFrameLater) {
    // Set before the start, because the first video is loaded during it and would otherwise be
    // ready to show.
    beforeStart = [](Platform::DeviceFakes& fakes) { fakes.ironSource.rewardedFill = false; };
    Start();
    int failed = 0;
    QBSDK::VideoFailEvent.Add([&] { ++failed; });
    ASSERT_TRUE(h.StepUntil([&] { return QBSDK::InitializationComplete(); }, 120));
    QBSDK::ShowRewarded("continue");
    // The failure never comes inside the call, so the game can finish its own step before it has
    // to react.
    EXPECT_EQ(failed, 0);
    h.Step(2);
    EXPECT_EQ(failed, 1);
    // The failure is also the last event sent to analytics, so nothing may be logged after it in
    // these two frames.
    EXPECT_EQ(h.fakes().analytics.events.back().name, "ad_fail");
}

}  // namespace
}  // namespace SdkTests

namespace SdkTests {
namespace {

TEST_F(SdkStart, TheBannerGivesWayToFullScreenAdvertsAndComesBackAfterThem) {
    Start();
    ASSERT_TRUE(h.StepUntil([&] { return QBSDK::InitializationComplete(); }, 120));
    auto& is = h.fakes().ironSource;
    // Both adverts must be ready before the banner is shown, or a show would fail and the banner
    // would have no reason to give way.
    ASSERT_TRUE(h.StepUntil([&] { return QBSDK::IsInterstitialReady("level_end") && QBSDK::IsRewardedReady("continue"); }, 60));
    QBSDK::ShowBanner();
    ASSERT_TRUE(h.StepUntil([&] { return is.bannerVisible; }, 30));

    int closed = 0, rewarded = 0;
    QBSDK::InterstitialCloseEvent.Add([&] { ++closed; });
    QBSDK::VideoSuccessEvent.Add([&] { ++rewarded; });
    QBSDK::ShowInterstitial("level_end");
    // Hidden inside the call, before the advert opens, so the two are never on screen together.
    EXPECT_FALSE(is.bannerVisible);
    ASSERT_TRUE(h.StepUntil([&] { return closed == 1; }, 30));
    // Back in the frame that reports the close, without the game asking for it again.
    EXPECT_TRUE(is.bannerVisible);

    QBSDK::ShowRewarded("continue");
    EXPECT_FALSE(is.bannerVisible);
    QBSDK::ShowBanner();  // the game's wish during the video is kept
    EXPECT_FALSE(is.bannerVisible);
    // The result comes about a second after the video closes, so the limit is 200 frames and not
    // the 30 that are enough for an interstitial.
    ASSERT_TRUE(h.StepUntil([&] { return rewarded == 1; }, 200));
    EXPECT_TRUE(is.bannerVisible);
    // Only the rewarded video counts here; the interstitial shown before it leaves this number
    // alone.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("qbsdk_showed_video"), 1);
}

}  // namespace
}  // namespace SdkTests
