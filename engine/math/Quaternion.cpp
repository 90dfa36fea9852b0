// Quaternion construction, composition and read-back.
#include "engine/math/Quaternion.h"

#include <cmath>

#include "engine/math/DetMath.h"
#include "engine/math/Mathf.h"

namespace engine {
namespace {

// Builds rotations from Euler angles, an axis and angle, or directions, and reads them back in
// degrees. Sines, cosines and arc tangents come from detmath in double. LookRotation normally goes
// through FromBasis but falls back to FromToRotation, which itself uses AngleAxis for opposite
// directions; inputs without a usable direction end in identity. The operators expect unit
// quaternions and do not normalize.
constexpr double kRadToDeg = 57.295779513082320876798;  // 180 / pi: pi itself maps to exactly 180

// Maps an Atan2 result into [0, 360). One correction is enough because the input is never more
// than half a turn either way.
float WrapDegrees(double radians) noexcept {
    float degrees = static_cast<float>(radians * kRadToDeg);
    if (degrees < 0.0f) {
        degrees += 360.0f;
    }
    // Must follow the addition: a tiny negative angle plus 360 rounds to exactly 360, which
    // becomes 0 here.
    if (degrees >= 360.0f) {
        degrees -= 360.0f;
    }
    return degrees + 0.0f;  // no -0
}

// The rotation with the orthonormal columns right, up, forward.
Quaternion FromBasis(const Vector3& right, const Vector3& up, const Vector3& forward) noexcept {
    const float m00 = right.x, m10 = right.y, m20 = right.z;
    const float m01 = up.x, m11 = up.y, m21 = up.z;
    const float m02 = forward.x, m12 = forward.y, m22 = forward.z;
    // For a rotation matrix the trace is 4w² - 1, so a positive trace means w is large enough to
    // divide by.
    const float trace = m00 + m11 + m22;
    // Take the square root of the largest of the four candidates to keep the division well conditioned.
    if (trace > 0.0f) {
        // s is 4w, and m21 - m12 is 4wx, so the quotient is x. The identity has trace 3, giving s
        // = 4 and w = 1.
        const float s = Mathf::Sqrt(trace + 1.0f) * 2.0f;
        return Quaternion::Normalize({(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s});
    }
    // Here x is the largest component and s is 4x. A half turn about x has the diagonal 1, -1, -1,
    // so s = 4 and x = 1.
    if (m00 > m11 && m00 > m22) {
        const float s = Mathf::Sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        return Quaternion::Normalize({0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s});
    }
    if (m11 > m22) {
        const float s = Mathf::Sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        return Quaternion::Normalize({(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s});
    }
    const float s = Mathf::Sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    return Quaternion::Normalize({(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s});
}

}  // namespace

Quaternion Quaternion::Euler(float x, float y, float z) noexcept {
    // A quaternion holds the sine and cosine of half the angle. SinDeg and CosDeg are exact at
    // multiples of 90, so Euler(0, 180, 0) is exactly (0, 1, 0, 0).
    const float hx = x * 0.5f;
    const float hy = y * 0.5f;
    const float hz = z * 0.5f;
    const float sx = static_cast<float>(detmath::SinDeg(hx));
    const float cx = static_cast<float>(detmath::CosDeg(hx));
    const float sy = static_cast<float>(detmath::SinDeg(hy));
    const float cy = static_cast<float>(detmath::CosDeg(hy));
    const float sz = static_cast<float>(detmath::SinDeg(hz));
    const float cz = static_cast<float>(detmath::CosDeg(hz));
    // (about y) * (about x) * (about z), expanded.
    return {cy * sx * cz + sy * cx * sz, sy * cx * cz - cy * sx * sz, cy * cx * sz - sy * sx * cz,
            cy * cx * cz + sy * sx * sz};
}

Vector3 Quaternion::get_eulerAngles() const noexcept {
    // In double: products of float components are exact there, and the formulas below stay valid for
    // a quaternion that is not quite unit length.
    const double qx = x, qy = y, qz = z, qw = w;
    const double xx = qx * qx, yy = qy * qy, zz = qz * qz, ww = qw * qw;
    // The squared length. The sine and cosine terms below all carry this factor, which cancels
    // inside Atan2; the threshold on cosX has to be scaled by it explicitly.
    const double norm = ww + xx + yy + zz;
    const double sinX = 2.0 * (qw * qx - qy * qz);
    const double m10 = 2.0 * (qx * qy + qw * qz);
    const double m11 = ww - xx + yy - zz;
    // A root is never negative, so x lies within 90 degrees of level before wrapping. Euler(100,
    // 0, 0) therefore reads back as about (80, 180, 180), the same rotation.
    const double cosX = std::sqrt(m10 * m10 + m11 * m11);
    const double ex = detmath::Atan2(sinX, cosX);
    double ey = 0.0;
    double ez = 0.0;
    // Near the poles both arguments of each Atan2 in this branch shrink toward zero and the angles
    // would be rounding noise. Euler(90, 30, 10) takes the other branch and reads back as about
    // (90, 20, 0).
    if (cosX > 1e-6 * norm) {
        ey = detmath::Atan2(2.0 * (qx * qz + qw * qy), ww - xx - yy + zz);
        ez = detmath::Atan2(m10, m11);
    } else {
        // Pointing straight up or down only y - z (or y + z) is defined: put it all in y.
        ey = detmath::Atan2(2.0 * (qw * qy - qx * qz), ww + xx - yy - zz);
    }
    return {WrapDegrees(ex), WrapDegrees(ey), WrapDegrees(ez)};
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) noexcept {
    const Vector3 n = axis.get_normalized();
    // A zero axis gives no direction to turn about.
    if (n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) {
        return identity;
    }
    // At 360 degrees the half is 180, giving w = -1: the negated identity, which is the same
    // rotation.
    const float half = angle * 0.5f;
    const float s = static_cast<float>(detmath::SinDeg(half));
    const float c = static_cast<float>(detmath::CosDeg(half));
    return {n.x * s, n.y * s, n.z * s, c};
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) noexcept {
    const Vector3 f = from.get_normalized();
    const Vector3 t = to.get_normalized();
    if (f.get_sqrMagnitude() == 0.0f || t.get_sqrMagnitude() == 0.0f) {
        return identity;
    }
    const float d = Vector3::Dot(f, t);
    // Near -1 both the cross product and 1 + d vanish, so the construction below would divide by
    // almost zero.
    if (d < -0.999999f) {
        // Opposite directions: half a turn about any axis perpendicular to `from`.
        Vector3 axis = Vector3::Cross(Vector3::right, f);
        // `from` lies almost along the x axis, so its cross product with right is too short to
        // give a direction. AngleAxis normalizes whichever axis is chosen.
        if (axis.get_sqrMagnitude() < 1e-6f) {
            axis = Vector3::Cross(Vector3::up, f);
        }
        return AngleAxis(180.0f, axis);
    }
    // The half-way construction: (f x t, 1 + f.t) normalized, without trigonometry.
    const Vector3 c = Vector3::Cross(f, t);
    // s is the length of (f x t, 1 + d), and s / 2 equals (1 + d) / s. For perpendicular
    // directions d = 0, s is about 1.414 and w about 0.707, the cosine of 45 degrees.
    const float s = Mathf::Sqrt((1.0f + d) * 2.0f);
    return Normalize({c.x / s, c.y / s, c.z / s, s * 0.5f});
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) noexcept {
    const Vector3 f = forward.get_normalized();
    if (f.get_sqrMagnitude() == 0.0f) {
        return identity;
    }
    const Vector3 r = Vector3::Cross(upwards, f).get_normalized();
    // `upwards` is zero or parallel to the view direction, so it cannot fix the roll; the shortest
    // turn is used instead.
    if (r.get_sqrMagnitude() == 0.0f) {
        return FromToRotation(Vector3::forward, f);
    }
    // Already unit length, as f and r are perpendicular units. It replaces `upwards`, which need
    // not be perpendicular to f.
    const Vector3 u = Vector3::Cross(f, r);
    return FromBasis(r, u, f);
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) noexcept {
    // q and -q are the same rotation, so the sign is dropped, which keeps the result within 180
    // degrees. The cap stops a dot product rounded above 1 from making Acos return NaN.
    const float d = Mathf::Min(Mathf::Abs(Dot(a, b)), 1.0f);
    // Angles below about 0.16 degrees read as 0.
    if (d > 0.999999f) {
        return 0.0f;
    }
    return Mathf::Acos(d) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::Normalize(const Quaternion& q) noexcept {
    const float length = Mathf::Sqrt(Dot(q, q));
    // Epsilon is the smallest positive float, so this is true only for a length of exactly 0,
    // including when the squares underflow.
    if (length < Mathf::Epsilon) {
        return identity;
    }
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

bool Quaternion::Equals(const Quaternion& other) const noexcept {
    // Compares components, not rotations: q and -q differ here although Angle gives 0 for them at
    // unit length.
    return Mathf::SameValue(x, other.x) && Mathf::SameValue(y, other.y) && Mathf::SameValue(z, other.z) &&
           Mathf::SameValue(w, other.w);
}

Quaternion operator*(const Quaternion& a, const Quaternion& b) noexcept {
    // Order matters: a * b turns a point by b first, then by a.
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Vector3 operator*(const Quaternion& rotation, const Vector3& point) noexcept {
    // The rotation matrix of Matrix4x4::TRS, applied to the point.
    const float x2 = rotation.x * 2.0f, y2 = rotation.y * 2.0f, z2 = rotation.z * 2.0f;
    // A quarter turn about z has zz and wz of about 1, so (1, 0, 0) goes to about (0, 1, 0). Keep
    // these terms in step with TRS so both rotate alike.
    const float xx = rotation.x * x2, yy = rotation.y * y2, zz = rotation.z * z2;
    const float xy = rotation.x * y2, xz = rotation.x * z2, yz = rotation.y * z2;
    const float wx = rotation.w * x2, wy = rotation.w * y2, wz = rotation.w * z2;
    return {(1.0f - (yy + zz)) * point.x + (xy - wz) * point.y + (xz + wy) * point.z,
            (xy + wz) * point.x + (1.0f - (xx + zz)) * point.y + (yz - wx) * point.z,
            (xz - wy) * point.x + (yz + wx) * point.y + (1.0f - (xx + yy)) * point.z};
}

}  // namespace engine
