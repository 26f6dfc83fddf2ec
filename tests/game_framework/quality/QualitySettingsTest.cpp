// The two-level quality switch: the per-device default, the clamped setter
// with its two events, the wrap of next and previous, the stored choice, and
// the scene components that follow the level.
#include <gtest/gtest.h>

#include "engine/runtime/Application.h"
#include "engine/runtime/SystemInfo.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "game_framework/UserData/DataManager.h"
#include "game_framework/quality/QualitySettings.h"

namespace {

using namespace GameCore::Quality;
using Controller = QualitySettingsController;
using Engine::SystemInfo;

/// A controller made in the scene (the template lookup is not needed then).
Controller* MakeController(bool alwaysDefault = false) {
    // The object stays inactive until the flag is set, because the controller chooses its level
    // when it wakes up. Added to an active object, it would choose before it could see
    // alwaysDefault.
    auto* object = Engine::GameObject::Create("Quality");
    object->SetActive(false);
    auto* controller = object->AddComponent<Controller>();
    controller->AlwaysUseDefaultQuality = alwaysDefault;
    object->SetActive(true);
    return controller;
}

TEST(QualitySettings, TheDefaultFollowsTheApiLevelAndTheMemory) {
    struct Case {
        const char* os;
        int memory;
        int level;
    };
    // Level 1 needs both a recent enough API level and enough memory. API 27 stays at 0 despite
    // 8192, and with API 28 the memory limit lies between 4224 and 4225. The last two rows share
    // one unreadable version, so there the memory alone decides.
    const Case cases[] = {
        {"Android OS 8.1 / API-27 (OPM1)", 8192, 0},
        {"Android OS 9 / API-28 (PPR1)", 4224, 0},
        {"Android OS 9 / API-28 (PPR1)", 4225, 1},
        {"Android OS 12 / API- 31 (S)", 6144, 1},  // blanks around the number
        {"Linux 6.1", 6144, 1},                     // no API level: counts as recent
        {"Android OS / API-x1", 6144, 1},           // unreadable: counts as recent
        {"Android OS / API-x1", 2048, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.os);
        Engine::TestWorld world;  // a new device: nothing stored, the API level read afresh
        // The device values have to be in place before the controller is made, since it picks and
        // stores its level on waking.
        SystemInfo::SetOperatingSystem(c.os);
        SystemInfo::SetSystemMemorySize(c.memory);
        Controller* controller = MakeController();
        EXPECT_EQ(Controller::DefaultQualityLevel(), c.level);
        EXPECT_EQ(controller->QualityLevel(), c.level);
        EXPECT_EQ(Engine::QualitySettings::GetQualityLevel(), c.level);
        // The fallback -1 equals neither level, so a default that was chosen but not stored fails
        // here instead of passing by accident.
        EXPECT_EQ(GameCore::Utils::UserData::UserDataManager::Instance().LoadInt(
                      "QualityDataName_" + SystemInfo::deviceName(), -1),
                  c.level)
            << "stored per device";
    }
}

TEST(QualitySettings, SettingClampsAndTellsBothEventsThenTheEngine) {
    Engine::TestWorld world;
    // Made before the listeners are added, so the level it picks on waking does not show up in the
    // recorded lists.
    Controller* controller = MakeController();
    std::vector<int> levels;
    std::vector<Controller::QualityType> types;
    // The events belong to the class, not to the controller, and outlive this test. The address of
    // the local vector serves as the key by which the lambda can be found and removed again.
    Controller::OnQualityLevelChanged.Add(Engine::Delegate<void(int)>::Keyed(&levels, nullptr, [&](int l) { levels.push_back(l); }));
    Controller::OnQualityLevelTypeChanged.Add(Engine::Delegate<void(Controller::QualityType)>::Keyed(
        &types, nullptr, [&](Controller::QualityType t) { types.push_back(t); }));
    // Shadows are switched on first so that the check below can see the low level switch them off.
    Engine::QualitySettings::SetShadowsEnabled(true);
    // With levels 0 and 1, the request for 5 becomes 1 and the request for -3 becomes 0. Listeners
    // receive the clamped values, once per call, so the list reads 1, 0.
    controller->SetQualityLevel(5);
    EXPECT_EQ(controller->QualityLevel(), 1);
    controller->SetQualityLevel(-3);
    EXPECT_EQ(controller->QualityLevel(), 0);
    EXPECT_EQ(levels, (std::vector<int>{1, 0}));
    EXPECT_EQ(types, (std::vector<Controller::QualityType>{Controller::QualityType::ULTRA, Controller::QualityType::LOW}));
    EXPECT_EQ(Engine::QualitySettings::GetQualityLevel(), 0);
    EXPECT_FALSE(Engine::QualitySettings::shadowsEnabled());
    EXPECT_EQ(Engine::Application::targetFrameRate(), 60);
    // Both lambdas refer to local vectors. Left in the static events, they would write to dead
    // memory at the next level change in a later test.
    Controller::OnQualityLevelChanged.RemoveKey(Engine::DelegateKey::Make(&levels, nullptr));
    Controller::OnQualityLevelTypeChanged.RemoveKey(Engine::DelegateKey::Make(&types, nullptr));
}

TEST(QualitySettings, NextAndPreviousWrapAround) {
    Engine::TestWorld world;
    Controller* controller = MakeController();
    controller->SetQualityLevel(1);
    // One past the last level wraps to 0, and one before 0 wraps back to 1.
    controller->SetNextQualityLevel();
    EXPECT_EQ(controller->QualityLevelType, Controller::QualityType::LOW);
    controller->SetPrevQualityLevel();
    EXPECT_EQ(controller->QualityLevelType, Controller::QualityType::ULTRA);
    // The switch also has to leave ULTRA for LOW, as a step in either direction does when there
    // are two levels.
    controller->SwitchQualityLevel();
    EXPECT_EQ(controller->QualityLevelType, Controller::QualityType::LOW);
}

TEST(QualitySettings, StepsFromItsOwnLevelWhenTheBenchmarkMovedTheEngine) {
    Engine::TestWorld world;
    Controller* controller = MakeController();
    struct Case {
        int shown;   // the switch's level
        int engine;  // the engine's index, as the device benchmark left it
        bool next;
        Controller::QualityType expected;
    };
    // With two levels, a step either way must reach the other one. Counting from the engine's
    // index would fail: with 0 shown and the engine at 1, previous would give 0 and the display
    // would not change. Counting from the controller's own 0 wraps to 1.
    const Case cases[] = {
        {0, 1, false, Controller::QualityType::ULTRA},  // previous (the button's tap) from LOW
        {0, 1, true, Controller::QualityType::ULTRA},
        {1, 0, false, Controller::QualityType::LOW},
        {1, 0, true, Controller::QualityType::LOW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.shown) + (c.next ? " next" : " previous"));
        controller->SetQualityLevel(c.shown);
        // Moves the engine without telling the controller, so the two disagree when the step is
        // taken.
        Engine::QualitySettings::SetQualityLevel(c.engine);
        if (c.next) controller->SetNextQualityLevel();
        else controller->SwitchQualityLevel();
        EXPECT_EQ(controller->QualityLevelType, c.expected);
        EXPECT_EQ(Engine::QualitySettings::GetQualityLevel(), static_cast<int>(c.expected)) << "the engine follows";
    }
}

