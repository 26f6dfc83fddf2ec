// The consent service: the order of its views, what an ask applies and
// announces, how concurrent asks share one view, the automatic ask of its
// start, and what it does with configurations it cannot use.

#include <gtest/gtest.h>

#include <memory>

#include "core_services/Initialization/Core.h"
#include "engine/prefs/PlayerPrefs.h"
#include "platform/device/Device.h"
#include "engine/core/TypeRegistry.h"
#include "engine/testing/TestWorld.h"
#include "privacy/ConsentService.h"
#include "PrivacyTestTypes.h"

namespace PrivacyTests {
namespace {

using namespace Pelmark::Privacy;
using Engine::LogType;
using Engine::PlayerPrefs;

// 23 is 1 + 2 + 4 + 16: PrivacyPolicy, Analytics, Profiling and Over16YearsOld. The bit left out,
// 8, is the advertising identifier, whose status comes from the platform and not from a popup.
constexpr ConsentType kPopupTypes = static_cast<ConsentType>(23);

// Builds one element of the view list. Entry("Analytics", "PrivacyTests.ViewA") gives an object
// with those two names and askForConsentAutomatically false. The names go in unescaped, so they
// must not contain quotes or backslashes.
std::string Entry(const char* type, const char* view, bool automatic = false) {
    return std::string(R"({"consentType":")") + type + R"(","consentViewTypeName":")" + view +
           R"(","askForConsentAutomatically":)" + (automatic ? "true" : "false") + "}";
}

/// A configuration with `entries` (a JSON list body, or none for no list).
std::string Config(const std::optional<std::string>& entries, const std::string& management = "",
                   const std::string& store = "Pelmark.Privacy.Data.PreferencesConsentStatusData") {
    std::string consent = R"("consentManagementViewTypeName":")" + management + R"(","consentStatusDataTypeName":")" +
                          store + "\"";
    // With nullopt the key is left out altogether, which is a different case from an empty list:
    // an empty string would still write "[]".
    if (entries) consent += R"(,"consentTypeViewConfigurations":[)" + *entries + "]";
    return R"({"diagnostics":{"throwExceptions":false},"consent":{)" + consent + "}}";
}

/// View A asks the popup's four types, view B the advertising identifier (listed first).
std::string TwoViews(bool automatic = false) {
    // View B comes first in the list on purpose: the tests expect A before B, so an order taken
    // from the list would fail them.
    return Entry("AdvertisingIdentifier", "PrivacyTests.ViewB", automatic) + "," +
           Entry("PrivacyPolicy", "PrivacyTests.ViewA", automatic) + "," +
           Entry("Analytics", "PrivacyTests.ViewA", automatic) + "," + Entry("Profiling", "PrivacyTests.ViewA", automatic) +
           "," + Entry("Over16YearsOld", "PrivacyTests.ViewA", automatic);
}

// Walks kSingleConsentTypes instead of the mask's bits, so the result has that fixed order and
// never holds a combined type. The tests compare whole vectors, so order counts as much as
// content: kPopupTypes gives four states, with Over16YearsOld last.
std::vector<ConsentState> States(ConsentType mask, ConsentStatus status) {
    std::vector<ConsentState> states;
    for (ConsentType type : kSingleConsentTypes)
        if (Contains(mask, type)) states.push_back({type, status});
    return states;
}

// Runs a real ConsentService over scripted views. The Views state is global and outlives a test,
// so it is reset on both sides of each one. A test calls Start with a configuration, asks, steps
// frames through Finish, then compares the returned states, the recorded events and the stored
// preferences.
class ConsentServiceTest : public testing::Test {
protected:
    void SetUp() override {
        Views::Reset();
        Views::a.supported = kPopupTypes;
        Views::b.supported = ConsentType::AdvertisingIdentifier;
    }
    void TearDown() override {
        // The service goes before the pending answers are dropped, and the world, being a member,
        // goes after both.
        service.reset();
        Views::Reset();  // drops the answers still pending while the world is there
    }

