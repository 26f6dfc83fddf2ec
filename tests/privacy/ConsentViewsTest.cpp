// The privacy popup view, the advertising-identifier view and source, and the
// consent service over them and the device's fakes.

#include <gtest/gtest.h>

#include "core_services/Initialization/Core.h"
#include "engine/scene/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "platform/testing/PlatformHarness.h"
#include "privacy/ConsentService.h"
#include "privacy/Data/PlatformAdvertisingIdentifierStatusData.h"
#include "privacy/Locale/SystemLocaleProvider.h"
#include "privacy/Views/AdvertisingIdentifierConsentView.h"
#include "privacy/Views/PrivacyPolicyView.h"
#include "PrivacyTestTypes.h"

namespace PrivacyTests {
namespace {

using namespace Pelmark::Privacy;
using Engine::LogType;
using Engine::PlayerPrefs;
using Platform::Script;

// 1 + 2 + 4 + 16: the four types a user answers in the popup. The flag 8, AdvertisingIdentifier,
// is missing because its status comes from the device.
constexpr ConsentType kPopupTypes = static_cast<ConsentType>(23);

// Gives each type in `mask` the same status, in the order of kSingleConsentTypes. The tests
// compare whole vectors, so that order is part of what they check.
std::vector<ConsentState> States(ConsentType mask, ConsentStatus status) {
    std::vector<ConsentState> states;
    for (ConsentType type : kSingleConsentTypes)
        if (Contains(mask, type)) states.push_back({type, status});
    return states;
}

/// The shipped view set: the popup for its four types, the advertising-identifier view for 8.
std::string ShippedViews(const std::string& screen = "", bool automatic = false) {
    // The text is joined without escaping, so `type` and `view` must not hold characters that JSON
    // would need escaped.
    auto entry = [&](const char* type, const char* view) {
        return std::string(R"({"consentType":")") + type + R"(","consentViewTypeName":")" + view +
               R"(","askForConsentAutomatically":)" + (automatic ? "true" : "false") + "}";
    };
    std::string views = entry("PrivacyPolicy", "Pelmark.Privacy.PrivacyPolicyView") + "," +
                        entry("Analytics", "Pelmark.Privacy.PrivacyPolicyView") + "," +
                        entry("Profiling", "Pelmark.Privacy.PrivacyPolicyView") + "," +
                        entry("Over16YearsOld", "Pelmark.Privacy.PrivacyPolicyView") + "," +
                        entry("AdvertisingIdentifier", "Pelmark.Privacy.AdvertisingIdentifierConsentView");
    // Exceptions are turned off so that failures show up as logs and results. `screen` is inserted
    // as raw JSON, and when it is empty the node is left out altogether, which makes the popup use
    // its defaults.
    return R"({"diagnostics":{"throwExceptions":false},"consent":{"consentStatusDataTypeName":)"
           R"("Pelmark.Privacy.Data.PreferencesConsentStatusData","consentTypeViewConfigurations":[)" +
           views + "]}" + (screen.empty() ? "" : R"(,"core.default_pp_screen":)" + screen) + "}";
}

class ConsentOverDevice : public testing::Test {
protected:
    /// Restarts over `config`, runs `script` on the fresh device's fakes, then starts the service.
    void Start(const std::string& config, const std::function<void()>& script = {}) {
        // The order matters: the restart would discard anything scripted earlier, and the script
        // has to be in place before the service starts, since the start itself may already call
        // the device.
        WriteConfig(h.world(), config);
        if (script) script();
        service = std::make_shared<ConsentService>();
        // Subscribed before Initialize so that a change raised by the start itself, such as the
        // advertising identifier's, is recorded too.
        service->ConsentStatusChanged().Add(
            [this](ConsentType type, ConsentStatus status) { events.push_back({type, status}); });
        service->Initialize();
    }
    // Steps at most `frames` frames, so a task that never completes fails the test instead of
    // hanging it.
    template <typename T>
    T Finish(const Engine::Task<T>& task, int frames = 200) {
        h.StepUntil([&] { return task.IsCompleted(); }, frames);
        EXPECT_TRUE(task.IsCompleted());
        return task.Result();
    }
    /// The changes of the popup's types (the advertising identifier's is the device's).
    std::vector<ConsentState> PopupEvents() const {
        // The device's answer arrives on its own schedule, so leaving it in would make comparisons
        // of the popup's events depend on timing.
        std::vector<ConsentState> popupEvents;
        for (const auto& event : events)
            if (event.ConsentType != ConsentType::AdvertisingIdentifier) popupEvents.push_back(event);
        return popupEvents;
    }
    Platform::FakePrivacyPopup& popup() { return h.fakes().privacyPopup; }
    Platform::FakeAdvertisingId& advertisingId() { return h.fakes().advertisingId; }