TEST(QualitySettings, TheStoredChoiceWinsUnlessTheDefaultIsForced) {
    Engine::TestWorld world;
    SystemInfo::SetSystemMemorySize(8192);  // default ULTRA
    // Saved before any controller exists, under the same per-device key the controller reads when
    // it wakes.
    GameCore::Utils::UserData::UserDataManager::Instance().Save("QualityDataName_" + SystemInfo::deviceName(), 0);
    Controller* stored = MakeController();
    EXPECT_EQ(stored->QualityLevelType, Controller::QualityType::LOW);
    // The first controller is removed so that the second one starts alone and makes its own choice
    // on waking.
    Engine::Object::DestroyImmediate(stored->gameObject());
    Controller* forced = MakeController(true);
    EXPECT_EQ(forced->QualityLevelType, Controller::QualityType::ULTRA);
}

TEST(QualitySettings, SceneComponentsFollowTheLevel) {
    Engine::TestWorld world;
    Controller* controller = MakeController();
    controller->SetQualityLevel(1);

    auto* fx = Engine::GameObject::Create("Fx");
    auto* sparks = Engine::GameObject::Create("Sparks");
    sparks->transform()->SetParent(fx->transform());
    auto* system = sparks->AddComponent<Engine::ParticleSystem>();
    system->maxParticles = 500;
    system->rateOverTime = 40;
    // The limiter is added while the object is inactive, so its settings are complete before it
    // wakes. The same order is used for the controller.
    fx->SetActive(false);
    auto* limiter = fx->AddComponent<QualityParticlesLimiter>();
    limiter->particlesSettings = {{"LOW", 0, 0, 0}};  // one entry: ULTRA restores the recorded values
    fx->SetActive(true);
    auto* decor = Engine::GameObject::Create("Decor");
    auto* activator = decor->AddComponent<QualityObjectActivator>();
    activator->objectSettings = {{"LOW", false, false}, {"ULTRA", true, true}};
    // Lets the components start at level 1, with the particle system still holding its original
    // 500 and 40.
    world.Step();  // Start

    EXPECT_EQ(system->maxParticles, 500);
    EXPECT_TRUE(decor->activeSelf());
    controller->SetQualityLevel(0);
    EXPECT_EQ(system->maxParticles, 0);
    EXPECT_FALSE(system->emissionEnabled) << "no particles: no emission";
    // The activator sits on the very object it switches off. It must go on hearing level changes
    // while inactive, or the return to level 1 below could not bring the object back.
    EXPECT_FALSE(decor->activeSelf());
    controller->SetQualityLevel(1);
    // ULTRA has no entry in the limiter's list, so 500 can only come from the values recorded
    // before LOW set the maximum to 0.
    EXPECT_EQ(system->maxParticles, 500);
    EXPECT_FLOAT_EQ(system->rateOverTime, 40);
    EXPECT_TRUE(system->emissionEnabled);
    EXPECT_TRUE(decor->activeSelf());
}

