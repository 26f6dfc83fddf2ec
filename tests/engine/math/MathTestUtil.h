#pragma once
// Approximate comparisons of the math types, printing both sides on failure.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace Engine::test {

template <typename V>
::testing::AssertionResult Near(const V& actual, const V& expected, float tolerance = 1e-5f) {
    for (int i = 0; i < V::Size; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= tolerance))
            return ::testing::AssertionFailure()
                   << actual.ToString("F6") << " is not within " << tolerance << " of " << expected.ToString("F6");
    return ::testing::AssertionSuccess();
}

/// Whether a and b are the same rotation (q or -q) within the angle tolerance in degrees.
inline ::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected,
                                               float toleranceDegrees = 0.01f) {
    // From the chord between the unit quaternions, in double: Quaternion::Angle
    // goes through a float dot product, too coarse for small tolerances.
    Quaternion a = actual.Normalized(), b = expected.Normalized();
    auto chord = [&](double sign) {
        double dx = a.x - sign * b.x, dy = a.y - sign * b.y, dz = a.z - sign * b.z, dw = a.w - sign * b.w;
        return std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw);
    };
    double halfChord = std::min(std::min(chord(1.0), chord(-1.0)) / 2.0, 1.0);
    double angle = 4.0 * std::asin(halfChord) * 180.0 / 3.14159265358979323846;
    if (angle <= toleranceDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.ToString("F6") << " is " << angle << " degrees from "
                                         << expected.ToString("F6");
}

inline bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace Engine::test
