// Three-component float vector (positions, directions, scales, Euler angles in degrees).
#pragma once

#include "engine/math/Vector2.h"

namespace engine {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    static const Vector3 zero;
    static const Vector3 one;
    static const Vector3 up;
    static const Vector3 down;
    static const Vector3 left;
    static const Vector3 right;
    static const Vector3 forward;
    static const Vector3 back;

    /// All zero.
    constexpr Vector3() noexcept = default;
    /// From the three components.
    constexpr Vector3(float valueX, float valueY, float valueZ) noexcept : x(valueX), y(valueY), z(valueZ) {}
    /// z = 0.
    constexpr Vector3(float valueX, float valueY) noexcept : x(valueX), y(valueY) {}
    /// From a Vector2 with z = 0.
    constexpr Vector3(const Vector2& v) noexcept : x(v.x), y(v.y) {}
    /// Drops z.
    constexpr operator Vector2() const noexcept { return {x, y}; }

    /// Length (square root of the squared length).
    float get_magnitude() const noexcept;
    /// Squared length (no square root).
    float get_sqrMagnitude() const noexcept { return x * x + y * y + z * z; }
    /// Unit vector in the same direction; zero when the length is at most 1e-5.
    Vector3 get_normalized() const noexcept;
    /// Scales this vector to unit length, or sets it to zero when the length is at most 1e-5.
    void Normalize() noexcept;
    /// Exact component equality (NaN equals NaN, 0 equals -0).
    bool Equals(const Vector3& other) const noexcept;

    /// Sum of the component products.
    static float Dot(const Vector3& a, const Vector3& b) noexcept {
        return a.x * b.x + a.y * b.y + a.z * b.z;
    }
    /// Right-handed cross product a x b.
    static Vector3 Cross(const Vector3& a, const Vector3& b) noexcept {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    /// Length of a - b.
    static float Distance(const Vector3& a, const Vector3& b) noexcept;
    /// a + (b - a) * t with t clamped to [0, 1].
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) noexcept;
    /// a + (b - a) * t for any t.
    static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) noexcept;
    /// current moved toward target by at most maxDistanceDelta, never past it.
    static Vector3 MoveTowards(const Vector3& current, const Vector3& target,
                               float maxDistanceDelta) noexcept;
    /// Unsigned angle between the two directions in degrees, [0, 180]; 0 if either is (nearly) zero.
    static float Angle(const Vector3& from, const Vector3& to) noexcept;
    /// Component-wise product.
    static Vector3 Scale(const Vector3& a, const Vector3& b) noexcept {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    /// Component-wise smaller and larger values.
    static Vector3 Min(const Vector3& a, const Vector3& b) noexcept;
    static Vector3 Max(const Vector3& a, const Vector3& b) noexcept;

    /// Component-wise sum and difference, negation, scaling by a float.
    friend constexpr Vector3 operator+(const Vector3& a, const Vector3& b) noexcept {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend constexpr Vector3 operator-(const Vector3& a, const Vector3& b) noexcept {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend constexpr Vector3 operator-(const Vector3& a) noexcept { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3 operator*(const Vector3& a, float d) noexcept {
        return {a.x * d, a.y * d, a.z * d};
    }
    friend constexpr Vector3 operator*(float d, const Vector3& a) noexcept {
        return {a.x * d, a.y * d, a.z * d};
    }
    friend constexpr Vector3 operator/(const Vector3& a, float d) noexcept {
        return {a.x / d, a.y / d, a.z / d};
    }
    /// In-place forms of the operators.
    Vector3& operator+=(const Vector3& b) noexcept { return *this = *this + b; }
    Vector3& operator-=(const Vector3& b) noexcept { return *this = *this - b; }
    Vector3& operator*=(float d) noexcept { return *this = *this * d; }
    Vector3& operator/=(float d) noexcept { return *this = *this / d; }
    /// Approximate: squared distance below 1e-10.
    friend bool operator==(const Vector3& a, const Vector3& b) noexcept {
        return (a - b).get_sqrMagnitude() < 1e-10f;
    }
};

inline constexpr Vector3 Vector3::zero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::one{1.0f, 1.0f, 1.0f};
inline constexpr Vector3 Vector3::up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Vector3::down{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 Vector3::left{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Vector3::forward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 Vector3::back{0.0f, 0.0f, -1.0f};

}  // namespace engine