    // Declared first, so it is built before the service and destroyed after this fixture's
    // reference to the service is released.
    Platform::PlatformHarness h;
    std::shared_ptr<ConsentService> service;
    std::vector<ConsentState> events;
};

// ---- the privacy popup view --------------------------------------------------------------

TEST_F(ConsentOverDevice, ThePopupIsShownWithTheNodesTextsAndItsCloseGrantsWhatWasShown) {
    Start(ShippedViews(R"({"termsOfServiceUrl":"https://t","privacyPolicyUrl":"https://p",)"
                       R"("pauseEngineWhenDisplayingPopup":false,"popupTitle":"Hello"})"));
    // Scripted after Start, whose restart brings fresh fakes. The delay of 5 keeps the popup open
    // past the three steps below, which is what lets the test see an unfinished task.
    popup().ScriptNext("Show", Script::Succeed(5));
    PrivacyPolicyView view;
    auto task = view.Show(States(ConsentType::PrivacyPolicy | ConsentType::Analytics, ConsentStatus::Unknown));
    EXPECT_NE(Engine::GameObject::Find(PrivacyPolicyView::ProxyObjectName), nullptr);
    ASSERT_EQ(popup().shown().size(), 1u);
    // The node sets only the title, the two addresses and the pause flag. The description, button
    // labels and cancel message expected here are therefore the view's defaults.
    const auto& texts = popup().shown()[0];
    EXPECT_EQ(texts.title, "Hello");
    EXPECT_EQ(texts.description, "I confirm I have read and accept the Privacy Policy and Terms of Service.");
    EXPECT_EQ(texts.termsButton, "Terms of Service");
    EXPECT_EQ(texts.privacyButton, "Privacy Policy");
    EXPECT_EQ(texts.acknowledgeButton, "Accept & Continue");
    EXPECT_EQ(texts.termsUrl, "https://t");
    EXPECT_EQ(texts.privacyUrl, "https://p");
    EXPECT_EQ(texts.cancelMessage, "You need to accept the privacy policy first.");
    EXPECT_FALSE(popup().pauseEngine());

    h.Step(3);
    EXPECT_FALSE(task.IsCompleted());  // open until the close message
    ConsentViewResult result = Finish(task);
    ASSERT_FALSE(result.Error());
    // Only the two types passed to Show are granted. The popup's other two must not appear, as the
    // user was never asked about them.
    EXPECT_EQ(result.ConsentsStates(),
              States(ConsentType::PrivacyPolicy | ConsentType::Analytics, ConsentStatus::Granted));
    // The proxy may outlive the completed task by a frame, so one step passes before the lookup.
    h.Step();
    EXPECT_EQ(Engine::GameObject::Find(PrivacyPolicyView::ProxyObjectName), nullptr);  // the proxy is gone
}

TEST_F(ConsentOverDevice, ASecondShowOfTheSameViewWhileOpenFailsAtOnce) {
    Start(ShippedViews());
    popup().ScriptNext("Show", Script::Succeed(5));
    PrivacyPolicyView view;
    auto first = view.Show(States(kPopupTypes, ConsentStatus::Unknown));
    // The first popup is still open here, so the second call has to be refused without reaching
    // the device: the call count stays at 1, and the first task still finishes without an error.
    auto second = view.Show(States(kPopupTypes, ConsentStatus::Unknown));
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_EQ(*second.Result().Error(), "Can't show multiple consent screens at once");
    EXPECT_EQ(popup().CallCount("Show"), 1);
    EXPECT_FALSE(Finish(first).Error());
}

