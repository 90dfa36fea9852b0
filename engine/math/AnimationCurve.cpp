// Curve evaluation in a fixed float order, so every build computes the same bits.
#include "engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {
namespace {

// NaN times sort after everything else, so the comparison stays a strict weak order.
bool TimeLess(const Keyframe& a, const Keyframe& b) noexcept {
    const bool aNaN = std::isnan(a.time);
    const bool bNaN = std::isnan(b.time);
    if (aNaN || bNaN) {
        // This is true only when b alone is NaN, so two NaN times count as equivalent and a stable
        // sort leaves them in their given order.
        return !aNaN && bNaN;
    }
    return a.time < b.time;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    set_keys(std::move(keys));
}

void AnimationCurve::set_keys(std::vector<Keyframe> value) {
    // Evaluate's binary search and AddKey's choice of position both depend on this order. Sorting
    // the parameter before the move leaves the current keys in place until the new ones are ready.
    std::stable_sort(value.begin(), value.end(), TimeLess);
    keyframes = std::move(value);
}

int32_t AnimationCurve::AddKey(float time, float value) {
    // The other overload inserts the key with flat tangents and rejects a duplicate time, so
    // neither time difference below can be zero.
    const int32_t index = AddKey(Keyframe(time, value));
    if (index < 0) {
        return index;
    }
    const size_t i = static_cast<size_t>(index);
    if (i > 0 && i + 1 < keyframes.size()) {
        const Keyframe& before = keyframes[i - 1];
        const Keyframe& after = keyframes[i + 1];
        const float slopeIn = (value - before.value) / (time - before.time);
        const float slopeOut = (after.value - value) / (after.time - time);
        // With neighbours (0, 0) and (2, 4), adding value 1 at time 1 gives slopes 1 and 3, so
        // both tangents become 2.
        const float tangent = (slopeIn + slopeOut) * 0.5f;
        keyframes[i].inTangent = tangent;
        keyframes[i].outTangent = tangent;
    }
    return index;
}

int32_t AnimationCurve::AddKey(const Keyframe& key) {
    size_t index = 0;
    for (const Keyframe& k : keyframes) {
        if (k.time == key.time) {
            return -1;
        }
        // Counting the keys that sort earlier gives the insertion position: among times 1, 3, 5 a
        // key at 4 gets index 2.
        if (TimeLess(k, key)) {
            index++;
        }
    }
    keyframes.insert(keyframes.begin() + static_cast<std::ptrdiff_t>(index), key);
    return static_cast<int32_t>(index);
}

float AnimationCurve::Evaluate(float time) const noexcept {
    const size_t count = keyframes.size();
    if (count == 0) {
        return 0.0f;
    }
    // The negated comparison also catches a NaN time, which therefore yields the first key's
    // value.
    if (count == 1 || !(time > keyframes.front().time)) {
        return keyframes.front().value;
    }
    if (time >= keyframes.back().time) {
        return keyframes.back().value;
    }
    // The segment with k0.time <= time < k1.time.
    size_t lo = 0;
    size_t hi = count - 1;
    // Keys sharing a time are passed over together: with times 0, 1, 1, 2 and time 1, lo ends on
    // the second key at 1, so dt is not zero.
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (keyframes[mid].time <= time) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    const Keyframe& k0 = keyframes[lo];
    const Keyframe& k1 = keyframes[hi];
    // This must come before the arithmetic, where an infinite slope times a zero weight would give
    // NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) {
        return k0.value;
    }
    const float dt = k1.time - k0.time;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Slopes are per time unit while s runs from 0 to 1, so they are scaled by the segment's
    // length.
    const float m0 = k0.outTangent * dt;
    const float m1 = k1.inTangent * dt;
    // At s = 0.5 the four weights are 0.5, 0.125, 0.5 and -0.125.
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * m0 + h01 * k1.value + h11 * m1;
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) {
        return AnimationCurve({Keyframe(timeStart, valueStart)});
    }
    return AnimationCurve(
        {Keyframe(timeStart, valueStart, 0.0f, 0.0f), Keyframe(timeEnd, valueEnd, 0.0f, 0.0f)});
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    if (timeStart == timeEnd) {
        return AnimationCurve({Keyframe(timeStart, valueStart)});
    }
    // From (0, 0) to (2, 4) the tangent is 2, and using it at both inner ends makes the cubic
    // collapse to the straight line.
    const float tangent = (valueEnd - valueStart) / (timeEnd - timeStart);
    return AnimationCurve(
        {Keyframe(timeStart, valueStart, 0.0f, tangent), Keyframe(timeEnd, valueEnd, tangent, 0.0f)});
}

}  // namespace engine
