#pragma once
// The operations Vector2, Vector3 and Vector4 share, written once (CRTP mixin).
// A vector type V derives from VectorOps<V, N> and provides its components
// through operator[], Map (apply a function to each component) and Zip (combine
// two vectors componentwise), plus Dot. Everything is pure and thread-safe.

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/math/Format.h"
#include "engine/math/Mathf.h"

namespace Engine {

template <typename V, int N>
struct VectorOps {
    /// Magnitudes at or below this normalize to zero.
    static constexpr float kEpsilon = 0.00001f;
    /// Angle treats vectors whose magnitude product is below this as zero.
    static constexpr float kEpsilonNormalSqrt = 1e-15f;
    /// The number of components.
    static constexpr int Size = N;

    friend constexpr V operator+(const V& a, const V& b) {
        return V::Zip(a, b, [](float p, float q) { return p + q; });
    }
    friend constexpr V operator-(const V& a, const V& b) {
        return V::Zip(a, b, [](float p, float q) { return p - q; });
    }
    friend constexpr V operator-(const V& a) {
        return V::Map(a, [](float p) { return -p; });
    }
    friend constexpr V operator*(const V& a, float d) {
        return V::Map(a, [d](float p) { return p * d; });
    }
    friend constexpr V operator*(float d, const V& a) { return a * d; }
    friend constexpr V operator/(const V& a, float d) {
        return V::Map(a, [d](float p) { return p / d; });
    }
    friend constexpr V& operator+=(V& a, const V& b) { return a = a + b; }
    friend constexpr V& operator-=(V& a, const V& b) { return a = a - b; }
    friend constexpr V& operator*=(V& a, float d) { return a = a * d; }
    friend constexpr V& operator/=(V& a, float d) { return a = a / d; }
    constexpr bool operator==(const VectorOps&) const = default;

    constexpr float SqrMagnitude() const { return V::Dot(Self(), Self()); }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    /// This vector scaled to length 1, or zero when its magnitude is 1e-5 or less.
    V Normalized() const {
        float magnitude = Magnitude();
        return magnitude > kEpsilon ? Self() / magnitude : V();
    }
    void Normalize() { static_cast<V&>(*this) = Normalized(); }

    static float Distance(const V& a, const V& b) { return (a - b).Magnitude(); }
    /// a + (b - a) * t with t clamped to [0, 1].
    static constexpr V Lerp(const V& a, const V& b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static constexpr V LerpUnclamped(const V& a, const V& b, float t) { return a + (b - a) * t; }
    /// Componentwise product.
    static constexpr V Scale(const V& a, const V& b) {
        return V::Zip(a, b, [](float p, float q) { return p * q; });
    }
    static constexpr V Min(const V& a, const V& b) {
        return V::Zip(a, b, [](float p, float q) { return Mathf::Min(p, q); });
    }
    static constexpr V Max(const V& a, const V& b) {
        return V::Zip(a, b, [](float p, float q) { return Mathf::Max(p, q); });
    }

    /// Steps current towards target by at most maxDistanceDelta.
    static V MoveTowards(const V& current, const V& target, float maxDistanceDelta) {
        V toTarget = target - current;
        float sqrDistance = toTarget.SqrMagnitude();
        if (sqrDistance == 0.0f || (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta))
            return target;
        return current + toTarget / std::sqrt(sqrDistance) * maxDistanceDelta;
    }

    /// v shortened to maxLength when longer.
    static V ClampMagnitude(const V& v, float maxLength) {
        float sqrMagnitude = v.SqrMagnitude();
        if (sqrMagnitude <= maxLength * maxLength) return v;
        return v / std::sqrt(sqrMagnitude) * maxLength;
    }

    /// Unsigned angle between the directions in degrees, 0..180; 0 when either is (near) zero.
    static float Angle(const V& from, const V& to) {
        float denominator = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
        if (denominator < kEpsilonNormalSqrt) return 0.0f;
        float cosine = Mathf::Clamp(V::Dot(from, to) / denominator, -1.0f, 1.0f);
        return std::acos(cosine) * Mathf::Rad2Deg;
    }

    /// The component of v along onNormal (zero when onNormal is zero).
    static V Project(const V& v, const V& onNormal) {
        float sqrMagnitude = V::Dot(onNormal, onNormal);
        if (sqrMagnitude < Mathf::Epsilon) return V();
        return onNormal * V::Dot(v, onNormal) / sqrMagnitude;
    }

    /// direction mirrored off the plane with the given unit normal.
    static constexpr V Reflect(const V& direction, const V& normal) {
        return -2.0f * V::Dot(normal, direction) * normal + direction;
    }

    /// Mathf::SmoothDamp for vectors: moves current towards target along a
    /// critically damped spring; `velocity` carries the state between calls.
    static V SmoothDamp(const V& current, const V& target, V& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
        smoothTime = Mathf::Max(0.0001f, smoothTime);
        float omega = 2.0f / smoothTime;
        float x = omega * deltaTime;
        float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        V change = ClampMagnitude(current - target, maxSpeed * smoothTime);
        V clampedTarget = current - change;
        V temp = (velocity + omega * change) * deltaTime;
        velocity = (velocity - omega * temp) * decay;
        V output = clampedTarget + (change + temp) * decay;
        // Passing the target stops there.
        if (V::Dot(target - current, output - target) > 0.0f) {
            velocity = V();
            return target;
        }
        return output;
    }

    /// "(x, y, ...)" with each component in the given numeric format (default "F2").
    std::string ToString(std::string_view format = "F2") const {
        std::array<float, N> components;
        for (int i = 0; i < N; ++i) components[i] = Self()[i];
        return FormatTuple(components, format);
    }

private:
    constexpr const V& Self() const { return static_cast<const V&>(*this); }
};

}  // namespace Engine
