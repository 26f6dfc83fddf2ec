/*
 * Builds, blends, applies and takes apart rotations, with degrees at the interface and radians
 * only around the trigonometric calls. Euler chains AngleAxis turns, LookRotation goes through
 * FromBasis or FromToRotation, and the clamped blends forward to the unclamped ones. Angle, Equals
 * and the blends read Dot as the cosine of half the turn between two rotations, so they need unit
 * inputs.
 */
#include "engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/math/Format.h"

namespace Engine {

namespace {

// Between unit quaternions this slack is a turn of about 0.16 degrees; between the directions in
// FromToRotation it is about 0.08.
constexpr float kDotEpsilon = 0.000001f;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

Quaternion Negated(const Quaternion& q) { return {-q.x, -q.y, -q.z, -q.w}; }

Quaternion Blend(const Quaternion& a, float weightA, const Quaternion& b, float weightB) {
    return {a.x * weightA + b.x * weightB, a.y * weightA + b.y * weightB, a.z * weightA + b.z * weightB,
            a.w * weightA + b.w * weightB};
}

/// The rotation whose matrix has the given orthonormal columns.
Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& forward) {
    // Each branch gets one component from a square root and divides by s, four times that
    // component. Choosing by the largest diagonal entry keeps s away from zero. A half turn about
    // up has diagonal (-1, 1, -1): the up.y branch gets s = 4 and y = 1.
    float trace = right.x + up.y + forward.z;
    Quaternion q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(up.z - forward.y) / s, (forward.x - right.z) / s, (right.y - up.x) / s, 0.25f * s};
    } else if (right.x > up.y && right.x > forward.z) {
        float s = std::sqrt(1.0f + right.x - up.y - forward.z) * 2.0f;
        q = {0.25f * s, (up.x + right.y) / s, (forward.x + right.z) / s, (up.z - forward.y) / s};
    } else if (up.y > forward.z) {
        float s = std::sqrt(1.0f + up.y - right.x - forward.z) * 2.0f;
        q = {(up.x + right.y) / s, 0.25f * s, (forward.y + up.z) / s, (forward.x - right.z) / s};
    } else {
        float s = std::sqrt(1.0f + forward.z - right.x - up.y) * 2.0f;
        q = {(forward.x + right.z) / s, (forward.y + up.z) / s, 0.25f * s, (right.y - up.x) / s};
    }
    return Quaternion::Normalize(q);
}

/// The basis axis most nearly perpendicular to v.
Vector3 LeastAlignedAxis(const Vector3& v) {
    float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    if (ax <= ay && ax <= az) return Vector3::Right();
    return ay <= az ? Vector3::Up() : Vector3::Forward();
}

/// Degrees from atan2 (-180..180) into [0, 360); rounding noise just below 360 reads as 0.
float WrapDegrees(double degrees) {
    if (degrees < 0.0) degrees += 360.0;
    // -0.00001 wraps to 359.99999, which a float would round to 360, outside the range; hence 0.
    return degrees >= 360.0 - 1e-4 ? 0.0f : static_cast<float>(degrees);
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) {
    return AngleAxis(y, Vector3::Up()) * AngleAxis(x, Vector3::Right()) * AngleAxis(z, Vector3::Forward());
}

Quaternion Quaternion::AngleAxis(float degrees, const Vector3& axis) {
    Vector3 unit = axis.Normalized();
    if (unit == Vector3::Zero()) return Identity();
    double half = degrees / kDegreesPerRadian * 0.5;
    float s = static_cast<float>(std::sin(half));
    return {unit.x * s, unit.y * s, unit.z * s, static_cast<float>(std::cos(half))};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
    Vector3 f = forward.Normalized();
    if (f == Vector3::Zero()) return Identity();
    Vector3 right = Vector3::Cross(upwards, f);
    // The length is |upwards| * sin(angle), so a zero upwards ends up here too.
    if (right.Magnitude() < Vector3::kEpsilon) return FromToRotation(Vector3::Forward(), f);
    right.Normalize();
    // Up is rebuilt from f and right, since upwards need not be perpendicular to f and FromBasis
    // needs orthonormal columns.
    return FromBasis(right, Vector3::Cross(f, right), f);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 f = from.Normalized();
    Vector3 t = to.Normalized();
    if (f == Vector3::Zero() || t == Vector3::Zero()) return Identity();
    float cosine = Vector3::Dot(f, t);
    if (cosine >= 1.0f - kDotEpsilon) return Identity();
    // Opposite directions have a vanishing cross product, so a perpendicular axis is made up: f =
    // Forward picks Right and turns about Up.
    if (cosine <= -1.0f + kDotEpsilon) return AngleAxis(180.0f, Vector3::Cross(f, LeastAlignedAxis(f)));
    // (sin(a) * axis, 1 + cos(a)) is the half-angle rotation, unnormalized.
    Vector3 c = Vector3::Cross(f, t);
    // Right to Up gives (0, 0, 1, 1), normalized to 90 degrees about Forward.
    return Normalize({c.x, c.y, c.z, 1.0f + cosine});
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    // The absolute value makes q and -q agree, and the cap keeps rounding above 1 from turning
    // acos into NaN.
    float cosine = std::min(std::fabs(Dot(a, b)), 1.0f);
    return cosine > 1.0f - kDotEpsilon ? 0.0f : std::acos(cosine) * 2.0f * Mathf::Rad2Deg;
}