TEST(QualitySettings, TheLimiterKeepsItsOwnSystemsSimulatingUnseen) {
    using Engine::ParticleSystem;
    using Mode = Engine::ParticleSystemCullingMode;
    for (bool ownOnly : {false, true}) {
        SCOPED_TRACE(ownOnly ? "its own system only" : "every system under it");
        Engine::TestWorld world;
        MakeController();
        auto* fx = Engine::GameObject::Create("Fx");
        fx->SetActive(false);
        auto* own = fx->AddComponent<ParticleSystem>();
        auto* child = Engine::GameObject::Create("Smoke");
        child->transform()->SetParent(fx->transform());
        auto* under = child->AddComponent<ParticleSystem>();
        auto* hidden = Engine::GameObject::Create("Dust");
        hidden->transform()->SetParent(fx->transform());
        hidden->SetActive(false);
        auto* inactive = hidden->AddComponent<ParticleSystem>();
        // A system outside the limiter's hierarchy acts as the control and has to keep the
        // automatic mode in both rounds.
        auto* outside = Engine::GameObject::Create("Elsewhere")->AddComponent<ParticleSystem>();
        auto* limiter = fx->AddComponent<QualityParticlesLimiter>();
        limiter->dontChangeChilds = ownOnly;
        fx->SetActive(true);
        // No step runs before these checks, so the limiter must have set the modes during
        // activation itself.
        EXPECT_EQ(own->cullingMode, Mode::AlwaysSimulate);
        EXPECT_EQ(under->cullingMode, ownOnly ? Mode::Automatic : Mode::AlwaysSimulate);
        EXPECT_EQ(inactive->cullingMode, ownOnly ? Mode::Automatic : Mode::AlwaysSimulate) << "inactive ones too";
        EXPECT_EQ(outside->cullingMode, Mode::Automatic);
    }
}

/// The frame-rate monitor between game-state changes, on the test clock.
class FrameRateMonitor : public ::testing::Test {
protected:
    Engine::TestWorld world;
    Engine::LogCapture log;
    QualityAndroidSetting* monitor = nullptr;
    GameCore::GameState next = GameCore::GameState::BUILD;

