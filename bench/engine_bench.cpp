// Engine frame costs: preference writes in a frame, loading and instantiating a
// large scene, reloading scenes of growing size, destroying many roots, and
// per-frame updates of growing numbers of components. The growing cases report
// the cost per object ("per_object", in seconds): flat figures mean linear cost.
// Compare the counts within one run, with the repetitions interleaved:
//   build-release/bench/engine_bench --benchmark_filter='SceneReload|FrameWithManyUpdates' --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "engine/EngineTypes.h"
#include "engine/scene/GameObject.h"
#include "engine/data/Instantiate.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/data/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/testing/TestWorld.h"

namespace {

class Spinner : public Engine::MonoBehaviour {
public:
    float angle = 0;
    void Update() override { angle += 1.0f; }
};

void RegisterBenchTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    Engine::Debug::SetEcho(false);
    Engine::RegisterTypes();
    Engine::TypeRegistry::Class<Spinner>("Bench.Spinner").Base<Engine::MonoBehaviour>().Field<&Spinner::angle>("angle");
}

void FrameWithPreferenceWrites(benchmark::State& state) {
    RegisterBenchTypes();
    Engine::TestWorld world;
    const int writes = static_cast<int>(state.range(0));
    std::vector<std::string> keys;
    for (int i = 0; i < writes; ++i) keys.push_back("key_" + std::to_string(i));
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < writes; ++i) Engine::PlayerPrefs::SetInt(keys[static_cast<size_t>(i)], round + i);
        world.Step();
    }
}
BENCHMARK(FrameWithPreferenceWrites)->Arg(0)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

std::string SceneOf(int objects) {
    std::ostringstream json;
    json << R"({ "objects": [ { "name": "Root", "children": [)";
    for (int i = 0; i < objects - 1; ++i) {
        if (i) json << ",";
        json << R"({ "name": "O)" << i << R"(", "transform": { "position": [)" << i << R"(, 0, 0] },
                   "components": [ { "type": "Bench.Spinner", "fields": { "angle": 1 } } ] })";
    }
    json << "] } ] }";
    return json.str();
}

void LoadAndInstantiateScene(benchmark::State& state) {
    RegisterBenchTypes();
    Engine::TestWorld world;
    world.WriteAsset("Scenes/Big.json", SceneOf(1000));
    world.WriteAsset("Resources/Big.json", SceneOf(1000));
    for (auto _ : state) {
        Engine::SceneManager::LoadScene("Big");
        world.Step();
        auto* copy = Engine::Instantiate(Engine::Resources::Load<Engine::GameObject>("Big"));
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(LoadAndInstantiateScene)->Unit(benchmark::kMillisecond);

void FrameWithUpdates(benchmark::State& state) {
    RegisterBenchTypes();
    Engine::TestWorld world;
    for (int i = 0; i < 1000; ++i) Engine::GameObject::Create("S" + std::to_string(i))->AddComponent<Spinner>();
    world.Step();
    for (auto _ : state) world.Step();
}
BENCHMARK(FrameWithUpdates)->Unit(benchmark::kMicrosecond);

/// Seconds per object in the report.
benchmark::Counter PerObject(int64_t objects) {
    return benchmark::Counter(static_cast<double>(objects),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// A scene of `objects` roots, each with one updating component.
std::string FlatSceneOf(int objects) {
    std::ostringstream json;
    json << R"({ "objects": [)";
    for (int i = 0; i < objects; ++i) {
        if (i) json << ",";
        json << R"({ "name": "O)" << i << R"(", "transform": { "position": [)" << i
             << R"(, 0, 0] }, "components": [ { "type": "Bench.Spinner", "fields": { "angle": 1 } } ] })";
    }
    json << "] }";
    return json.str();
}

/// Loading a scene over the same scene: every frame destroys the last copy's
/// objects and makes, awakes and starts the new ones.
void SceneReload(benchmark::State& state) {
    RegisterBenchTypes();
    Engine::TestWorld world;
    const int objects = static_cast<int>(state.range(0));
    world.WriteAsset("Scenes/Flat.json", FlatSceneOf(objects));
    Engine::SceneManager::LoadScene("Flat");
    world.Step(2);
    for (auto _ : state) {
        Engine::SceneManager::LoadScene("Flat");
        world.Step();
    }
    state.counters["per_object"] = PerObject(objects);
}
BENCHMARK(SceneReload)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/// Destroying many root objects (with a started component each) in one frame.
void DestroyRoots(benchmark::State& state) {
    RegisterBenchTypes();
    Engine::TestWorld world;
    const int objects = static_cast<int>(state.range(0));
    std::vector<Engine::GameObject*> roots(static_cast<size_t>(objects));
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& root : roots) {
            root = Engine::GameObject::Create("R");
            root->AddComponent<Spinner>();
        }
        world.Step();
        state.ResumeTiming();
        for (auto* root : roots) Engine::Object::Destroy(root);
        world.Step();
    }
    state.counters["per_object"] = PerObject(objects);
}
BENCHMARK(DestroyRoots)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);

/// One frame of `n` enabled components with Update, on `n` objects.
void FrameWithManyUpdates(benchmark::State& state) {
    RegisterBenchTypes();
    Engine::TestWorld world;
    const int objects = static_cast<int>(state.range(0));
    for (int i = 0; i < objects; ++i) Engine::GameObject::Create("S")->AddComponent<Spinner>();
    world.Step(2);
    for (auto _ : state) world.Step();
    state.counters["per_object"] = PerObject(objects);
}
BENCHMARK(FrameWithManyUpdates)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
