// The service start-up: the start order (default and crafted configurations),
// the failure paths, and the facade around it.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>

#include "core_services/Initialization/Core.h"
#include "core_services/Initialization/PlaceholderServices.h"
#include "core_services/Initialization/ServiceTypes.h"
#include "core_services/Localization/ILocalizationService.h"
#include "core_services/Threading/ComponentHostService.h"
#include "core_services/serialization/Json.h"
#include "engine/runtime/Runtime.h"
#include "engine/testing/TestWorld.h"
#include "TestTypes.h"

namespace {

using namespace Pelmark;
using Pelmark::Initialization::CoreInitializer;
using Pelmark::Initialization::ServiceTypeSource;
using Engine::TypeInfo;

// ---- crafted services ------------------------------------------------------------
// One C++ class stands for every crafted service: each gets its own TypeInfo (kept
// out of the global registry), whose factory names the instance and its behaviour.

struct Journal {
    // Service names in the order of the calls. A service enters started when it is asked to start,
    // even if it then fails.
    std::vector<std::string> started, stopped;
};

// Later also ends in failure, but reports it from a posted callback instead of inside the start
// call.
enum class Answer { Succeed, Fail, Later };

// Service whose outcome is fixed at construction and whose start and stop calls are written to a
// journal, so that tests can compare the real call order with the expected one.
class ProbeService : public AsyncCoreService {
public:
    ProbeService(std::string name, Answer answer, Journal* journal) : name_(std::move(name)), answer_(answer), journal_(journal) {}

protected:
    void InitializeService(std::function<void(bool)> done) override {
        // Recorded before the answer is given, so a failing service still appears in the journal.
        journal_->started.push_back(name_);
        if (answer_ == Answer::Later) {
            // The callback is captured by copy because this method returns before the posted
            // function runs. Returning right after posting keeps done from being called a second
            // time below.
            Engine::Runtime::Instance().Post([done] { done(false); });
            return;
        }
        done(answer_ == Answer::Succeed);
    }
    void DeinitializeService(std::function<void()> done) override {
        journal_->stopped.push_back(name_);
        done();
    }

private:
    std::string name_;
    Answer answer_;
    // Not owned. The journal lives in CraftedTypes, which must outlive the services created from
    // it.
    Journal* journal_;
};

/// "Name" a scanned class; "Name:IContract" a class answering a configured contract.
struct ServiceCase {
    using Names = std::optional<std::vector<std::string>>;
    // The defaults declare neither requirements nor a start-after list, which is not the same as
    // passing kNone for them.
    ServiceCase(std::string name, std::string contract, Names required = std::nullopt, Names after = std::nullopt,
         Answer answer = Answer::Succeed, std::string identifiedBy = {})
        : name(std::move(name)), contract(std::move(contract)), required(std::move(required)), after(std::move(after)),
          answer(answer), identifiedBy(std::move(identifiedBy)) {}
    std::string name;
    std::string contract;
    // No value means that the class carries no such attribute; an empty list means an attribute
    // that names nothing. The distinction affects the order, because a service that declares
    // nothing starts after the configured ones.
    Names required, after;
    Answer answer;
    std::string identifiedBy;  // an identifying interface (scanned classes)
};

// Turns a table of cases into type descriptions that CoreInitializer can scan, and holds the
// journal their services write to. The descriptions and factories point into this object, so it
// has to stay in place and alive while an initializer uses them.
class CraftedTypes {
public:
    explicit CraftedTypes(const std::vector<ServiceCase>& cases) {
        // First pass: the contracts. They must all exist before the classes are built, because the
        // second pass looks them up with operator[], which would insert a null pointer for an
        // unknown name.
        for (const auto& entry : cases) {
            // A contract named by several cases is created once, so the two services sharing
            // IShared refer to the same description.
            for (const std::string& contract : {entry.contract, entry.identifiedBy})
                if (!contract.empty() && !contracts_.count(contract)) {
                    TypeInfo& info = storage_.emplace_back();
                    info.fullName = contract;
                    info.category = Engine::TypeCategory::Interface;
                    info.isAbstract = true;
                    info.interfaces.push_back({Engine::TypeRegistry::Get<ICoreService>(), ToService});
                    // A configured contract gets a config path and a default class: for {"X",
                    // "IX"} the path is servicesFacade/servicesConfig/IX and the default is X. An
                    // identifying interface gets just the marker attribute.
                    if (contract == entry.contract)
                        info.attributes.emplace_back(ServiceTypeKeyAttribute{"servicesFacade/servicesConfig/" + contract, entry.name});
                    else
                        info.attributes.emplace_back(Initialization::ServiceIdentifyingTypeAttribute{});
                    contracts_[contract] = &info;
                    ordered_.push_back(&info);
                }
        }
        // Second pass: the classes, added in table order. The scan order of the services is
        // therefore the order of the rows in a case.
        for (const auto& entry : cases) {
            TypeInfo& info = storage_.emplace_back();
            info.fullName = entry.name;
            info.category = Engine::TypeCategory::Class;
            info.interfaces.push_back({Engine::TypeRegistry::Get<ICoreService>(), ToService});
            for (const std::string& contract : {entry.contract, entry.identifiedBy})
                if (!contract.empty()) info.interfaces.push_back({contracts_[contract], Same});
            // Attributes are added when the list is present, even if empty, which keeps "requires
            // nothing" apart from "declares nothing".
            if (entry.required) info.attributes.emplace_back(RequiredServicesAttribute{*entry.required});
            if (entry.after) info.attributes.emplace_back(InitializeAfterServicesAttribute{*entry.after});
            // Name and answer are copied into the factory, but the journal is captured by address.
            // The returned void pointer addresses the ProbeService itself, which is what ToService
            // expects to cast back from.
            info.create = [name = entry.name, answer = entry.answer, journal = &journal] {
                return std::static_pointer_cast<void>(std::make_shared<ProbeService>(name, answer, journal));
            };
            ordered_.push_back(&info);
        }
    }

