/*
 * Wraps values and angles, eases towards a target and rounds halves to even. The angle functions
 * build on Repeat, which folds a difference into one turn so that DeltaAngle can pick the shorter
 * way. Round and the int conversions share two file-local helpers working in double.
 */
#include "engine/math/Mathf.h"

#include <charconv>
#include <climits>
#include <stdexcept>
#include <system_error>

namespace Engine {

namespace {

double RoundHalfEvenToInteger(double value) {
    double rounded = std::round(value);  // halves away from zero
    // On a tie, halving first leaves a quarter or three quarters, which rounds without a tie: 2.5
    // gives 2 * round(1.25) = 2, and 3.5 gives 2 * round(1.75) = 4.
    if (std::fabs(value - std::trunc(value)) == 0.5) rounded = 2.0 * std::round(value / 2.0);
    return rounded;
}

// x86 conversion semantics: anything not representable becomes INT_MIN.
int ToIntOrMin(double value) {
    // The test is negated so that NaN, which fails both comparisons, also returns here before the
    // cast, which would be undefined for it.
    if (!(value >= static_cast<double>(INT_MIN) && value <= static_cast<double>(INT_MAX))) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

float Mathf::Repeat(float t, float length) {
    if (length == 0.0f) return 0.0f;
    // For t = -30 and length 360 the floor is -1, giving 330. The clamp absorbs rounding error at
    // either end.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - Abs(t - length);
}

float Mathf::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float Mathf::LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    // The goal is current + delta, so the result is not wrapped: from 350 towards 10 by 15 gives
    // 365.
    return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    smoothTime = Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // A rational approximation of exp(-x), which stays stable for large time steps.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed; the working target moves to match, so the real one
    // is kept for the landing test.
    float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Landing on or past the target stops there.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

float Mathf::Round(float f) { return static_cast<float>(RoundHalfEvenToInteger(f)); }
int Mathf::RoundToInt(float f) { return ToIntOrMin(RoundHalfEvenToInteger(f)); }
int Mathf::FloorToInt(float f) { return ToIntOrMin(std::floor(f)); }
int Mathf::CeilToInt(float f) { return ToIntOrMin(std::ceil(f)); }

double Mathf::RoundHalfEven(double value, int digits) {
    if (digits < 0 || digits > 15) throw std::out_of_range("Mathf::RoundHalfEven: digits must be in 0..15");
    // Doubles this large have no fractional part left to round.
    if (!std::isfinite(value) || std::fabs(value) >= 1e16) return value;
    // Fixed-precision to_chars rounds the exact binary value, ties to even.
    char text[64];
    auto written = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, digits);
    double rounded = 0.0;
    std::from_chars(text, written.ptr, rounded);
    return rounded;
}

}  // namespace Engine
