/*
 * Measures the device, turns each figure into a vote for a quality level and applies the outcome
 * to the engine. Each Running stores its figure in the static Result of its value type and
 * GetQualitySettingsIndex reads it from there, so the index has to be taken before another test of
 * that type runs. Init combines the weighted static votes and records the native screen, which the
 * benchmark later restores before it measures frames. Levels saved in PlayerPrefs win over new
 * measurements at both stages.
 */
#include "game_framework/performance/Performance.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Format.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/SystemInfo.h"
#include "engine/runtime/Time.h"
#include "engine/ui/Screen.h"
#include "game_framework/GameController.h"

namespace Performance {

using Engine::PlayerPrefs;
using Engine::QualitySettings;
using Engine::SystemInfo;

// ---- tests ----

void PerformanceTestBase::OnEnable() {
    // Rows that already exist are kept. In added rows every min is 0, so a result of 0 or more
    // earns the last row: with six levels, index 5.
    if (!results.empty()) return;
    for (const auto& name : QualitySettings::names()) results.push_back({name, 0});
}

Engine::Task<void> PerformanceTestBase::Run() { co_await Running(); }

int ResultToInt(int value) { return value; }
int ResultToInt(float value) {
    // The range is checked before the cast because converting an out-of-range float to int is
    // undefined. NaN and both infinities give INT_MAX.
    if (!std::isfinite(value) || value >= float(INT_MAX)) return INT_MAX;
    if (value <= float(INT_MIN)) return INT_MIN;
    // 54.5 becomes 54 and 55.5 becomes 56.
    return static_cast<int>(std::nearbyint(value));  // the default rounding: halves to even
}

template <typename T>
int PerformanceTest<T>::QualityLevel() const {
    return PlayerPrefs::GetInt(FullTypeName() + "_qualityLevel", -1);
}
template <typename T>
void PerformanceTest<T>::SetQualityLevel(int level) const {
    PlayerPrefs::SetInt(FullTypeName() + "_qualityLevel", level);
}
template <typename T>
int PerformanceTest<T>::GetQualitySettingsIndex() {
    // A saved index is returned without looking at Result, so a new measurement changes nothing
    // once a verdict exists.
    if (int saved = QualityLevel(); saved != -1) return saved;
    const int result = ResultToInt(Result());
    // Searches from the highest row down, so the mins should rise with the index. With mins 0, 30
    // and 50, a result of 42 fails 50, reaches 30, and index 1 is saved and returned.
    for (int i = int(results.size()) - 1; i >= 0; --i) {
        if (result >= results[i].min) {
            SetQualityLevel(i);
            return i;
        }
    }
    // This fallback is not saved, so the next call judges the result again.
    return 0;
}
// The template's members are defined in this file, so a test with another result type needs its
// own instantiation here.
template class PerformanceTest<int>;
template class PerformanceTest<float>;

namespace {
void LogResult(const char* what, const std::string& value) { Engine::Debug::Log(std::string(what) + value); }
}  // namespace

Engine::Task<void> BattertyTest::Running() {
    const bool charging = SystemInfo::batteryStatus() == Engine::BatteryStatus::Charging;
    // The level is scaled to the same 0 to 100 range as the charging value: 0.456 gives 46.
    Result() = charging ? 100 : int(std::lround(SystemInfo::batteryLevel() * 100));
    LogResult("Battery: ", std::to_string(Result()));
    co_return;
}

Engine::Task<void> MemoryTest::Running() {
    Result() = SystemInfo::systemMemorySize();
    LogResult("Memory: ", std::to_string(Result()));
    co_return;
}

Engine::Task<void> GraphicsMemoryTest::Running() {
    Result() = SystemInfo::graphicsMemorySize();
    LogResult("Graphics Memory: ", std::to_string(Result()));
    co_return;
}

Engine::Task<void> ShaderLevelTest::Running() {
    Result() = SystemInfo::graphicsShaderLevel();
    LogResult("Shader level: ", std::to_string(Result()));
    co_return;
}

Engine::Task<void> FPSTest::Running() {
    frames = 0;  // every measurement fills all its slots afresh
    // The test can be destroyed during a wait, so self is checked before any member is touched
    // again.
    Engine::Ref<FPSTest> self(this);
    while (true) {
        framesTimer[frames++] = Engine::Time::unscaledDeltaTime();
        // Leaving before the wait means 30 samples need only 29 waits, and frames never indexes
        // past the array.
        if (frames == kSamples) break;
        co_await Engine::Wait::SecondsRealtime(0.001);  // at least 1 ms, and the next frame
        if (!self) co_return;
    }
    float sorted[kSamples];
    std::copy(std::begin(framesTimer), std::end(framesTimer), sorted);
    std::sort(std::begin(sorted), std::end(sorted));
    // Ascending order puts the eighth shortest time at index 7, so a few slow frames do not pull
    // the rate down. A time of 0.0125 s gives 80.
    Result() = 1.0f / sorted[7];
    Engine::Debug::Log(Engine::Format("FPS: {0}", Result()));
}

// ---- loading page ----

namespace {
struct LoadingPageHooks {
    std::function<void()> show, hide;
};
LoadingPageHooks& Hooks() {
    // Created on first use, so Set works no matter how early it is called.
    static LoadingPageHooks hooks;
    return hooks;
}
}  // namespace

void LoadingPageLink::Set(std::function<void()> show, std::function<void()> hide) {
    Hooks() = {std::move(show), std::move(hide)};
}
void LoadingPageLink::Show() {
    // An installed hook replaces the default entirely, so the LOADING state is then not set here.
    if (Hooks().show) Hooks().show();
    else GameCore::GameController::Instance().SetGameState(GameCore::GameState::LOADING);
}
void LoadingPageLink::Hide() {
    if (Hooks().hide) Hooks().hide();
}

// ---- config ----

int PerformanceConfig::QualityLevel() const { return PlayerPrefs::GetInt(name() + "_qualityLevel", -1); }
// The key uses the asset's name, so renaming the asset leaves its saved level behind. Test
// verdicts are keyed by type name instead.
void PerformanceConfig::SetSavedQualityLevel(int level) const { PlayerPrefs::SetInt(name() + "_qualityLevel", level); }

// Has to run while the screen still has its native size, because it records whatever size is
// current.
void PerformanceConfig::SaveNativeScreenData() {
    nativeResolution = Engine::Vector2(float(Engine::Screen::width()), float(Engine::Screen::height()));
    nativeDpi = Engine::Screen::dpi();
}

bool PerformanceConfig::SetQualityLevel(int level, bool applyExpensiveChanges) {
    if (int saved = QualityLevel(); saved != -1) level = saved;
    // False tells the benchmark that nothing changed, so it skips both the notification and the
    // second measurement.
    if (level == QualitySettings::GetQualityLevel()) return false;
    QualitySettings::SetQualityLevel(level, applyExpensiveChanges);
    return true;
}

void PerformanceConfig::SetNativeResolution() {
    Engine::Screen::SetResolution(int(std::lround(nativeResolution.x)), int(std::lround(nativeResolution.y)), true);
}

void PerformanceConfig::SetAdaptiveResolution() {
    // The density floor never lifts the factor above 1 (a screen already below minDpi keeps its size).
    const float floor = nativeDpi > 0 ? std::min(minDpi / nativeDpi, 1.0f) : 0.0f;
    // With minDpi 180 and nativeDpi 400 the floor is 0.45. At 20 frames per second against a
    // target of 59 the ratio is 0.34, so 0.45 applies and 1920 x 1080 becomes 864 x 486.
    const float factor = std::clamp(FPSTest::Result() / targetFps, floor, 1.0f);
    currentResolution = nativeResolution * factor;
    Engine::Screen::SetResolution(int(std::lround(currentResolution.x)), int(std::lround(currentResolution.y)), true);
}

Engine::Task<void> PerformanceConfig::StartBenchmarksAsync(std::function<void()> onQualityChanged,
                                                           std::function<void()> onBenchmarkFinished) {
    Engine::Ref<PerformanceConfig> self(this);
    LoadingPageLink::Show();
    SetNativeResolution();
    if (!fPSTest) {
        Engine::Debug::LogWarning("The performance config '" + name() + "' has no frame-rate test");
    } else {
        // A local reference, so the run and the check after it concern the same test even if the
        // config's field changes meanwhile.
        Engine::Ref<FPSTest> test = fPSTest;
        co_await test->Run();
        if (!self || !test) co_return;
        if (SetQualityLevel(test->GetQualitySettingsIndex(), false)) {
            // Reads the level back from the engine, because SetQualityLevel may have applied a
            // saved level instead of the test's vote.
            SetSavedQualityLevel(QualitySettings::GetQualityLevel());
            if (onQualityChanged) onQualityChanged();
            co_await test->Run();
            if (!self) co_return;
        }
    }
    if (onBenchmarkFinished) onBenchmarkFinished();
    // Result now holds the rate at the level finally in use, since a level change triggered the
    // second run.
    if (targetFps > FPSTest::Result() && useAdaptiveScreenResolution) SetAdaptiveResolution();
    LoadingPageLink::Hide();
    GameCore::GameController::Instance().SetGameState(GameCore::GameState::BUILD);
}

void PerformanceConfig::GetTiers() {
    tiers.clear();
    for (const auto& name : QualitySettings::names()) tiers.push_back({name});
}

// ---- controller ----

void PerformanceController::Awake() {
    SceneSingleton::Awake();
    // Only the registered instance may survive scene loads; a duplicate stops here.
    if (!IsRegisteredInstance()) return;
    if (keepAcrossSceneLoads) Engine::Object::DontDestroyOnLoad(gameObject());
}

Engine::Task<void> PerformanceController::Init(bool applyExpensiveChanges) {
    if (isInitialized || initializing || !config) co_return;
    initializing = true;
    Engine::Ref<PerformanceController> self(this);
    Engine::Ref<PerformanceConfig> settings = config;
    // The destructor clears the flag on every way out, including an early co_return or an
    // exception. It reaches the controller through self, which is declared earlier and so outlives
    // it. An early exit leaves isInitialized false, so Init can be called again.
    struct Done {
        Engine::Ref<PerformanceController>& owner;
        ~Done() {
            if (owner) owner->initializing = false;
        }
    } done{self};
    settings->SaveNativeScreenData();
    float weight = 0, sum = 0;
    // The loop holds iterators into staticTests across co_await, so the list must not change while
    // a test waits.
    for (const auto& test : settings->staticTests) {
        if (!test) continue;
        Engine::Ref<PerformanceTestBase> current = test;
        co_await current->Run();
        if (!self || !settings || !current) co_return;
        weight += current->finalResultRatio;
        sum += current->finalResultRatio * float(current->GetQualitySettingsIndex());
    }
    // Indices 2, 3 and 4 with ratios 1, 1 and 2 give 13 / 4 = 3.25, so level 3. Without any weight
    // the level is 0, which also avoids dividing by zero.
    const int level = weight > 0 ? int(std::nearbyint(sum / weight)) : 0;
    settings->SetQualityLevel(level, applyExpensiveChanges);
    isInitialized = true;
}

void PerformanceController::StartBenchmark() {
    if (!config) return;
    // The callbacks may run after the controller is gone, so they capture a checked reference
    // instead of this.
    Engine::Ref<PerformanceController> self(this);
    (void)config->StartBenchmarksAsync([self] { if (self) self->QualityLevelChanged.Invoke(); },
                                       [self] { if (self) self->BenchmarkFinished.Invoke(); });
}

// ---- types ----

void RegisterPerformanceTypes() {
    using Engine::TypeRegistry;
    TypeRegistry::Class<PerformanceTier>("Performance.PerformanceTier").Field<&PerformanceTier::id>("id");
    TypeRegistry::Class<PerformanceResult>("Performance.PerformanceResult")
        .Field<&PerformanceResult::id>("id")
        .Field<&PerformanceResult::min>("min");
    TypeRegistry::Class<PerformanceTestBase>("Performance.PerformanceTestBase")
        .Base<Engine::ScriptableObject>()
        .Abstract()
        .Field<&PerformanceTestBase::finalResultRatio>("finalResultRatio")
        .Field<&PerformanceTestBase::results>("results");
    // The names follow the .NET notation for a generic type with its argument filled in, one entry
    // for each instantiation above.
    TypeRegistry::Class<PerformanceTest<int>>("Performance.PerformanceTest`1[System.Int32]")
        .Base<PerformanceTestBase>()
        .Abstract();
    TypeRegistry::Class<PerformanceTest<float>>("Performance.PerformanceTest`1[System.Single]")
        .Base<PerformanceTestBase>()
        .Abstract();
    TypeRegistry::Class<BattertyTest>("Performance.BattertyTest").Base<PerformanceTest<int>>();
    TypeRegistry::Class<MemoryTest>("Performance.MemoryTest").Base<PerformanceTest<int>>();
    TypeRegistry::Class<GraphicsMemoryTest>("Performance.GraphicsMemoryTest").Base<PerformanceTest<int>>();
    TypeRegistry::Class<ShaderLevelTest>("Performance.ShaderLevelTest").Base<PerformanceTest<int>>();
    TypeRegistry::Class<FPSTest>("Performance.FPSTest").Base<PerformanceTest<float>>();
    TypeRegistry::Class<PerformanceConfig>("Performance.PerformanceConfig")
        .Base<Engine::ScriptableObject>()
        .Field<&PerformanceConfig::tiers>("tiers")
        .Field<&PerformanceConfig::staticTests>("staticTests")
        .Field<&PerformanceConfig::fPSTest>("fPSTest")
        .Field<&PerformanceConfig::useAdaptiveScreenResolution>("useAdaptiveScreenResolution")
        .Field<&PerformanceConfig::nativeResolution>("nativeResolution")
        .Field<&PerformanceConfig::currentResolution>("currentResolution")
        .Field<&PerformanceConfig::minDpi>("minDpi")
        .Field<&PerformanceConfig::nativeDpi>("nativeDpi")
        .Field<&PerformanceConfig::targetFps>("targetFps");
    TypeRegistry::Class<PerformanceController>("Performance.PerformanceController")
        .Base<Engine::MonoBehaviour>()
        .Field<&PerformanceController::config>("config")
        .Field<&PerformanceController::keepAcrossSceneLoads>("keepAcrossSceneLoads");
}

}  // namespace Performance