    void SetUp() override {
        // The game controller is created before the monitor is added, so it is already there when
        // the monitor wakes.
        GameCore::GameController::Instance();
        monitor = Engine::GameObject::Create("Monitor")->AddComponent<QualityAndroidSetting>();
    }
    /// A change of the game state (alternating between two states).
    void Change() {
        GameCore::GameController::Instance().SetGameState(next);
        // Alternating the two states makes each call a real change. Tests rely on the pairing: one
        // call starts a stretch and the next one ends it.
        next = next == GameCore::GameState::BUILD ? GameCore::GameState::GAMEPLAY : GameCore::GameState::BUILD;
    }
    int Count(const std::string& message) const {
        int n = 0;
        // The whole message has to match, so a line that merely contains the text is not counted.
        // Each match adds 1.
        for (const auto& line : log.Lines()) n += line.message == message;
        return n;
    }
};

TEST_F(FrameRateMonitor, EverySecondStretchCountsTheFramesOfItsLastSecond) {
    struct Case {
        double frame;  // seconds
        int frames;    // frames in the window at the stretch's end
        bool tooLow;   // below 60 by more than the margin of 10
    };
    // The warning is due below 60 - 10 = 50 frames. A window of 53 stays silent although it misses
    // the target, while 46 is reported.
    const Case cases[] = {
        {1.0 / 64, 65, false},  // 64 frames a second, the window holds one more at its edge
        {1.0 / 52, 53, false},
        {1.0 / 45, 46, true},
        {1.0 / 32, 33, true},
    };
    Engine::Application::SetTargetFrameRate(60);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        log.Clear();
        Change();  // starts measuring
        EXPECT_TRUE(monitor->Active);
        EXPECT_EQ(Count("Fps Active"), 1);
        // The count is truncated: at 1/45 of a second, 2.5 seconds are 112 frames. Running past
        // one second forces old frames out of the window, so the average cannot simply be the
        // total count.
        world.Step(static_cast<int>(2.5 / c.frame), c.frame);  // longer than the one-second window
        EXPECT_NEAR(monitor->averageFPS, c.frames, 1);
        // Old frames leave until the sum is at most one frame over a second. The small extra term
        // allows for float rounding.
        EXPECT_LE(monitor->totalTime, 1 + c.frame + 1e-3) << "the window keeps about one second";
        Change();  // stops and reports
        EXPECT_FALSE(monitor->Active);
        EXPECT_EQ(Count("FPS set: 60"), 1);
        // The number is read after the stop, so stopping must leave the average as it was
        // reported.
        EXPECT_EQ(Count("Fps deactive " + std::to_string(monitor->averageFPS)), 1);
        EXPECT_EQ(Count("To low FPS!!!"), c.tooLow ? 1 : 0);
        world.Step(30, c.frame);  // not measured between stretches
        EXPECT_NEAR(monitor->averageFPS, c.frames, 1) << "frozen while inactive";
    }
}

TEST_F(FrameRateMonitor, ANewStretchStartsEmptyAndIgnoresTheTimeBetweenStretches) {
    Engine::Application::SetTargetFrameRate(60);
    Change();
    // Six seconds at 20 frames a second fill the window with slow frames that must not survive
    // into the next stretch.
    world.Step(120, 1.0 / 20);  // a slow stretch
    Change();
    world.Step(1, 5.0);  // five seconds of no measuring
    log.Clear();
    Change();
    EXPECT_EQ(monitor->averageFPS, 0);
    EXPECT_TRUE(monitor->deltaTimes.empty());
    world.Step(30, 1.0 / 60);  // half a second at full speed
    // The result is a count of frames in the window, not a rate. Half a second at 60 frames a
    // second therefore gives 30, and slow frames left over from before would raise it.
    EXPECT_EQ(monitor->averageFPS, 30) << "only this stretch's frames";
    // A frame here lasts about 0.017 seconds, so the limit of 0.1 leaves room for rounding but
    // catches the five-second pause.
    for (float delta : monitor->deltaTimes) EXPECT_LT(delta, 0.1f) << "the pause before is no frame";
}

TEST_F(FrameRateMonitor, TheTargetIsTheEnginesFrameRateTarget) {
    Engine::Application::SetTargetFrameRate(30);
    Change();
    // Five seconds at exactly the target rate. Measured against a fixed 60, the same 30 frames
    // would trigger the warning.
    world.Step(150, 1.0 / 30);
    Change();
    EXPECT_EQ(Count("FPS set: 30"), 1);
    EXPECT_EQ(Count("To low FPS!!!"), 0) << "30 frames a second meet a target of 30";
}

}  // namespace
