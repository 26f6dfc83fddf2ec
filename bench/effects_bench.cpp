// The cost of the vehicle effects in flight: one frame of flight of the sample
// vehicle on the test level (the level loop, the force points, the physics
// step; one 0.02 s fixed step per frame, the stick held forward) with every
// effect of its parts on (the engine's pulsing blend shape, the rocket's
// animator and fan, the wheels' smoke with skid marks from the level's pool),
// against the same frame with those components removed after the build.
// FlightFrameWithEffects / FlightFrameWithoutEffects is the effects' cost
// (goal: under 1.5).

#include <benchmark/benchmark.h>

#include "FlightScene.h"
#include "engine/scene/GameObject.h"
#include "gameplay/vehicle/VehicleEffects.h"

namespace {

using FlightBench::FlightScene;
using namespace Scenes::Flarnow::Scripts;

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
int BuildAndLaunch(FlightScene& scene, bool effects) {
    Game::LevelBase* level = scene.Build();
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

void Flight(benchmark::State& state, bool effects) {
    FlightScene setup(0.3f, 0.6f);
    Engine::TestWorld& world = setup.world;
    int count = BuildAndLaunch(setup, effects);
    Game::LevelBase* level = Game::LevelBase::instance();
    int frames = 0;
    for (auto _ : state) {
        if (!level->IsStarted() || frames == framesPerRun) {
            state.PauseTiming();
            BuildAndLaunch(setup, effects);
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
