/*
 * Maps a progress value to a point between start and end along a chosen curve. Scalar curves are
 * plain functions of the same signature, so Get can hand one out as a pointer and the Evaluate
 * overloads can run it on each component of a vector or quaternion. There is no shared state.
 * Progress is meant to run from 0 to 1; apart from Spring, the curve bodies here do not clamp it
 * themselves. Spring, back and elastic curves can leave the start-to-end range on the way.
 */
#include "game_framework/toolbox/EasingFunction.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace GameCore::Utils {

namespace {
constexpr float kPi = Engine::Mathf::PI;
// Sets how far the back curves overshoot: with this value EaseInBack dips about 10% of the change
// below start.
constexpr float kBack = 1.70158f;
constexpr float kElasticPeriod = 0.3f;
}  // namespace

float EasingFunction::Linear(float start, float end, float value) { return Engine::Mathf::Lerp(start, end, value); }

float EasingFunction::Spring(float start, float end, float value) {
    // The clamp also protects the fractional power below, which would be NaN for a negative base
    // once progress passed 1.
    value = Engine::Mathf::Clamp01(value);
    // A damped sine is added to the progress and the sum is boosted. Both extras vanish at 1, so
    // the curve lands on end; from 0 to 1, progress 0.5 already gives about 1.05.
    value = (std::sin(value * kPi * (0.2f + 2.5f * value * value * value)) * std::pow(1.0f - value, 2.2f) + value) *
            (1.0f + (1.2f * (1.0f - value)));
    return start + (end - start) * value;
}

float EasingFunction::EaseInQuad(float start, float end, float value) { return (end - start) * value * value + start; }
float EasingFunction::EaseOutQuad(float start, float end, float value) {
    // The factor (value - 2) is negative over the range, hence the leading minus: from 0 to 1,
    // progress 0.5 gives 0.75.
    return -(end - start) * value * (value - 2) + start;
}
float EasingFunction::EaseInOutQuad(float start, float end, float value) {
    float change = end - start;
    // Doubles progress to 0..2, so below 1 is the accelerating half and the rest the decelerating
    // half; the other in-out curves built this way split likewise. From 0 to 1, progress 0.25
    // gives 0.125 and 0.75 gives 0.875.
    value /= 0.5f;
    if (value < 1) return change * 0.5f * value * value + start;
    value--;
    return -change * 0.5f * (value * (value - 2) - 1) + start;
}

float EasingFunction::EaseInCubic(float start, float end, float value) {
    return (end - start) * value * value * value + start;
}
float EasingFunction::EaseOutCubic(float start, float end, float value) {
    // Shifts progress to -1..0, where the cube rises from -1 to 0; adding 1 turns that into 0..1.
    // Progress 0.5 gives 0.875 of the change.
    value--;
    return (end - start) * (value * value * value + 1) + start;
}
float EasingFunction::EaseInOutCubic(float start, float end, float value) {
    float change = end - start;
    value /= 0.5f;
    if (value < 1) return change * 0.5f * value * value * value + start;
    // Moves the second half from 1..2 to -1..0, so the cube plus 2, halved, runs from 0.5 to 1 and
    // meets the first half without a jump.
    value -= 2;
    return change * 0.5f * (value * value * value + 2) + start;
}

float EasingFunction::EaseInQuart(float start, float end, float value) {
    return (end - start) * value * value * value * value + start;
}
float EasingFunction::EaseOutQuart(float start, float end, float value) {
    value--;
    // An even power stays positive after the shift, so the sign is flipped here, unlike in the
    // cubic and quintic versions. Progress 0.5 gives 0.9375 of the change.
    return -(end - start) * (value * value * value * value - 1) + start;
}
float EasingFunction::EaseInOutQuart(float start, float end, float value) {
    float change = end - start;
    value /= 0.5f;
    if (value < 1) return change * 0.5f * value * value * value * value + start;
    value -= 2;
    return -change * 0.5f * (value * value * value * value - 2) + start;
}

float EasingFunction::EaseInQuint(float start, float end, float value) {
    return (end - start) * value * value * value * value * value + start;
}
float EasingFunction::EaseOutQuint(float start, float end, float value) {
    value--;
    // The odd power keeps the shifted value's sign, so no negation is needed: progress 0.5 gives
    // 0.96875 of the change.
    return (end - start) * (value * value * value * value * value + 1) + start;
}
float EasingFunction::EaseInOutQuint(float start, float end, float value) {
    float change = end - start;
    value /= 0.5f;
    if (value < 1) return change * 0.5f * value * value * value * value * value + start;
    value -= 2;
    return change * 0.5f * (value * value * value * value * value + 2) + start;
}

