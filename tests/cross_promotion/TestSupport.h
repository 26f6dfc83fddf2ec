#pragma once
// Helpers of the cross-promotion tests: running frames until something happened.
#include <chrono>
#include <thread>

#include "engine/runtime/Routine.h"
#include "engine/testing/TestWorld.h"

namespace CrossPromoTests {

/// Runs frames (sleeping a little between them) until `done` or about five seconds passed.
template <typename F>
bool StepUntil(Engine::TestWorld& world, F done, int maxFrames = 1000) {
    for (int i = 0; i < maxFrames && !done(); ++i) {
        world.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

template <typename T>
T Await(Engine::TestWorld& world, const Engine::Task<T>& task) {
    StepUntil(world, [&] { return task.IsCompleted(); });
    return task.Result();
}

}  // namespace CrossPromoTests
