// The splash start-up: the road from the video to the first level, its
// consent steps through the consent service, and the ways it still reaches
// the level when a step never answers, throws or fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ads_sdk/QBSDK.h"
#include "ads_sdk/Game/Splash/SplashScreen.h"
#include "core_services/Initialization/Core.h"
#include "engine/core/TypeRegistry.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/SystemInfo.h"
#include "platform/device/DeviceProfile.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "platform/testing/PlatformHarness.h"
#include "privacy/IConsentService.h"

namespace SplashTests {
namespace {

using Pelmark::Privacy::ConsentState;
using Pelmark::Privacy::ConsentStatus;
using Pelmark::Privacy::ConsentType;
using Pelmark::Privacy::ConsentViewResult;

/// The privacy popup of these tests: grants, holds for ever, throws or answers an error.
class SplashConsentView final : public Pelmark::Privacy::IConsentView {
public:
    // Grant answers at once with each state granted, Hold returns a task that is never completed,
    // Throw fails inside Show before there is a task, and Error completes the task with a message
    // instead of states.
    enum class Mode { Grant, Hold, Throw, Error };
    // Static because the configuration names this view by type and the tests hold no instance of
    // it. The state therefore outlives a test, and SetUp resets it.
    static inline Mode mode = Mode::Grant;
    static inline int shown = 0;
    // Holds the unanswered sources after Show has returned. SetUp and TearDown both empty it, so
    // no pending popup passes from one test to the next.
    static inline std::vector<Engine::TaskCompletionSource<ConsentViewResult>> held;

    ConsentType SupportedConsentTypes() const override {
        return ConsentType::PrivacyPolicy | ConsentType::Analytics | ConsentType::Profiling |
               ConsentType::Over16YearsOld;
    }
    Engine::Task<ConsentViewResult> Show(std::vector<ConsentState> states) override {
        // Counted before the throw, so a popup that fails to open still counts as shown.
        ++shown;
        if (mode == Mode::Throw) throw std::runtime_error("the popup plug-in is missing");
        Engine::TaskCompletionSource<ConsentViewResult> source;
        if (mode == Mode::Hold) held.push_back(source);
        else if (mode == Mode::Error) source.TrySetResult(ConsentViewResult(std::string("Can't show the popup")));
        else {
            // The states came in by value, so granting them here changes only this copy. The
            // caller learns of it through the result.
            for (auto& state : states) state.ConsentStatus = ConsentStatus::Granted;
            source.TrySetResult(ConsentViewResult(states));
        }
        return source.GetTask();
    }
};

// Builds the framework configuration with this file's view for each of the four consent types and
// for the management view. askForConsentAutomatically is false, which leaves the asking to the
// splash. The comma goes before each entry but the first, because entries is empty only then.
std::string Config() {
    std::string entries;
    for (const char* type : {"PrivacyPolicy", "Analytics", "Profiling", "Over16YearsOld"})
        entries += std::string(entries.empty() ? "" : ",") + R"({"consentType":")" + type +
                   R"(","consentViewTypeName":"SplashTests.SplashConsentView","askForConsentAutomatically":false})";
    return R"({"diagnostics":{"throwExceptions":false},"consent":{"consentTypeViewConfigurations":[)" + entries +
           R"(],"consentManagementViewTypeName":"SplashTests.SplashConsentView",)"
           R"("consentStatusDataTypeName":"Pelmark.Privacy.Data.PreferencesConsentStatusData"}})";
}

constexpr const char* kPlist =
    R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
    R"(<key>ads_mediation</key><string>IS</string><key>IronSource_id</key><string>is-key</string>)"
    R"(<key>MoPub_rewarded</key><string>r</string><key>MoPub_interstitial</key><string>i</string>)"
    R"(<key>MoPub_banner</key><string>b</string><key>Facebook_appId</key><string>fb</string>)"
    R"(<key>AppsFlyer_devKey</key><string>dev</string><key>AppsFlyer_appId</key><string>app</string>)"
    R"(<key>wait_for_deeplink</key><string>FALSE</string></dict></plist>)";