float EasingFunction::EaseInSine(float start, float end, float value) {
    float change = end - start;
    // The cosine falls from 1 to 0 over a quarter turn, so the change minus it rises from 0;
    // progress 0.5 covers about 0.293 of the change.
    return -change * std::cos(value * (kPi * 0.5f)) + change + start;
}
float EasingFunction::EaseOutSine(float start, float end, float value) {
    return (end - start) * std::sin(value * (kPi * 0.5f)) + start;
}
float EasingFunction::EaseInOutSine(float start, float end, float value) {
    return -(end - start) * 0.5f * (std::cos(kPi * value) - 1) + start;
}

float EasingFunction::EaseInExpo(float start, float end, float value) {
    // At progress 0 the power is 1/1024, not 0, so the curve begins that fraction of the change
    // past start and meets end at 1.
    return (end - start) * std::pow(2.0f, 10 * (value - 1)) + start;
}
float EasingFunction::EaseOutExpo(float start, float end, float value) {
    // Mirrors the ease-in: exact at progress 0, and 1/1024 of the change short of end at progress
    // 1.
    return (end - start) * (-std::pow(2.0f, -10 * value) + 1) + start;
}
float EasingFunction::EaseInOutExpo(float start, float end, float value) {
    float change = end - start;
    value /= 0.5f;
    if (value < 1) return change * 0.5f * std::pow(2.0f, 10 * (value - 1)) + start;
    value--;
    return change * 0.5f * (-std::pow(2.0f, -10 * value) + 2) + start;
}

float EasingFunction::EaseInCirc(float start, float end, float value) {
    // Follows a quarter circle, so progress must stay within -1..1; beyond that the square root is
    // NaN.
    return -(end - start) * (std::sqrt(1 - value * value) - 1) + start;
}
float EasingFunction::EaseOutCirc(float start, float end, float value) {
    value--;
    return (end - start) * std::sqrt(1 - value * value) + start;
}
float EasingFunction::EaseInOutCirc(float start, float end, float value) {
    float change = end - start;
    value /= 0.5f;
    if (value < 1) return -change * 0.5f * (std::sqrt(1 - value * value) - 1) + start;
    value -= 2;
    return change * 0.5f * (std::sqrt(1 - value * value) + 1) + start;
}

float EasingFunction::EaseInBounce(float start, float end, float value) {
    float change = end - start;
    // Plays the bounce-out backwards and subtracts it from the change. Passing 0 as start keeps
    // the offset out of the mirrored part, so it is added just once.
    return change - EaseOutBounce(0, change, 1 - value) + start;
}
float EasingFunction::EaseOutBounce(float start, float end, float value) {
    float change = end - start;
    // Four parabolas on a time scale of 2.75; 7.5625 is 2.75 squared, so this first arc reaches
    // end exactly at 1/2.75. Later arcs are centred on their low points of 0.75, 0.9375 and
    // 0.984375 and touch end where they join. Progress 0.5 falls in the second arc and gives
    // 0.765625 of the change.
    if (value < 1 / 2.75f) return change * (7.5625f * value * value) + start;
    if (value < 2 / 2.75f) {
        value -= 1.5f / 2.75f;
        return change * (7.5625f * value * value + 0.75f) + start;
    }
    if (value < 2.5f / 2.75f) {
        value -= 2.25f / 2.75f;
        return change * (7.5625f * value * value + 0.9375f) + start;
    }
    value -= 2.625f / 2.75f;
    return change * (7.5625f * value * value + 0.984375f) + start;
}
float EasingFunction::EaseInOutBounce(float start, float end, float value) {
    float change = end - start;
    // Each half runs a full bounce at double speed and half height: progress 0.25 becomes
    // bounce-in at 0.5, halved to about 0.117 of the change.
    if (value < 0.5f) return EaseInBounce(0, change, value * 2) * 0.5f + start;
    return EaseOutBounce(0, change, value * 2 - 1) * 0.5f + change * 0.5f + start;
}

float EasingFunction::EaseInBack(float start, float end, float value) {
    // The bracket is negative for small progress, which pulls the result behind start first: from
    // 0 to 1, progress 0.5 gives about -0.088.
    return (end - start) * value * value * ((kBack + 1) * value - kBack) + start;
}
float EasingFunction::EaseOutBack(float start, float end, float value) {
    value--;
    return (end - start) * (value * value * ((kBack + 1) * value + kBack) + 1) + start;
}
float EasingFunction::EaseInOutBack(float start, float end, float value) {
    float change = end - start;
    // A larger overshoot factor than the one-way curves use, as each half is scaled by 0.5. From 0
    // to 1, progress 0.25 gives about -0.1.
    float s = kBack * 1.525f;
    value /= 0.5f;
    if (value < 1) return change * 0.5f * (value * value * ((s + 1) * value - s)) + start;
    value -= 2;
    return change * 0.5f * (value * value * ((s + 1) * value + s) + 2) + start;
}

