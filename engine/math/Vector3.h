#pragma once
// A 3D vector or point. Left-handed axes: +X right, +Y up, +Z forward.
// Shared operations (arithmetic, Magnitude, Lerp, MoveTowards, SmoothDamp...)
// come from VectorOps; == is exact.

#include <stdexcept>

#include "engine/math/VectorOps.h"

namespace Engine {

struct Vector3 : VectorOps<Vector3, 3> {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vector3() = default;
    constexpr Vector3(float x, float y, float z) : x(x), y(y), z(z) {}

    static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 One() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vector3 Up() { return {0.0f, 1.0f, 0.0f}; }
    static constexpr Vector3 Down() { return {0.0f, -1.0f, 0.0f}; }
    static constexpr Vector3 Left() { return {-1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Right() { return {1.0f, 0.0f, 0.0f}; }
    static constexpr Vector3 Forward() { return {0.0f, 0.0f, 1.0f}; }
    static constexpr Vector3 Back() { return {0.0f, 0.0f, -1.0f}; }

private:
    /// The component at index (0..2), const or not.
    template <typename Self>
    static constexpr auto& Component(Self& v, int index) {
        switch (index) {
            case 0: return v.x;
            case 1: return v.y;
            case 2: return v.z;
        }
        throw std::out_of_range("Vector3 index must be 0..2");
    }

public:
    /// Component 0..2; throws std::out_of_range otherwise.
    constexpr float& operator[](int index) { return Component(*this, index); }
    constexpr const float& operator[](int index) const { return Component(*this, index); }
    constexpr bool operator==(const Vector3&) const = default;

    template <typename F>
    static constexpr Vector3 Map(const Vector3& a, F f) {
        return {f(a.x), f(a.y), f(a.z)};
    }
    template <typename F>
    static constexpr Vector3 Zip(const Vector3& a, const Vector3& b, F f) {
        return {f(a.x, b.x), f(a.y, b.y), f(a.z, b.z)};
    }

    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    /// Left-handed cross product: Cross(Right, Up) == Forward.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    /// Angle in degrees from `from` to `to`, positive when the turn is clockwise
    /// looking down axis from its tip (SignedAngle(Forward, Right, Up) == 90).
    static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
        return Angle(from, to) * Mathf::Sign(Dot(axis, Cross(from, to)));
    }
    /// v minus its component along planeNormal (v unchanged when the normal is zero).
    static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
        float sqrMagnitude = Dot(planeNormal, planeNormal);
        if (sqrMagnitude < Mathf::Epsilon) return v;
        return v - planeNormal * Dot(v, planeNormal) / sqrMagnitude;
    }
};

}  // namespace Engine
