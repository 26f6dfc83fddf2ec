#pragma once
// Scalar math helpers with the game engine's semantics: float in, float out,
// angles in degrees where the name says so, and rounding halves to even.
// Everything here is pure and thread-safe.

#include <cmath>
#include <limits>

namespace Engine {

struct Mathf {
    static constexpr float PI = 3.14159274f;
    static constexpr float Deg2Rad = PI * 2.0f / 360.0f;
    static constexpr float Rad2Deg = 1.0f / Deg2Rad;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
    /// The smallest positive float (a denormal, 1.401298e-45).
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

    /// Whether a and b are equal up to a relative tolerance of 1e-6 (with a tiny
    /// absolute floor, so values next to zero compare equal to zero).
    static constexpr bool Approximately(float a, float b) {
        return Abs(b - a) < Max(0.000001f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
    }

    static constexpr float Abs(float f) { return f < 0.0f ? -f : f; }
    static constexpr int Abs(int i) { return i < 0 ? -i : i; }
    static constexpr float Min(float a, float b) { return a < b ? a : b; }
    static constexpr int Min(int a, int b) { return a < b ? a : b; }
    static constexpr float Max(float a, float b) { return a > b ? a : b; }
    static constexpr int Max(int a, int b) { return a > b ? a : b; }
    /// 1 for zero and positive values, -1 otherwise.
    static constexpr float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    static constexpr float Clamp(float value, float min, float max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr int Clamp(int value, int min, int max) { return value < min ? min : (value > max ? max : value); }
    static constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    /// a + (b - a) * t with t clamped to [0, 1].
    static constexpr float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    /// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
    static constexpr float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    /// Steps current towards target by at most maxDelta (a negative maxDelta moves away).
    static constexpr float MoveTowards(float current, float target, float maxDelta) {
        if (Abs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }
    /// Hermite ease between from and to, t clamped to [0, 1].
    static constexpr float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }

    /// t wrapped into [0, length]; 0 when length is 0.
    static float Repeat(float t, float length);
    /// t bounced back and forth between 0 and length.
    static float PingPong(float t, float length);
    /// Shortest signed difference target - current in degrees, in (-180, 180].
    static float DeltaAngle(float current, float target);
    /// Lerp between angles in degrees along the shortest way round, t clamped.
    static float LerpAngle(float a, float b, float t);
    /// MoveTowards for angles in degrees, wrapping correctly around 360.
    static float MoveTowardsAngle(float current, float target, float maxDelta);

    /// Critically damped spring from current towards target. `velocity` carries
    /// the state between calls; smoothTime is roughly the time to reach the
    /// target (floored at 1e-4), maxSpeed caps the speed. Never overshoots, and
    /// deltaTime 0 returns current unchanged.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                            float deltaTime);

    static float Sqrt(float f) { return std::sqrt(f); }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float p) { return std::exp(p); }
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float base) { return std::log(f) / std::log(base); }
    static float Log10(float f) { return std::log10(f); }
    static float Sin(float radians) { return std::sin(radians); }
    static float Cos(float radians) { return std::cos(radians); }
    static float Tan(float radians) { return std::tan(radians); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    static bool IsFinite(float f) { return std::isfinite(f); }

    /// Nearest integer, halves to even (0.5 -> 0, 1.5 -> 2, -2.5 -> -2).
    static float Round(float f);
    /// The int conversions return INT_MIN for NaN and values outside int range,
    /// like the engine's runtime on x86.
    static int RoundToInt(float f);
    static int FloorToInt(float f);
    static int CeilToInt(float f);

    /// value rounded to `digits` decimals (0..15), halves to even, judged on the
    /// exact binary value: RoundHalfEven(2.675, 2) is 2.67 because 2.675 is stored
    /// as 2.67499999...; RoundHalfEven(0.125, 2) is 0.12. NaN, infinities and
    /// magnitudes of 1e16 or more come back unchanged.
    /// Throws std::out_of_range for digits outside 0..15.
    static double RoundHalfEven(double value, int digits);
};

}  // namespace Engine