// The overlay starts at alpha 0 and the splash fades it to 1. The "Splash/Black" reference follows
// the object hierarchy, so renaming either object breaks both this link and the lookup in the road
// test. The Performance object carries the controller for the device tests.
constexpr const char* kSplashScene = R"({ "objects": [
  { "name": "Splash",
    "components": [ { "type": "SplashScreen.SplashScreen",
                      "fields": { "black": { "ref": "Splash/Black", "component": "Engine.CanvasGroup" } } } ],
    "children": [
      { "name": "Video", "components": [ { "type": "Engine.VideoPlayer", "fields": { "clip": { "asset": "Clip" } } } ] },
      { "name": "Black", "components": [ { "type": "Engine.CanvasGroup", "fields": { "alpha": 0 } } ] } ] },
  { "name": "Performance",
    "components": [ { "type": "Performance.PerformanceController", "fields": { "config": { "asset": "Perf" } } } ] } ] })";

// SetUp writes the assets and subscribes to the splash's steps, Launch restarts the world on those
// files and loads the scene, and the tests then step frames until a step text or the level
// appears.
class Splash : public testing::Test {
protected:
    void SetUp() override {
        // The registration stays for the whole process, while the fixture is built anew for each
        // test, so a static flag keeps it to one time.
        static bool registered = false;
        if (!registered) {
            // This name has to equal the consentViewTypeName written by Config(), because the view
            // is looked up by that text.
            Engine::TypeRegistry::Class<SplashConsentView>("SplashTests.SplashConsentView")
                .Implements<Pelmark::Privacy::IConsentView>();
            registered = true;
        }
        SplashConsentView::mode = SplashConsentView::Mode::Grant;
        SplashConsentView::shown = 0;
        SplashConsentView::held.clear();
        auto& w = h.world();
        w.WriteAsset("Resources/Core/config.json", Config());
        w.WriteAsset("Resources/Android/AndroidConfiguration.plist", kPlist);
        w.WriteAsset("Resources/Clip.json", R"({"type":"Engine.VideoClip","name":"Clip","fields":{"length":2}})");
        w.WriteAsset("Resources/Perf.json", R"({"type":"Performance.PerformanceConfig","name":"Perf","fields":{
            "staticTests":[{"asset":"Memory"}]}})");
        // A result applies from its min upwards: 2048 MB reaches LOW (0) but not ULTRA (3000),
        // which gives the quality level 0 expected in the road test.
        w.WriteAsset("Resources/Memory.json", R"({"type":"Performance.MemoryTest","name":"Memory","fields":{
            "results":[{"id":"LOW","min":0},{"id":"ULTRA","min":3000}]}})");
        // The assets form a chain: WorldsConfigs lists W1, W1 points to W1Levels, that lists W1L1,
        // and its sceneName names the scene file below. A broken link leaves the splash without
        // the level these tests wait for.
        w.WriteAsset("Resources/Configs/Worlds/WorldsConfigs.json", R"({"type":"Scenes.Flarnow.Scripts.World.WorldsConfigs",
            "name":"WorldsConfigs","fields":{"worlds":[{"asset":"W1"}]}})");
        w.WriteAsset("Resources/W1.json", R"({"type":"Scenes.Flarnow.Scripts.World.WorldConfig","name":"W1",
            "fields":{"name":"W1","dataName":"W1","defaultUnlocked":true,"levelsConfig":{"asset":"W1Levels"}}})");
        w.WriteAsset("Resources/W1Levels.json", R"({"type":"Scenes.Flarnow.Scripts.World.LevelsConfig","name":"W1Levels",
            "fields":{"configs":[{"asset":"W1L1"}]}})");
        w.WriteAsset("Resources/W1L1.json", R"({"type":"Scenes.Flarnow.Scripts.World.LevelConfig","name":"W1L1",
            "fields":{"sceneName":"W1L1"}})");
        w.WriteAsset("Scenes/W1L1.json", R"({"objects":[{"name":"LevelMarker"}]})");
        w.WriteAsset("Scenes/Splash.json", kSplashScene);
        steps.clear();
        // Steps() is a static event that outlives this fixture, and the lambda captures this. The
        // key lets TearDown take out exactly this subscription.
        Splashes().Add(Engine::Delegate<void(const std::string&)>::Keyed(this, nullptr, [this](const std::string& s) { steps.push_back(s); }));
    }
    void TearDown() override {
        // The key must be made from the same pair, this and a null pointer, as in SetUp. Otherwise
        // the handler would stay and a later step would write into a destroyed fixture.
        Splashes().RemoveKey(Engine::DelegateKey::Make(this, static_cast<const void*>(nullptr)));
        SplashConsentView::held.clear();
    }
    static Engine::Event<const std::string&>& Splashes() { return SplashScreen::Steps(); }

    /// Restarts the world on the written files and loads the splash scene.
    void Launch() {
        h.world().Restart();
        // The hook runs after the restart and before the scene loads, so a device profile or
        // time-out set there is in place when the splash starts.
        if (beforeLaunch) beforeLaunch();
        Engine::SceneManager::LoadScene("Splash");
    }
    bool LevelLoaded() { return Engine::GameObject::Find("LevelMarker") != nullptr; }
    bool Step(const std::string& text) const { return std::find(steps.begin(), steps.end(), text) != steps.end(); }
    ConsentStatus Status(ConsentType type) {
        auto consent = Pelmark::Core::GetService<Pelmark::Privacy::IConsentService>();
        // Without a consent service the answer is Unknown, so the failure cases can ask for a
        // status even when the framework never started.
        return consent ? consent->GetConsentStatus(type) : ConsentStatus::Unknown;
    }

    Platform::PlatformHarness h;
    std::vector<std::string> steps;
    std::function<void()> beforeLaunch;
};

