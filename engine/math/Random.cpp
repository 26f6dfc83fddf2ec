/*
 * Turns a seed into a stream of random bits and shapes them into floats, integers, points and
 * rotations. The draws all come from NextUInt, which advances the four state words. The geometric
 * methods and the integer Range retry until a sample fits, so one call may use up a varying number
 * of draws. Random forwards to one shared Rng under a mutex.
 */
#include "engine/math/Random.h"

#include <cmath>
#include <mutex>

namespace Engine {

namespace {

std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must be 1 to 31: with 0 the right shift would be by 32, which is undefined.
constexpr std::uint32_t RotateLeft(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

void Rng::Seed(std::uint64_t seed) {
    // Two SplitMix64 outputs never both vanish, so the state is never all zero.
    for (int i = 0; i < 4; i += 2) {
        std::uint64_t bits = SplitMix64(seed);
        state_[i] = static_cast<std::uint32_t>(bits);
        state_[i + 1] = static_cast<std::uint32_t>(bits >> 32);
    }
}

std::uint32_t Rng::NextUInt() {
    std::uint32_t result = RotateLeft(state_[1] * 5, 7) * 9;
    // Saved now because state_[1] changes before state_[2] needs its old value. The order of these
    // updates defines the sequence.
    std::uint32_t t = state_[1] << 9;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotateLeft(state_[3], 11);
    return result;
}

float Rng::Value() {
    constexpr float kMax24 = 16777215.0f;  // 2^24 - 1: exact in a float, so 1 is reachable
    // The 24 bits kept fit a float exactly; 32 would be rounded.
    return static_cast<float>(NextUInt() >> 8) / kMax24;
}

float Rng::Range(float min, float max) {
    float value = min + (max - min) * Value();
    return Mathf::Clamp(value, Mathf::Min(min, max), Mathf::Max(min, max));  // rounding stays inside
}

int Rng::Range(int min, int maxExclusive) {
    // Returns without a draw, so an empty range leaves the sequence where it was.
    if (maxExclusive <= min) return min;
    // Widened first because the full int range has a span of 2^32 - 1, which overflows int.
    auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Reject the low values that would make some results more likely than others.
    std::uint32_t threshold = (0u - span) % span;
    // threshold is 2^32 mod span. For span 10 it is 6, so 0..5 are redrawn and the 4294967290
    // values left divide evenly by 10.
    std::uint32_t bits = NextUInt();
    while (bits < threshold) bits = NextUInt();
    return static_cast<int>(static_cast<std::int64_t>(min) + bits % span);
}

Vector3 Rng::InsideUnitSphere() {
    for (;;) {
        Vector3 p(Signed(), Signed(), Signed());
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 Rng::OnUnitSphere() {
    for (;;) {
        Vector3 p = InsideUnitSphere();
        float sqrMagnitude = p.SqrMagnitude();
        // Points within 0.001 of the center are redrawn, as dividing by a length near zero gives a
        // poor direction or none.
        if (sqrMagnitude > 1e-6f) return p / std::sqrt(sqrMagnitude);
    }
}

Vector2 Rng::InsideUnitCircle() {
    for (;;) {
        Vector2 p(Signed(), Signed());
        if (p.SqrMagnitude() <= 1.0f) return p;
    }
}

Quaternion Rng::RotationUniform() {
    // A uniform point of the 4-ball projected onto its surface is a uniform rotation.
    for (;;) {
        Quaternion q(Signed(), Signed(), Signed(), Signed());
        float sqrMagnitude = Quaternion::Dot(q, q);
        // About 31% of samples pass, the 4-ball's share of its cube.
        if (sqrMagnitude <= 1.0f && sqrMagnitude > 1e-6f) return Quaternion::Normalize(q);
    }
}

namespace {

struct Shared {
    std::mutex mutex;
    Rng rng;
};

/// Built on first use, so static initializers elsewhere may already draw numbers.
Shared& TheShared() {
    static Shared shared;
    return shared;
}

/// Runs f on the process-wide generator under its lock.
template <typename F>
auto WithShared(F f) {
    // The result is returned by value, so it is copied out before the lock is released. f must not
    // call Random itself: the mutex is not recursive.
    Shared& shared = TheShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    return f(shared.rng);
}

}  // namespace

void Random::InitState(int seed) {
    // Sign extension maps -1 to 2^64 - 1, the same seed as an Rng built from that value.
    WithShared([seed](Rng& rng) { rng.Seed(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed))); });
}
Rng Random::State() {
    return WithShared([](Rng& rng) { return rng; });
}
void Random::SetState(const Rng& state) {
    WithShared([&state](Rng& rng) { rng = state; });
}
float Random::Value() {
    return WithShared([](Rng& rng) { return rng.Value(); });
}
float Random::Range(float min, float max) {
    return WithShared([=](Rng& rng) { return rng.Range(min, max); });
}
int Random::Range(int min, int maxExclusive) {
    return WithShared([=](Rng& rng) { return rng.Range(min, maxExclusive); });
}
Vector3 Random::InsideUnitSphere() {
    return WithShared([](Rng& rng) { return rng.InsideUnitSphere(); });
}
Vector3 Random::OnUnitSphere() {
    return WithShared([](Rng& rng) { return rng.OnUnitSphere(); });
}
Vector2 Random::InsideUnitCircle() {
    return WithShared([](Rng& rng) { return rng.InsideUnitCircle(); });
}
// The lock covers the whole retry loop, so other threads' draws cannot fall between the four
// components.
Quaternion Random::RotationUniform() {
    return WithShared([](Rng& rng) { return rng.RotationUniform(); });
}

}  // namespace Engine
