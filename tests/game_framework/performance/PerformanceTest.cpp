// Device tests and the frame-rate benchmark: the weighted start-up vote, the
// saved verdicts, and the per-level benchmark on a scripted render cost with
// its quality change and adaptive resolution.
#include <gtest/gtest.h>

#include "engine/core/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/SystemInfo.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Screen.h"
#include "game_framework/GameController.h"
#include "game_framework/performance/Performance.h"

namespace {

using namespace Performance;
using Engine::QualitySettings;
using Engine::SystemInfo;

// Builds a device test whose row i holds the minimum for quality level i. OnEnable has to run
// before the minimums are written because it creates the rows; minimums beyond the last row are
// ignored.
template <typename T>
T* MakeTest(float weight, std::vector<int> mins) {
    T* test = Engine::ScriptableObject::CreateInstance<T>();
    test->finalResultRatio = weight;
    test->OnEnable();  // one row per quality level
    for (size_t i = 0; i < mins.size() && i < test->results.size(); ++i) test->results[i].min = mins[i];
    return test;
}

PerformanceController* Controller(PerformanceConfig* config) {
    auto* object = Engine::GameObject::Create("Performance");
    auto* controller = object->AddComponent<PerformanceController>();
    // The config is attached only after the component is added, so Init must be called later by
    // the test.
    controller->config = config;
    return controller;
}

// Memory has weight 2 of 4 in total, so it can bring the vote to exactly one half on its own. The
// first row of each test starts at 0, so a weak device still matches a level. The name "Perf"
// becomes the start of the key for the saved level.
PerformanceConfig* VoteConfig() {
    auto* config = Engine::ScriptableObject::CreateInstance<PerformanceConfig>();
    config->SetName("Perf");
    config->staticTests = {MakeTest<MemoryTest>(2, {0, 3000}), MakeTest<ShaderLevelTest>(1, {0, 45}),
                           MakeTest<BattertyTest>(1, {0, 50})};
    return config;
}

TEST(DeviceTests, TheWeightedVoteRoundsHalvesToEven) {
    struct Case {
        int memory, shader;
        float battery;
        bool charging;
        int level;
    };
    const Case cases[] = {
        {4096, 50, 0.8f, false, 1},  // every test votes ULTRA
        {2048, 50, 0.8f, false, 0},  // (0*2 + 1 + 1) / 4 = 0.5 -> 0
        {4096, 30, 0.3f, false, 0},  // (1*2 + 0 + 0) / 4 = 0.5 -> 0
        {4096, 50, 0.3f, false, 1},  // 3 / 4 -> 1
        {2048, 30, 0.3f, true, 0},   // charging counts 100: 1 / 4 -> 0
        {4096, 30, 0.3f, true, 1},   // (2 + 0 + 1) / 4 -> 1
    };
    for (const auto& c : cases) {
        Engine::TestWorld world;  // a fresh device: no saved verdicts
        SCOPED_TRACE(testing::Message() << c.memory << " MB, shader " << c.shader << ", battery " << c.battery);
        SystemInfo::SetSystemMemorySize(c.memory);
        SystemInfo::SetGraphicsShaderLevel(c.shader);
        SystemInfo::SetBattery(c.battery, c.charging ? Engine::BatteryStatus::Charging : Engine::BatteryStatus::Discharging);
        // The quality starts at the opposite level, so a case passes only if the vote really
        // changes it.
        QualitySettings::SetQualityLevel(1 - c.level, false);
        auto* controller = Controller(VoteConfig());
        auto init = controller->Init(false);
        // One frame is enough for the start-up to finish when the config has only static tests.
        world.Step();
        ASSERT_TRUE(init.IsCompleted());
        EXPECT_TRUE(controller->isInitialized);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
        EXPECT_EQ(QualitySettings::expensiveChanges(), 0) << "the start-up applies no expensive changes";
    }
}

TEST(DeviceTests, ATestKeepsItsFirstVerdictButStillMeasures) {
    Engine::TestWorld world;
    Engine::LogCapture log;
    // The third minimum is lost if the project has only two quality levels, so the next two lines
    // make the row and fill it by hand.
    auto* memory = MakeTest<MemoryTest>(1, {0, 1000, 3000});
    memory->results.resize(3);
    memory->results[2].min = 3000;
    // 2048 MB reaches the 1000 of row 1 but not the 3000 of row 2, so the verdict is 1.
    SystemInfo::SetSystemMemorySize(2048);
    auto run = memory->Run();
    EXPECT_EQ(memory->GetQualitySettingsIndex(), 1);
    // The key is built from the test's full type name, so renaming the class or its namespace
    // would orphan the verdicts already saved on devices.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Performance.MemoryTest_qualityLevel", -1), 1);

    SystemInfo::SetSystemMemorySize(500);  // a later launch
    auto again = memory->Run();
    EXPECT_TRUE(log.Contains("Memory: 500"));
    EXPECT_EQ(memory->GetQualitySettingsIndex(), 1) << "the saved verdict";
    // Once the saved verdict is gone, the index comes from the last measurement: 500 MB reaches
    // only row 0.
    Engine::PlayerPrefs::DeleteKey("Performance.MemoryTest_qualityLevel");
    EXPECT_EQ(memory->GetQualitySettingsIndex(), 0);
}

TEST(DeviceTests, TheVoteRunsOnceAndASavedBenchmarkLevelWinsOverIt) {
    Engine::TestWorld world;
    SystemInfo::SetSystemMemorySize(8192);
    // This is the key of the benchmark's level, separate from the keys of the single tests. It is
    // written before Init because the start-up reads it.
    Engine::PlayerPrefs::SetInt("Perf_qualityLevel", 0);
    auto* controller = Controller(VoteConfig());
    auto first = controller->Init(false);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    // The level is changed by hand so that a second start-up would show: it would set the saved
    // level 0 again.
    QualitySettings::SetQualityLevel(1);
    auto second = controller->Init(false);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1) << "a second Init does nothing";
}

