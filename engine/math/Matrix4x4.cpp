// Matrix products, inversion and the projection constructors; sums run left to right over the index.
#include "engine/math/Matrix4x4.h"

#include "engine/base/Exception.h"
#include "engine/math/Mathf.h"

namespace engine {
namespace {

// Element array, column-major: a[column * 4 + row].
struct Elements {
    // Filled in the order of the matrix's own fields, so a[4] is m01 and a[12] is m03.
    float a[16];
    // Takes the row first although storage runs by column: (1, 2) reads a[9], which is m12.
    float operator()(int row, int column) const noexcept { return a[column * 4 + row]; }
};

// Returns a copy: changes to the array reach a matrix only through FromElements. The order listed
// here must agree with the indexing in Elements.
Elements ToElements(const Matrix4x4& m) noexcept {
    return {{m.m00, m.m10, m.m20, m.m30, m.m01, m.m11, m.m21, m.m31, m.m02, m.m12, m.m22, m.m32, m.m03, m.m13,
             m.m23, m.m33}};
}

// Reverses ToElements; `a` must hold 16 floats, read four at a time as columns.
Matrix4x4 FromElements(const float* a) noexcept {
    return {Vector4(a[0], a[1], a[2], a[3]), Vector4(a[4], a[5], a[6], a[7]),
            Vector4(a[8], a[9], a[10], a[11]), Vector4(a[12], a[13], a[14], a[15])};
}

}  // namespace

Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) noexcept {
    // The rotation matrix of Quaternion * Vector3, each column scaled.
    const float x2 = rotation.x * 2.0f, y2 = rotation.y * 2.0f, z2 = rotation.z * 2.0f;
    // These products already carry the factor 2, so the diagonal is 1 - (yy + zz). That is a
    // rotation only for a unit quaternion, and `rotation` is not normalized here. For 90 degrees
    // about z, zz and wz are both about 1, so the first column becomes (0, scale.x, 0).
    const float xx = rotation.x * x2, yy = rotation.y * y2, zz = rotation.z * z2;
    const float xy = rotation.x * y2, xz = rotation.x * z2, yz = rotation.y * z2;
    const float wx = rotation.w * x2, wy = rotation.w * y2, wz = rotation.w * z2;
    Matrix4x4 m;
    m.m00 = (1.0f - (yy + zz)) * scale.x;
    m.m10 = (xy + wz) * scale.x;
    m.m20 = (xz - wy) * scale.x;
    m.m01 = (xy - wz) * scale.y;
    m.m11 = (1.0f - (xx + zz)) * scale.y;
    m.m21 = (yz + wx) * scale.y;
    m.m02 = (xz + wy) * scale.z;
    m.m12 = (yz - wx) * scale.z;
    m.m22 = (1.0f - (xx + yy)) * scale.z;
    // The translation is left unscaled and unrotated because it applies last. The bottom row keeps
    // its default zeros except m33, which is why MultiplyPoint3x4 can skip the divide for such a
    // matrix.
    m.m03 = position.x;
    m.m13 = position.y;
    m.m23 = position.z;
    m.m33 = 1.0f;
    return m;
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) noexcept {
    // Half the field of view, in radians. At 90 degrees the tangent is 1, so y is not scaled, and
    // x is only divided by the aspect ratio.
    const float cotangent = 1.0f / Mathf::Tan(fov * Mathf::Deg2Rad * 0.5f);
    const float depth = zNear - zFar;
    Matrix4x4 m;
    m.m00 = cotangent / aspect;
    m.m11 = cotangent;
    // After the divide by w, z = -zNear lands on -1 and z = -zFar on 1. With planes 1 and 3, m22 =
    // -2 and m23 = -3: z = -3 gives 6 - 3 = 3, over w = 3, which is 1.
    m.m22 = (zFar + zNear) / depth;
    m.m23 = 2.0f * zFar * zNear / depth;
    // Copies -z into w, since m33 stays 0. The result therefore needs MultiplyPoint, which
    // divides; MultiplyPoint3x4 would ignore this row.
    m.m32 = -1.0f;
    return m;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar) noexcept {
    Matrix4x4 m;
    // Each pair of bounds must differ, or these divisions are by zero. With left = 0 and right =
    // 10 the scale is 0.2 and the offset -1, so 0 maps to -1 and 10 to 1.
    m.m00 = 2.0f / (right - left);
    m.m11 = 2.0f / (top - bottom);
    // Negative because visible points have negative z: with planes 1 and 3, z = -1 maps to -1 and
    // z = -3 to 1.
    m.m22 = -2.0f / (zFar - zNear);
    m.m03 = -(right + left) / (right - left);
    m.m13 = -(top + bottom) / (top - bottom);
    m.m23 = -(zFar + zNear) / (zFar - zNear);
    m.m33 = 1.0f;
    return m;
}