    // The source refers to descriptions stored in this object, so it must not be used after the
    // object is gone.
    ServiceTypeSource Source() const { return ServiceTypeSource::Of(ordered_); }
    Journal journal;

private:
    // The void pointer has to be cast to ProbeService first. Casting it straight to ICoreService
    // would skip the pointer adjustment to the base class.
    static void* ToService(void* p) { return static_cast<ICoreService*>(static_cast<ProbeService*>(p)); }
    // A crafted contract has no C++ class behind it, so the pointer passes through unchanged. It
    // still addresses the ProbeService when the contract's own ToService converts it to
    // ICoreService.
    static void* Same(void* p) { return p; }
    // A deque, because emplace_back leaves references to existing elements valid; contracts_ and
    // ordered_ point at these elements while more are being added.
    std::deque<TypeInfo> storage_;
    std::map<std::string, TypeInfo*> contracts_;
    // Contracts first, then the classes in table order.
    std::vector<const TypeInfo*> ordered_;
};

std::shared_ptr<PropertyTree> Tree(const std::string& json) {
    return Serialization::Json::Json::GetPropertyTreeFromJson(json);
}

// Fixture for both kinds of test: those with crafted types pass their own source to a
// CoreInitializer, the others go through Core and the types registered here.
class ServiceStart : public testing::Test {
protected:
    void SetUp() override { RegisterServiceTypes(); }
    Engine::TestWorld world;
};

// One configuration with the order it should lead to. When no order is given the test checks the
// failure itself, not which services ran before it.
struct OrderCase {
    const char* title;
    std::vector<ServiceCase> services;
    const char* config;
    std::optional<std::vector<std::string>> order;  // none: the start fails
};

// An explicit empty list, as opposed to no list at all.
const std::vector<std::string> kNone{};

class StartOrder : public ServiceStart, public testing::WithParamInterface<OrderCase> {};

TEST_P(StartOrder, FollowsRequirementsAndStartAfterListsWithTiesInListOrder) {
    const OrderCase& c = GetParam();
    // Declared before the initializer and so destroyed after it, which keeps the journal valid for
    // as long as the services exist.
    CraftedTypes types(c.services);
    CoreInitializer initializer("Tests.Facade", {}, types.Source());
    // Optional, so that a callback that never came can be told apart from an answer of false.
    std::optional<bool> result;
    initializer.Initialize(Tree(c.config), [&](bool ok) { result = ok; });
    // Gives the runtime time to run posted callbacks; the case with Answer::Later gets its answer
    // no earlier than this.
    world.Step(3);

    ASSERT_TRUE(result.has_value()) << "the start never ended";
    EXPECT_FALSE(initializer.IsInitializing());
    EXPECT_EQ(*result, c.order.has_value());
    EXPECT_EQ(initializer.IsInitialized(), c.order.has_value());
    if (c.order) {
        EXPECT_EQ(types.journal.started, *c.order);
        // A service whose failure is ignored is listed here as well: that case expects both A and
        // B although A failed.
        EXPECT_EQ(initializer.StartOrder(), *c.order);
    }
}

// In the requirement case the list is A, X, Y. A is a scanned class and would lead, but it needs
// IY, so Y moves in front of it and X follows: Y, A, X. The first case has no such links, so the
// scanned S and T come before the configured X and Y, although X heads the table.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartOrder,
    testing::Values(
        OrderCase{"scanned classes before configured contracts, each in scan order",
                  {{"X", "IX", kNone}, {"S", "", kNone}, {"T", "", kNone}, {"Y", "IY", kNone}},
                  "{}",
                  std::vector<std::string>{"S", "T", "X", "Y"}},
        OrderCase{"a service declaring nothing starts after every configured service",
                  {{"S", ""}, {"X", "IX", kNone}, {"Y", "IY", kNone}},
                  "{}",
                  std::vector<std::string>{"X", "Y", "S"}},
        OrderCase{"a requirement starts first",
                  {{"A", "", std::vector<std::string>{"IY"}}, {"X", "IX", kNone}, {"Y", "IY", kNone}},
                  "{}",
                  std::vector<std::string>{"Y", "A", "X"}},
        OrderCase{"start-after lists order, missing names are ignored",
                  {{"A", "", kNone, std::vector<std::string>{"IY", "INowhere"}}, {"X", "IX", kNone}, {"Y", "IY", kNone}},
                  "{}",
                  std::vector<std::string>{"Y", "A", "X"}},
        OrderCase{"two services requiring the same contract both follow it",
                  {{"A", "", std::vector<std::string>{"IX"}}, {"B", "", std::vector<std::string>{"IX"}}, {"X", "IX", kNone}},
                  "{}",
                  std::vector<std::string>{"X", "A", "B"}},
        OrderCase{"a configured class that does not exist drops its contract",
                  {{"A", "", kNone}, {"X", "IX", kNone}},
                  R"({"servicesFacade":{"servicesConfig":{"IX":"Tests.Gone"}}})",
                  std::vector<std::string>{"A"}},
        OrderCase{"a failure listed as ignored does not stop the start",
                  {{"A", "", kNone, std::nullopt, Answer::Fail}, {"B", "", kNone}},
                  R"({"servicesFacade":{"ignoredInitializationFailureTypes":["A"]}})",
                  std::vector<std::string>{"A", "B"}},
        OrderCase{"a dependency cycle fails",
                  {{"A", "", std::vector<std::string>{"B"}}, {"B", "", std::vector<std::string>{"A"}}},
                  "{}",
                  std::nullopt},
        OrderCase{"a missing requirement fails",
                  {{"A", "", std::vector<std::string>{"IMissing"}}},
                  "{}",
                  std::nullopt},
        OrderCase{"a requirement answered by two services fails",
                  {{"A", "", std::vector<std::string>{"IShared"}}, {"B", "", kNone, std::nullopt, Answer::Succeed, "IShared"},
                   {"C", "", kNone, std::nullopt, Answer::Succeed, "IShared"}},
                  "{}",
                  std::nullopt},
        OrderCase{"a service failing in a later frame fails the start",
                  {{"A", "", kNone}, {"B", "", kNone, std::nullopt, Answer::Later}, {"C", "", kNone}},
                  "{}",
                  std::nullopt}),
    [](const testing::TestParamInfo<OrderCase>& info) {
        // GoogleTest accepts just letters, digits and underscores in a test name, so "a
        // requirement starts first" becomes a_requirement_starts_first.
        std::string name = info.param.title;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(ServiceStart, StopsInReverseOrderAndStartsAfreshAfterAFailure) {
    // C is last and fails, so A and B are already running when the start ends.
    CraftedTypes types({{"A", "", kNone}, {"B", "", kNone}, {"C", "", kNone, std::nullopt, Answer::Fail}});
    CoreInitializer initializer("Tests.Facade", {}, types.Source());
    // Starts as true, so the check for false below also proves that the callback ran. No step is
    // needed, since these services answer inside the call.
    bool result = true;
    initializer.Initialize(Tree("{}"), [&](bool ok) { result = ok; });
    EXPECT_FALSE(result);
    EXPECT_EQ(types.journal.started, (std::vector<std::string>{"A", "B", "C"}));

    // A second start stops what the failed one left running before starting anew.
    initializer.Initialize(Tree(R"({"servicesFacade":{"ignoredInitializationFailureTypes":["C"]}})"),
                           [&](bool ok) { result = ok; });
    EXPECT_TRUE(result);
    // The stop list comes from the second start. It holds B and A in reverse order, but not C,
    // whose start had failed.
    EXPECT_EQ(types.journal.stopped, (std::vector<std::string>{"B", "A"}));

    // Cleared so that the next check sees just the stops caused by Deinitialize.
    types.journal.stopped.clear();
    bool stopped = false;
    initializer.Deinitialize([&] { stopped = true; });
    EXPECT_TRUE(stopped);
    EXPECT_EQ(types.journal.stopped, (std::vector<std::string>{"B", "A"}));  // C never started
    EXPECT_FALSE(initializer.IsInitialized());
    EXPECT_TRUE(initializer.Services().empty());
}

// ---- the facade with the registered services ----------------------------------------

const std::vector<std::string> kDefaultOrder{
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

// The config names no service classes, so the contracts fall back to their defaults. The start
// finishes within the Initialize call, without a step of the world.
TEST_F(ServiceStart, DefaultConfigurationStartsEveryServiceInTheDocumentedOrder) {
    world.WriteAsset("Resources/Core/config.json", R"({"diagnostics":{"throwExceptions":false}})");
    std::vector<std::string> events;
    Core::WillInitialize().Add([&] { events.push_back("will"); });
    Core::InitializationSucceeded().Add([&] { events.push_back("succeeded"); });
    Core::Initialize([&](bool ok) { events.push_back(ok ? "callback true" : "callback false"); });

    // The order is part of the check: the success event is raised before the callback of the
    // caller.
    EXPECT_EQ(events, (std::vector<std::string>{"will", "succeeded", "callback true"}));
    EXPECT_TRUE(Core::IsInitialized());
    EXPECT_EQ(Core::StartOrder(), kDefaultOrder);
    EXPECT_TRUE(Core::ComponentHost());
    EXPECT_TRUE(Core::Localization());
    EXPECT_EQ(Core::Locale(), Core::Localization());
    // This contract has no service in the build, so the accessor and the GetService call below
    // both come back empty while the start still succeeds.
    EXPECT_FALSE(Core::Data());
    EXPECT_TRUE(Core::GetService<CoreTests::CrossPromoStandIn>());
    // Looking a service up by its contract gives the same instance as the named accessor.
    EXPECT_EQ(Core::GetService<Localization::ILocalizationService>(), Core::Localization());
    EXPECT_FALSE(Core::GetService<Data::IDataService>());

    // Already initialized: the callback is not called.
    bool called = false;
    Core::Initialize([&](bool) { called = true; });
    EXPECT_FALSE(called);

    Core::Deinitialize();
    EXPECT_FALSE(Core::IsInitialized());
    // After the stop the accessors give nothing and the start order is empty, so no trace of the
    // previous run remains in the facade.
    EXPECT_FALSE(Core::ComponentHost());
    EXPECT_TRUE(Core::StartOrder().empty());
}

// A plain TEST, because the fixture would bring a world of its own, while this one is opened on
// the assets of the project.
TEST(ProjectServiceStart, ShippedConfigurationStartsInTheDocumentedOrder) {
    Engine::TestWorld project(Engine::TestWorld::Assets::Project);
    RegisterServiceTypes();
    bool result = false;
    Core::Initialize([&](bool ok) { result = ok; });
    EXPECT_TRUE(result);
    // The shipped configuration must lead to the same list as the nearly empty one above, so a
    // change to the default order affects both tests.
    EXPECT_EQ(Core::StartOrder(), kDefaultOrder);
    // Contracts whose default class this build lacks have no service, without an error line.
    EXPECT_EQ(project.log().Count(Engine::LogType::Error), 0u);
    EXPECT_EQ(project.log().Count(Engine::LogType::Warning), 0u);
}

// Two kinds of absent class are compared: one that the configuration asks for by name gives an
// error line, one that is just the default of its contract gives an ordinary log line. Neither
// stops the start.
TEST_F(ServiceStart, OnlyAClassNamedByTheConfigurationAndMissingIsAnError) {
    world.WriteAsset("Resources/Core/config.json",
                     R"({"diagnostics":{"throwExceptions":false},
                         "servicesFacade":{"servicesConfig":{"audioServiceType":"Pelmark.Audio.NoSuchService"}}})");
    bool result = false;
    Core::Initialize([&](bool ok) { result = ok; });
    EXPECT_TRUE(result);
    // Lines are counted, not merely searched for, so that a contract lacking its default class
    // cannot add a second error unnoticed.
    size_t missingClassLines = 0;
    for (const auto& line : world.log().Lines())
        if (line.type == Engine::LogType::Error && line.message.find("The reflected type") != std::string::npos)
            ++missingClassLines;
    EXPECT_EQ(missingClassLines, 1u);
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Error, "The reflected type Pelmark.Audio.NoSuchService was not found"));
    EXPECT_TRUE(world.log().Contains(Engine::LogType::Log, "its default class Pelmark.Data.DataService is not part of this build"));
}

