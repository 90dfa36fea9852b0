// Four-component float vector (homogeneous points, matrix columns and rows).
#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    static const Vector4 zero;
    static const Vector4 one;

    /// All zero.
    constexpr Vector4() noexcept = default;
    /// From the four components.
    constexpr Vector4(float valueX, float valueY, float valueZ, float valueW) noexcept
        : x(valueX), y(valueY), z(valueZ), w(valueW) {}
    /// w = 0.
    constexpr Vector4(float valueX, float valueY, float valueZ) noexcept : x(valueX), y(valueY), z(valueZ) {}
    /// From a Vector3 with w = 0, or a Vector2 with z = w = 0.
    constexpr Vector4(const Vector3& v) noexcept : x(v.x), y(v.y), z(v.z) {}
    constexpr Vector4(const Vector2& v) noexcept : x(v.x), y(v.y) {}
    /// Drops w (and z).
    constexpr operator Vector3() const noexcept { return {x, y, z}; }
    constexpr operator Vector2() const noexcept { return {x, y}; }

    /// Length (square root of the squared length).
    float get_magnitude() const noexcept;
    /// Squared length (no square root).
    float get_sqrMagnitude() const noexcept { return x * x + y * y + z * z + w * w; }
    /// Unit vector in the same direction; zero when the length is at most 1e-5.
    Vector4 get_normalized() const noexcept;
    /// Scales this vector to unit length, or sets it to zero when the length is at most 1e-5.
    void Normalize() noexcept;
    /// Exact component equality (NaN equals NaN, 0 equals -0).
    bool Equals(const Vector4& other) const noexcept;

    /// Sum of the component products.
    static float Dot(const Vector4& a, const Vector4& b) noexcept {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    /// Length of a - b.
    static float Distance(const Vector4& a, const Vector4& b) noexcept;
    /// a + (b - a) * t with t clamped to [0, 1].
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t) noexcept;
    /// a + (b - a) * t for any t.
    static Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) noexcept;
    /// current moved toward target by at most maxDistanceDelta, never past it.
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target,
                               float maxDistanceDelta) noexcept;
    /// Component-wise product.
    static Vector4 Scale(const Vector4& a, const Vector4& b) noexcept {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    /// Component-wise smaller and larger values.
    static Vector4 Min(const Vector4& a, const Vector4& b) noexcept;
    static Vector4 Max(const Vector4& a, const Vector4& b) noexcept;

    /// Component-wise sum and difference, negation, scaling by a float.
    friend constexpr Vector4 operator+(const Vector4& a, const Vector4& b) noexcept {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    friend constexpr Vector4 operator-(const Vector4& a, const Vector4& b) noexcept {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    friend constexpr Vector4 operator-(const Vector4& a) noexcept { return {-a.x, -a.y, -a.z, -a.w}; }
    friend constexpr Vector4 operator*(const Vector4& a, float d) noexcept {
        return {a.x * d, a.y * d, a.z * d, a.w * d};
    }
    friend constexpr Vector4 operator*(float d, const Vector4& a) noexcept {
        return {a.x * d, a.y * d, a.z * d, a.w * d};
    }
    friend constexpr Vector4 operator/(const Vector4& a, float d) noexcept {
        return {a.x / d, a.y / d, a.z / d, a.w / d};
    }
    /// In-place forms of the operators.
    Vector4& operator+=(const Vector4& b) noexcept { return *this = *this + b; }
    Vector4& operator-=(const Vector4& b) noexcept { return *this = *this - b; }
    Vector4& operator*=(float d) noexcept { return *this = *this * d; }
    Vector4& operator/=(float d) noexcept { return *this = *this / d; }
    /// Approximate: squared distance below 1e-10.
    friend bool operator==(const Vector4& a, const Vector4& b) noexcept {
        return (a - b).get_sqrMagnitude() < 1e-10f;
    }
};

inline constexpr Vector4 Vector4::zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Vector4 Vector4::one{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace engine
