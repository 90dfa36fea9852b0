// Mathf: every intermediate is a float except inside the trigonometric kernels.
#include "engine/math/Mathf.h"

#include <cmath>

#include "engine/base/Arithmetic.h"
#include "engine/math/DetMath.h"

namespace engine {

// Supplies scalar helpers for rounding, wrapping, interpolation and trigonometry. The
// trigonometric calls widen the float, evaluate in detmath and round back once. The interpolation
// and angle functions build on Clamp01 and Repeat, and Repeat in turn on Floor and Clamp. Nothing
// is stored between calls, so they may be made in any order.
float Mathf::Sin(float f) noexcept {
    return static_cast<float>(detmath::Sin(f));
}
float Mathf::Cos(float f) noexcept {
    return static_cast<float>(detmath::Cos(f));
}
float Mathf::Tan(float f) noexcept {
    return static_cast<float>(detmath::Tan(f));
}
float Mathf::Asin(float f) noexcept {
    return static_cast<float>(detmath::Asin(f));
}
float Mathf::Acos(float f) noexcept {
    return static_cast<float>(detmath::Acos(f));
}
float Mathf::Atan(float f) noexcept {
    return static_cast<float>(detmath::Atan(f));
}
float Mathf::Atan2(float y, float x) noexcept {
    return static_cast<float>(detmath::Atan2(y, x));
}

float Mathf::Sqrt(float f) noexcept {
    // A correctly rounded square root: the same in float and in double-then-float.
    return std::sqrt(f);
}
float Mathf::Pow(float f, float p) noexcept {
    return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p)));
}
float Mathf::Abs(float f) noexcept {
    return std::fabs(f);
}
int32_t Mathf::Abs(int32_t value) noexcept {
    return WrapAbs(value);
}

float Mathf::Clamp(float value, float min, float max) noexcept {
    if (value < min) {
        return min;
    }
    if (value > max) {
        return max;
    }
    return value;
}
int32_t Mathf::Clamp(int32_t value, int32_t min, int32_t max) noexcept {
    if (value < min) {
        return min;
    }
    if (value > max) {
        return max;
    }
    return value;
}
float Mathf::Clamp01(float value) noexcept {
    if (value < 0.0f) {
        return 0.0f;
    }
    if (value > 1.0f) {
        return 1.0f;
    }
    return value;
}

float Mathf::Lerp(float a, float b, float t) noexcept {
    return a + (b - a) * Clamp01(t);
}
float Mathf::LerpUnclamped(float a, float b, float t) noexcept {
    return a + (b - a) * t;
}
float Mathf::LerpAngle(float a, float b, float t) noexcept {
    // Repeat gives the upward turn in [0, 360]; beyond 180 the way back is shorter. From 350 to
    // 10, b - a is -340, Repeat makes it 20, and half of that added to 350 gives 360.
    float delta = Repeat(b - a, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    return a + delta * Clamp01(t);
}
float Mathf::InverseLerp(float a, float b, float value) noexcept {
    // Equal ends would divide by zero. Reversed ends work: a = 10, b = 0, value = 3 gives -7 / -10
    // = 0.7.
    if (a == b) {
        return 0.0f;
    }
    return Clamp01((value - a) / (b - a));
}
float Mathf::MoveTowards(float current, float target, float maxDelta) noexcept {
    // Landing on the target here prevents overshoot: from 0 to 10 in steps of 3 the values are 3,
    // 6, 9, 10.
    if (Abs(target - current) <= maxDelta) {
        return target;
    }
    return current + Sign(target - current) * maxDelta;
}
float Mathf::DeltaAngle(float current, float target) noexcept {
    float delta = Repeat(target - current, 360.0f);
    // Exactly 180 is kept, so a half turn comes out as +180 in both directions.
    if (delta > 180.0f) {
        delta -= 360.0f;
    }
    return delta;
}
float Mathf::Repeat(float t, float length) noexcept {
    // Floor rounds toward negative infinity, so negative t wraps upward: -30 with length 360 gives
    // -30 + 360 = 330. Clamp holds rounding errors inside the range; a tiny negative t can return
    // length itself.
    return Clamp(t - Floor(t / length) * length, 0.0f, length);
}

float Mathf::Floor(float f) noexcept {
    return std::floor(f);
}
float Mathf::Ceil(float f) noexcept {
    return std::ceil(f);
}
float Mathf::Round(float f) noexcept {
    // Independent of the floating-point rounding mode: floor is exact, and so is f - floor(f).
    if (!std::isfinite(f)) {
        return f;
    }
    const float lower = std::floor(f);
    const float fraction = f - lower;
    if (fraction > 0.5f) {
        return lower + 1.0f;
    }
    if (fraction < 0.5f) {
        return lower;
    }
    // Only exact halves get here. An integral half means lower is even: 2.5 stays at 2, while 3.5
    // has half = 1.5 and goes up to 4.
    const float half = lower * 0.5f;
    return std::floor(half) == half ? lower : lower + 1.0f;
}
int32_t Mathf::FloorToInt(float f) noexcept {
    return FloorToInt32(f);
}
int32_t Mathf::CeilToInt(float f) noexcept {
    return CeilToInt32(f);
}
int32_t Mathf::RoundToInt(float f) noexcept {
    return TruncToInt32(Round(f));
}
bool Mathf::SameValue(float a, float b) noexcept {
    return a == b || (std::isnan(a) && std::isnan(b));
}
bool Mathf::Approximately(float a, float b) noexcept {
    // The comparison is strict, so the Epsilon term is what lets 0 match 0.
    return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}
double Mathf::IEEERemainder(double x, double y) noexcept {
    return std::remainder(x, y);
}

}  // namespace engine