struct UrlCase {
    const char* language;
    const char* country;
    const char* terms;
    const char* privacy;
};

class LocalizedUrls : public ConsentOverDevice, public testing::WithParamInterface<UrlCase> {};

TEST_P(LocalizedUrls, AreChosenByTheDeviceCulturesLanguage) {
    // The list holds "de" twice on purpose. The first entry wins, so the de2 addresses are never
    // expected. The two addresses outside the list serve every language without an entry.
    Start(ShippedViews(R"({"termsOfServiceUrl":"https://en/t","privacyPolicyUrl":"https://en/p","localizedUrls":[)"
                       R"({"isoLanguageCode":"de","privacyPolicyUrl":"https://de/p","termsOfServiceUrl":"https://de/t"},)"
                       R"({"isoLanguageCode":"he","privacyPolicyUrl":"https://he/p","termsOfServiceUrl":"https://he/t"},)"
                       R"({"isoLanguageCode":"de","privacyPolicyUrl":"https://de2/p","termsOfServiceUrl":"https://de2/t"}]})"));
    // The locale goes onto the restarted device first, and the provider is initialized after it,
    // so that the culture is already the case's own when the view picks its addresses.
    h.fakes().locale.locale = Platform::NativeLocale{GetParam().language, GetParam().country};
    SystemLocaleProvider::Initialize();
    // Only the texts handed to the popup matter here, and they are recorded during the call to
    // Show, so the popup never has to close and the task can be dropped.
    popup().ScriptNext("Show", Script::Never());
    PrivacyPolicyView view;
    (void)view.Show(States(kPopupTypes, ConsentStatus::Unknown));
    ASSERT_EQ(popup().shown().size(), 1u);
    EXPECT_EQ(popup().shown()[0].termsUrl, GetParam().terms);
    EXPECT_EQ(popup().shown()[0].privacyUrl, GetParam().privacy);
}

// The country plays no part: "DE" with "AT" gets the same addresses as "de" with "DE". "iw" is the
// older ISO 639 code for Hebrew and has to find the "he" entry.
INSTANTIATE_TEST_SUITE_P(Cultures, LocalizedUrls,
                         testing::Values(UrlCase{"de", "DE", "https://de/t", "https://de/p"},   // the first entry
                                         UrlCase{"de", "", "https://de/t", "https://de/p"},     // language alone
                                         UrlCase{"DE", "AT", "https://de/t", "https://de/p"},   // any case
                                         UrlCase{"iw", "IL", "https://he/t", "https://he/p"},   // the withdrawn code
                                         UrlCase{"fr", "FR", "https://en/t", "https://en/p"},   // no entry
                                         UrlCase{"", "", "https://en/t", "https://en/p"}));     // no language

TEST_F(ConsentOverDevice, APopupThatNeverClosesTimesOutAndLeavesEveryStatusUnknown) {
    // Set as the default, not as the next answer, so that it holds for any Show call, whichever
    // one comes first.
    Start(ShippedViews(), [&] { popup().SetDefault("Show", Script::Never()); });
    auto task = service->AskForConsentAsync(kPopupTypes);
    // These frames let the ask get as far as opening the popup. Otherwise the long step below
    // could run out before the popup's own wait had begun.
    h.Step(10);
    ASSERT_TRUE(popup().isOpen());
    ASSERT_FALSE(task.IsCompleted());
    // A single frame as long as the whole timeout passes the deadline without stepping through it
    // in real-sized frames.
    h.Step(1, PrivacyPolicyView::kCloseTimeoutSeconds);
    ConsentViewResult result = Finish(task);
    ASSERT_TRUE(result.Error());
    EXPECT_EQ(*result.Error(), "The privacy popup did not close in time.");
    for (ConsentType type : {ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
                             ConsentType::Over16YearsOld})
        EXPECT_EQ(service->GetConsentStatus(type), ConsentStatus::Unknown);
    // A timeout is not taken for a refusal: nothing is announced and no entry is written, so the
    // types stay as unanswered as before.
    EXPECT_TRUE(PopupEvents().empty());
    EXPECT_FALSE(PlayerPrefs::HasKey("consent_status_PrivacyPolicy"));
}

TEST_F(ConsentOverDevice, APopupThatCannotBeShownEndsTheAskWithAnError) {
    Start(ShippedViews(), [&] { popup().ScriptNext("Show", Script::Throw("no plug-in")); });
    ConsentViewResult result = Finish(service->AskForConsentAsync(ConsentType::PrivacyPolicy));
    ASSERT_TRUE(result.Error());
    // The plug-in's own text has to survive inside the error, whatever wording is put around it.
    EXPECT_NE(result.Error()->find("no plug-in"), std::string::npos);
    EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Unknown);
    EXPECT_TRUE(PopupEvents().empty());
    h.Step();
    // The failed path has to remove the proxy object as well, not only the path where the popup
    // closes.
    EXPECT_EQ(Engine::GameObject::Find(PrivacyPolicyView::ProxyObjectName), nullptr);
}

TEST_F(ConsentOverDevice, TwoConcurrentAsksOpenOnePopupAndAnnounceEachChangeOnce) {
    Start(ShippedViews("", true));  // the start's own ask opens the popup
    // This ask arrives while the service's own is under way. It has to share that popup and its
    // answer, not open a second one or fail as a second Show on one view does.
    auto splash = service->AskForConsentAsync(kPopupTypes);
    ConsentViewResult result = Finish(splash);
    // The service's own ask must finish as well before the events are compared, or a repeated
    // announcement from it could come too late to be noticed.
    EXPECT_TRUE(h.StepUntil([&] { return service->AutomaticAsk().IsCompleted(); }));
    ASSERT_FALSE(result.Error());
    EXPECT_EQ(popup().CallCount("Show"), 1);
    // An exact match of the four changes: a type announced twice would make the list longer and
    // fail.
    EXPECT_EQ(PopupEvents(), States(kPopupTypes, ConsentStatus::Granted));
    for (ConsentType type : {ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
                             ConsentType::Over16YearsOld})
        EXPECT_EQ(PlayerPrefs::GetInt("consent_status_" + ToString(type)), 1);
}

// ---- the advertising identifier ------------------------------------------------------------

struct AnswerCase {
    const char* title;
    bool supported;
    bool trackingEnabled;
    Script script;
    ConsentStatus expected;
};

class AdvertisingIdentifierAnswer : public ConsentOverDevice, public testing::WithParamInterface<AnswerCase> {};

// Runs one device answer through the source: the status read before it, the status after it, the
// cached entry and the number of announcements.
TEST_P(AdvertisingIdentifierAnswer, DecidesTheStatusCachesItAndAnnouncesItOnce) {
    const AnswerCase& c = GetParam();
    advertisingId().supported = c.supported;
    advertisingId().trackingEnabled = c.trackingEnabled;
    // Scripted before the source exists, because building the source already sends the request.
    // That is why the count below is 1 after nothing but a read.
    advertisingId().ScriptNext("Request", c.script);
    std::vector<ConsentStatus> changes;
    PlatformAdvertisingIdentifierStatusData source;
    source.ConsentStatusChanged().Add([&](ConsentStatus status) { changes.push_back(status); });
    // Without support there is no answer to wait for, so the status is Denied from the first read.
    // With support it stays Unknown until the device answers.
    EXPECT_EQ(source.GetConsentStatus(), c.supported ? ConsentStatus::Unknown : ConsentStatus::Denied);
    EXPECT_EQ(advertisingId().CallCount("Request"), 1);  // the read started nothing more

    EXPECT_TRUE(Finish(source.WaitForInitialization()));
    EXPECT_EQ(source.GetConsentStatus(), c.expected);
    // The fallback of -1 matches no expected status, so a missing entry fails here instead of
    // passing for a value.
    EXPECT_EQ(PlayerPrefs::GetInt("consent_status_AdvertisingIdentifier", -1), static_cast<int>(c.expected));
    // An unsupported device has its status before the listener is added, so an announcement isn't
    // demanded there. The limit of one below still applies.
    if (c.supported) {
        EXPECT_EQ(changes, std::vector<ConsentStatus>{c.expected});
    }
    // The extra frames give the AnsweredTwice case time to deliver its second answer, which must
    // not announce anything.
    h.Step(5);
    EXPECT_LE(changes.size(), 1u);  // a second answer is ignored
}

// A failed request counts as Denied even with tracking on, and so does a device without support.
// Only a successful answer with tracking on leads to Granted.
INSTANTIATE_TEST_SUITE_P(
    Answers, AdvertisingIdentifierAnswer,
    testing::Values(AnswerCase{"TrackingOn", true, true, Script::Succeed(2), ConsentStatus::Granted},
                    AnswerCase{"TrackingOff", true, false, Script::Succeed(2), ConsentStatus::Denied},
                    AnswerCase{"Error", true, true, Script::Fail("no play services", 2), ConsentStatus::Denied},
                    AnswerCase{"AnsweredTwice", true, false, Script::Twice(2), ConsentStatus::Denied},
                    AnswerCase{"Unsupported", false, true, Script::Succeed(2), ConsentStatus::Denied}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.title); });

