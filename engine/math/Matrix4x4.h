#pragma once
// A 4x4 transform matrix acting on column vectors (p' = M * p), stored column
// by column. Projections follow the OpenGL convention the game engine uses:
// view space looks down -Z and clip depth runs -1..1. == is exact.

#include <stdexcept>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace Engine {

struct Matrix4x4 {
    /// Column-major: the element at (row, column) is m[column * 4 + row].
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    /// The identity.
    constexpr Matrix4x4() = default;
    constexpr Matrix4x4(const Vector4& column0, const Vector4& column1, const Vector4& column2, const Vector4& column3)
        : m{column0.x, column0.y, column0.z, column0.w, column1.x, column1.y, column1.z, column1.w,
            column2.x, column2.y, column2.z, column2.w, column3.x, column3.y, column3.z, column3.w} {}

    static constexpr Matrix4x4 Identity() { return {}; }
    static constexpr Matrix4x4 Zero() { return {Vector4::Zero(), Vector4::Zero(), Vector4::Zero(), Vector4::Zero()}; }
    /// Scale, then rotate, then translate.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& offset) { return TRS(offset, Quaternion::Identity(), Vector3::One()); }
    static Matrix4x4 Rotate(const Quaternion& rotation) { return TRS(Vector3::Zero(), rotation, Vector3::One()); }
    static Matrix4x4 Scale(const Vector3& scale) { return TRS(Vector3::Zero(), Quaternion::Identity(), scale); }
    /// Perspective projection with a vertical field of view in degrees. Identity
    /// for degenerate input (zero aspect or fov, zNear == zFar).
    static Matrix4x4 Perspective(float fovDegrees, float aspect, float zNear, float zFar);
    /// Orthographic projection of the given view box. Identity when the box is flat.
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    /// The transform placing an object at from, its forward facing to, its up towards up.
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up);

    /// Element access; throws std::out_of_range outside 0..3.
    constexpr float& operator()(int row, int column) { return m[Index(row, column)]; }
    constexpr float operator()(int row, int column) const { return m[Index(row, column)]; }
    constexpr Vector4 GetColumn(int column) const {
        return {(*this)(0, column), (*this)(1, column), (*this)(2, column), (*this)(3, column)};
    }
    constexpr Vector4 GetRow(int row) const {
        return {(*this)(row, 0), (*this)(row, 1), (*this)(row, 2), (*this)(row, 3)};
    }
    constexpr void SetColumn(int column, const Vector4& v) {
        for (int row = 0; row < 4; ++row) (*this)(row, column) = v[row];
    }
    constexpr void SetRow(int row, const Vector4& v) {
        for (int column = 0; column < 4; ++column) (*this)(row, column) = v[column];
    }

    /// The inverse; the zero matrix when this one is singular.
    Matrix4x4 Inverse() const;
    constexpr Matrix4x4 Transpose() const { return {GetRow(0), GetRow(1), GetRow(2), GetRow(3)}; }
    float Determinant() const;

    /// point transformed with the perspective divide (skipped when w is 0).
    Vector3 MultiplyPoint(const Vector3& point) const;
    /// point transformed by the affine part only (the projection row is ignored).
    constexpr Vector3 MultiplyPoint3x4(const Vector3& point) const {
        return (*this * Vector4(point, 1.0f)).ToVector3();
    }
    /// direction transformed by the 3x3 part (no translation).
    constexpr Vector3 MultiplyVector(const Vector3& direction) const {
        return (*this * Vector4(direction, 0.0f)).ToVector3();
    }

    friend constexpr Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
        return {Vector4::Dot(a.GetRow(0), v), Vector4::Dot(a.GetRow(1), v), Vector4::Dot(a.GetRow(2), v),
                Vector4::Dot(a.GetRow(3), v)};
    }
    /// The transform b followed by a.
    friend constexpr Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
        return {a * b.GetColumn(0), a * b.GetColumn(1), a * b.GetColumn(2), a * b.GetColumn(3)};
    }
    constexpr bool operator==(const Matrix4x4&) const = default;

private:
    static constexpr int Index(int row, int column) {
        if (row < 0 || row > 3 || column < 0 || column > 3) throw std::out_of_range("Matrix4x4 index must be 0..3");
        return column * 4 + row;
    }
};

}  // namespace Engine