    /// Restarts over `config` on a device that cannot tell the advertising
    /// identifier (so it is Denied at once), and starts the service.
    void Start(const std::string& config) {
        // The configuration and the fake device must be set before Initialize, which reads the
        // view list and may start the automatic ask. The handler is added before it too, so a
        // change announced during the start is recorded as well.
        WriteConfig(world, config);
        Platform::Device::Current().fakes().advertisingId.supported = false;
        service = std::make_shared<ConsentService>();
        service->ConsentStatusChanged().Add(
            [this](ConsentType type, ConsentStatus status) { events.push_back({type, status}); });
        service->Initialize();
    }
    /// Steps frames until `task` completes (each resumption takes a frame) and returns its result.
    ConsentViewResult Finish(const Engine::Task<ConsentViewResult>& task) {
        // The limit of 20 frames turns a task that never completes into a failed expectation
        // instead of an endless loop.
        for (int i = 0; i < 20 && !task.IsCompleted(); ++i) world.Step();
        EXPECT_TRUE(task.IsCompleted());
        return task.Result();
    }
    // Reads the preference directly, past the service, to show what was really kept. The tests
    // expect 1 for Granted and 2 for Denied, and -1 means that there is no entry.
    int Stored(ConsentType type) { return PlayerPrefs::GetInt("consent_status_" + ToString(type), -1); }

    Engine::TestWorld world;
    std::shared_ptr<ConsentService> service;
    std::vector<ConsentState> events;
};

TEST_F(ConsentServiceTest, AskingEveryTypeShowsTheViewsInPriorityOrder) {
    Start(Config(TwoViews()));
    ASSERT_EQ(service->SupportedConsentTypes(), ConsentType::All);

    ConsentViewResult result = Finish(service->AskForConsentAsync(ConsentType::All));
    ASSERT_FALSE(result.Error());
    EXPECT_EQ(Views::order, (std::vector<std::string>{"A", "B"}));
    // Each view is shown every type of its own mask, in flag order.
    ASSERT_EQ(Views::a.shown.size(), 1u);
    EXPECT_EQ(Views::a.shown[0], States(kPopupTypes, ConsentStatus::Unknown));
    // The fake device has no advertising identifier, so view B is shown Denied where view A's
    // types are still Unknown.
    EXPECT_EQ(Views::b.shown[0], States(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied));

    // The four popup types are stored and announced once each; the advertising
    // identifier is the platform's: view B's Granted is neither kept nor announced.
    EXPECT_EQ(events, States(kPopupTypes, ConsentStatus::Granted));
    for (ConsentType type : {ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
                             ConsentType::Over16YearsOld})
        EXPECT_EQ(Stored(type), 1) << ToString(type);
    // The platform's own Denied is what is stored, although view B answered Granted.
    EXPECT_EQ(Stored(ConsentType::AdvertisingIdentifier), 2);
    EXPECT_EQ(service->GetConsentStatus(ConsentType::AdvertisingIdentifier), ConsentStatus::Denied);
    EXPECT_EQ(service->GetConsentStatus(ConsentType::Analytics), ConsentStatus::Granted);

    // Asking the advertising identifier alone shows only its view.
    Views::order.clear();
    Finish(service->AskForConsentAsync(ConsentType::AdvertisingIdentifier));
    EXPECT_EQ(Views::order, (std::vector<std::string>{"B"}));
}

TEST_F(ConsentServiceTest, AViewErrorCancelsTheWholeAskAndStoresNothing) {
    Start(Config(TwoViews()));
    // View A still answers Granted, so the ask already holds four good answers when view B fails.
    // That makes this a check that nothing is applied until every view has answered.
    Views::b.mode = ViewScript::Mode::Error;
    Views::b.error = "closed by the player";

    ConsentViewResult result = Finish(service->AskForConsentAsync(ConsentType::All));
    ASSERT_TRUE(result.Error());
    EXPECT_EQ(*result.Error(), "closed by the player");
    EXPECT_TRUE(result.ConsentsStates().empty());
    EXPECT_EQ(Views::order, (std::vector<std::string>{"A", "B"}));
    // View A's answers came first, and are dropped with the rest.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Stored(ConsentType::PrivacyPolicy), -1);
    EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Unknown);
    // An error returned by a view is logged at the plain Log level, not as an Error.
    EXPECT_TRUE(world.log().Contains(LogType::Log, "Result is an error: 'closed by the player'."));
}

