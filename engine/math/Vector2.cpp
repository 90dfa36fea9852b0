// Vector2 operations that need a square root, trigonometry or a branch.
#include "engine/math/Vector2.h"

#include "engine/math/Mathf.h"

namespace engine {

float Vector2::get_magnitude() const noexcept {
    return Mathf::Sqrt(get_sqrMagnitude());
}

Vector2 Vector2::get_normalized() const noexcept {
    // Normalizes a copy, so both forms share one cutoff for tiny lengths.
    Vector2 v = *this;
    v.Normalize();
    return v;
}

void Vector2::Normalize() noexcept {
    // A NaN length also fails the comparison below and gives zero.
    const float length = get_magnitude();
    *this = length > 1e-5f ? *this / length : zero;
}

bool Vector2::Equals(const Vector2& other) const noexcept {
    return Mathf::SameValue(x, other.x) && Mathf::SameValue(y, other.y);
}

float Vector2::Distance(const Vector2& a, const Vector2& b) noexcept {
    return (a - b).get_magnitude();
}

Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, float t) noexcept {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector2 Vector2::LerpUnclamped(const Vector2& a, const Vector2& b, float t) noexcept {
    // A t outside [0, 1] extrapolates: from 10 to 20, t = 1.5 gives 25.
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) noexcept {
    const Vector2 delta = target - current;
    const float sqrDistance = delta.get_sqrMagnitude();
    // Equal points return here, which keeps 0 / 0 out of the division below. The sign test is
    // needed because squaring drops the sign: a step of -5 would otherwise count as reaching a
    // target 3 away.
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    const float distance = Mathf::Sqrt(sqrDistance);
    // From (0, 0) to (3, 4) with a step of 2, distance is 5 and the result (1.2, 1.6). A negative
    // step moves away from the target.
    return {current.x + delta.x / distance * maxDistanceDelta,
            current.y + delta.y / distance * maxDistanceDelta};
}

float Vector2::Angle(const Vector2& from, const Vector2& to) noexcept {
    const float denominator = Mathf::Sqrt(from.get_sqrMagnitude() * to.get_sqrMagnitude());
    if (denominator < 1e-15f) {
        return 0.0f;
    }
    // Rounding can push the quotient just past 1 or -1, where the arc cosine is undefined.
    const float cosine = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return Mathf::Acos(cosine) * Mathf::Rad2Deg;
}

Vector2 Vector2::Min(const Vector2& a, const Vector2& b) noexcept {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
}

Vector2 Vector2::Max(const Vector2& a, const Vector2& b) noexcept {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
}

}  // namespace engine
