// The fixed-point helpers and the shared generator with its call counters.
#include "game/core/FixedMath.h"

#include <memory>

#include "engine/base/Arithmetic.h"
#include "engine/base/Clock.h"
#include "engine/base/StaticsRegistry.h"
#include "game/core/CommonUtils.h"
#include "game/core/SubtractiveRandom.h"

namespace game {

namespace {

// Provides fixed-point conversions, integer blends and ratios, and one shared random generator
// with a counter for each kind of draw. The random methods reach the generator through State,
// which creates it on first use, while the arithmetic helpers touch no shared state. Until
// InitRandom is called the seed comes from uptime, so peers that must draw alike have to call it
// with the same seed first.
struct RandomState {
    std::unique_ptr<SubtractiveRandom> random;
    int32_t rangeCalls = 0;
    int32_t intCalls = 0;
};

RandomState& State() {
    static RandomState state;
    if (state.random == nullptr) {
        // First use: seeded from the uptime counter until the game root or a session reseeds it.
        state.random =
            std::make_unique<SubtractiveRandom>(static_cast<int32_t>(engine::Clock::UptimeMillis32()));
        state.rangeCalls = 0;
        state.intCalls = 0;
        // The hook only drops the generator; the null test above then makes the next call build a
        // new one and zero the counters.
        engine::StaticsRegistry::Register("game.FixedMath", [] { state.random.reset(); });
    }
    return state;
}

}  // namespace

void FixedMath::InitRandom(int32_t seed) {
    RandomState& state = State();
    state.random = std::make_unique<SubtractiveRandom>(seed);
    state.rangeCalls = 0;
    state.intCalls = 0;
}

float FixedMath::RandomRange(float min, float max) {
    RandomState& state = State();
    // Wraps to the lowest int32_t after the highest instead of overflowing, which would be
    // undefined for a signed integer.
    state.rangeCalls = engine::WrapAdd(state.rangeCalls, 1);
    // The draw is narrowed to float before scaling, so the remaining steps run on floats;
    // computing in double could change the rounded result.
    const float s = static_cast<float>(state.random->NextDouble());
    const float span = max - min;
    const float scaled = span * s;
    const float v = scaled + min;
    return CommonUtils::Round2Decimals(v);
}

int32_t FixedMath::RandomInt(int32_t min, int32_t max) {
    RandomState& state = State();
    state.intCalls = engine::WrapAdd(state.intCalls, 1);
    return state.random->Next(min, max);
}

int32_t FixedMath::get_randomRangeCalls() {
    return State().rangeCalls;
}

int32_t FixedMath::get_randomIntCalls() {
    return State().intCalls;
}

int32_t FixedMath::ToFixed(float v) noexcept {
    // A float holds consecutive integers only up to 16777216, so beyond about 16777 world units
    // the product can no longer hit each thousandth.
    const float product = static_cast<float>(Scale) * v;
    return engine::TruncToInt32(product);
}

float FixedMath::ToFloat(int32_t a) noexcept {
    return static_cast<float>(a) / static_cast<float>(Scale);
}

float FixedMath::ToWholeFloat(int32_t a) noexcept {
    return static_cast<float>(a / Scale);
}

int32_t FixedMath::TruncateToWhole(int32_t a) noexcept {
    return (a / Scale) * Scale;
}

int32_t FixedMath::Lerp1024(int32_t a, int32_t b, int32_t t) noexcept {
    // For a = 1000, b = 2000, t = 256: 768000 + 512000 = 1280000, and the shift gives 1250.
    const int32_t sum = engine::WrapAdd(engine::WrapMul(engine::WrapSub(1024, t), a), engine::WrapMul(t, b));
    return sum >> 10;
}

int32_t FixedMath::Ratio1024(int32_t a, int32_t b, bool complement) {
    // 1 and 4 give 1024 / 4 = 256, or 768 as complement. With b = 0 the complement is 1024.
    const int32_t r = b == 0 ? 0 : engine::DivTrunc(engine::WrapShl(a, 10), b);
    return complement ? engine::WrapSub(1024, r) : r;
}

int32_t FixedMath::PositiveMod(int32_t a, int32_t b) {
    // The first remainder keeps the sign of a, so b is added and the remainder taken again: -1 mod
    // 5 goes -1, 4, 4, and 7 mod 5 goes 2, 7, 2.
    return engine::ModTrunc(engine::WrapAdd(engine::ModTrunc(a, b), b), b);
}

int32_t FixedMath::CrossSign(float ox, float oy, float dx, float dy, float px, float py) noexcept {
    const float first = (py - oy) * dx;
    const float second = (px - ox) * dy;
    const float c = first - second;
    // A NaN fails the comparison and gives -1; a zero direction with finite points gives +1.
    return c >= 0.0f ? 1 : -1;
}

}  // namespace game