// The fixture runs the whole benchmark on a phone-sized screen, with render time supplied by the
// test instead of a real renderer. It counts the controller's events and records each game state,
// so a test can check how often the quality changed and in which state the run ended.
class Benchmark : public testing::Test {
protected:
    void SetUp() override {
        Engine::Screen::SetResolution(1080, 2340);
        Engine::Screen::SetDpi(440);
        config = Engine::ScriptableObject::CreateInstance<PerformanceConfig>();
        config->SetName("Perf");
        // Level 1 needs at least 45 frames a second and level 0 accepts any rate. The rates in the
        // tests below, 20, 30 and 60, lie clearly on one side or the other.
        config->fPSTest = MakeTest<FPSTest>(1, {0, 45});
        config->useAdaptiveScreenResolution = true;
        controller = Controller(config);
        controller->QualityLevelChanged.Add([this] { ++qualityChanges; });
        controller->BenchmarkFinished.Add([this] { ++finished; });
        // The event is static and outlives the fixture, and the handler captures `this`. It is
        // therefore keyed, so that TearDown can remove it.
        GameCore::GameController::OnGameStateChangedEvent.Add(
            Engine::Delegate<void(GameCore::GameState, const GameCore::StateArgs&)>::Keyed(
                this, nullptr, [this](GameCore::GameState state, const GameCore::StateArgs&) { states.push_back(state); }));
        auto init = controller->Init(false);  // no static tests: keeps the level
    }
    void TearDown() override {
        // Builds the same key as in SetUp, from `this` and a null pointer. If the two stop
        // matching, the handler stays registered and points to a destroyed fixture.
        GameCore::GameController::OnGameStateChangedEvent.RemoveKey(
            Engine::DelegateKey::Make(this, static_cast<const void*>(nullptr)));
    }
    /// Runs frames whose render work takes `frameSeconds` (the headless renderer's frame time).
    void RunFrames(double frameSeconds, int frames) {
        // The cost function is kept by the runtime after this call returns, so it captures the
        // frame time by value. It stays in force until the next call replaces it.
        Engine::Runtime::Instance().SetHeadlessRenderCost([frameSeconds] { return frameSeconds; });
        for (int i = 0; i < frames; ++i) Engine::Runtime::Instance().Step();
    }
    int FpsLines() const {
        int count = 0;
        // rfind with position 0 can match only at the start of the text, and each match adds 1 to
        // the count.
        for (const auto& line : log.Lines()) count += line.message.rfind("FPS: ", 0) == 0;
        return count;
    }

    Engine::TestWorld world;
    Engine::LogCapture log;
    PerformanceConfig* config = nullptr;
    PerformanceController* controller = nullptr;
    int qualityChanges = 0, finished = 0;
    std::vector<GameCore::GameState> states;
};