TEST_F(Splash, TheRoadRunsInOrderAndTheAnswersAreSavedAndAnnounced) {
    std::vector<std::pair<ConsentType, ConsentStatus>> announced;
    beforeLaunch = [this] {
        Platform::DeviceProfile small;
        small.systemMemoryMb = 2048;
        h.Restart(small);
    };
    Launch();
    // The clip lasts 2 s; its end starts the fade, not the 3 s timer.
    h.StepSeconds(1.9);
    EXPECT_TRUE(steps.empty());
    auto* black = Engine::GameObject::Find("Splash/Black")->GetComponent<Engine::CanvasGroup>();
    // At 60 frames a second, 30 frames are half a second, so the wait ends near 2.4 s. That is
    // short of the 3 s timer, and only the clip's end can satisfy it.
    ASSERT_TRUE(h.StepUntil([&] { return Step("video ended"); }, 30));
    EXPECT_FALSE(Step("faded"));
    ASSERT_TRUE(h.StepUntil([&] { return Step("faded"); }, 40));
    EXPECT_FLOAT_EQ(black->alpha, 1);
    ASSERT_TRUE(h.StepUntil([&] { return Step("privacy consent asked"); }, 120));
    // The service exists only once the framework has started, so the listener can't be added
    // earlier. It must also be in place before the answers are applied, or the counts of one below
    // would miss them.
    Pelmark::Core::GetService<Pelmark::Privacy::IConsentService>()->ConsentStatusChanged().Add(
        [&](ConsentType type, ConsentStatus status) { announced.push_back({type, status}); });
    ASSERT_TRUE(h.StepUntil([&] { return LevelLoaded(); }, 120));

    const std::vector<std::string> road{"video ended", "faded", "framework started", "sdk started", "device tests",
                                        "privacy consent asked", "privacy consent answered", "loading W1L1"};
    // Comparing the whole list catches a missing, repeated or additional step as well as a wrong
    // order.
    EXPECT_EQ(steps, road);
    // One popup covers all four types; they are not asked one by one.
    EXPECT_EQ(SplashConsentView::shown, 1);
    for (ConsentType type : {ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
                             ConsentType::Over16YearsOld}) {
        EXPECT_EQ(Status(type), ConsentStatus::Granted);
        // The fallback of -1 tells a key that was never written from a stored status; 1 is the
        // stored form of Granted.
        EXPECT_EQ(Engine::PlayerPrefs::GetInt("consent_status_" + Pelmark::Privacy::ToString(type), -1), 1);
    }
    // The answers go through the apply path, which announces them.
    for (ConsentType type : {ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
                             ConsentType::Over16YearsOld})
        EXPECT_EQ(std::count(announced.begin(), announced.end(), std::pair{type, ConsentStatus::Granted}), 1)
            << Pelmark::Privacy::ToString(type);
    EXPECT_NE(Tollane::Quilbo::QBSDK::Existing(), nullptr);
    EXPECT_EQ(Engine::QualitySettings::GetQualityLevel(), 0) << "the device tests voted with 2048 MB";
    EXPECT_TRUE(h.log().Contains("Memory: 2048"));
    EXPECT_FALSE(h.log().Contains("Start-up:")) << "no step failed";
    EXPECT_EQ(h.log().Count(Engine::LogType::Warning), 0u);
}

