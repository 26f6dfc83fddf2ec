/*
 * Gives VectorOps the pieces it needs to work on four floats. The shared operators and helpers
 * call back into Map, Zip, Dot and operator[] here, so a change to one of these reaches the
 * arithmetic, lengths and text output. All four components, w included, take part.
 */
#pragma once
// A 4-component vector (homogeneous points, shader-style parameters). Shared
// operations (arithmetic, Magnitude, Lerp, MoveTowards...) come from
// VectorOps; == is exact.

#include <stdexcept>

#include "engine/math/Vector3.h"
#include "engine/math/VectorOps.h"

namespace Engine {

struct Vector4 : VectorOps<Vector4, 4> {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    // w defaults to 0, the homogeneous form of a direction; pass 1 for a point that a translation
    // should move.
    explicit constexpr Vector4(const Vector3& v, float w = 0.0f) : x(v.x), y(v.y), z(v.z), w(w) {}

    static constexpr Vector4 Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 One() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

    /// Drops w.
    constexpr Vector3 ToVector3() const { return {x, y, z}; }

private:
    /// The component at index (0..3), const or not.
    template <typename Self>
    static constexpr auto& Component(Self& v, int index) {
        // Self deduces as const Vector4 for a const vector, so one body yields either float& or
        // const float&.
        switch (index) {
            case 0: return v.x;
            case 1: return v.y;
            case 2: return v.z;
            case 3: return v.w;
        }
        // In a constant expression a bad index fails to compile instead of throwing.
        throw std::out_of_range("Vector4 index must be 0..3");
    }

public:
    /// Component 0..3; throws std::out_of_range otherwise.
    constexpr float& operator[](int index) { return Component(*this, index); }
    constexpr const float& operator[](int index) const { return Component(*this, index); }
    constexpr bool operator==(const Vector4&) const = default;

    template <typename F>
    static constexpr Vector4 Map(const Vector4& a, F f) {
        return {f(a.x), f(a.y), f(a.z), f(a.w)};
    }
    template <typename F>
    static constexpr Vector4 Zip(const Vector4& a, const Vector4& b, F f) {
        return {f(a.x, b.x), f(a.y, b.y), f(a.z, b.z), f(a.w, b.w)};
    }

    static constexpr float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
};

}  // namespace Engine
