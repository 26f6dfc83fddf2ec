#pragma once
// Robert Penner's easing equations plus linear and a spring ease, each as a
// function of a start value, an end value and a progress 0..1 (the result is
// start at 0 and end at 1; back, elastic and spring overshoot in between).
// Vector forms ease each component; the quaternion form eases each component
// and normalises the result. Pure and thread-safe.

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace GameCore::Utils {

struct EasingFunction {
    enum class Ease {
        InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InQuart, OutQuart, InOutQuart,
        InQuint, OutQuint, InOutQuint, InSine, OutSine, InOutSine, InExpo, OutExpo, InOutExpo,
        InCirc, OutCirc, InOutCirc, Linear, Spring, InBounce, OutBounce, InOutBounce,
        InBack, OutBack, InOutBack, InElastic, OutElastic, InOutElastic,
    };
    static constexpr float NATURAL_LOG_OF_2 = 0.693147181f;

    using Function = float (*)(float start, float end, float value);
    /// The function of an ease (Linear for a value outside the enumeration).
    static Function Get(Ease ease);

    static float Evaluate(Ease ease, float start, float end, float value) { return Get(ease)(start, end, value); }
    static Engine::Vector3 Evaluate(Ease ease, const Engine::Vector3& start, const Engine::Vector3& end, float value);
    static Engine::Quaternion Evaluate(Ease ease, const Engine::Quaternion& start, const Engine::Quaternion& end,
                                       float value);

    static float Linear(float start, float end, float value);
    static float Spring(float start, float end, float value);
    static float EaseInQuad(float start, float end, float value);
    static float EaseOutQuad(float start, float end, float value);
    static float EaseInOutQuad(float start, float end, float value);
    static float EaseInCubic(float start, float end, float value);
    static float EaseOutCubic(float start, float end, float value);
    static float EaseInOutCubic(float start, float end, float value);
    static float EaseInQuart(float start, float end, float value);
    static float EaseOutQuart(float start, float end, float value);
    static float EaseInOutQuart(float start, float end, float value);
    static float EaseInQuint(float start, float end, float value);
    static float EaseOutQuint(float start, float end, float value);
    static float EaseInOutQuint(float start, float end, float value);
    static float EaseInSine(float start, float end, float value);
    static float EaseOutSine(float start, float end, float value);
    static float EaseInOutSine(float start, float end, float value);
    static float EaseInExpo(float start, float end, float value);
    static float EaseOutExpo(float start, float end, float value);
    static float EaseInOutExpo(float start, float end, float value);
    static float EaseInCirc(float start, float end, float value);
    static float EaseOutCirc(float start, float end, float value);
    static float EaseInOutCirc(float start, float end, float value);
    static float EaseInBounce(float start, float end, float value);
    static float EaseOutBounce(float start, float end, float value);
    static float EaseInOutBounce(float start, float end, float value);
    static float EaseInBack(float start, float end, float value);
    static float EaseOutBack(float start, float end, float value);
    static float EaseInOutBack(float start, float end, float value);
    static float EaseInElastic(float start, float end, float value);
    static float EaseOutElastic(float start, float end, float value);
    static float EaseInOutElastic(float start, float end, float value);
};

}  // namespace GameCore::Utils
