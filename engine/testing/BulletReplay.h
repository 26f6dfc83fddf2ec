#pragma once
// A replay of the current physics world on bare Bullet, the reference of the
// physics benchmarks: how much the engine and the game cost on top of Bullet.
//
//   auto replay = Engine::BulletReplay::Record(400, [&] { runtime.Step(0.02); });
//   while (...) replay->Step();   // the same steps, on a copy of the world
//
// Record copies the Bullet world as it is now (bodies, static colliders,
// joints, the engine's pair filter), then runs `frames` engine frames through
// `frame` and records what the engine and the game did to the bodies before
// each physics step (velocity changes, placements of kinematic bodies). The
// replay steps the copy with only those changes; after the last recorded step
// it starts over from the copied moment. The copy shares the engine's shapes
// and filter: keep the engine's objects alive, and stop stepping the engine,
// while the replay is used. Main thread only; for benchmarks and tests.

#include <functional>
#include <memory>

namespace Engine {

class BulletReplay {
public:
    /// Copies the world, runs the frames and records them; null when no world was made.
    static std::unique_ptr<BulletReplay> Record(int frames, const std::function<void()>& frame);
    virtual ~BulletReplay() = default;

    /// One recorded physics step on the copy (the first again after the last).
    virtual void Step() = 0;
    /// The recorded steps.
    virtual int Steps() const = 0;
    /// The largest distance between a body of the copy after all steps and the
    /// same body of the engine at the end of the recording, in metres (0: the
    /// replay follows the engine exactly). Leaves the copy at its first step.
    virtual double Drift() = 0;
    virtual int Bodies() const = 0;
    virtual int Joints() const = 0;
};

}  // namespace Engine
