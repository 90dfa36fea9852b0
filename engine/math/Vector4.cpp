// Vector4 operations that need a square root or a branch.
#include "engine/math/Vector4.h"

#include "engine/math/Mathf.h"

namespace engine {

float Vector4::get_magnitude() const noexcept {
    // w counts like the other components, so (0, 0, 0, 1) has length 1.
    return Mathf::Sqrt(get_sqrMagnitude());
}

Vector4 Vector4::get_normalized() const noexcept {
    Vector4 v = *this;
    v.Normalize();
    return v;
}

void Vector4::Normalize() noexcept {
    // All four components are divided by the length, w included: (3, 0, 0, 4) becomes (0.6, 0, 0,
    // 0.8). This is not a perspective divide by w.
    const float length = get_magnitude();
    *this = length > 1e-5f ? *this / length : zero;
}

bool Vector4::Equals(const Vector4& other) const noexcept {
    return Mathf::SameValue(x, other.x) && Mathf::SameValue(y, other.y) && Mathf::SameValue(z, other.z) &&
           Mathf::SameValue(w, other.w);
}

float Vector4::Distance(const Vector4& a, const Vector4& b) noexcept {
    // Points that differ only in w are still apart: w = 1 against w = 3 gives 2.
    return (a - b).get_magnitude();
}

Vector4 Vector4::Lerp(const Vector4& a, const Vector4& b, float t) noexcept {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector4 Vector4::LerpUnclamped(const Vector4& a, const Vector4& b, float t) noexcept {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

Vector4 Vector4::MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) noexcept {
    const Vector4 delta = target - current;
    const float sqrDistance = delta.get_sqrMagnitude();
    // The zero test protects the division by distance below. The sign test keeps a negative step
    // from being taken as long enough to arrive once it is squared.
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    const float distance = Mathf::Sqrt(sqrDistance);
    // The step is shared over the four axes in proportion to delta. From zero to (1, 1, 1, 1),
    // distance is 2, so a step of 1 gives 0.5 in each component.
    return {
        current.x + delta.x / distance * maxDistanceDelta, current.y + delta.y / distance * maxDistanceDelta,
        current.z + delta.z / distance * maxDistanceDelta, current.w + delta.w / distance * maxDistanceDelta};
}

Vector4 Vector4::Min(const Vector4& a, const Vector4& b) noexcept {
    // Each component is chosen separately, so the result can mix both inputs.
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
}

Vector4 Vector4::Max(const Vector4& a, const Vector4& b) noexcept {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
}

}  // namespace engine