TEST_F(ConsentServiceTest, AViewExceptionReachesTheCallerAndStoresNothing) {
    Start(Config(TwoViews()));
    Views::a.mode = ViewScript::Mode::Throw;
    auto task = service->AskForConsentAsync(kPopupTypes);
    // Steps by hand because Finish would call Result() itself, and the exception would then escape
    // outside EXPECT_THROW.
    for (int i = 0; i < 3 && !task.IsCompleted(); ++i) world.Step();
    ASSERT_TRUE(task.IsFaulted());
    EXPECT_THROW(task.Result(), std::runtime_error);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Stored(ConsentType::PrivacyPolicy), -1);
}

TEST_F(ConsentServiceTest, ConcurrentAsksShareOneViewAndAnnounceEachChangeOnce) {
    Start(Config(TwoViews()));
    // In this mode the view leaves its answer in Views::a.pending, so the test decides when the
    // popup is answered and can start more asks meanwhile.
    Views::a.mode = ViewScript::Mode::Later;

    auto first = service->AskForConsentAsync(kPopupTypes);
    auto second = service->AskForConsentAsync(ConsentType::PrivacyPolicy);
    auto third = service->AskForConsentAsync(ConsentType::All);
    world.Step(3);
    ASSERT_EQ(Views::a.pending.size(), 1u);  // one popup on screen, not three
    EXPECT_FALSE(second.IsCompleted());

    // This one answer serves all three asks. The first gets its four states, the second only the
    // PrivacyPolicy it asked for, and the third the four states plus the identifier, for which
    // view B is then shown.
    Views::a.pending[0].TrySetResult(ConsentViewResult(States(kPopupTypes, ConsentStatus::Granted)));
    ConsentViewResult a = Finish(first), b = Finish(second), c = Finish(third);
    ASSERT_FALSE(b.Error());
    EXPECT_EQ(b.ConsentsStates(), States(ConsentType::PrivacyPolicy, ConsentStatus::Granted));
    // The third ask took the shared answers and asked only what was left.
    ASSERT_FALSE(c.Error());
    // Four shared answers and one from view B.
    EXPECT_EQ(c.ConsentsStates().size(), 5u);
    EXPECT_EQ(Views::a.shown.size(), 1u);
    EXPECT_EQ(Views::order, (std::vector<std::string>{"A", "B"}));
    // Three asks received these answers, yet each change is announced once. The identifier is
    // missing because view B's answer to it is not applied.
    EXPECT_EQ(events, States(kPopupTypes, ConsentStatus::Granted));
}

TEST_F(ConsentServiceTest, AnAskJoiningAFailedAskGetsItsError) {
    Start(Config(TwoViews()));
    Views::a.mode = ViewScript::Mode::Later;
    auto first = service->AskForConsentAsync(kPopupTypes);
    // Analytics is part of the mask already being asked, so this ask waits for the first one's
    // view and opens none of its own.
    auto second = service->AskForConsentAsync(ConsentType::Analytics);
    world.Step();
    Views::a.pending[0].TrySetResult(ConsentViewResult(std::string("timed out")));
    ConsentViewResult joined = Finish(second);
    ASSERT_TRUE(joined.Error());
    EXPECT_EQ(*joined.Error(), "timed out");
    EXPECT_EQ(Finish(first).Error(), joined.Error());
    EXPECT_EQ(Views::a.shown.size(), 1u);
    EXPECT_TRUE(events.empty());
}

TEST_F(ConsentServiceTest, AServiceDestroyedDuringAnAskEndsItWithoutApplyingTheAnswer) {
    Start(Config(TwoViews()));
    Views::a.mode = ViewScript::Mode::Later;
    auto task = service->AskForConsentAsync(kPopupTypes);
    world.Step(3);
    ASSERT_EQ(Views::a.pending.size(), 1u);
    // The popup is still open here, and its answer arrives only after the service is gone. The
    // task must still complete, with an error, so that a caller waiting on it is not left hanging.
    service.reset();
    Views::a.pending[0].TrySetResult(ConsentViewResult(States(kPopupTypes, ConsentStatus::Granted)));
    ConsentViewResult result = Finish(task);
    ASSERT_TRUE(result.Error());
    EXPECT_EQ(*result.Error(), "Unable to ask for consent. The consent service was destroyed.");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Stored(ConsentType::PrivacyPolicy), -1);
}