TEST_F(ConsentOverDevice, TheAdvertisingIdentifierChangeComesOneMillisecondAfterTheAnswer) {
    advertisingId().trackingEnabled = false;
    advertisingId().ScriptNext("Request", Script::Succeed(1));
    std::vector<ConsentStatus> changes;
    PlatformAdvertisingIdentifierStatusData source;
    source.ConsentStatusChanged().Add([&](ConsentStatus status) { changes.push_back(status); });
    // The step lasts 0.1 ms, which is enough for the answer but short of the 1 ms wait. In
    // between, the cached status already reads Denied though no listener has been told. The three
    // steps of 1 ms that follow pass the wait.
    h.Step(1, 0.0001);  // the answer arrives; the status is cached, the change waits 1 ms
    EXPECT_EQ(PlatformAdvertisingIdentifierStatusData::CachedStatus(), ConsentStatus::Denied);
    EXPECT_TRUE(changes.empty());
    h.Step(3, 0.001);
    EXPECT_EQ(changes, std::vector<ConsentStatus>{ConsentStatus::Denied});
}

TEST_F(ConsentOverDevice, SettingTheAdvertisingIdentifierStatusOnlyWarns) {
    PlatformAdvertisingIdentifierStatusData source;
    Finish(source.WaitForInitialization());
    source.SetConsentStatus(ConsentStatus::Denied);
    // The test leaves the fake's tracking setting alone and its answer is Granted, so Denied here
    // would mean that the set had taken effect.
    EXPECT_EQ(source.GetConsentStatus(), ConsentStatus::Granted);
    EXPECT_TRUE(h.log().Contains(LogType::Warning,
                                 "You can't set advertising identifier consent status. This action will have no effect!"));
}