TEST_F(Benchmark, ASlowDeviceDropsItsLevelMeasuresAgainAndLowersTheResolution) {
    QualitySettings::SetQualityLevel(1);
    // One frame runs first so that the slow render cost is already in force when the benchmark
    // starts.
    RunFrames(1.0 / 30, 1);
    controller->StartBenchmark();
    // 80 frames leave room for two measurements. 30 is below the 45 of level 1, so the level drops
    // to 0 and the rate is taken again there before the resolution is lowered.
    RunFrames(1.0 / 30, 80);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("Perf_qualityLevel", -1), 0) << "the benchmark's level is kept";
    EXPECT_EQ(qualityChanges, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(FpsLines(), 2) << "measured again after the change";
    EXPECT_NEAR(FPSTest::Result(), 30, 0.01);
    // 30 / 59 of the native size, above the 180 / 440 dpi floor.
    EXPECT_EQ(Engine::Screen::width(), 549);
    // 1080 * 30 / 59 = 549.15 and 2340 * 30 / 59 = 1189.83, so the sides are rounded to the
    // nearest pixel and not cut off.
    EXPECT_EQ(Engine::Screen::height(), 1190);
    // This check must stop the test when it fails, because front() and back() are not allowed on
    // an empty list.
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states.front(), GameCore::GameState::LOADING);
    EXPECT_EQ(states.back(), GameCore::GameState::BUILD);
}

TEST_F(Benchmark, AFastDeviceOnItsLevelMeasuresOnceAndKeepsEverything) {
    QualitySettings::SetQualityLevel(1);
    controller->StartBenchmark();
    // At 60 frames a second level 1 is confirmed by the first measurement, so half as many frames
    // are enough.
    RunFrames(1.0 / 60, 40);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_EQ(qualityChanges, 0);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(FpsLines(), 1);
    EXPECT_EQ(Engine::Screen::width(), 1080);
    EXPECT_EQ(states.back(), GameCore::GameState::BUILD);
}

TEST_F(Benchmark, WithoutAdaptiveResolutionALowRateChangesOnlyTheLevel) {
    config->useAdaptiveScreenResolution = false;
    QualitySettings::SetQualityLevel(1);
    controller->StartBenchmark();
    // 20 is below 45, so the level falls as in the slow case. The rate would also call for a
    // smaller picture, which makes the unchanged size below a real check of the switch.
    RunFrames(1.0 / 20, 80);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_EQ(Engine::Screen::width(), 1080);
    EXPECT_EQ(Engine::Screen::height(), 2340);
    EXPECT_EQ(states.back(), GameCore::GameState::BUILD);
}

TEST(DeviceTests, AdaptiveResolutionStopsAtTheDensityFloor) {
    Engine::TestWorld world;
    auto* config = Engine::ScriptableObject::CreateInstance<PerformanceConfig>();
    config->nativeResolution = Engine::Vector2(1000, 2000);
    config->nativeDpi = 400;
    // Result() returns a reference to a shared value, so the test can set a rate without running a
    // benchmark. The rate asks for a scale of 0.08, but the floor is 180 / 400 = 0.45, which gives
    // 450 by 900.
    FPSTest::Result() = 5;  // 5 / 59 is below 180 / 400
    config->SetAdaptiveResolution();
    EXPECT_EQ(Engine::Screen::width(), 450);
    EXPECT_EQ(Engine::Screen::height(), 900);
    // The floor would now be 180 / 100 = 1.8. The scale is limited to 1, so a screen of low
    // density is never enlarged.
    config->nativeDpi = 100;  // already below the floor: the size stays
    config->SetAdaptiveResolution();
    EXPECT_EQ(Engine::Screen::width(), 1000);
}

// Dividing by a frame time of zero gives infinity, and converting that to int is undefined in C++,
// so it has to be mapped to INT_MAX first. Halves round to the even neighbour: 2.5 becomes 2 and
// 3.5 becomes 4.
TEST(DeviceTests, AFrameMeasuredAsNoTimeCountsAsTheFastest) {
    EXPECT_EQ(ResultToInt(1.0f / 0.0f), INT_MAX);
    EXPECT_EQ(ResultToInt(2.5f), 2);
    EXPECT_EQ(ResultToInt(3.5f), 4);
}

}  // namespace
