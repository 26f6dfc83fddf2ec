#pragma once
// Deterministic pseudo-random numbers: the same seed gives the same sequence on
// every machine and compiler (xoshiro128** seeded through SplitMix64; only
// integer arithmetic, + - * / and sqrt, no std distributions, no trigonometry).
//
// Rng is a small copyable value: copy it to save and restore a sequence. One Rng
// must not be used from two threads at once. Random is a facade over one
// process-wide Rng, seeded with 0 until InitState; it is safe to call from any
// thread (calls are serialized), though then the order of draws is up to the
// scheduler.

#include <array>
#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

class Rng {
public:
    explicit Rng(std::uint64_t seed = 0) { Seed(seed); }

    /// Restarts the sequence for seed.
    void Seed(std::uint64_t seed);
    /// The next 32 random bits.
    std::uint32_t NextUInt();
    /// Uniform in [0, 1], both ends included (2^24 evenly spaced values).
    float Value();
    /// Uniform in [min, max], both ends included (also when min > max).
    float Range(float min, float max);
    /// Uniform in [min, maxExclusive); min when maxExclusive <= min.
    int Range(int min, int maxExclusive);
    /// Uniform in the ball / on the sphere / in the disc of radius 1.
    Vector3 InsideUnitSphere();
    Vector3 OnUnitSphere();
    Vector2 InsideUnitCircle();
    /// A uniformly distributed rotation.
    Quaternion RotationUniform();

    bool operator==(const Rng&) const = default;

private:
    /// Uniform in [-1, 1].
    float Signed() { return Value() * 2.0f - 1.0f; }

    std::array<std::uint32_t, 4> state_{};
};

class Random {
public:
    static void InitState(int seed);
    /// The shared generator's state, to restore later with SetState.
    static Rng State();
    static void SetState(const Rng& state);

    static float Value();
    static float Range(float min, float max);
    static int Range(int min, int maxExclusive);
    static Vector3 InsideUnitSphere();
    static Vector3 OnUnitSphere();
    static Vector2 InsideUnitCircle();
    static Quaternion RotationUniform();
};

}  // namespace Engine
