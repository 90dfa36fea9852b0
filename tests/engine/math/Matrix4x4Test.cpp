// Matrix4x4: TRS against its inverse, the projections' divide, product order and checked access.
#include "engine/math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Exception.h"
#include "tests/engine/math/VectorExpectations.h"

namespace engine {
namespace {

using test::ExpectNear;

// Checks matrices by what they do to points and vectors, and by multiplying them with their
// inverses. ExpectNearIdentity reads a product column by column and compares each entry with 1 on
// the diagonal and 0 elsewhere; the kPoses table supplies transforms for the inverse and rotation
// tests. ExpectNear takes a tolerance where rounding is expected, while Equals is used where the
// result should come out the same without one. The remaining tests cover projections,
// multiplication order, a matrix without an inverse and index checking.
void ExpectNearIdentity(const Matrix4x4& m, float tolerance) {
    for (int column = 0; column < 4; column++) {
        const Vector4 c = m.GetColumn(column);
        // Copied into an array so that the row number can index the components.
        const float values[4] = {c.x, c.y, c.z, c.w};
        for (int row = 0; row < 4; row++) {
            EXPECT_NEAR(values[row], row == column ? 1.0f : 0.0f, tolerance)
                << "row " << row << " column " << column;
        }
    }
}

struct Pose {
    Vector3 position, euler, scale;
};

// No scale component is zero, so each pose has an inverse. The uneven scales and the negative one
// make sure the inverse undoes scaling as well as rotation.
const Pose kPoses[] = {
    {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},
    {{1.0f, 2.0f, 3.0f}, {30.0f, 45.0f, 60.0f}, {1.0f, 1.0f, 1.0f}},
    {{-2.5f, 0.25f, 1.5f}, {0.0f, 180.0f, 0.0f}, {2.0f, 0.5f, 1.0f}},
    {{0.5f, -1.0f, 2.0f}, {10.0f, -70.0f, 200.0f}, {-1.0f, 1.0f, 1.0f}},  // mirrored
    {{3.0f, 1.0f, -2.0f}, {0.0f, 0.0f, 37.0f}, {0.75f, 1.25f, 1.0f}},
};

TEST(Matrix4x4, TrsTimesItsInverseIsIdentity) {
    for (const Pose& p : kPoses) {
        const Matrix4x4 m = Matrix4x4::TRS(p.position, Quaternion::Euler(p.euler), p.scale);
        const Matrix4x4 inverse = m.get_inverse();
        // Both orders are checked, because rounding affects the two products differently.
        ExpectNearIdentity(m * inverse, 1e-6f);
        ExpectNearIdentity(inverse * m, 1e-6f);
    }
}

TEST(Matrix4x4, TrsScalesThenRotatesThenTranslates) {
    const Matrix4x4 m =
        Matrix4x4::TRS({1.0f, 2.0f, 3.0f}, Quaternion::Euler(0.0f, 0.0f, 90.0f), {2.0f, 1.0f, 1.0f});
    // (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved to (1, 4, 3). Another order
    // of the steps would end elsewhere.
    ExpectNear(m.MultiplyPoint3x4({1.0f, 0.0f, 0.0f}), {1.0f, 4.0f, 3.0f}, 1e-6f);
    // A direction has no position, so the translation is left out and (0, 2, 0) remains.
    ExpectNear(m.MultiplyVector({1.0f, 0.0f, 0.0f}), {0.0f, 2.0f, 0.0f}, 1e-6f);
    // The rotation part is the same arithmetic as rotating with the quaternion.
    for (const Pose& p : kPoses) {
        const Quaternion q = Quaternion::Euler(p.euler);
        const Vector3 v(0.3f, -1.7f, 2.2f);
        // Zero translation and unit scale leave just the rotation part, so the result can be
        // compared with q * v without a tolerance.
        const Vector3 rotated = Matrix4x4::TRS(Vector3::zero, q, Vector3::one).MultiplyVector(v);
        EXPECT_TRUE(rotated.Equals(q * v)) << p.euler.y;
    }
    // A half turn about y maps x to exactly -x.
    const Matrix4x4 turned =
        Matrix4x4::TRS(Vector3::zero, Quaternion::Euler(0.0f, 180.0f, 0.0f), Vector3::one);
    EXPECT_TRUE(turned.MultiplyPoint3x4({1.0f, 2.0f, 3.0f}).Equals(Vector3(-1.0f, 2.0f, -3.0f)));
}

TEST(Matrix4x4, MultiplyPointDividesByW) {
    // With a 90 degree vertical field the half height at distance 1 is tan(45) = 1, and aspect 2
    // makes the half width 2.
    const Matrix4x4 p = Matrix4x4::Perspective(90.0f, 2.0f, 1.0f, 10.0f);
    struct Case {
        Vector3 in, out;
    };
    // In the last row the view depth is 2, so w = 2. The clip values 2, -2 and 22/9 - 20/9 = 2/9
    // are divided by it, giving 1, -1 and 1/9.
    const Case cases[] = {
        {{0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}},  // near plane
        {{0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 1.0f}},  // far plane
        {{2.0f, 1.0f, -1.0f}, {1.0f, 1.0f, -1.0f}},  // corner of the near plane at aspect 2
        {{4.0f, -2.0f, -2.0f}, {1.0f, -1.0f, 1.0f / 9.0f}},
    };
    for (const Case& c : cases) {
        ExpectNear(p.MultiplyPoint(c.in), c.out, 1e-5f);
    }
    // Without the divide the same point keeps its clip-space scale (w = 2 here).
    ExpectNear(p.MultiplyPoint3x4({4.0f, -2.0f, -2.0f}), {2.0f, -2.0f, 2.0f / 9.0f}, 1e-5f);
    Matrix4x4 halving = Matrix4x4::identity;
    // With the bottom-right entry at 2, w becomes 2 for any point, so MultiplyPoint halves the
    // coordinates. MultiplyPoint3x4 leaves the bottom row out and returns them unchanged.
    halving.m33 = 2.0f;
    EXPECT_TRUE(halving.MultiplyPoint({2.0f, 4.0f, 6.0f}).Equals(Vector3(1.0f, 2.0f, 3.0f)));
    EXPECT_TRUE(halving.MultiplyPoint3x4({2.0f, 4.0f, 6.0f}).Equals(Vector3(2.0f, 4.0f, 6.0f)));
}

TEST(Matrix4x4, OrthoMapsTheBoxOntoClipSpace) {
    // The camera looks along -z, so the near distance 0.5 is z = -0.5 and maps to -1, while z =
    // -10.5 maps to 1. Depth is linear here, which puts the midpoint -5.5 at 0; under a
    // perspective matrix it would not be.
    const Matrix4x4 o = Matrix4x4::Ortho(-4.0f, 4.0f, -2.0f, 2.0f, 0.5f, 10.5f);
    ExpectNear(o.MultiplyPoint({-4.0f, -2.0f, -0.5f}), {-1.0f, -1.0f, -1.0f}, 1e-6f);
    ExpectNear(o.MultiplyPoint({4.0f, 2.0f, -10.5f}), {1.0f, 1.0f, 1.0f}, 1e-6f);
    ExpectNear(o.MultiplyPoint({0.0f, 0.0f, -5.5f}), {0.0f, 0.0f, 0.0f}, 1e-6f);
}

TEST(Matrix4x4, ProductAppliesTheRightFactorFirst) {
    const Matrix4x4 move = Matrix4x4::TRS({5.0f, 0.0f, 0.0f}, Quaternion::identity, Vector3::one);
    const Matrix4x4 turn = Matrix4x4::TRS(Vector3::zero, Quaternion::Euler(0.0f, 0.0f, 90.0f), Vector3::one);
    // Turning first gives (0, 1, 0), then moving gives (5, 1, 0). In the swapped product the point
    // moves to (6, 0, 0) first and is then turned to (0, 6, 0).
    ExpectNear((move * turn).MultiplyPoint3x4({1.0f, 0.0f, 0.0f}), {5.0f, 1.0f, 0.0f}, 1e-6f);
    ExpectNear((turn * move).MultiplyPoint3x4({1.0f, 0.0f, 0.0f}), {0.0f, 6.0f, 0.0f}, 1e-6f);
    const Matrix4x4 m =
        Matrix4x4::TRS({1.0f, 2.0f, 3.0f}, Quaternion::Euler(10.0f, 20.0f, 30.0f), {2.0f, 3.0f, 4.0f});
    const Matrix4x4 same = Matrix4x4::identity * m;
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(same.GetColumn(i).Equals(m.GetColumn(i))) << i;
    }
}

TEST(Matrix4x4, SingularMatrixInvertsToZero) {
    // A y scale of 0 flattens space, so the determinant is 0 and no inverse exists. The expected
    // answer is a matrix of zeros, not the infinities or NaNs that a division by the determinant
    // would give.
    const Matrix4x4 flat = Matrix4x4::TRS(Vector3::one, Quaternion::identity, {1.0f, 0.0f, 1.0f});
    const Matrix4x4 inverse = flat.get_inverse();
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(inverse.GetColumn(i).Equals(Vector4::zero)) << i;
    }
}

