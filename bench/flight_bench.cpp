// The cost of one frame of flight for the sample vehicle of the test level: the
// level's element loop, the force points, the root piece's rest rule and the
// physics step (one 0.02 s fixed step per frame), with the stick held forward.
//
// The reference, BareBulletFlightFrame, replays the same flight on bare Bullet:
// the engine's Bullet world is copied at launch (bodies, static colliders,
// joints, the same pair filter), a flight of the engine is recorded (each body's
// velocity change by the game between steps, kinematic bodies' placements), and
// the copy is stepped with those changes and nothing else. FlightFrame divided
// by BareBulletFlightFrame is the engine's and the game's cost over Bullet's.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Debug.h"
#include "engine/EngineTypes.h"
#include "engine/scene/Scene.h"
#include "engine/testing/BulletReplay.h"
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

// Each run is cut after 8 s (over the ramp and along the ground), so every
// measured frame is one of the course, never of a vehicle falling off its end.
constexpr int framesPerRun = 400;

/// The test level loaded with the stick held forward.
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
        // The repository's assets, found beside this source file (or ./assets) unless FLARNOW_ASSETS names them.
        std::filesystem::path assets = std::filesystem::path(__FILE__).parent_path().parent_path() / "assets";
        if (!std::filesystem::exists(assets)) assets = std::filesystem::absolute("assets");
        setenv("FLARNOW_ASSETS", assets.string().c_str(), 0);
    }
};

void FlightFrame(benchmark::State& state) {
    FlightSetup setup;
    Engine::TestWorld& world = setup.world;
    BuildAndLaunch(world);
    Game::LevelBase* level = Game::LevelBase::instance();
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

void BareBulletFlightFrame(benchmark::State& state) {
    FlightSetup setup;
    BuildAndLaunch(setup.world);
    auto replay = Engine::BulletReplay::Record(framesPerRun, [&setup] { setup.world.runtime().Step(0.02); });
    if (!replay) {
        state.SkipWithError("no physics world");
        return;
    }
    for (auto _ : state) replay->Step();
    state.counters["bodies"] = replay->Bodies();
    state.counters["joints"] = replay->Joints();
    // How far the replay's bodies end from the engine's after a whole run (m): 0 is an exact replay.
    state.counters["drift_m"] = replay->Drift();
}
BENCHMARK(BareBulletFlightFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