TEST_F(ServiceStart, ACorruptConfigurationStopsTheStartWithItsParseFailure) {
    // The doubled comma makes the text invalid JSON, so the start fails while reading it, before a
    // service can run.
    world.WriteAsset("Resources/Core/config.json", R"({"diagnostics":{"throwExceptions":false},,})");
    int failedEvents = 0;
    Core::InitializationFailed().Add([&] { ++failedEvents; });
    bool called = false;
    // The parse exception reaches the caller, and the callback stays uncalled; the failure event
    // is still raised once.
    EXPECT_THROW(Core::Initialize([&](bool) { called = true; }), Serialization::Json::InvalidJsonFormatException);
    EXPECT_FALSE(called);
    EXPECT_EQ(failedEvents, 1);
    // Both flags must be down after the throw, or the facade would look as if the start were still
    // running.
    EXPECT_FALSE(Core::IsInitializing());
    EXPECT_FALSE(Core::IsInitialized());
    EXPECT_TRUE(Core::StartOrder().empty());
    // The failure is logged once, not again on its way to the caller.
    EXPECT_EQ(world.log().Count(Engine::LogType::Error), 1u);
}

/// A stand-in input service that answers only when told (named by the configuration).
class SlowInputService : public AsyncCoreService, public virtual Input::IInputService {
public:
    // Static because the initializer creates the service from its registered type and the test
    // never holds the instance. The test ends the start by calling this function with the result.
    static inline std::function<void(bool)> pending;

protected:
    // Keeping the callback without calling it leaves the start running after Core::Initialize has
    // returned.
    void InitializeService(std::function<void(bool)> done) override { pending = std::move(done); }
    void DeinitializeService(std::function<void()> done) override { done(); }
};

