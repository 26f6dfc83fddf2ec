#pragma once
// A rotation as a unit quaternion. Conventions follow the game engine: angles
// in degrees, left-handed axes (+X right, +Y up, +Z forward), and Euler angles
// applied Z first, then X, then Y (Euler(x, y, z) == qY * qX * qZ).
// q and -q are the same rotation; == is exact, Equals treats them as equal.

#include <string>
#include <string_view>

#include "engine/math/Vector3.h"

namespace Engine {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    /// The identity rotation.
    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    static constexpr Quaternion Identity() { return {}; }

    /// Rotation by z degrees about Forward, then x about Right, then y about Up.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
    /// Rotation by `degrees` about axis (any length); identity for a zero axis.
    static Quaternion AngleAxis(float degrees, const Vector3& axis);
    /// Rotation whose forward (+Z) points along forward and whose up is as close
    /// to upwards as possible. When forward is parallel to upwards, the shortest
    /// turn from Forward; identity when forward is zero.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::Up());
    /// Shortest rotation turning direction from onto direction to (a half turn about
    /// a perpendicular axis when they are opposite; identity when either is zero).
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    /// The conjugate, which inverts a unit quaternion.
    static constexpr Quaternion Inverse(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }
    static constexpr float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    /// Angle in degrees between the two rotations, 0..180.
    static float Angle(const Quaternion& a, const Quaternion& b);
    /// Whether a and b are the same rotation up to rounding (|Dot| > 1 - 1e-6).
    static bool Equals(const Quaternion& a, const Quaternion& b);

    /// Normalized linear blend along the shorter arc, t clamped to [0, 1].
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    /// Constant-speed blend along the shorter arc, t clamped to [0, 1].
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    /// Slerp that extrapolates beyond the two rotations for t outside [0, 1].
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    /// Turns from towards to by at most maxDegrees (negative turns away).
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);
    /// q scaled to length 1; identity when q is (near) zero.
    static Quaternion Normalize(const Quaternion& q);

    Quaternion Normalized() const { return Normalize(*this); }
    /// The Euler angles in degrees (see Euler), each in [0, 360).
    Vector3 EulerAngles() const;
    /// Angle in degrees (0..360) and unit axis of this rotation; axis is Right
    /// for the identity.
    void ToAngleAxis(float& degrees, Vector3& axis) const;
    /// "(x, y, z, w)" with each component in the given numeric format.
    std::string ToString(std::string_view format = "F5") const;

    /// Rotation b followed by rotation a.
    friend constexpr Quaternion operator*(const Quaternion& a, const Quaternion& b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    /// point rotated by rotation.
    friend Vector3 operator*(const Quaternion& rotation, const Vector3& point);
    constexpr bool operator==(const Quaternion&) const = default;
};

}  // namespace Engine
