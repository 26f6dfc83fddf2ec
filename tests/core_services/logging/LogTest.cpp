/*
 * Checks which log messages reach an output, how a function name turns into log categories, and
 * when a reported exception is really thrown. The logging tests load a config whose output type
 * stores messages in a static list, write through Log, then take the list and compare it. That
 * list, the logger's configs and the exception switch are shared static state, so the fixtures
 * clear them around their tests. Later tests use the console log of the test world instead, or
 * call the category parser directly.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "core_services/config/PropertyTree.h"
#include "core_services/logging/Exceptions.h"
#include "core_services/logging/Log.h"
#include "core_services/logging/Logger.h"
#include "engine/core/TypeRegistry.h"
#include "engine/testing/TestWorld.h"
#include "TestTypes.h"

using Pelmark::Log;
using Pelmark::FilteredLogger::Logger;
using Pelmark::FilteredLogger::Severity;
using Pelmark::FilteredLogger::Config::CategoryConfig;

namespace CoreTests {

/// Records what reached it; made by the logger through the type registry.
class CapturingOutput final : public Pelmark::FilteredLogger::ILoggerOutput {
public:
    using ILoggerOutput::Log;
    void Log(const std::string& message, std::uint32_t, Severity, const Engine::Object*) override {
        std::lock_guard lock(Mutex());
        Lines().push_back(message);
    }
    // Lines and mutex are static because the logger creates the output itself and the tests hold
    // no pointer to that instance.
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    // Hands over the stored lines and leaves the list empty in one step under the lock, so the
    // next call returns only what was written in between.
    static std::vector<std::string> Take() {
        std::lock_guard lock(Mutex());
        return std::exchange(Lines(), {});
    }
};

class TestOutputConfig final : public Pelmark::FilteredLogger::ILoggerOutputConfig {
public:
    TestOutputConfig(std::vector<CategoryConfig> categories, Severity filter = Pelmark::FilteredLogger::kAllSeverities)
        : categories_(std::move(categories)), filter_(filter) {}
    std::vector<CategoryConfig> Categories() const override { return categories_; }
    Severity TypeFilter() const override { return filter_; }
    // The logger receives a type here, not an object. LogTest::SetUp registers that type as an
    // ILoggerOutput before a test adds a config.
    const Engine::TypeInfo* OutputProviderType() const override { return Engine::TypeRegistry::Get<CapturingOutput>(); }
    // Silences the console while this config is loaded, which is why the logger's own warnings
    // then arrive in CapturingOutput.
    bool DisableBuiltInOutput() const override { return true; }

private:
    std::vector<CategoryConfig> categories_;
    Severity filter_;
};

}  // namespace CoreTests

// Call sites in the namespaces the category filters name.
namespace Pelmark::Assets {
// The namespace and struct names are part of the test: without explicit categories the call site
// supplies them, here Pelmark, Pelmark.Assets and deeper. Moving or renaming this changes which
// filter applies.
struct AssetsService {
    static void Report(Severity severity, std::uint32_t priority) {
        Log::Write(severity, "assets", priority, nullptr);
    }
};
}  // namespace Pelmark::Assets
namespace Pelmark::Settings {
struct Reader {
    static void Report(Severity severity, std::uint32_t priority) {
        Log::Write(severity, "settings", priority, nullptr);
    }
};
}  // namespace Pelmark::Settings

namespace CoreTests {
namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::TypeRegistry::Class<CapturingOutput>("CoreTests.CapturingOutput")
            .Implements<Pelmark::FilteredLogger::ILoggerOutput>();
        StartWithEmptyConfig(world_);
        // Drops lines kept from an earlier test or from the start above, so a test counts just its
        // own.
        CapturingOutput::Take();
    }
    // Runs while world_ still exists, since fixture members are destroyed after TearDown. Without
    // it a config added by one test would still filter the next.
    void TearDown() override { Logger::Reset(); }
    Engine::TestWorld world_;
};

TEST_F(LogTest, TheDeepestConfiguredCategoryDecidesBySeverityAndPriority) {
    Log::AddConfig(std::make_shared<TestOutputConfig>(std::vector<CategoryConfig>{
        {"Pelmark", Pelmark::FilteredLogger::kAllSeverities, 5, false},
        {"Pelmark.Assets", Severity::Warning | Severity::Error, 0, false},
    }));
    struct Case {
        bool fromAssets;
        Severity severity;
        std::uint32_t priority;
        bool accepted;
    };
    const Case cases[] = {
        {true, Severity::Warning, 0, true},    // Pelmark.Assets wins over Pelmark's minimum
        {true, Severity::Info, 9, false},      // ... and its severity filter applies
        {false, Severity::Warning, 0, false},  // only Pelmark matches: priority below 5
        {false, Severity::Info, 5, true},
    };
    for (const auto& c : cases) {
        if (c.fromAssets) Pelmark::Assets::AssetsService::Report(c.severity, c.priority);
        else Pelmark::Settings::Reader::Report(c.severity, c.priority);
        // Emptying the list per case keeps an accepted line from being counted again for the next
        // one.
        const auto lines = CapturingOutput::Take();
        EXPECT_EQ(lines.size(), c.accepted ? 1u : 0u)
            << (c.fromAssets ? "assets" : "settings") << " severity " << static_cast<int>(c.severity) << " priority "
            << c.priority;
    }
}

TEST_F(LogTest, ExplicitCategoriesReplaceTheCallSitesAndTypeFilterComesFirst) {
    // Game.Noise accepts no severity, while Game.Other matches no entry and is decided by the type
    // filter alone. So the first warning is muted, the second is kept, and the info message fails
    // the type filter.
    Log::AddConfig(std::make_shared<TestOutputConfig>(
        std::vector<CategoryConfig>{{"Game.Noise", Severity::None, 0, false}}, Severity::Warning | Severity::Error));
    Log::Write(Severity::Warning, "muted", 0, nullptr, {"Game.Noise"});
    Log::Write(Severity::Warning, "kept", 0, nullptr, {"Game.Other"});
    Log::Write(Severity::Info, "filtered by type", 0, nullptr, {"Game.Other"});
    EXPECT_EQ(CapturingOutput::Take(), std::vector<std::string>{"kept"});
    EXPECT_FALSE(Log::CanDisplayLog(Severity::Info));
    EXPECT_TRUE(Log::CanDisplayLog(Severity::Error, 0, {"Game.Other"}));
}

TEST_F(LogTest, BuildersAndFormatsRunOnlyForAcceptingOutputs) {
    // With no categories configured, the type filter alone decides. Info is refused before its
    // builder runs, so built ends at 1, not 2.
    Log::AddConfig(std::make_shared<TestOutputConfig>(std::vector<CategoryConfig>{}, Severity::Error));
    int built = 0;
    Log::Info([&] {
        ++built;
        return std::string("never");
    });
    Log::Error([&] {
        ++built;
        return std::string("once");
    });
    Log::ErrorFormat("{0} of {1}", 3, "four");
    // Index 2 has no argument here. The message is still delivered and contains the raw format
    // text.
    Log::ErrorFormat("broken {2}", 1);  // a bad index never throws out of a log call
    const auto lines = CapturingOutput::Take();
    EXPECT_EQ(built, 1);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "once");
    EXPECT_EQ(lines[1], "3 of four");
    EXPECT_NE(lines[2].find("broken {2}"), std::string::npos);
}

TEST_F(LogTest, DuplicateCategoriesWarnOnceAndTheFirstEntryIsUsed) {
    // Removes console output from the start, so the zero below speaks for AddConfig alone.
    world_.log().Clear();
    Log::AddConfig(std::make_shared<TestOutputConfig>(std::vector<CategoryConfig>{
        {"Game.Twice", Severity::Error, 0, false},
        {"Game.Twice", Pelmark::FilteredLogger::kAllSeverities, 0, false},
    }));
    EXPECT_EQ(world_.log().Count(Engine::LogType::Warning), 0u);  // the built-in output is gone
    auto lines = CapturingOutput::Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("contains duplicate categories:\nGame.Twice\n"), std::string::npos);
    // The first entry accepts errors only. Had the second one won, this warning would have been
    // written.
    Log::Write(Severity::Warning, "second entry would accept", 0, nullptr, {"Game.Twice"});
    EXPECT_TRUE(CapturingOutput::Take().empty());
}

TEST_F(LogTest, AddingTheSameConfigTwiceIsRefusedAndRemovingBringsBackTheConsole) {
    auto config = std::make_shared<TestOutputConfig>(std::vector<CategoryConfig>{});
    Log::AddConfig(config);
    Log::AddConfig(config);
    // A single copy of the message shows that the refused second call did not add a second output.
    EXPECT_EQ(CapturingOutput::Take(), std::vector<std::string>{"You are trying to load already loaded config."});
    Log::RemoveConfig(config);
    world_.log().Clear();
    Log::Info("to the console");
    EXPECT_EQ(world_.log().Count(Engine::LogType::Log), 1u);  // written once, no context
    EXPECT_TRUE(CapturingOutput::Take().empty());
}

TEST_F(LogTest, TheLoggerNodeOfTheConfigurationFiltersTheConsole) {
    world_.WriteAsset("Resources/Core/config.json", R"({"logger":{
        "releaseBuildFilterSettings":{"outputType":"EngineConsoleOutput","typeFilter":6,"autogenerateCategories":true},
        "customCategories":[{"category":"Pelmark.Settings","logTypeFilter":4,"minimumPriority":0}]}})");
    // SetUp has already started the world with an empty configuration, so the new file takes
    // effect only after a restart.
    world_.Restart();
    world_.log().Clear();
    Log::Info("info is filtered");
    Log::Warning("warning passes");
    Pelmark::Settings::Reader::Report(Severity::Warning, 0);
    Pelmark::Settings::Reader::Report(Severity::Error, 0);
    EXPECT_FALSE(world_.log().Contains("info is filtered"));
    EXPECT_TRUE(world_.log().Contains(Engine::LogType::Warning, "warning passes"));
    // The one warning is "warning passes"; the one from Reader was dropped by the custom category,
    // which still lets its error through.
    EXPECT_EQ(world_.log().Count(Engine::LogType::Warning), 1u);
    EXPECT_TRUE(world_.log().Contains(Engine::LogType::Error, "settings"));
}

TEST(LoggerCategories, FunctionNamesGiveDottedPrefixes) {
    struct Case {
        const char* function;
        std::vector<std::string> categories;
    };
    // Return types, parameters, template arguments, anonymous namespaces and a trailing lambda are
    // left out. The function name is added only after at least two named scopes: A::B<int>::Run
    // ends in A.B.Run, but C::Run gives just C.
    const Case cases[] = {
        {"void Pelmark::Assets::AssetsService::Load(int)",
         {"Pelmark", "Pelmark.Assets", "Pelmark.Assets.AssetsService", "Pelmark.Assets.AssetsService.Load"}},
        {"static std::vector<std::function<void()> > A::B<int>::Run(std::map<int, int>)", {"A", "A.B", "A.B.Run"}},
        {"void C::Run()", {"C"}},
        {"Pelmark::X::Y::F()::<lambda()>", {"Pelmark", "Pelmark.X", "Pelmark.X.Y", "Pelmark.X.Y.F"}},
        {"void {anonymous}::Helper::Go()", {"Helper"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Logger::CategoriesOf(c.function), c.categories) << c.function;
}

class ExceptionsTest : public ::testing::Test {
protected:
    void SetUp() override { Pelmark::Exceptions::Reset(); }
    void TearDown() override { Pelmark::Exceptions::Reset(); }
    Engine::TestWorld world_;
};

TEST_F(ExceptionsTest, BeforeInitializeFailuresAreOnlyWrittenToTheConsole) {
    int raised = 0;
    // The key lets RemoveTarget(this) find the handler again. It must be removed before the test
    // ends, because the lambda refers to the local counter.
    Pelmark::Exceptions::WouldThrow().Add(
        Engine::Delegate<void(const std::exception&)>::Keyed(this, nullptr, [&](const std::exception&) { ++raised; }));
    EXPECT_NO_THROW(Pelmark::Exceptions::Throw(std::runtime_error("boom")));
    Pelmark::Exceptions::WouldThrow().RemoveTarget(this);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(world_.log().Contains(Engine::LogType::Error, "Exception has not been thrown! boom"));
}

TEST_F(ExceptionsTest, TheDiagnosticsSettingDecidesAndIsFollowed) {
    Pelmark::Exceptions::Initialize(nullptr);  // absent: throw
    EXPECT_THROW(Pelmark::Exceptions::Throw(std::runtime_error("a")), std::runtime_error);

    auto diagnostics = std::make_shared<Pelmark::PropertyTree>();
    diagnostics->AddProperty("throwExceptions", "false");
    Pelmark::Exceptions::Initialize(diagnostics);
    EXPECT_NO_THROW(Pelmark::Exceptions::Throw(std::runtime_error("b")));
    // The switch follows the property after Initialize, and upper case counts as true.
    diagnostics->GetProperty("throwExceptions")->SetValue("TRUE");
    EXPECT_THROW(Pelmark::Exceptions::Throw(std::runtime_error("c")), std::runtime_error);
    // From here on the property is no longer followed: setting it to false leaves Throw throwing.
    Pelmark::Exceptions::Deinitialize();
    diagnostics->GetProperty("throwExceptions")->SetValue("false");
    EXPECT_THROW(Pelmark::Exceptions::Throw(std::runtime_error("d")), std::runtime_error);
}

}  // namespace
}  // namespace CoreTests