// Fixture whose configuration puts SlowInputService behind the input contract, so a test can act
// in the middle of a start and then choose how it ends.
class SlowStart : public ServiceStart {
protected:
    void SetUp() override {
        ServiceStart::SetUp();
        // The registered name has to match the one in the config below. The empty requirement list
        // counts as a declaration, so the service is not pushed behind the configured ones as one
        // declaring nothing would be.
        Engine::TypeRegistry::Class<SlowInputService>("Tests.SlowInputService")
            .Base<AsyncCoreService>()
            .Implements<Input::IInputService>()
            .Attribute(RequiredServicesAttribute{});
        world.WriteAsset("Resources/Core/config.json",
                         R"({"diagnostics":{"throwExceptions":false},
                             "servicesFacade":{"servicesConfig":{"inputServiceType":"Tests.SlowInputService"}}})");
    }
    // The static outlives the test, so a callback left in it would still refer to a start that is
    // over.
    void TearDown() override { SlowInputService::pending = nullptr; }
};

TEST_F(SlowStart, CallbackGivenWhileAStartRunsIsAnsweredWhenItEnds) {
    std::vector<std::string> answers;
    Core::Initialize([&](bool ok) { answers.push_back(std::string("first ") + (ok ? "true" : "false")); });
    // An assertion rather than an expectation: if the start were already over, pending would be
    // empty and calling it below would throw.
    ASSERT_TRUE(Core::IsInitializing());
    // This call joins the running start instead of beginning another; its callback waits together
    // with the first.
    Core::Initialize([&](bool ok) { answers.push_back(std::string("second ") + (ok ? "true" : "false")); });
    EXPECT_TRUE(answers.empty());

    // The static is emptied before the callback runs, so a start begun during that call could
    // store its own callback without losing it.
    std::exchange(SlowInputService::pending, nullptr)(true);
    // Both callers are answered in the order in which they asked.
    EXPECT_EQ(answers, (std::vector<std::string>{"first true", "second true"}));
    EXPECT_TRUE(Core::IsInitialized());
}

