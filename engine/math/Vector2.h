#pragma once
// A 2D vector or point (+X right, +Y up). Shared operations (arithmetic,
// Magnitude, Lerp, MoveTowards, SmoothDamp...) come from VectorOps; == is exact.

#include <stdexcept>

#include "engine/math/Vector3.h"
#include "engine/math/VectorOps.h"

namespace Engine {

struct Vector2 : VectorOps<Vector2, 2> {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}
    /// Drops z.
    explicit constexpr Vector2(const Vector3& v) : x(v.x), y(v.y) {}

    static constexpr Vector2 Zero() { return {0.0f, 0.0f}; }
    static constexpr Vector2 One() { return {1.0f, 1.0f}; }
    static constexpr Vector2 Up() { return {0.0f, 1.0f}; }
    static constexpr Vector2 Down() { return {0.0f, -1.0f}; }
    static constexpr Vector2 Left() { return {-1.0f, 0.0f}; }
    static constexpr Vector2 Right() { return {1.0f, 0.0f}; }

    /// (x, y, 0).
    constexpr Vector3 ToVector3() const { return {x, y, 0.0f}; }

private:
    /// The component at index (0..1), const or not.
    template <typename Self>
    static constexpr auto& Component(Self& v, int index) {
        switch (index) {
            case 0: return v.x;
            case 1: return v.y;
        }
        throw std::out_of_range("Vector2 index must be 0..1");
    }

public:
    /// Component 0..1; throws std::out_of_range otherwise.
    constexpr float& operator[](int index) { return Component(*this, index); }
    constexpr const float& operator[](int index) const { return Component(*this, index); }
    constexpr bool operator==(const Vector2&) const = default;

    template <typename F>
    static constexpr Vector2 Map(const Vector2& a, F f) {
        return {f(a.x), f(a.y)};
    }
    template <typename F>
    static constexpr Vector2 Zip(const Vector2& a, const Vector2& b, F f) {
        return {f(a.x, b.x), f(a.y, b.y)};
    }

    static constexpr float Dot(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
    /// Angle in degrees from `from` to `to`, positive counterclockwise.
    static float SignedAngle(const Vector2& from, const Vector2& to) {
        return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
    }
    /// v turned 90 degrees counterclockwise.
    static constexpr Vector2 Perpendicular(const Vector2& v) { return {-v.y, v.x}; }
};

}  // namespace Engine
