// Unit quaternion rotations; Euler angles in degrees, applied about z, then x, then y.
#pragma once

#include "engine/math/Vector3.h"

namespace engine {

struct Quaternion {
    // All zero by default, as a default-initialized value in the runtime; use `identity` for no rotation.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    static const Quaternion identity;

    /// All zero (not a rotation).
    constexpr Quaternion() noexcept = default;
    /// From the four components, taken as they are.
    constexpr Quaternion(float valueX, float valueY, float valueZ, float valueW) noexcept
        : x(valueX), y(valueY), z(valueZ), w(valueW) {}

    /// Rotation by z degrees about z, then x about x, then y about y. Half angles go through the
    /// degree sine, so Euler(0, 180, 0) is exactly (0, 1, 0, 0).
    static Quaternion Euler(float x, float y, float z) noexcept;
    /// Euler(euler.x, euler.y, euler.z).
    static Quaternion Euler(const Vector3& euler) noexcept { return Euler(euler.x, euler.y, euler.z); }
    /// Euler angles in degrees, each in [0, 360); x stays within [-90, 90] (mod 360), so a rotation
    /// made with x = 100 reads back as (80, 180, 180). Exact at multiples of 90 degrees.
    Vector3 get_eulerAngles() const noexcept;
    /// Replaces the rotation with Euler(value).
    void set_eulerAngles(const Vector3& value) noexcept { *this = Euler(value); }

    /// Rotation by `angle` degrees about `axis` (normalized here); identity for a (nearly) zero axis.
    static Quaternion AngleAxis(float angle, const Vector3& axis) noexcept;
    /// The shortest rotation turning direction `from` into direction `to`; identity for zero vectors.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to) noexcept;
    /// Rotation whose forward (z) axis is `forward` and whose up (y) axis lies in the plane of `forward`
    /// and `upwards`; identity for a zero forward; upwards parallel to forward falls back to the
    /// shortest turn from +z.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up) noexcept;
    /// The opposite rotation of a unit quaternion (its conjugate).
    static Quaternion Inverse(const Quaternion& rotation) noexcept {
        return {-rotation.x, -rotation.y, -rotation.z, rotation.w};
    }
    /// Angle between two rotations in degrees, [0, 180].
    static float Angle(const Quaternion& a, const Quaternion& b) noexcept;
    /// Four-component dot product; +-1 for the same rotation.
    static float Dot(const Quaternion& a, const Quaternion& b) noexcept {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    /// Unit-length copy; identity for the zero quaternion.
    static Quaternion Normalize(const Quaternion& q) noexcept;
    /// Normalizes in place, or becomes identity when zero.
    void Normalize() noexcept { *this = Normalize(*this); }
    /// Normalize(*this).
    Quaternion get_normalized() const noexcept { return Normalize(*this); }
    /// Exact component equality (NaN equals NaN, 0 equals -0).
    bool Equals(const Quaternion& other) const noexcept;

    /// Rotation b followed by rotation a.
    friend Quaternion operator*(const Quaternion& a, const Quaternion& b) noexcept;
    /// `point` rotated by `rotation`.
    friend Vector3 operator*(const Quaternion& rotation, const Vector3& point) noexcept;
    /// Approximate: the rotations' dot product above 0.999999.
    friend bool operator==(const Quaternion& a, const Quaternion& b) noexcept {
        return Dot(a, b) > 0.999999f;
    }
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

}  // namespace engine