TEST(Matrix4x4, RowsColumnsAndTranspose) {
    // Columns 1 and 3 are not set, and the row check below relies on a default-constructed matrix
    // holding zeros there.
    Matrix4x4 m;
    m.SetColumn(0, {1.0f, 2.0f, 3.0f, 4.0f});
    m.SetColumn(2, {5.0f, 6.0f, 7.0f, 8.0f});
    // The member name gives the row first, then the column: m10 is the second value of column 0,
    // and m32 the last value of column 2.
    EXPECT_EQ(m.m10, 2.0f);
    EXPECT_EQ(m.m32, 8.0f);
    EXPECT_TRUE(m.GetRow(1).Equals(Vector4(2.0f, 0.0f, 6.0f, 0.0f)));
    const Matrix4x4 t = m.get_transpose();
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(t.GetColumn(i).Equals(m.GetRow(i))) << i;
    }
    // The nearest invalid index on each side of 0 to 3. Reads and writes must both throw.
    for (const int bad : {-1, 4}) {
        EXPECT_THROW(m.GetColumn(bad), IndexOutOfRangeError);
        EXPECT_THROW(m.GetRow(bad), IndexOutOfRangeError);
        EXPECT_THROW(m.SetColumn(bad, Vector4::one), IndexOutOfRangeError);
    }
}

}  // namespace
}  // namespace engine