TEST_F(ConsentServiceTest, AnUnsupportedTypeFailsAtOnce) {
    Start(Config(Entry("PrivacyPolicy", "PrivacyTests.ViewA")));
    // PrivacyPolicy alone would be accepted. One unsupported type refuses the whole ask, so no
    // view is shown, and the log names only the type that is missing.
    auto task = service->AskForConsentAsync(ConsentType::PrivacyPolicy | ConsentType::AdvertisingIdentifier);
    ASSERT_TRUE(task.IsCompleted());  // no wait for the stores
    EXPECT_EQ(*task.Result().Error(), "Unable to ask for consent. Unsupported consent type.");
    EXPECT_TRUE(world.log().Contains(
        LogType::Error, "ConsentService AskForConsentAsync unable to ask for consent of type 'AdvertisingIdentifier'. "
                        "Supported consent types are 'PrivacyPolicy'. Configure consent views for missing types in "
                        "'ConsentConfigNode'."));
    EXPECT_TRUE(Views::order.empty());
}

TEST_F(ConsentServiceTest, AnswersEqualToTheStoredStatusesChangeNothingAndSaveNothing) {
    Start(Config(TwoViews()));
    Finish(service->AskForConsentAsync(kPopupTypes));
    events.clear();
    // Lets a frame pass before the count is read, so that work left from the first ask is not
    // taken for a commit of the second.
    world.Step();
    auto commits = PlayerPrefs::Current().Statistics().commits;

    ConsentViewResult again = Finish(service->AskForConsentAsync(kPopupTypes));
    // The caller still gets the full answer. Only the announcement and the commit are skipped when
    // no status differs from the stored one.
    EXPECT_EQ(again.ConsentsStates(), States(kPopupTypes, ConsentStatus::Granted));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(PlayerPrefs::Current().Statistics().commits, commits);
}

TEST_F(ConsentServiceTest, ALaterChangeIsAppliedAndAnnouncedLikeTheFirstAnswer) {
    Start(Config(TwoViews()));
    Finish(service->AskForConsentAsync(kPopupTypes));
    Views::a.status = ConsentStatus::Denied;
    Finish(service->AskForConsentAsync(ConsentType::Analytics));
    // Asking Analytics alone shows view A with all four of its types, and it now denies them all.
    // That makes four Granted events at 0 to 3 and four Denied ones at 4 to 7, with Analytics
    // second in its group, at 5.
    ASSERT_EQ(events.size(), 8u);
    EXPECT_EQ(events[5], (ConsentState{ConsentType::Analytics, ConsentStatus::Denied}));
    EXPECT_EQ(Stored(ConsentType::Analytics), 2);
}

TEST_F(ConsentServiceTest, TheSavedAnswersAreCommittedWhenTheAskEnds) {
    Start(Config(TwoViews()));
    auto task = service->AskForConsentAsync(kPopupTypes);
    ASSERT_TRUE(task.IsCompleted());  // the scripted view answers at once
    // No frame is stepped between the ask and this check, so a save left to the end of the frame
    // would still be pending and fail it. ConsentKillTest checks the same rule by killing a
    // process.
    EXPECT_EQ(PlayerPrefs::Current().PendingCount(), 0u);
}

TEST_F(ConsentServiceTest, SetConsentStatusSetsEverySingleTypeOfTheMaskWithoutAnnouncing) {
    Start(Config(TwoViews()));
    service->SetConsentStatus(kPopupTypes, ConsentStatus::Granted);
    for (ConsentType type : {ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
                             ConsentType::Over16YearsOld})
        EXPECT_EQ(Stored(type), 1);
    // This is the key that would appear if the mask were stored as one type, since ToString joins
    // the names of a combined mask with commas.
    EXPECT_FALSE(PlayerPrefs::HasKey("consent_status_PrivacyPolicy, Analytics, Profiling, Over16YearsOld"));
    // Setting a status directly stays silent, unlike an ask, whose changes reach
    // ConsentStatusChanged.
    EXPECT_TRUE(events.empty());
}

