// Random: a fixed stream per seed, both float ends reachable, the integer maximum never.
#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>

#include "engine/base/StaticsRegistry.h"

namespace engine {
namespace {

// Seeds whose first draw is the largest and the smallest output.
constexpr int32_t kSeedDrawingOne = 19333426;
constexpr int32_t kSeedDrawingZero = 3054910;

// Floats are compared through bit_cast, so a result that differs in its last bit fails. Each group
// seeds with 42 again and so meets the same draws: the first float is about 0.4137, and the first
// draw over -2 to 6 is -2 + 8 * 0.4137 = 1.3096.
TEST(Random, SeedGivesAFixedSequence) {
    const uint32_t values[] = {0x3ED3D0B5u, 0x3F7843FBu, 0x3B828C01u, 0x3F0A1F1Fu};
    Random::InitState(42);
    for (const uint32_t expected : values) {
        EXPECT_EQ(std::bit_cast<uint32_t>(Random::get_value()), expected);
    }
    // Integers do not come from scaling the float: -5 + 15 * 0.4137 would give 1 for the first
    // draw, where -1 is expected.
    const int32_t ints[] = {-1, 3, 0, 0, 3, 2, 6, 6};
    Random::InitState(42);
    for (const int32_t expected : ints) {
        EXPECT_EQ(Random::Range(-5, 10), expected);
    }
    const uint32_t ranged[] = {0x3FA7A16Au, 0x40B843FBu, 0xBFFBEBA0u, 0x40143E3Eu};
    Random::InitState(42);
    for (const uint32_t expected : ranged) {
        EXPECT_EQ(std::bit_cast<uint32_t>(Random::Range(-2.0f, 6.0f)), expected);
    }
}

TEST(Random, FloatRangeReachesBothEnds) {
    Random::InitState(kSeedDrawingOne);
    EXPECT_EQ(Random::Range(0.0f, 1.0f), 1.0f);
    // Seeded again because a draw advances the state, and it is the first draw after this seed
    // that gives the top value.
    Random::InitState(kSeedDrawingOne);
    EXPECT_EQ(Random::Range(0.1f, 0.7f), 0.7f);
    Random::InitState(kSeedDrawingZero);
    EXPECT_EQ(Random::get_value(), 0.0f);
    Random::InitState(kSeedDrawingZero);
    EXPECT_EQ(Random::Range(2.5f, 7.5f), 2.5f);
    Random::InitState(7);
    for (int i = 0; i < 10000; i++) {
        const float v = Random::get_value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(Random, IntRangeExcludesTheMaximum) {
    Random::InitState(3);
    // The two asserts below end the test before a value outside 0 to 2 could index past this
    // array.
    int seen[3] = {};
    for (int i = 0; i < 10000; i++) {
        const int32_t v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        seen[v]++;
    }
    for (const int count : seen) {
        // An even spread gives about 3333 hits each, and the fixed seed makes the counts the same
        // on every run.
        EXPECT_GT(count, 3000);
    }
    // This span is 2^32 - 1, more than an int32 holds, so the width cannot be worked out in signed
    // 32-bit arithmetic.
    for (int i = 0; i < 1000; i++) {
        const int32_t v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST(Random, EmptyIntRangeGivesTheMinimumWithoutDrawing) {
    Random::InitState(11);
    const float first = Random::get_value();
    Random::InitState(11);
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::get_value(), first);
}

TEST(Random, StaticsResetRestoresTheFreshStream) {
    Random::InitState(0);
    const float first = Random::get_value();
    Random::InitState(99);
    // Moves the state on from the new seed, so the reset has to undo both the seeding and the
    // draw.
    Random::get_value();
    StaticsRegistry::ResetAll();
    EXPECT_EQ(Random::get_value(), first);
}

}  // namespace
}  // namespace engine