Matrix4x4 Matrix4x4::get_inverse() const noexcept {
    // Laplace expansion by 2x2 minors of the upper (s) and lower (c) row pairs.
    const Elements e = ToElements(*this);
    // Each s minor pairs with the c minor of the two remaining columns, so the indices add up to
    // 5: s0 covers columns 0 and 1, c5 columns 2 and 3.
    const float s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
    const float s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
    const float s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
    const float s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
    const float s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
    const float s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
    const float c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
    const float c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
    const float c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
    const float c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
    const float c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
    const float c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Only an exact zero is caught, such as from a zero scale on one axis. A tiny determinant
    // still divides and gives very large entries.
    if (det == 0.0f) {
        return zero;
    }
    Matrix4x4 r;
    // Each entry is a signed cofactor taken from the transposed position, divided by the
    // determinant. For a diagonal of 2, 2, 2, 1: c5 = 2, det = 8, and m00 = 2 * 2 / 8 = 0.5.
    r.m00 = (e(1, 1) * c5 - e(1, 2) * c4 + e(1, 3) * c3) / det;
    r.m01 = (-e(0, 1) * c5 + e(0, 2) * c4 - e(0, 3) * c3) / det;
    r.m02 = (e(3, 1) * s5 - e(3, 2) * s4 + e(3, 3) * s3) / det;
    r.m03 = (-e(2, 1) * s5 + e(2, 2) * s4 - e(2, 3) * s3) / det;
    r.m10 = (-e(1, 0) * c5 + e(1, 2) * c2 - e(1, 3) * c1) / det;
    r.m11 = (e(0, 0) * c5 - e(0, 2) * c2 + e(0, 3) * c1) / det;
    r.m12 = (-e(3, 0) * s5 + e(3, 2) * s2 - e(3, 3) * s1) / det;
    r.m13 = (e(2, 0) * s5 - e(2, 2) * s2 + e(2, 3) * s1) / det;
    r.m20 = (e(1, 0) * c4 - e(1, 1) * c2 + e(1, 3) * c0) / det;
    r.m21 = (-e(0, 0) * c4 + e(0, 1) * c2 - e(0, 3) * c0) / det;
    r.m22 = (e(3, 0) * s4 - e(3, 1) * s2 + e(3, 3) * s0) / det;
    r.m23 = (-e(2, 0) * s4 + e(2, 1) * s2 - e(2, 3) * s0) / det;
    r.m30 = (-e(1, 0) * c3 + e(1, 1) * c1 - e(1, 2) * c0) / det;
    r.m31 = (e(0, 0) * c3 - e(0, 1) * c1 + e(0, 2) * c0) / det;
    r.m32 = (-e(3, 0) * s3 + e(3, 1) * s1 - e(3, 2) * s0) / det;
    r.m33 = (e(2, 0) * s3 - e(2, 1) * s1 + e(2, 2) * s0) / det;
    return r;
}

Matrix4x4 Matrix4x4::get_transpose() const noexcept {
    // The constructor takes columns, so handing it rows transposes. The fixed indices are in
    // range, so GetRow cannot raise inside this noexcept method.
    return {GetRow(0), GetRow(1), GetRow(2), GetRow(3)};
}

Vector3 Matrix4x4::MultiplyPoint(const Vector3& point) const noexcept {
    const float x = m00 * point.x + m01 * point.y + m02 * point.z + m03;
    const float y = m10 * point.x + m11 * point.y + m12 * point.z + m13;
    const float z = m20 * point.x + m21 * point.y + m22 * point.z + m23;
    const float w = m30 * point.x + m31 * point.y + m32 * point.z + m33;
    // A point with w = 0, such as one at z = 0 under Perspective, yields infinities or NaN.
    return {x / w, y / w, z / w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& point) const noexcept {
    // Equals MultiplyPoint only when the bottom row is 0, 0, 0, 1, as TRS and Ortho build it.
    return {m00 * point.x + m01 * point.y + m02 * point.z + m03,
            m10 * point.x + m11 * point.y + m12 * point.z + m13,
            m20 * point.x + m21 * point.y + m22 * point.z + m23};
}

Vector3 Matrix4x4::MultiplyVector(const Vector3& vector) const noexcept {
    return {m00 * vector.x + m01 * vector.y + m02 * vector.z,
            m10 * vector.x + m11 * vector.y + m12 * vector.z,
            m20 * vector.x + m21 * vector.y + m22 * vector.z};
}

Vector4 Matrix4x4::GetColumn(int index) const {
    // Must come before the element access, which does no range check of its own.
    CheckIndex(index, 4);
    const Elements e = ToElements(*this);
    return {e(0, index), e(1, index), e(2, index), e(3, index)};
}

Vector4 Matrix4x4::GetRow(int index) const {
    CheckIndex(index, 4);
    const Elements e = ToElements(*this);
    return {e(index, 0), e(index, 1), e(index, 2), e(index, 3)};
}

void Matrix4x4::SetColumn(int index, const Vector4& column) {
    CheckIndex(index, 4);
    // The column is changed in a copy, and the whole matrix is then assigned back.
    Elements e = ToElements(*this);
    e.a[index * 4 + 0] = column.x;
    e.a[index * 4 + 1] = column.y;
    e.a[index * 4 + 2] = column.z;
    e.a[index * 4 + 3] = column.w;
    *this = FromElements(e.a);
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) noexcept {
    const Elements ea = ToElements(a);
    const Elements eb = ToElements(b);
    float r[16];
    for (int column = 0; column < 4; column++) {
        for (int row = 0; row < 4; row++) {
            // Float addition is not associative, so regrouping these terms could change the last
            // bits. For translations by 2 and 5 along x, m03 is 1 * 5 + 0 + 0 + 2 * 1 = 7.
            r[column * 4 + row] = ea(row, 0) * eb(0, column) + ea(row, 1) * eb(1, column) +
                                  ea(row, 2) * eb(2, column) + ea(row, 3) * eb(3, column);
        }
    }
    return FromElements(r);
}

}  // namespace engine
