// The engine's generator for presentation (effects, debug colours); the simulation never draws from it.
#pragma once

#include <cstdint>

namespace engine {

/// One process-wide xoshiro128** stream, main thread only. Starts as if `InitState(0)` had been called,
/// and returns there when the statics are reset.
class Random final {
public:
    /// Restarts the stream from `seed`; the same seed gives the same draws.
    static void InitState(int32_t seed);
    /// A float in [0, 1], both ends included (2^24 evenly spaced values).
    static float get_value();
    /// A float in [minInclusive, maxInclusive], both ends reachable.
    static float Range(float minInclusive, float maxInclusive);
    /// An int in [minInclusive, maxExclusive); minInclusive (and no draw) when the range is empty.
    static int32_t Range(int32_t minInclusive, int32_t maxExclusive);
};

}  // namespace engine
