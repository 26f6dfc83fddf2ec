/*
 * Tests Matrix4x4 by comparing its products, inverses and projections with results worked out by
 * other means. A fixture supplies one transform built from a position, a rotation and an uneven
 * scale, and several tests check it against the quaternion and vector operations. The remaining
 * tests build small matrices of their own whose results can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "engine/math/Matrix4x4.h"
#include "tests/engine/math/MathTestUtil.h"

namespace Engine {
namespace {

using test::IsFinite;
using test::Near;

::testing::AssertionResult MatrixNear(const Matrix4x4& actual, const Matrix4x4& expected, float tolerance = 1e-5f) {
    // Comparing by column lets Near print the four values that differ, and the column number is
    // appended to its message.
    for (int column = 0; column < 4; ++column) {
        auto result = Near(actual.GetColumn(column), expected.GetColumn(column), tolerance);
        if (!result) return result << " in column " << column;
    }
    return ::testing::AssertionSuccess();
}

class Matrix4x4Test : public ::testing::Test {
protected:
    const Vector3 position{1, -2, 3};
    const Quaternion rotation = Quaternion::Euler(20, 45, -10);
    const Vector3 scale{2, 0.5f, 3};
    // Members are initialised in declaration order, so this one has to stay below the three it is
    // built from.
    const Matrix4x4 trs = Matrix4x4::TRS(position, rotation, scale);
};

TEST_F(Matrix4x4Test, TrsScalesThenRotatesThenTranslates) {
    Vector3 p(0.3f, 4, -1);
    EXPECT_TRUE(Near(trs.MultiplyPoint3x4(p), position + rotation * Vector3::Scale(scale, p)));
    EXPECT_TRUE(Near(trs.MultiplyPoint(p), position + rotation * Vector3::Scale(scale, p)));
    // A direction takes the scale and rotation but not the translation, so position is missing on
    // the right.
    EXPECT_TRUE(Near(trs.MultiplyVector(p), rotation * Vector3::Scale(scale, p)));
    EXPECT_TRUE(
        MatrixNear(Matrix4x4::Translate(position) * Matrix4x4::Rotate(rotation) * Matrix4x4::Scale(scale), trs));
}

TEST_F(Matrix4x4Test, InverseUndoesTheTransform) {
    EXPECT_TRUE(MatrixNear(trs.Inverse() * trs, Matrix4x4::Identity()));
    EXPECT_TRUE(MatrixNear(trs * trs.Inverse(), Matrix4x4::Identity()));
    Vector3 p(5, 6, 7);
    // The point passes through two matrices and picks up rounding in both, hence the wider
    // tolerance.
    EXPECT_TRUE(Near(trs.Inverse().MultiplyPoint(trs.MultiplyPoint(p)), p, 1e-4f));
}

TEST_F(Matrix4x4Test, SingularMatrixHasZeroInverseAndDeterminant) {
    // Flattening Y loses that coordinate, so no inverse exists; a zero matrix is expected in its
    // place.
    Matrix4x4 flat = Matrix4x4::Scale(Vector3(1, 0, 1));
    EXPECT_EQ(flat.Inverse(), Matrix4x4::Zero());
    EXPECT_EQ(flat.Determinant(), 0.0f);
}

TEST_F(Matrix4x4Test, DeterminantIsTheVolumeScale) {
    EXPECT_FLOAT_EQ(Matrix4x4::Identity().Determinant(), 1.0f);
    EXPECT_FLOAT_EQ(Matrix4x4::Scale(Vector3(2, 3, 4)).Determinant(), 24.0f);
    // Mirroring one axis keeps the volume but flips handedness, which shows as a negative sign.
    EXPECT_FLOAT_EQ(Matrix4x4::Scale(Vector3(-1, 1, 1)).Determinant(), -1.0f);
    // Rotation and translation do not change volume, so only the scale counts: 2 * 0.5 * 3 = 3.
    EXPECT_NEAR(trs.Determinant(), 3.0f, 1e-5f);
}

TEST_F(Matrix4x4Test, RowsColumnsAndTranspose) {
    Matrix4x4 m;
    m.SetColumn(3, Vector4(7, 8, 9, 1));
    // The row is written after the column and overlaps it at (0, 3), so the 7 there becomes 4 and
    // the other three entries stay.
    m.SetRow(0, Vector4(1, 2, 3, 4));
    EXPECT_EQ(m.GetColumn(3), Vector4(4, 8, 9, 1));
    EXPECT_EQ(m.GetRow(0), Vector4(1, 2, 3, 4));
    EXPECT_EQ(m(1, 3), 8.0f);
    EXPECT_EQ(m.m[3 * 4 + 1], 8.0f);  // column-major storage
    EXPECT_EQ(m.Transpose().GetColumn(0), Vector4(1, 2, 3, 4));
    EXPECT_EQ(m.Transpose().Transpose(), m);
    EXPECT_THROW(m(4, 0), std::out_of_range);
    EXPECT_THROW(m.GetColumn(-1), std::out_of_range);
}

TEST_F(Matrix4x4Test, PerspectiveMapsTheFrustumToClipSpace) {
    Matrix4x4 projection = Matrix4x4::Perspective(90, 2, 1, 100);
    // The camera looks along -Z, so the near plane at distance 1 is z = -1 and the far plane z =
    // -100; they land on depths -1 and 1.
    EXPECT_TRUE(Near(projection.MultiplyPoint(Vector3(0, 0, -1)), Vector3(0, 0, -1)));
    EXPECT_TRUE(Near(projection.MultiplyPoint(Vector3(0, 0, -100)), Vector3(0, 0, 1), 1e-4f));
    // At distance d the half-height is d * tan(45) = d and the half-width 2d.
    EXPECT_TRUE(Near(projection.MultiplyPoint(Vector3(20, 10, -10)),
                     Vector3(1, 1, projection.MultiplyPoint(Vector3(0, 0, -10)).z)));
    EXPECT_TRUE(IsFinite(projection.MultiplyPoint(Vector3(1, 1, 0))));  // w == 0 skips the divide
}

TEST_F(Matrix4x4Test, DegenerateProjectionsAreIdentity) {
    // These have no usable projection: in turn a zero aspect, equal near and far planes, a zero
    // field of view and equal left and right edges.
    EXPECT_EQ(Matrix4x4::Perspective(60, 0, 1, 100), Matrix4x4::Identity());
    EXPECT_EQ(Matrix4x4::Perspective(60, 1, 5, 5), Matrix4x4::Identity());
    EXPECT_EQ(Matrix4x4::Perspective(0, 1, 1, 100), Matrix4x4::Identity());
    EXPECT_EQ(Matrix4x4::Ortho(1, 1, 0, 1, 0, 1), Matrix4x4::Identity());
}

TEST_F(Matrix4x4Test, OrthoMapsTheBoxToTheUnitCube) {
    Matrix4x4 projection = Matrix4x4::Ortho(-4, 4, -2, 2, 0.5f, 10);
    EXPECT_TRUE(Near(projection.MultiplyPoint(Vector3(-4, -2, -0.5f)), Vector3(-1, -1, -1)));
    EXPECT_TRUE(Near(projection.MultiplyPoint(Vector3(4, 2, -10)), Vector3(1, 1, 1)));
}

TEST_F(Matrix4x4Test, LookAtPlacesTheObjectFacingTheTarget) {
    Vector3 from(1, 2, 3), to(1, 2, 10);
    Matrix4x4 look = Matrix4x4::LookAt(from, Vector3(4, 2, 3), Vector3::Up());
    // The target lies along +X from the eye, so one unit of local forward ends one unit to the
    // right of it.
    EXPECT_TRUE(Near(look.MultiplyPoint(Vector3::Forward()), from + Vector3::Right()));
    EXPECT_TRUE(Near(look.MultiplyVector(Vector3::Up()), Vector3::Up()));
    EXPECT_TRUE(Near(Matrix4x4::LookAt(from, to, Vector3::Up()).MultiplyPoint(Vector3::Zero()), from));
}

}  // namespace
}  // namespace Engine
