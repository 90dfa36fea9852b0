// Color and Color32: clamped interpolation, byte conversion with rounding and clamping.
#include "engine/math/Color.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/math/Color32.h"

namespace engine {
namespace {

// Checks colours with float channels and their conversion to and from bytes. Float results are
// compared exactly, channel by channel, through this helper. The byte tests rely on implicit
// conversions between the two types, scaling by 255 in each direction.
void ExpectChannels(const Color& c, float r, float g, float b, float a) {
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.a, a);
}

TEST(Color, LerpClampsAndLerpUnclampedExtrapolates) {
    ExpectChannels(Color::Lerp(Color::black, Color::white, 0.5f), 0.5f, 0.5f, 0.5f, 1.0f);
    ExpectChannels(Color::Lerp(Color::black, Color::white, 2.0f), 1.0f, 1.0f, 1.0f, 1.0f);
    ExpectChannels(Color::Lerp(Color::clear, Color::red, -1.0f), 0.0f, 0.0f, 0.0f, 0.0f);
    // Channels may leave the 0 to 1 range here. Alpha stays 1 because both ends have alpha 1.
    ExpectChannels(Color::LerpUnclamped(Color::black, Color::white, 2.0f), 2.0f, 2.0f, 2.0f, 1.0f);
    ExpectChannels(Color::Lerp({0.2f, 0.4f, 0.6f, 0.0f}, {0.6f, 0.4f, 0.2f, 1.0f}, 0.25f), 0.3f, 0.4f, 0.5f,
                   0.25f);
}

TEST(Color, ArithmeticAndComparison) {
    ExpectChannels(Color(0.5f, 1.0f, 0.25f, 1.0f) * Color(0.5f, 0.5f, 4.0f, 0.5f), 0.25f, 0.5f, 1.0f, 0.5f);
    ExpectChannels(Color::white * 0.5f, 0.5f, 0.5f, 0.5f, 0.5f);
    ExpectChannels(Color::white - Color::red, 0.0f, 1.0f, 1.0f, 0.0f);
    ExpectChannels(Color(0.1f, 0.2f, 0.3f), 0.1f, 0.2f, 0.3f, 1.0f);  // opaque unless told otherwise
    // The operator accepts a difference of 0.000009 but rejects 0.00002, and alpha counts like the
    // other channels. Equals has no tolerance and rejects even the smaller difference.
    EXPECT_TRUE(Color(0.5f, 0.5f, 0.5f, 1.0f) == Color(0.5f, 0.5f, 0.500009f, 1.0f));
    EXPECT_FALSE(Color(0.5f, 0.5f, 0.5f, 1.0f) == Color(0.5f, 0.5f, 0.5f, 0.99998f));
    EXPECT_FALSE(Color(0.5f, 0.5f, 0.5f, 1.0f).Equals(Color(0.5f, 0.5f, 0.500009f, 1.0f)));
    EXPECT_TRUE(Color::gray.Equals(Color::grey));
}

TEST(Color32, ToColorDividesBy255) {
    const Color c = Color32(255, 75, 0, 128);
    ExpectChannels(c, 1.0f, 75.0f / 255.0f, 0.0f, 128.0f / 255.0f);
}

TEST(Color32, FromColorClampsAndRoundsHalvesToEven) {
    struct Case {
        float channel;
        uint8_t byte;
    };
    // The channel is limited to 0 to 1, multiplied by 255 and rounded, so 0.2 gives 51. NaN must
    // end up as 0, because converting it straight to an integer is undefined.
    const Case cases[] = {
        {0.0f, 0},
        {1.0f, 255},
        {-0.2f, 0},
        {1.5f, 255},
        {0.2f, 51},
        {0.5f, 128},         // 127.5 goes to the even 128
        {1.5f / 255.0f, 2},  // 1.5 goes to 2
        {2.5f / 255.0f, 2},  // 2.5 goes to 2
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& k : cases) {
        // The same value goes into red and alpha to show that alpha is converted by the same rule.
        const Color32 c = Color(k.channel, 0.0f, 0.0f, k.channel);
        EXPECT_EQ(c.r, k.byte) << k.channel;
        EXPECT_EQ(c.a, k.byte) << k.channel;
    }
}

TEST(Color32, EveryByteSurvivesARoundTrip) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never
    // end.
    for (int v = 0; v <= 255; v++) {
        const uint8_t byte = static_cast<uint8_t>(v);
        // Dividing by 255 and multiplying back can miss the integer slightly, and rounding to
        // nearest restores the byte where truncation could lose one.
        const Color32 back = Color(Color32(byte, byte, byte, byte));
        EXPECT_EQ(back.r, byte);
        EXPECT_EQ(back.g, byte);
        EXPECT_EQ(back.b, byte);
        EXPECT_EQ(back.a, byte);
    }
}

}  // namespace
}  // namespace engine
