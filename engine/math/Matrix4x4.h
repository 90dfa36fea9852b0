// 4x4 float matrix acting on column vectors; mRC is row R, column C, stored column by column.
#pragma once

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

struct Matrix4x4 {
    float m00 = 0.0f, m10 = 0.0f, m20 = 0.0f, m30 = 0.0f;
    float m01 = 0.0f, m11 = 0.0f, m21 = 0.0f, m31 = 0.0f;
    float m02 = 0.0f, m12 = 0.0f, m22 = 0.0f, m32 = 0.0f;
    float m03 = 0.0f, m13 = 0.0f, m23 = 0.0f, m33 = 0.0f;

    static const Matrix4x4 zero;
    static const Matrix4x4 identity;

    /// All zero.
    constexpr Matrix4x4() noexcept = default;
    /// From four columns.
    constexpr Matrix4x4(const Vector4& column0, const Vector4& column1, const Vector4& column2,
                        const Vector4& column3) noexcept
        : m00(column0.x),
          m10(column0.y),
          m20(column0.z),
          m30(column0.w),
          m01(column1.x),
          m11(column1.y),
          m21(column1.z),
          m31(column1.w),
          m02(column2.x),
          m12(column2.y),
          m22(column2.z),
          m32(column2.w),
          m03(column3.x),
          m13(column3.y),
          m23(column3.z),
          m33(column3.w) {}

    /// Translation * rotation * scale: a point is scaled, then rotated, then moved.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) noexcept;
    /// Right-handed projection onto clip space [-1, 1]^3 looking down -z; fov is vertical, in degrees.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar) noexcept;
    /// Orthographic projection of the box onto clip space [-1, 1]^3 (looking down -z).
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear,
                           float zFar) noexcept;

    /// The inverse; the zero matrix when the determinant is zero.
    Matrix4x4 get_inverse() const noexcept;
    /// Rows and columns swapped.
    Matrix4x4 get_transpose() const noexcept;

    /// The full product with w, divided by w (a projection).
    Vector3 MultiplyPoint(const Vector3& point) const noexcept;
    /// The affine part only: rotation, scale and translation, no divide.
    Vector3 MultiplyPoint3x4(const Vector3& point) const noexcept;
    /// The upper 3x3 only: a direction, no translation.
    Vector3 MultiplyVector(const Vector3& vector) const noexcept;

    /// Column or row 0-3; any other index raises `IndexOutOfRangeError`.
    Vector4 GetColumn(int index) const;
    Vector4 GetRow(int index) const;
    void SetColumn(int index, const Vector4& column);

    /// Matrix product: (a * b) applied to v is a applied to (b applied to v).
    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) noexcept;
};

inline constexpr Matrix4x4 Matrix4x4::zero{};
inline constexpr Matrix4x4 Matrix4x4::identity{
    Vector4(1.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f), Vector4(0.0f, 0.0f, 1.0f, 0.0f),
    Vector4(0.0f, 0.0f, 0.0f, 1.0f)};

}  // namespace engine
