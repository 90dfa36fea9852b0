// SubtractiveRandom: the simulation's seeded generator (Knuth's subtractive method).
#pragma once

#include <array>
#include <cstdint>

namespace game {

/// A seeded generator whose sequence is the same on every build: 55 table entries, two cursors.
/// Peers and replays rely on the exact sequence, so nothing here may change once data exists.
class SubtractiveRandom {
public:
    /// Seeds the table from `seed` (any int32; the most negative one is used as it is).
    explicit SubtractiveRandom(int32_t seed);

    /// The next value in [0, 1), in double precision.
    double Sample();
    /// `Sample()`.
    double NextDouble() { return Sample(); }
    /// A value in [min, max): min when max - min is below 2 (then nothing is drawn). Raises
    /// `ArgumentOutOfRangeError` when max < min.
    int32_t Next(int32_t min, int32_t max);

private:
    std::array<int32_t, 56> table{};
    int32_t inext = 0;
    int32_t inextp = 0;
};

}  // namespace game