TEST_F(ConsentOverDevice, AnAdvertisingIdentifierThatNeverAnswersEndsTheAskWithAnError) {
    Start(ShippedViews(), [&] { advertisingId().SetDefault("Request", Script::Never()); });
    auto task = service->AskForConsentAsync(ConsentType::AdvertisingIdentifier);
    h.Step(5);
    ASSERT_FALSE(task.IsCompleted());
    // One long frame passes the answer timeout. Silence ends differently from a failed answer: the
    // failure settles the status as Denied, while here the ask returns an error and the status
    // stays Unknown.
    h.Step(1, PlatformAdvertisingIdentifierStatusData::kAnswerTimeoutSeconds);
    ConsentViewResult result = Finish(task);
    ASSERT_TRUE(result.Error());
    EXPECT_EQ(*result.Error(), "Unable to ask for consent. Consent statuses could not be read in time.");
    EXPECT_EQ(service->GetConsentStatus(ConsentType::AdvertisingIdentifier), ConsentStatus::Unknown);
}

TEST_F(ConsentOverDevice, TheAdvertisingIdentifierStatusReachesListenersThroughTheService) {
    Start(ShippedViews(), [&] { advertisingId().trackingEnabled = false; });
    // No ask has been made yet, so this change comes from the service's start, which reads the
    // device by itself.
    h.StepUntil([&] { return !events.empty(); }, 30);
    EXPECT_EQ(events, (std::vector<ConsentState>{{ConsentType::AdvertisingIdentifier, ConsentStatus::Denied}}));
    ConsentViewResult result = Finish(service->AskForConsentAsync(ConsentType::AdvertisingIdentifier));
    EXPECT_EQ(result.ConsentsStates(), States(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied));
    // The ask returned a status that was already known, so it must not announce it again.
    EXPECT_EQ(events.size(), 1u);
}

