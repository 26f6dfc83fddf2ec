/*
 * Builds keyframe curves and samples them. The constructors sort the keys and AddKey inserts at
 * the matching place, so keys_ stays ordered by time, which both binary searches rely on. Evaluate
 * first settles empty curves and times at or beyond the ends, then hands the one enclosing pair of
 * keys to the Hermite blend.
 */
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Engine {

namespace {

bool EarlierThan(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

/// Cubic Hermite between two keys at `time` (from.time <= time < to.time).
float Hermite(const Keyframe& from, const Keyframe& to, float time) {
    // Tangents are slopes per unit time, so they are scaled by the span to suit t, which runs from
    // 0 to 1.
    float span = to.time - from.time;
    float m0 = from.outTangent * span;
    float m1 = to.inTangent * span;
    // Must precede the polynomial: at t = 0 a zero weight times an infinite slope would give NaN.
    if (std::isinf(m0) || std::isinf(m1)) return from.value;  // stepped segment
    float t = (time - from.time) / span;
    float t2 = t * t;
    float t3 = t2 * t;
    return (2.0f * t3 - 3.0f * t2 + 1.0f) * from.value + (t3 - 2.0f * t2 + t) * m0 + (t3 - t2) * m1 +
           (-2.0f * t3 + 3.0f * t2) * to.value;
}

}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    // Stable, so keys sharing a time keep their given order.
    std::stable_sort(keys_.begin(), keys_.end(), EarlierThan);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve{Keyframe(t0, v0)};
    // From (0, 0) to (2, 6) the slope is 3; with that tangent at both ends the cubic reduces to
    // the straight line.
    float slope = (v1 - v0) / (t1 - t0);
    return AnimationCurve{Keyframe(t0, v0, 0.0f, slope), Keyframe(t1, v1, slope, 0.0f)};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    if (t0 == t1) return AnimationCurve{Keyframe(t0, v0)};
    return AnimationCurve{Keyframe(t0, v0), Keyframe(t1, v1)};
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    return AnimationCurve{Keyframe(t0, v), Keyframe(t1, v)};
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    if (!(time > keys_.front().time)) return keys_.front().value;  // also catches NaN
    if (time >= keys_.back().time) return keys_.back().value;
    // The two range checks above guarantee a key on each side, so next is neither begin() nor
    // end().
    auto next = std::upper_bound(keys_.begin(), keys_.end(), Keyframe(time, 0.0f), EarlierThan);
    return Hermite(*(next - 1), *next, time);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto at = std::lower_bound(keys_.begin(), keys_.end(), key, EarlierThan);
    if (at != keys_.end() && at->time == key.time) return -1;
    auto inserted = keys_.insert(at, key);  // may reallocate: take begin() afterwards
    return static_cast<int>(inserted - keys_.begin());
}

}  // namespace Engine