bool Quaternion::Equals(const Quaternion& a, const Quaternion& b) { return std::fabs(Dot(a, b)) > 1.0f - kDotEpsilon; }

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    // Flipping b when Dot is negative takes the shorter arc, so t = 1 may return -b, which ==
    // tells apart from b.
    Quaternion target = Dot(a, b) < 0.0f ? Negated(b) : b;
    return Normalize(Blend(a, 1.0f - t, target, t));
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    float cosine = Dot(a, b);
    Quaternion target = cosine < 0.0f ? Negated(b) : b;
    cosine = std::fabs(cosine);
    // Nearly equal rotations: the linear blend is as exact and avoids dividing by sin(0).
    if (cosine > 0.9999f) return Normalize(Blend(a, 1.0f - t, target, t));
    // For rotations 90 degrees apart this is 45 degrees, and t = 0.5 weighs both by sin(22.5) /
    // sin(45) = 0.541.
    double angle = std::acos(static_cast<double>(cosine));
    double sine = std::sin(angle);
    return Normalize(Blend(a, static_cast<float>(std::sin((1.0 - t) * angle) / sine), target,
                           static_cast<float>(std::sin(t * angle) / sine)));
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    // Angle gives exactly 0 for nearly equal inputs; returning here avoids dividing by it.
    if (angle == 0.0f) return to;
    // Only the upper end is capped, so a negative maxDegrees reaches the slerp as a negative t.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
    float magnitude = std::sqrt(Dot(q, q));
    if (magnitude < Mathf::Epsilon) return Identity();
    return {q.x / magnitude, q.y / magnitude, q.z / magnitude, q.w / magnitude};
}

Vector3 Quaternion::EulerAngles() const {
    Quaternion q = Normalized();
    double x = q.x, y = q.y, z = q.z, w = q.w;
    // Rotation matrix entries of Ry * Rx * Rz; m12 = -sin(X).
    double m00 = 1.0 - 2.0 * (y * y + z * z);
    double m02 = 2.0 * (x * z + w * y);
    double m10 = 2.0 * (x * y + w * z);
    double m11 = 1.0 - 2.0 * (x * x + z * z);
    double m12 = 2.0 * (y * z - w * x);
    double m20 = 2.0 * (x * z - w * y);
    double m22 = 1.0 - 2.0 * (x * x + y * y);
    double cosX = std::hypot(m10, m11);
    // cosX is never negative, so X stays within -90..90 before wrapping: Euler(100, 0, 0) reads
    // back as (80, 180, 180), the same rotation.
    double ax = std::atan2(-m12, cosX);
    double ay = 0.0;
    double az = 0.0;
    if (cosX > 1e-5) {
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {  // X at +-90 locks Y and Z together: put it all in Y
        // The entries used above nearly vanish here, so their angles would be noise. Euler(90, 30,
        // 10) reads back as about (90, 20, 0).
        ay = std::atan2(-m20, m00);
    }
    return {WrapDegrees(ax * kDegreesPerRadian), WrapDegrees(ay * kDegreesPerRadian),
            WrapDegrees(az * kDegreesPerRadian)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
    Quaternion q = Normalized();
    float sine = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // A negative w yields more than 180 degrees: (0.7071, 0, 0, -0.7071) is 270 about Right.
    degrees = static_cast<float>(2.0 * std::atan2(sine, q.w) * kDegreesPerRadian);
    axis = sine > 1e-6f ? Vector3(q.x / sine, q.y / sine, q.z / sine) : Vector3::Right();
}

std::string Quaternion::ToString(std::string_view format) const {
    const float components[] = {x, y, z, w};
    return FormatTuple(components, format);
}

// Applies the rotation matrix written out from the components. Nothing is normalized, so a
// non-unit rotation distorts the point.
Vector3 operator*(const Quaternion& rotation, const Vector3& point) {
    float x = rotation.x * 2.0f, y = rotation.y * 2.0f, z = rotation.z * 2.0f;
    float xx = rotation.x * x, yy = rotation.y * y, zz = rotation.z * z;
    float xy = rotation.x * y, xz = rotation.x * z, yz = rotation.y * z;
    float wx = rotation.w * x, wy = rotation.w * y, wz = rotation.w * z;
    return {(1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
            (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
            (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z};
}

}  // namespace Engine