TEST_F(ConsentServiceTest, AStatusQueryWithACombinedMaskAnswersUnknown) {
    Start(Config(TwoViews()));
    service->SetConsentStatus(ConsentType::PrivacyPolicy | ConsentType::Analytics, ConsentStatus::Granted);
    // Both types are Granted, yet the combined query does not merge them: a mask gets Unknown and
    // a warning, so callers must ask for one type at a time.
    EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy | ConsentType::Analytics), ConsentStatus::Unknown);
    EXPECT_TRUE(world.log().Contains(LogType::Warning,
                                     "ConsentService GetConsentStatus invalid 'consentType'. GetConsentStatus method "
                                     "does not support 'consentType' parameter in form of bitmask."));
}

TEST_F(ConsentServiceTest, AViewAnsweringWhatItWasNotShownHasThoseAnswersIgnored) {
    Start(Config(TwoViews()));
    Views::a.supported = ConsentType::All;
    // Three answers that must be dropped: a type that view A is not configured for, a combined
    // mask instead of a single type, and a status outside the enum's named values. The last one
    // names PrivacyPolicy, whose proper answer must survive it.
    Views::a.extra = {{ConsentType::AdvertisingIdentifier, ConsentStatus::Granted},
                      {kPopupTypes, ConsentStatus::Granted},
                      {ConsentType::PrivacyPolicy, static_cast<ConsentStatus>(9)}};
    ConsentViewResult result = Finish(service->AskForConsentAsync(ConsentType::PrivacyPolicy));
    // Only PrivacyPolicy was asked, but the result covers all four types of view A, because a view
    // is shown and applied as a whole.
    EXPECT_EQ(result.ConsentsStates(), States(kPopupTypes, ConsentStatus::Granted));
    EXPECT_EQ(events, States(kPopupTypes, ConsentStatus::Granted));
    EXPECT_FALSE(PlayerPrefs::HasKey("consent_status_PrivacyPolicy, Analytics, Profiling, Over16YearsOld"));
    EXPECT_EQ(Stored(ConsentType::PrivacyPolicy), 1);
}

TEST_F(ConsentServiceTest, AViewThatDoesNotSupportItsConfiguredTypesIsAConfigurationError) {
    Start(Config(TwoViews()));
    // View A is configured for four types but now supports one. The mismatch is found before it is
    // shown, and it fails the whole ask, not just the three types that do not fit.
    Views::a.supported = ConsentType::PrivacyPolicy;
    ConsentViewResult result = Finish(service->AskForConsentAsync(ConsentType::All));
    ASSERT_TRUE(result.Error());
    EXPECT_EQ(*result.Error(), "Configuration error. Invalid consent type for view.");
    EXPECT_TRUE(Views::a.shown.empty());
    EXPECT_TRUE(world.log().Contains(LogType::Error, "ConsentService AskForConsentAsync 'PrivacyTests.ViewA' does not "
                                                     "support consent types"));
    EXPECT_TRUE(events.empty());
}

