// The cost of the vehicle effects in flight: one frame of flight of the sample
// vehicle on the test level (the level loop, the force points, the physics
// step; one 0.02 s fixed step per frame, the stick held forward) with every
// effect of its parts on (the engine's pulsing blend shape, the rocket's
// animator and fan, the wheels' smoke with skid marks from the level's pool),
// against the same frame with those components removed after the build.
// FlightFrameWithEffects / FlightFrameWithoutEffects is the effects' cost
// (goal: under 1.5).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Debug.h"
#include "engine/EngineTypes.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "game_framework/GameFrameworkTypes.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/ForcePoint.h"
#include "gameplay/vehicle/LevelBase.h"
#include "gameplay/vehicle/VehicleEffects.h"

namespace {

using namespace Scenes::Flarnow::Scripts;

struct HeldStick : Forces::IJoystickAxes {
    float Horizontal() const override { return 0.3f; }
    float Vertical() const override { return 0.6f; }
};

void RegisterAll() {
    static bool done = false;
    if (done) return;
    done = true;
    Engine::Debug::SetEcho(false);
    Engine::RegisterTypes();
    GameCore::RegisterTypes();
    Gameplay::RegisterTypes();
}

template <typename T>
int RemoveAll(Engine::GameObject* root) {
    int removed = 0;
    for (T* c : root->GetComponentsInChildren<T>(true)) {
        Engine::Object::DestroyImmediate(c);
        ++removed;
    }
    return removed;
}

/// Restarts the level, builds one part of every type and launches the run;
/// without effects, the effect components of the build are removed first.
int BuildAndLaunch(Engine::TestWorld& world, bool effects) {
    Game::LevelBase* level = Game::LevelBase::instance();
    level->RestartLevel();
    world.Step();
    auto* collection = Parts::PartsCollectionSO::Instance();
    for (Parts::PartTypeSO* type : collection->Types()) {
        auto templates = collection->GetTemplatesByType(type);
        Parts::PartPlacer::Instance()->Place(templates.front());
    }
    world.StepSeconds(0.3);
    int count = 0;
    Engine::GameObject* site = Base::Instance()->gameObject();
    using namespace Zandrel::Scripts::Parts;
    if (!effects) {
        RemoveAll<Utils::BlendshapeEngine>(site);
        RemoveAll<Utils::AnimationEngine>(site);
        RemoveAll<Utils::FanEngine>(site);
        RemoveAll<SpecificParts::WheelPartSmoke>(site);
    } else {
        count += static_cast<int>(site->GetComponentsInChildren<Utils::BlendshapeEngine>(true).size());
        count += static_cast<int>(site->GetComponentsInChildren<Utils::AnimationEngine>(true).size());
        count += static_cast<int>(site->GetComponentsInChildren<Utils::FanEngine>(true).size());
        count += static_cast<int>(site->GetComponentsInChildren<SpecificParts::WheelPartSmoke>(true).size());
    }
    level->PlayLevel();
    return count;
}

constexpr int framesPerRun = 400;

struct FlightSetup {
    HeldStick stick;
    Engine::TestWorld world;

    FlightSetup() : world((SetAssets(), Engine::TestWorld::Assets::Project)) {
        Forces::FixedJoystick::SetFinder([this] { return &stick; });
        GameCore::GameController::Instance();
        Engine::SceneManager::LoadScene("TestLevel");
        world.Step();
    }
    static void SetAssets() {
        RegisterAll();
        std::filesystem::path assets = std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
        if (!std::filesystem::exists(assets)) assets = std::filesystem::absolute("assets");
        setenv("FLARNOW_ASSETS", assets.string().c_str(), 0);
    }
};

void Flight(benchmark::State& state, bool effects) {
    FlightSetup setup;
    Engine::TestWorld& world = setup.world;
    int count = BuildAndLaunch(world, effects);
    Game::LevelBase* level = Game::LevelBase::instance();
    int frames = 0;
    for (auto _ : state) {
        if (!level->IsStarted() || frames == framesPerRun) {
            state.PauseTiming();
            BuildAndLaunch(world, effects);
            frames = 0;
            state.ResumeTiming();
        }
        world.runtime().Step(0.02);
        ++frames;
    }
    state.counters["effects"] = count;
    if (auto* marks = Game::Gameplay::Vehicle::SkidMarksPool::Instance()) state.counters["skid_marks"] = marks->TotalMarks();
}

void FlightFrameWithEffects(benchmark::State& state) { Flight(state, true); }
void FlightFrameWithoutEffects(benchmark::State& state) { Flight(state, false); }
BENCHMARK(FlightFrameWithEffects)->Unit(benchmark::kMicrosecond);
BENCHMARK(FlightFrameWithoutEffects)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
