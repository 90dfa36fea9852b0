// xoshiro128** (Blackman and Vigna, public domain), its state filled from the seed by SplitMix64.
#include "engine/math/Random.h"

#include "engine/base/Arithmetic.h"
#include "engine/base/StaticsRegistry.h"

namespace engine {
namespace {

struct State {
    uint32_t s[4];
};

constexpr uint64_t SplitMix64(uint64_t& x) noexcept {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

constexpr State FromSeed(int32_t seed) noexcept {
    uint64_t x = static_cast<uint32_t>(seed);
    const uint64_t a = SplitMix64(x);
    const uint64_t b = SplitMix64(x);
    State state{{static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
                 static_cast<uint32_t>(b >> 32)}};
    if ((state.s[0] | state.s[1] | state.s[2] | state.s[3]) == 0) {
        state.s[0] = 1;  // the one state xoshiro cannot leave
    }
    return state;
}

State current = FromSeed(0);
bool registered = false;

// Tests start every case from the stream a fresh process has.
void EnsureRegistered() {
    if (!registered) {
        registered = true;
        StaticsRegistry::Register("Engine.Random", [] { current = FromSeed(0); });
    }
}

constexpr uint32_t RotateLeft(uint32_t x, int k) noexcept {
    return (x << k) | (x >> (32 - k));
}

uint32_t Next() {
    EnsureRegistered();
    uint32_t* s = current.s;
    const uint32_t result = RotateLeft(s[1] * 5u, 7) * 9u;
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = RotateLeft(s[3], 11);
    return result;
}

}  // namespace

void Random::InitState(int32_t seed) {
    EnsureRegistered();
    current = FromSeed(seed);
}

float Random::get_value() {
    return static_cast<float>(Next() >> 8) / 16777215.0f;
}

float Random::Range(float minInclusive, float maxInclusive) {
    // This form gives exactly min at t = 0 and exactly max at t = 1.
    const float t = get_value();
    return minInclusive * (1.0f - t) + maxInclusive * t;
}

int32_t Random::Range(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    const uint32_t span = static_cast<uint32_t>(maxExclusive) - static_cast<uint32_t>(minInclusive);
    return WrapAdd(minInclusive, static_cast<int32_t>(Next() % span));
}

}  // namespace engine