TEST_F(ConsentServiceTest, ConfiguredNamesThatAreNoRegisteredViewAreLoggedOnceAndIgnored) {
    // Each entry takes a different path: a good name, an unknown name used twice, a type that is
    // registered but is a status store and not a view, and a former name of view B. Only the first
    // and the last leave their type supported.
    Start(Config(Entry("PrivacyPolicy", "PrivacyTests.ViewA") + "," + Entry("Analytics", "No.Such.View") + "," +
                 Entry("Profiling", "No.Such.View") + "," +
                 Entry("Over16YearsOld", "Pelmark.Privacy.Data.PreferencesConsentStatusData") + "," +
                 Entry("AdvertisingIdentifier", "PrivacyTests.OldViewB")));
    EXPECT_EQ(service->SupportedConsentTypes(), ConsentType::PrivacyPolicy | ConsentType::AdvertisingIdentifier);
    int unknown = 0;
    for (const auto& line : world.log().Lines())
        if (line.message.find("consent view type 'No.Such.View' not found. Check 'ConsentConfigNode'.") != std::string::npos)
            ++unknown;
    // Two entries name the missing view, but the message is written once for the name, not once
    // for each entry.
    EXPECT_EQ(unknown, 1);
    EXPECT_TRUE(world.log().Contains(LogType::Error, "ConsentService consent view type "
                                                     "'Pelmark.Privacy.Data.PreferencesConsentStatusData' not found."));
    // A former name still finds its view.
    ASSERT_EQ(service->ConsentViews().size(), 2u);
    EXPECT_EQ(service->ConsentViews()[1].consentViewType->fullName, "PrivacyTests.ViewB");
    EXPECT_EQ(*Finish(service->AskForConsentAsync(ConsentType::Analytics)).Error(),
              "Unable to ask for consent. Unsupported consent type.");
}

TEST_F(ConsentServiceTest, TheAutomaticAskAsksOnlyUnknownTypesMarkedToAskAutomatically) {
    // Only PrivacyPolicy is both marked and Unknown. Analytics is Unknown but not marked, and the
    // identifier is neither, so view B must not appear.
    Start(Config(Entry("PrivacyPolicy", "PrivacyTests.ViewA", true) + "," + Entry("Analytics", "PrivacyTests.ViewA") +
                 "," + Entry("AdvertisingIdentifier", "PrivacyTests.ViewB")));
    Finish(service->AskForConsentAsync(ConsentType::None));
    world.Step(3);
    ASSERT_TRUE(service->AutomaticAsk().IsCompleted());
    EXPECT_EQ(Views::order, (std::vector<std::string>{"A"}));
    EXPECT_TRUE(world.log().Contains(LogType::Log, "ConsentService AskForConsentAutomatically"));
    EXPECT_EQ(Stored(ConsentType::PrivacyPolicy), 1);

    // The next start finds it answered and asks nothing.
    Views::order.clear();
    // The same service is started again over the kept preferences. PrivacyPolicy is now stored as
    // Granted and no longer Unknown, which leaves the automatic ask with nothing to show.
    service->Deinitialize();
    service->Initialize();
    world.Step(3);
    EXPECT_TRUE(Views::order.empty());
}

TEST_F(ConsentServiceTest, WithoutAViewListTheAutomaticAskEndsWithTheUnsupportedError) {
    // With no list there are no marks to go by, and no type is supported either. The automatic ask
    // must then complete with its error logged, not stay open.
    Start(Config(std::nullopt));
    world.Step(3);
    EXPECT_TRUE(service->AutomaticAsk().IsCompleted());
    // Every Unknown type is tried; the advertising identifier is already Denied.
    EXPECT_TRUE(world.log().Contains(
        LogType::Error, "unable to ask for consent of type 'PrivacyPolicy, Analytics, Profiling, Over16YearsOld'"));
}

TEST_F(ConsentServiceTest, WithoutTheConsentNodeStatusesAreUnknownAndAsksUnsupported) {
    // Config() always writes a consent node, so the JSON is given whole here.
    WriteConfig(world, R"({"diagnostics":{"throwExceptions":false}})");
    service = std::make_shared<ConsentService>();
    service->Initialize();
    // The missing node is logged as an error but does not stop the start. The service runs on and
    // answers every query with a harmless default.
    EXPECT_TRUE(service->IsInitialized());
    EXPECT_TRUE(world.log().Contains(LogType::Error,
                                     "'ConsentConfigNode' is not set up. This is required for ConsentService to work."));
    EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Unknown);
    EXPECT_EQ(*Finish(service->AskForConsentAsync(ConsentType::PrivacyPolicy)).Error(),
              "Unable to ask for consent. Unsupported consent type.");
}