// The elastic eases use an amplitude equal to the change and a period of 0.3.
float EasingFunction::EaseInElastic(float start, float end, float value) {
    float change = end - start;
    // The ends are returned directly because the decaying power is still 1/1024 at progress 0, so
    // the formula alone would miss start slightly.
    if (value == 0) return start;
    if (value == 1) return end;
    // A quarter period of phase shift puts the sine at -1 when the shifted progress is 0, which
    // lets the wave meet end. From 0 to 1, progress 0.5 gives about -0.0156.
    float s = kElasticPeriod / 4;
    value -= 1;
    return -(change * std::pow(2.0f, 10 * value) * std::sin((value - s) * (2 * kPi) / kElasticPeriod)) + start;
}
float EasingFunction::EaseOutElastic(float start, float end, float value) {
    float change = end - start;
    if (value == 0) return start;
    if (value == 1) return end;
    float s = kElasticPeriod / 4;
    // The swing decays around end: from 0 to 1, progress 0.5 gives about 1.0156.
    return change * std::pow(2.0f, -10 * value) * std::sin((value - s) * (2 * kPi) / kElasticPeriod) + change + start;
}
float EasingFunction::EaseInOutElastic(float start, float end, float value) {
    float change = end - start;
    if (value == 0) return start;
    value /= 0.5f;
    // Progress is already doubled here, so 2 marks the end.
    if (value == 2) return end;
    float s = kElasticPeriod / 4;
    value -= 1;
    // The growing and decaying halves meet at progress 0.5, where both give half the change.
    if (value < 0)
        return -0.5f * (change * std::pow(2.0f, 10 * value) * std::sin((value - s) * (2 * kPi) / kElasticPeriod)) +
               start;
    return change * std::pow(2.0f, -10 * value) * std::sin((value - s) * (2 * kPi) / kElasticPeriod) * 0.5f + change +
           start;
}

// An enum value without a case falls through to Linear, so a new ease needs its case here and the
// result is never null.
EasingFunction::Function EasingFunction::Get(Ease ease) {
    switch (ease) {
        case Ease::InQuad: return EaseInQuad;
        case Ease::OutQuad: return EaseOutQuad;
        case Ease::InOutQuad: return EaseInOutQuad;
        case Ease::InCubic: return EaseInCubic;
        case Ease::OutCubic: return EaseOutCubic;
        case Ease::InOutCubic: return EaseInOutCubic;
        case Ease::InQuart: return EaseInQuart;
        case Ease::OutQuart: return EaseOutQuart;
        case Ease::InOutQuart: return EaseInOutQuart;
        case Ease::InQuint: return EaseInQuint;
        case Ease::OutQuint: return EaseOutQuint;
        case Ease::InOutQuint: return EaseInOutQuint;
        case Ease::InSine: return EaseInSine;
        case Ease::OutSine: return EaseOutSine;
        case Ease::InOutSine: return EaseInOutSine;
        case Ease::InExpo: return EaseInExpo;
        case Ease::OutExpo: return EaseOutExpo;
        case Ease::InOutExpo: return EaseInOutExpo;
        case Ease::InCirc: return EaseInCirc;
        case Ease::OutCirc: return EaseOutCirc;
        case Ease::InOutCirc: return EaseInOutCirc;
        case Ease::Linear: return Linear;
        case Ease::Spring: return Spring;
        case Ease::InBounce: return EaseInBounce;
        case Ease::OutBounce: return EaseOutBounce;
        case Ease::InOutBounce: return EaseInOutBounce;
        case Ease::InBack: return EaseInBack;
        case Ease::OutBack: return EaseOutBack;
        case Ease::InOutBack: return EaseInOutBack;
        case Ease::InElastic: return EaseInElastic;
        case Ease::OutElastic: return EaseOutElastic;
        case Ease::InOutElastic: return EaseInOutElastic;
    }
    return Linear;
}

Engine::Vector3 EasingFunction::Evaluate(Ease ease, const Engine::Vector3& start, const Engine::Vector3& end,
                                         float value) {
    Function f = Get(ease);
    // All three axes share one progress, so an overshooting ease carries the point beyond end
    // along the same straight line.
    return {f(start.x, end.x, value), f(start.y, end.y, value), f(start.z, end.z, value)};
}

Engine::Quaternion EasingFunction::Evaluate(Ease ease, const Engine::Quaternion& start, const Engine::Quaternion& end,
                                            float value) {
    Function f = Get(ease);
    // Blending components shortens the quaternion, so it is normalised back to a rotation. Halfway
    // from identity to a half turn about z, Linear gives z and w of 0.5, scaled to about 0.707: a
    // quarter turn. This is not a spherical blend, so even Linear does not turn at constant speed.
    return Engine::Quaternion::Normalize(
        {f(start.x, end.x, value), f(start.y, end.y, value), f(start.z, end.z, value), f(start.w, end.w, value)});
}

}  // namespace GameCore::Utils
