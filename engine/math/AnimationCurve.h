#pragma once
// A 1D curve through keyframes (value over time), evaluated as a cubic Hermite
// spline between neighbouring keys. Outside the key range the curve holds the
// first / last value. A value type: copy freely; not safe to modify from one
// thread while another evaluates.

#include <initializer_list>
#include <vector>

namespace Engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    /// Slopes (value per unit time) arriving at and leaving the key. An infinite
    /// tangent on either end of a segment makes the segment hold its start value.
    float inTangent = 0.0f;
    float outTangent = 0.0f;

    constexpr Keyframe() = default;
    constexpr Keyframe(float time, float value, float inTangent = 0.0f, float outTangent = 0.0f)
        : time(time), value(value), inTangent(inTangent), outTangent(outTangent) {}
    constexpr bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    /// The keys in any order; they are sorted by time.
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// A straight line from (t0, v0) to (t1, v1); a single key when t0 == t1.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    /// An S-curve from (t0, v0) to (t1, v1) with flat ends; a single key when t0 == t1.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    /// The value v from t0 to t1.
    static AnimationCurve Constant(float t0, float t1, float v);

    /// The curve's value at time: 0 for an empty curve, the key's value for a
    /// single key, the first / last value before / after the keys (and for NaN).
    float Evaluate(float time) const;

    /// Inserts key in time order and returns its index; returns -1 and changes
    /// nothing when a key already sits at that time.
    int AddKey(const Keyframe& key);
    const std::vector<Keyframe>& Keys() const { return keys_; }
    /// The number of keys.
    int Length() const { return static_cast<int>(keys_.size()); }

private:
    std::vector<Keyframe> keys_;  // sorted by time
};

}  // namespace Engine
