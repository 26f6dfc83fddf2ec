#pragma once
// Device tests and the frame-rate benchmark: they pick the engine's graphics
// quality level (Engine::QualitySettings) for the device.
//
// At start-up PerformanceController::Init runs the config's static tests
// (battery, memory, graphics memory, shader level), each voting for a quality
// level with its weight; the weighted mean (halves to even) is applied. At
// every level start StartBenchmark shows the loading page, measures the frame
// rate at the native resolution, may change the level once and measure again,
// may lower the resolution while the rate stays below the target, then hides
// the page and sets the BUILD state. Each test's verdict and the benchmark's
// level are kept in the preference store, so a device keeps its first verdicts.
//
//   PerformanceController* controller = PerformanceController::Instance();
//   if (controller) controller->Init(false);      // start-up
//   if (controller) controller->StartBenchmark(); // level start
//
// Threading: main thread only; the waits are tasks resumed on the main thread.
// A test that throws stops the sequence it runs in (logged as an unhandled error).

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/data/Resources.h"
#include "engine/math/Vector2.h"
#include "engine/runtime/Routine.h"
#include "game_framework/toolbox/Singletons.h"

namespace Performance {

struct PerformanceTier {
    std::string id;
};

/// One row of a test: the smallest result that earns the quality level `id`.
struct PerformanceResult {
    std::string id;
    int min = 0;
};

/// A device test (a designer asset): measures, then votes for a quality level.
class PerformanceTestBase : public Engine::ScriptableObject {
public:
    float finalResultRatio = 1;
    /// Index = engine quality level.
    std::vector<PerformanceResult> results;

    /// Measures and stores the result.
    virtual Engine::Task<void> Running() = 0;
    virtual int GetQualitySettingsIndex() = 0;

    /// Adds one row per engine quality level (min 0) when there are none.
    void OnEnable() override;
    void Clear() { results.clear(); }
    Engine::Task<void> Run();
};

/// A test whose result is a T; all tests of one T share the static Result.
template <typename T>
class PerformanceTest : public PerformanceTestBase {
public:
    static T& Result() {
        static T result{};
        return result;
    }
    /// The key of the saved verdict: "<full type name>_qualityLevel".
    virtual std::string FullTypeName() const = 0;
    /// The saved row index, -1 when none.
    int QualityLevel() const;
    void SetQualityLevel(int level) const;
    /// The saved index; else the highest row whose min the result reaches (saved); else 0.
    int GetQualitySettingsIndex() override;
};

/// The result as a whole number: a float rounds to the nearest, halves to even;
/// a result beyond the int range (a frame measured as 0 s) counts as the largest int.
int ResultToInt(int value);
int ResultToInt(float value);

class BattertyTest final : public PerformanceTest<int> {
public:
    Engine::Task<void> Running() override;
    std::string FullTypeName() const override { return "Performance.BattertyTest"; }
};
class MemoryTest final : public PerformanceTest<int> {
public:
    Engine::Task<void> Running() override;
    std::string FullTypeName() const override { return "Performance.MemoryTest"; }
};
class GraphicsMemoryTest final : public PerformanceTest<int> {
public:
    Engine::Task<void> Running() override;
    std::string FullTypeName() const override { return "Performance.GraphicsMemoryTest"; }
};
class ShaderLevelTest final : public PerformanceTest<int> {
public:
    Engine::Task<void> Running() override;
    std::string FullTypeName() const override { return "Performance.ShaderLevelTest"; }
};
/// Frames per second: 1 / the eighth shortest of 30 unscaled frame times.
class FPSTest final : public PerformanceTest<float> {
public:
    static constexpr int kSamples = 30;
    float framesTimer[kSamples] = {};
    int frames = 0;

    Engine::Task<void> Running() override;
    std::string FullTypeName() const override { return "Performance.FPSTest"; }
};

/// The loading page the benchmark shows; installed by the user interface. The
/// default shows nothing and only sets the LOADING state.
struct LoadingPageLink {
    static void Set(std::function<void()> show, std::function<void()> hide);
    static void Show();
    static void Hide();
};

class PerformanceConfig : public Engine::ScriptableObject {
public:
    std::vector<PerformanceTier> tiers;
    std::vector<Engine::Ref<PerformanceTestBase>> staticTests;
    Engine::Ref<FPSTest> fPSTest;
    bool useAdaptiveScreenResolution = false;
    Engine::Vector2 nativeResolution;
    Engine::Vector2 currentResolution;
    float minDpi = 180;
    float nativeDpi = -1;
    float targetFps = 59;

    /// The saved benchmark level: "<asset name>_qualityLevel", -1 when none.
    int QualityLevel() const;
    void SetSavedQualityLevel(int level) const;

    void SaveNativeScreenData();
    /// A saved level replaces `level`; false when it is the engine's current one.
    bool SetQualityLevel(int level, bool applyExpensiveChanges);
    void SetNativeResolution();
    void SetAdaptiveResolution();
    Engine::Task<void> StartBenchmarksAsync(std::function<void()> onQualityChanged,
                                            std::function<void()> onBenchmarkFinished);
    void GetTiers();
};

class PerformanceController final : public GameCore::Utils::Singletons::SceneSingleton<PerformanceController> {
public:
    Engine::Ref<PerformanceConfig> config;
    bool keepAcrossSceneLoads = true;
    bool isInitialized = false;
    Engine::Event<> QualityLevelChanged;
    Engine::Event<> BenchmarkFinished;

    void Awake() override;
    /// The start-up vote, once (later calls, and calls while it runs, do nothing).
    Engine::Task<void> Init(bool applyExpensiveChanges);
    /// The per-level benchmark (nothing without a config).
    void StartBenchmark();

private:
    bool initializing = false;
};

void RegisterPerformanceTypes();

}  // namespace Performance
