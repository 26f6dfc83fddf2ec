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

#include "FlightScene.h"
#include "engine/testing/BulletReplay.h"

namespace {

using FlightBench::FlightScene;

constexpr float kForward = 0.6f;  // the stick held forward, not sideways

/// Restarts the level, builds one part of every type and launches the run.
void BuildAndLaunch(FlightScene& scene) { scene.Build()->PlayLevel(); }

// Each run is cut after 8 s (over the ramp and along the ground), so every
// measured frame is one of the course, never of a vehicle falling off its end.
constexpr int framesPerRun = 400;

void FlightFrame(benchmark::State& state) {
    FlightScene setup(0, kForward);
    Engine::TestWorld& world = setup.world;
    BuildAndLaunch(setup);
    Game::LevelBase* level = Game::LevelBase::instance();
    int frames = 0;
    for (auto _ : state) {
        if (!level->IsStarted() || frames == framesPerRun) {
            state.PauseTiming();
            BuildAndLaunch(setup);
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
    FlightScene setup(0, kForward);
    BuildAndLaunch(setup);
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
