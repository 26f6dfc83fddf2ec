// The cost of one frame of flight for the sample vehicle of the test level: the
// level's element loop, the force points, the root piece's rest rule and the
// physics step (one 0.02 s fixed step per frame), with the stick held forward.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Debug.h"
#include "engine/EngineTypes.h"
#include "engine/scene/Scene.h"
#include "engine/testing/TestWorld.h"
#include "game_framework/GameController.h"
#include "game_framework/GameFrameworkTypes.h"
#include "gameplay/GameplayTypes.h"
#include "gameplay/vehicle/Assembly.h"
#include "gameplay/vehicle/ForcePoint.h"
#include "gameplay/vehicle/LevelBase.h"

namespace {

using namespace Scenes::Flarnow::Scripts;

struct HeldStick : Forces::IJoystickAxes {
    float Horizontal() const override { return 0; }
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

/// Restarts the level, builds one part of every type and launches the run.
void BuildAndLaunch(Engine::TestWorld& world) {
    Game::LevelBase* level = Game::LevelBase::instance();
    level->RestartLevel();
    world.Step();
    auto* collection = Parts::PartsCollectionSO::Instance();
    for (Parts::PartTypeSO* type : collection->Types())
        Parts::PartPlacer::Instance()->Place(collection->GetTemplatesByType(type).front());
    world.StepSeconds(0.3);
    level->PlayLevel();
}

void FlightFrame(benchmark::State& state) {
    RegisterAll();
    // The repository's assets, found beside this source file unless FLARNOW_ASSETS names them.
    const std::string assets = (std::filesystem::path(__FILE__).parent_path().parent_path() / "assets").string();
    setenv("FLARNOW_ASSETS", assets.c_str(), 0);
    Engine::TestWorld world(Engine::TestWorld::Assets::Project);
    HeldStick stick;
    Forces::FixedJoystick::SetFinder([&stick] { return &stick; });
    GameCore::GameController::Instance();
    Engine::SceneManager::LoadScene("TestLevel");
    world.Step();
    BuildAndLaunch(world);
    Game::LevelBase* level = Game::LevelBase::instance();
    // Each run is cut after 8 s (over the ramp and along the ground), so every
    // measured frame is one of the course, never of a vehicle falling off its end.
    constexpr int framesPerRun = 400;
    int frames = 0;
    for (auto _ : state) {
        if (!level->IsStarted() || frames == framesPerRun) {
            state.PauseTiming();
            BuildAndLaunch(world);
            frames = 0;
            state.ResumeTiming();
        }
        world.runtime().Step(0.02);
        ++frames;
    }
    state.counters["launches"] = level->StartCount();
}
BENCHMARK(FlightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
