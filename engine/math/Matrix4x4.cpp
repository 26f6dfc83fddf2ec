/*
 * Builds transform and projection matrices and inverts them. Inverse and Determinant both run the
 * same elimination, each taking one half of its result, so calling both does the work twice.
 * LookAt is built on TRS.
 */
#include "engine/math/Matrix4x4.h"

#include <cmath>
#include <utility>

namespace Engine {

namespace {

struct Elimination {
    double determinant;
    Matrix4x4 inverse;  // zero when singular
};

/// Gauss-Jordan elimination of [M | I] with partial pivoting, in double.
Elimination Eliminate(const Matrix4x4& matrix) {
    double rows[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // The left half starts as the matrix and the right half as the identity; once the left
            // half is reduced to the identity, the right half holds the inverse.
            rows[r][c] = matrix(r, c);
            rows[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    double determinant = 1.0;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(rows[r][col]) > std::fabs(rows[pivot][col])) pivot = r;
        // Only an exact zero column counts as singular, so a nearly singular matrix still gets an
        // inverse, possibly with huge entries.
        if (rows[pivot][col] == 0.0) return {0.0, Matrix4x4::Zero()};
        if (pivot != col) {
            std::swap(rows[pivot], rows[col]);
            // Each row swap flips the determinant's sign; the pivots multiplied in below supply
            // its size.
            determinant = -determinant;
        }
        // Copied, because dividing the row turns this very element into 1.
        double lead = rows[col][col];
        determinant *= lead;
        for (double& value : rows[col]) value /= lead;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            // Also copied, as the loop below clears rows[r][col] before it reaches the right half.
            double factor = rows[r][col];
            for (int c = 0; c < 8; ++c) rows[r][c] -= factor * rows[col][c];
        }
    }
    Matrix4x4 inverse;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) inverse(r, c) = static_cast<float>(rows[r][c + 4]);
    return {determinant, inverse};
}

}  // namespace

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    // The columns are the rotated axes, each stretched by its own scale, then the position.
    // Scaling therefore acts along the object's local axes.
    return {Vector4(rotation * Vector3::Right() * scale.x), Vector4(rotation * Vector3::Up() * scale.y),
            Vector4(rotation * Vector3::Forward() * scale.z), Vector4(position, 1.0f)};
}

Matrix4x4 Matrix4x4::Perspective(float fovDegrees, float aspect, float zNear, float zFar) {
    float tangent = std::tan(fovDegrees * Mathf::Deg2Rad / 2.0f);
    float depth = zNear - zFar;
    if (aspect == 0.0f || tangent == 0.0f || depth == 0.0f) return Identity();
    float cotangent = 1.0f / tangent;
    Matrix4x4 result = Zero();
    result(0, 0) = cotangent / aspect;
    result(1, 1) = cotangent;
    result(2, 2) = (zFar + zNear) / depth;
    result(2, 3) = 2.0f * zFar * zNear / depth;
    // Makes clip w equal -z, so the divide shrinks distant points. With zNear 1 and zFar 3, z = -1
    // gives -1 / 1 = -1 and z = -3 gives 3 / 3 = 1.
    result(3, 2) = -1.0f;
    return result;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    float width = right - left, height = top - bottom, depth = zFar - zNear;
    if (width == 0.0f || height == 0.0f || depth == 0.0f) return Identity();
    // Starts as the identity, whose last row keeps w at 1, so no perspective divide takes effect.
    Matrix4x4 result;
    result(0, 0) = 2.0f / width;
    result(1, 1) = 2.0f / height;
    result(2, 2) = -2.0f / depth;
    // Shifts the box's centre to 0: for left 0 and right 10, x = 0 maps to -1 and x = 10 to 1.
    result(0, 3) = -(right + left) / width;
    result(1, 3) = -(top + bottom) / height;
    result(2, 3) = -(zFar + zNear) / depth;
    return result;
}

Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::One());
}

Matrix4x4 Matrix4x4::Inverse() const { return Eliminate(*this).inverse; }

float Matrix4x4::Determinant() const { return static_cast<float>(Eliminate(*this).determinant); }

Vector3 Matrix4x4::MultiplyPoint(const Vector3& point) const {
    Vector4 p = *this * Vector4(point, 1.0f);
    return p.w == 0.0f ? p.ToVector3() : p.ToVector3() / p.w;
}

}  // namespace Engine