// ---- the journal -------------------------------------------------------------------------------

TEST_F(ConsentOverDevice, EveryJournalEntryRecordsTheStatusesOfItsMoment) {
    Start(ShippedViews(), [&] { advertisingId().trackingEnabled = false; });
    Finish(service->AskForConsentAsync(ConsentType::All));
    h.Step(2);
    // Made only to add a journal entry after all the answers are in. Its callback ignores the
    // result.
    h.device().advertisingId().Request([](const std::string&, bool, const std::string&) {});

    auto shows = h.journal().Calls("com.tollane.privacy.PrivacyPopup", "ShowTosAndPrivacyPolicyPopup");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0].consent.StatusOf("PrivacyPolicy"), "Unknown");  // asked before any answer
    auto requests = h.journal().Entries();
    ASSERT_FALSE(requests.empty());
    // The newest entry shows the answered statuses, while the popup's entry still shows Unknown.
    // Each entry therefore keeps the statuses as they were when it was made, not a view of the
    // current ones.
    const auto& last = requests.back();
    EXPECT_EQ(last.consent.StatusOf("PrivacyPolicy"), "Granted");
    EXPECT_EQ(last.consent.StatusOf("Over16YearsOld"), "Granted");
    EXPECT_EQ(last.consent.StatusOf("AdvertisingIdentifier"), "Denied");
}

}  // namespace
}  // namespace PrivacyTests

namespace PrivacyTests {
namespace {

// Runs the whole framework over the project's own assets instead of a config written by the test.
// The test never calls an ask, so the popup has to come from the service's automatic one.
TEST(ShippedPrivacyPopup, TranslatesItsTextKeysAndAsksAtTheStartOfTheFramework) {
    Platform::PlatformHarness h({}, Engine::TestWorld::Assets::Project);
    h.fakes().privacyPopup.SetDefault("Show", Platform::Script::Succeed(3));
    bool started = false;
    Pelmark::Core::Initialize([&](bool ok) { started = ok; });
    // Checked without stepping a frame, so the start has to report success before Initialize
    // returns.
    ASSERT_TRUE(started);
    auto consent = Pelmark::Core::GetService<IConsentService>();
    ASSERT_NE(consent, nullptr);
    ASSERT_TRUE(h.StepUntil([&] { return !h.fakes().privacyPopup.shown().empty(); }, 60));
    const auto& texts = h.fakes().privacyPopup.shown()[0];
    // Finding the finished English text shows that the keys were translated. A raw key passed
    // through to the popup would fail here.
    EXPECT_EQ(texts.title, "Important Notice");
    EXPECT_EQ(texts.acknowledgeButton, "Accept & Continue");
    EXPECT_EQ(texts.privacyUrl, "https://example.com/privacy");
    EXPECT_TRUE(h.StepUntil([&] { return consent->GetConsentStatus(ConsentType::Over16YearsOld) == ConsentStatus::Granted; }));
    EXPECT_EQ(h.fakes().privacyPopup.CallCount("Show"), 1);
    for (const auto& line : h.log().Lines())
        if (line.type == Engine::LogType::Error || line.type == Engine::LogType::Warning) {
            // Leaving off the first letter makes the search match both "Consent" and "consent".
            // Warnings and errors on other subjects are allowed.
            EXPECT_EQ(line.message.find("onsent"), std::string::npos) << line.message;
        }
    // The core is reached through static calls and isn't owned by the test, so it is shut down
    // here, while the harness it runs on still exists.
    Pelmark::Core::Deinitialize();
}

}  // namespace
}  // namespace PrivacyTests