TEST_F(SlowStart, FailedServiceEndsTheStartAsFailedAndAllowsAnotherStart) {
    int failedEvents = 0;
    Core::InitializationFailed().Add([&] { ++failedEvents; });
    std::vector<bool> answers;
    Core::Initialize([&](bool ok) { answers.push_back(ok); });
    // A second caller during the same start, to show that a failure also reaches those who joined
    // later.
    Core::Initialize([&](bool ok) { answers.push_back(ok); });
    std::exchange(SlowInputService::pending, nullptr)(false);

    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    // The event is raised once for the start, not once for each waiting callback.
    EXPECT_EQ(failedEvents, 1);
    EXPECT_FALSE(Core::IsInitializing());
    EXPECT_FALSE(Core::IsInitialized());
    EXPECT_TRUE(world.log().Contains("Service that failed to initialize is 'Tests.SlowInputService'"));

    // One component host only, even though the failed start left one running.
    Core::Initialize([&](bool ok) { answers.push_back(ok); });
    // The new start has stored a fresh callback, so this answers the second attempt and not the
    // failed one.
    std::exchange(SlowInputService::pending, nullptr)(true);
    // Lets the destruction of the host from the failed start take effect before the objects are
    // counted.
    world.Step();
    EXPECT_TRUE(Core::IsInitialized());
    int hosts = 0;
    // The IsAlive check leaves out destroyed objects that the runtime may still list, so a host
    // that has been replaced is not counted.
    for (const auto& object : Engine::Runtime::Instance().AllObjects())
        if (object->IsAlive() && object->name() == "ComponentHost") ++hosts;
    EXPECT_EQ(hosts, 1);
}

}  // namespace
