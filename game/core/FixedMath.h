// FixedMath: fixed-point helpers and the one seeded random generator of the simulation.
#pragma once

#include <cstdint>

namespace game {

/// Process-wide and main-thread only. Peers compare the two draw counters (they lead the state text),
/// so every draw the simulation makes goes through `RandomRange` or `RandomInt`.
class FixedMath {
public:
    /// Fixed-point units per world unit.
    static constexpr int32_t Scale = 1000;
    /// Divides a product of two fixed-point factors back to one scale.
    static constexpr int32_t ScaleSquared = 1000000;

    /// Replaces the generator by one seeded with `seed` and zeroes both counters.
    static void InitRandom(int32_t seed);
    /// (max - min) x the next draw + min in single precision, rounded by `CommonUtils::Round2Decimals`;
    /// counts the call.
    static float RandomRange(float min, float max);
    /// The next integer in [min, max) (min, drawing nothing, when max - min is below 2); counts the call
    /// first. Raises `ArgumentOutOfRangeError` when max < min.
    static int32_t RandomInt(int32_t min, int32_t max);
    /// `RandomRange` calls since the last `InitRandom`.
    static int32_t get_randomRangeCalls();
    /// `RandomInt` calls since the last `InitRandom`.
    static int32_t get_randomIntCalls();

    /// 1000 x v as one float product, truncated toward zero (NaN gives 0, beyond int32 saturates).
    static int32_t ToFixed(float v) noexcept;
    /// a / 1000 as a float division.
    static float ToFloat(int32_t a) noexcept;
    /// The whole units of a (integer division toward zero) as a float: -1500 gives -1.
    static float ToWholeFloat(int32_t a) noexcept;
    /// (a / 1000) x 1000: -1500 gives -1000.
    static int32_t TruncateToWhole(int32_t a) noexcept;
    /// ((1024 - t) a + t b) >> 10 in wrapping 32-bit arithmetic (the shift rounds toward minus infinity).
    static int32_t Lerp1024(int32_t a, int32_t b, int32_t t) noexcept;
    /// r = (a << 10) / b (the shift wraps, the division truncates; b = 0 gives r = 0); 1024 - r when
    /// `complement`.
    static int32_t Ratio1024(int32_t a, int32_t b, bool complement);
    /// ((a % b) + b) % b; in [0, b) for b > 0. Raises `DivideByZeroError` for b = 0.
    static int32_t PositiveMod(int32_t a, int32_t b);
    /// +1 when (px, py) lies left of or on the line through (ox, oy) along (dx, dy), else -1; each product
    /// rounded to float before the subtraction.
    static int32_t CrossSign(float ox, float oy, float dx, float dy, float px, float py) noexcept;
};

}  // namespace game