TEST_F(Splash, AnsweredConsentsAreNotAskedAgain) {
    Launch();
    ASSERT_TRUE(h.StepUntil([&] { return LevelLoaded(); }, 600));
    h.world().Restart();  // the next launch, same preference store
    // The steps and the popup count still hold the first launch, so both are cleared to make the
    // checks below speak of the second launch alone.
    steps.clear();
    SplashConsentView::shown = 0;
    Engine::SceneManager::LoadScene("Splash");
    ASSERT_TRUE(h.StepUntil([&] { return LevelLoaded(); }, 600));
    EXPECT_EQ(SplashConsentView::shown, 0);
    EXPECT_FALSE(Step("privacy consent asked"));
}

TEST_F(Splash, EveryFailingStepStillReachesTheLevel) {
    struct Case {
        const char* title;
        SplashConsentView::Mode mode;
        bool corruptConfig;
        const char* logged;  // a line of the engine log that says what happened
    };
    // The throwing popup and the broken framework start end in the same log line, while an error
    // answer is logged with the popup's own message.
    const Case cases[] = {
        {"the popup never closes", SplashConsentView::Mode::Hold, false, "was not answered within 5 s"},
        {"the popup throws", SplashConsentView::Mode::Throw, false, "the current level loads"},
        {"the popup answers an error", SplashConsentView::Mode::Error, false, "Can't show the popup"},
        {"the framework does not start", SplashConsentView::Mode::Grant, true, "the current level loads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        SplashConsentView::mode = c.mode;
        // Written anew for each case, since the file stays on disk between launches. The broken
        // text is JSON cut off after a key, so it can't be parsed.
        h.world().WriteAsset("Resources/Core/config.json", c.corruptConfig ? std::string("{ \"consent\": ") : Config());
        // Five seconds keeps the held popup inside the 600 frames waited below, and it is the
        // number that appears in the expected "within 5 s" line.
        beforeLaunch = [] { SplashScreen::Timeouts::Current().privacyConsent = 5; };
        steps.clear();
        h.log().Clear();
        Launch();
        // Within the time-out (5 s of real time after the 3.5 s of video and fade).
        EXPECT_TRUE(h.StepUntil([&] { return LevelLoaded(); }, 60 * 10));
        EXPECT_TRUE(h.log().Contains(c.logged)) << c.title;
        // A time-out or failure must not count as consent. The check is "not Granted" because the
        // status may be Unknown when no service is running. The stored value is checked too, since
        // a wrongly saved grant would keep the next launch from asking.
        EXPECT_NE(Status(ConsentType::PrivacyPolicy), ConsentStatus::Granted) << "nothing the player did not answer";
        EXPECT_NE(Engine::PlayerPrefs::GetInt("consent_status_PrivacyPolicy", -1), 1);
    }
}

TEST_F(Splash, LoggedExceptionsGoToCrashReportingOnly) {
    Launch();
    ASSERT_TRUE(h.StepUntil([&] { return LevelLoaded(); }, 600));
    // Start-up may have sent messages of its own, so the checks compare with this count and not
    // with zero.
    const size_t before = h.journal().Count("com.tollane.sdk.firebase.FCrashlytics", "logMessage");
    Engine::Debug::LogError("a plain error");
    Engine::Debug::LogWarning("a warning");
    EXPECT_EQ(h.journal().Count("com.tollane.sdk.firebase.FCrashlytics", "logMessage"), before);
    // Of the three calls only this one adds a message, and exactly one; the plain error and the
    // warning before it left the count as it was.
    Engine::Debug::LogException(std::runtime_error("boom"), "at Level.Update");
    EXPECT_EQ(h.journal().Count("com.tollane.sdk.firebase.FCrashlytics", "logMessage"), before + 1);
}

}  // namespace
}  // namespace SplashTests