TEST_F(ConsentServiceTest, AnUnknownStoreTypeLeavesTheStatusesUnknown) {
    // The empty string keeps the management view unset, as the default would, and is needed only
    // to reach the store argument.
    Start(Config(TwoViews(), "", "No.Such.Store"));
    EXPECT_TRUE(world.log().Contains(LogType::Error, "ConsentStatusController could not create instance of "
                                                     "'No.Such.Store'. Consent statuses won't be saved."));
    ConsentViewResult result = Finish(service->AskForConsentAsync(kPopupTypes));
    // The view is shown and answers as usual, so the ask itself succeeds. What is lost is the
    // keeping of the answers, and with it the change events.
    EXPECT_FALSE(result.Error());
    EXPECT_TRUE(events.empty());  // nothing holds the answers, so nothing changed
    EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Unknown);
}

TEST_F(ConsentServiceTest, TheManagementViewShowsEveryTypeAndAppliesItsAnswers) {
    Start(Config(TwoViews()));
    // Without a configured management view the call ends in an error and applies nothing, so the
    // statuses are still Unknown for the second part.
    EXPECT_EQ(*Finish(service->OpenConsentManagementAsync()).Error(), "Configuration consent view is not configured.");

    // Replaces the first service with a new one that has a management view. The events list is not
    // cleared, so the final comparison also shows that the first part announced nothing.
    Start(Config(TwoViews(), "PrivacyTests.ViewC"));
    Views::c.status = ConsentStatus::Denied;
    ConsentViewResult result = Finish(service->OpenConsentManagementAsync());
    ASSERT_FALSE(result.Error());
    ASSERT_EQ(Views::c.shown.size(), 1u);
    auto shown = States(ConsentType::All, ConsentStatus::Unknown);
    // Index 3 is the advertising identifier's place in kSingleConsentTypes, after PrivacyPolicy,
    // Analytics and Profiling.
    shown[3].ConsentStatus = ConsentStatus::Denied;  // the platform's advertising identifier
    EXPECT_EQ(Views::c.shown[0], shown);
    EXPECT_EQ(Stored(ConsentType::Profiling), 2);
    // The management view answers for all five types, but the identifier is not announced, just as
    // in an ordinary ask.
    EXPECT_EQ(events, States(kPopupTypes, ConsentStatus::Denied));
}

}  // namespace
}  // namespace PrivacyTests

namespace PrivacyTests {
namespace {

TEST(ConsentServiceStart, TheFacadeStartsTheConsentServiceInItsPlaceWithTheShippedConfiguration) {
    // Uses the project's own assets, so the configuration tested is the real one and not one built
    // by Config().
    Engine::TestWorld project(Engine::TestWorld::Assets::Project);
    bool result = false;
    Pelmark::Core::Initialize([&](bool ok) { result = ok; });
    // No frame is stepped after Initialize, so the callback must have run before the call
    // returned.
    ASSERT_TRUE(result);
    // The whole list is compared, so adding, removing or moving a service in the start order means
    // changing it here too.
    const std::vector<std::string> order{
        "Pelmark.FilteredLoggerConfigurator.LoggerConfiguratorService",
        "Pelmark.ActivityService",
        "Pelmark.Platform.ComponentHostService",
        "Pelmark.Localization.LocalizationService",
        "Pelmark.Input.InputService",
        "Pelmark.Assets.AssetsService",
        "Pelmark.Privacy.ConsentService",
        "Pelmark.CrossPromo.CrossPromoService",
        "TLSDK.FirebaseMessaging.Android.AndroidFirebaseMessagingService",
        "TLSDK.FirebaseCrashlytics.Android.AndroidFirebaseCrashlyticsService",
    };
    EXPECT_EQ(Pelmark::Core::StartOrder(), order);
    auto consent = Pelmark::Core::GetService<Pelmark::Privacy::IConsentService>();
    ASSERT_NE(consent, nullptr);
    EXPECT_TRUE(consent->IsInitialized());
    // The lookup goes by interface, so this checks that the registered implementation is the real
    // service.
    EXPECT_NE(std::dynamic_pointer_cast<Pelmark::Privacy::ConsentService>(consent), nullptr);
    // Core is reached through static calls and would outlive the test, so its services are shut
    // down while the world still exists.
    Pelmark::Core::Deinitialize();
}

}  // namespace
}  // namespace PrivacyTests
