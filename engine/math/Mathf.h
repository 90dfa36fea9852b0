// Float helpers with one evaluation order on every build; trigonometry goes through detmath.
#pragma once

#include <cstdint>
#include <limits>

namespace engine {

class Mathf final {
public:
    /// pi rounded to float, and the infinities.
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
    /// The smallest positive float (a denormal), 1.401298e-45.
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
    static constexpr float Deg2Rad = 0.017453292f;
    static constexpr float Rad2Deg = 57.29578f;

    /// Trigonometry in radians: the float argument is widened, evaluated in double, rounded back.
    static float Sin(float f) noexcept;
    static float Cos(float f) noexcept;
    static float Tan(float f) noexcept;
    /// Arc functions return radians; Asin/Acos of values outside [-1, 1] give NaN.
    static float Asin(float f) noexcept;
    static float Acos(float f) noexcept;
    static float Atan(float f) noexcept;
    static float Atan2(float y, float x) noexcept;

    /// Square root (NaN for negative input).
    static float Sqrt(float f) noexcept;
    /// f raised to p, computed in double and rounded.
    static float Pow(float f, float p) noexcept;
    /// Magnitude (-0 gives 0).
    static float Abs(float f) noexcept;
    /// |INT_MIN| stays INT_MIN.
    static int32_t Abs(int32_t value) noexcept;
    /// a < b ? a : b, so b when either is NaN.
    static float Min(float a, float b) noexcept { return a < b ? a : b; }
    static int32_t Min(int32_t a, int32_t b) noexcept { return a < b ? a : b; }
    /// a > b ? a : b, so b when either is NaN.
    static float Max(float a, float b) noexcept { return a > b ? a : b; }
    static int32_t Max(int32_t a, int32_t b) noexcept { return a > b ? a : b; }
    /// 1 for zero and positive values, -1 for negative ones (and NaN).
    static float Sign(float f) noexcept { return f >= 0.0f ? 1.0f : -1.0f; }

    /// Raises `value` to `min`, else lowers it to `max`; the lower bound is tested first, so
    /// Clamp(5, 10, 0) is 10. NaN passes through.
    static float Clamp(float value, float min, float max) noexcept;
    static int32_t Clamp(int32_t value, int32_t min, int32_t max) noexcept;
    /// Clamp(value, 0, 1).
    static float Clamp01(float value) noexcept;

    /// a + (b - a) * t with t clamped to [0, 1].
    static float Lerp(float a, float b, float t) noexcept;
    /// a + (b - a) * t.
    static float LerpUnclamped(float a, float b, float t) noexcept;
    /// Lerp in degrees along the shorter way; the result is not wrapped (350 to 10 at 0.5 is 360).
    static float LerpAngle(float a, float b, float t) noexcept;
    /// Where `value` lies between a and b, clamped to [0, 1]; 0 when a == b.
    static float InverseLerp(float a, float b, float value) noexcept;
    /// current moved toward target by at most maxDelta (a negative maxDelta moves away).
    static float MoveTowards(float current, float target, float maxDelta) noexcept;
    /// Shortest signed difference target - current in degrees, in [-180, 180].
    static float DeltaAngle(float current, float target) noexcept;
    /// t wrapped into [0, length].
    static float Repeat(float t, float length) noexcept;

    /// The integral float below or above `f` (exact).
    static float Floor(float f) noexcept;
    static float Ceil(float f) noexcept;
    /// Nearest integer, halves to even (presentation only).
    static float Round(float f) noexcept;
    /// Float to int rounding down, up, or to nearest even; NaN gives 0, out-of-range values saturate.
    static int32_t FloorToInt(float f) noexcept;
    static int32_t CeilToInt(float f) noexcept;
    static int32_t RoundToInt(float f) noexcept;
    /// Equality with NaN equal to NaN (and 0 equal to -0), the rule of the value types' Equals.
    static bool SameValue(float a, float b) noexcept;
    /// |b - a| below one millionth of the larger magnitude (or 8 * Epsilon near zero).
    static bool Approximately(float a, float b) noexcept;
    /// x - n * y with n the integer nearest x / y (halves to even): IEEERemainder(3.5, 1) = -0.5.
    static double IEEERemainder(double x, double y) noexcept;
};

}  // namespace engine
