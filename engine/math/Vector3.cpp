// Vector3 operations that need a square root, trigonometry or a branch.
#include "engine/math/Vector3.h"

#include "engine/math/Mathf.h"

namespace engine {

float Vector3::get_magnitude() const noexcept {
    return Mathf::Sqrt(get_sqrMagnitude());
}

Vector3 Vector3::get_normalized() const noexcept {
    // The copy takes the in-place change, so this vector keeps its length.
    Vector3 v = *this;
    v.Normalize();
    return v;
}

void Vector3::Normalize() noexcept {
    // The length is taken once, before any component changes. (0, 3, 4) has length 5 and becomes
    // (0, 0.6, 0.8).
    const float length = get_magnitude();
    *this = length > 1e-5f ? *this / length : zero;
}

bool Vector3::Equals(const Vector3& other) const noexcept {
    return Mathf::SameValue(x, other.x) && Mathf::SameValue(y, other.y) && Mathf::SameValue(z, other.z);
}

float Vector3::Distance(const Vector3& a, const Vector3& b) noexcept {
    return (a - b).get_magnitude();
}

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) noexcept {
    // Clamping first means a t of 1.5 gives the same result as 1, and -2 the same as 0.
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::LerpUnclamped(const Vector3& a, const Vector3& b, float t) noexcept {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) noexcept {
    const Vector3 delta = target - current;
    const float sqrDistance = delta.get_sqrMagnitude();
    // Comparing squares settles the arrival case without a square root. A negative step skips that
    // comparison, since its square would look like a forward step, but coinciding points still
    // return the target whatever the step.
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    const float distance = Mathf::Sqrt(sqrDistance);
    // Dividing delta by distance gives the unit direction. From the origin to (2, 3, 6), distance
    // is 7, so a step of 3.5 ends at (1, 1.5, 3).
    return {current.x + delta.x / distance * maxDistanceDelta,
            current.y + delta.y / distance * maxDistanceDelta,
            current.z + delta.z / distance * maxDistanceDelta};
}

float Vector3::Angle(const Vector3& from, const Vector3& to) noexcept {
    // One square root of the product replaces two separate lengths: squared lengths 4 and 9 give
    // 6.
    const float denominator = Mathf::Sqrt(from.get_sqrMagnitude() * to.get_sqrMagnitude());
    if (denominator < 1e-15f) {
        return 0.0f;
    }
    // Without the clamp, nearly parallel vectors could yield NaN through rounding.
    const float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return Mathf::Acos(cosine) * Mathf::Rad2Deg;
}

Vector3 Vector3::Min(const Vector3& a, const Vector3& b) noexcept {
    // The result may equal neither input: (1, 5, 2) and (3, 4, 2) give (1, 4, 2).
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
}

Vector3 Vector3::Max(const Vector3& a, const Vector3& b) noexcept {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
}

}  // namespace engine
