/*
 * Computes eased progress from linear progress and translates between eases and their names.
 * EvaluateEase clamps t and picks a formula by ease; several Out and InOut curves are built by
 * mirroring an In curve, while others have a closed form of their own. The In formula is often
 * written out again for the mirrored variants, so a change to one curve may have to be repeated in
 * its family. Both name lookups scan the one table kNames.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <utility>

namespace Engine {
namespace {

constexpr float kPi = 3.14159265f;
// Sets how far the Back curves overshoot: InBack dips to about -0.1 near t = 0.42, and OutBack
// peaks at about 1.1 near t = 0.58.
constexpr float kBack = 1.70158f;

// Four parabolas that meet at height 1. Since n = d * d, the first reaches 1 at t = 1 / d. Each
// later one is centred by shifting t and then lifted: the second is lowest at t = 1.5 / 2.75 with
// 0.75, and half a unit to either side adds 0.25, which makes 1 again. Changing n or d alone
// breaks the joins.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float InElastic(float t) {
    // The ends are returned exactly; at t = 0 the formula below would give about -0.0005.
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    // A sine with a period of 0.3 in t, whose amplitude grows from about 0.001 to 1.
    return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3));
}

float OutElastic(float t) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0.0f : 1.0f;
    return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
}

// In/out pair helpers: an InOut curve runs the In half then the mirrored Out half.
template <typename In>
float InOut(float t, In in) {
    // With a square as `in`, t = 0.25 gives 0.25 / 2 = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875.
    // The halves meet at 0.5 only if in(1) is 1.
    return t < 0.5f ? in(t * 2) / 2 : 1 - in((1 - t) * 2) / 2;
}

// A new Ease value needs a row here: without one EaseFromName cannot find it and EaseName answers
// "Unset".
const std::array<std::pair<std::string_view, Ease>, 34> kNames = {{
    {"Unset", Ease::Unset}, {"Linear", Ease::Linear},
    {"InSine", Ease::InSine}, {"OutSine", Ease::OutSine}, {"InOutSine", Ease::InOutSine},
    {"InQuad", Ease::InQuad}, {"OutQuad", Ease::OutQuad}, {"InOutQuad", Ease::InOutQuad},
    {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic}, {"InOutCubic", Ease::InOutCubic},
    {"InQuart", Ease::InQuart}, {"OutQuart", Ease::OutQuart}, {"InOutQuart", Ease::InOutQuart},
    {"InQuint", Ease::InQuint}, {"OutQuint", Ease::OutQuint}, {"InOutQuint", Ease::InOutQuint},
    {"InExpo", Ease::InExpo}, {"OutExpo", Ease::OutExpo}, {"InOutExpo", Ease::InOutExpo},
    {"InCirc", Ease::InCirc}, {"OutCirc", Ease::OutCirc}, {"InOutCirc", Ease::InOutCirc},
    {"InElastic", Ease::InElastic}, {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic},
    {"InBack", Ease::InBack}, {"OutBack", Ease::OutBack}, {"InOutBack", Ease::InOutBack},
    {"InBounce", Ease::InBounce}, {"OutBounce", Ease::OutBounce}, {"InOutBounce", Ease::InOutBounce},
    {"Flash", Ease::Flash},
}};

}  // namespace

float EvaluateEase(Ease ease, float t) {
    // The Circ curves rely on this clamp, since they take the square root of 1 - t * t.
    t = t < 0 ? 0.0f : (t > 1 ? 1.0f : t);
    auto power = [](float p) { return [p](float x) { return std::pow(x, p); }; };
    // Turns an In curve into its Out curve by mirroring both axes: a cube at t = 0.25 gives 1 -
    // 0.75^3 = 0.578.
    auto outOf = [t](auto in) { return 1 - in(1 - t); };
    switch (ease) {
        // The recursion ends after one level because DefaultEase is a real curve; it must never be
        // Unset.
        case Ease::Unset: return EvaluateEase(DefaultEase, t);
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine: return std::sin(t * kPi / 2);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return InOut(t, power(2));
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return outOf(power(3));
        case Ease::InOutCubic: return InOut(t, power(3));
        case Ease::InQuart: return power(4)(t);
        case Ease::OutQuart: return outOf(power(4));
        case Ease::InOutQuart: return InOut(t, power(4));
        case Ease::InQuint: return power(5)(t);
        case Ease::OutQuint: return outOf(power(5));
        case Ease::InOutQuint: return InOut(t, power(5));
        // Without the special case the curve would start at 2^-10, about 0.001, instead of 0.
        case Ease::InExpo: return t <= 0 ? 0.0f : std::pow(2.0f, 10 * t - 10);
        case Ease::OutExpo: return t >= 1 ? 1.0f : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            return InOut(t, [](float x) { return x <= 0 ? 0.0f : std::pow(2.0f, 10 * x - 10); });
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc: return InOut(t, [](float x) { return 1 - std::sqrt(1 - x * x); });
        case Ease::InElastic: return InElastic(t);
        case Ease::OutElastic: return OutElastic(t);
        case Ease::InOutElastic: return InOut(t, InElastic);
        case Ease::InBack: return t * t * ((kBack + 1) * t - kBack);
        case Ease::OutBack: return outOf([](float x) { return x * x * ((kBack + 1) * x - kBack); });
        case Ease::InOutBack: return InOut(t, [](float x) { return x * x * ((kBack + 1) * x - kBack); });
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return InOut(t, [](float x) { return 1 - OutBounce(1 - x); });
        // Twice the exponent of OutExpo: at t = 0.1 this has reached 0.75, where OutExpo is at
        // 0.5.
        case Ease::Flash: return t >= 1 ? 1.0f : 1 - std::pow(2.0f, -20 * t);
    }
    // Reached only by a value outside the enum, which is then treated as linear.
    return t;
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (const auto& [text, ease] : kNames)
        if (text == name) return ease;
    return std::nullopt;
}

std::string_view EaseName(Ease ease) {
    for (const auto& [text, value] : kNames)
        if (value == ease) return text;
    return "Unset";
}

}  // namespace Engine
