// The seeded generator's sequences and counters, the rounding rule and the fixed-point helpers.
#include "game/core/FixedMath.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/base/Exception.h"
#include "game/core/CommonUtils.h"
#include "game/core/FixInt2.h"
#include "game/core/FixInt3.h"

namespace game {
namespace {

// Draws from the one shared generator, so the result depends on the last InitRandom and on every
// draw made since; each call also adds to the int counter.
std::vector<int32_t> Ints(int count, int32_t min, int32_t max) {
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(FixedMath::RandomInt(min, max));
    }
    return values;
}

TEST(FixedMathRandomTest, SeedsGiveTheKnownSequencesAndCountEachKindOfDraw) {
    FixedMath::InitRandom(0);
    EXPECT_EQ(Ints(5, 0, 100), (std::vector<int32_t>{92, 25, 99, 15, 12}));
    EXPECT_EQ(FixedMath::get_randomIntCalls(), 5);
    EXPECT_EQ(FixedMath::get_randomRangeCalls(), 0);

    FixedMath::InitRandom(42);
    // Seeding sets the counters back as well as the sequence; the five calls made under seed 0 are
    // gone.
    EXPECT_EQ(FixedMath::get_randomIntCalls(), 0);
    EXPECT_EQ(Ints(5, 0, 100), (std::vector<int32_t>{66, 21, 7, 40, 11}));

    FixedMath::InitRandom(42);
    std::vector<float> ranges;
    for (int i = 0; i < 5; ++i) {
        ranges.push_back(FixedMath::RandomRange(0.0f, 10.0f));
    }
    // The same seed now feeds the float draws, which come out with two decimals and count only in
    // their own counter.
    EXPECT_EQ(ranges, (std::vector<float>{6.69f, 2.11f, 0.73f, 4.02f, 1.16f}));
    EXPECT_EQ(FixedMath::get_randomRangeCalls(), 5);
    EXPECT_EQ(FixedMath::get_randomIntCalls(), 0);
}

TEST(FixedMathRandomTest, NarrowRangesCountTheCallButDrawNothing) {
    FixedMath::InitRandom(42);
    EXPECT_EQ(FixedMath::RandomInt(5, 5), 5);
    // The upper bound is exclusive, so 5 is the only possible result and no draw is needed.
    EXPECT_EQ(FixedMath::RandomInt(5, 6), 5);
    EXPECT_EQ(FixedMath::get_randomIntCalls(), 2);
    EXPECT_EQ(FixedMath::RandomInt(0, 100), 66);  // the first value of seed 42, as if nothing was drawn
}

TEST(FixedMathRandomTest, AnInvertedRangeRaisesAfterCountingTheCall) {
    FixedMath::InitRandom(7);
    EXPECT_THROW(FixedMath::RandomInt(3, 2), engine::ArgumentOutOfRangeError);
    // The counter goes up before the range is checked, so even a call that raises leaves its mark
    // in the count.
    EXPECT_EQ(FixedMath::get_randomIntCalls(), 1);
}

TEST(FixedMathRandomTest, RandomRangeReachesItsMaximumButNeverPassesIt) {
    FixedMath::InitRandom(1);
    float highest = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        const float v = FixedMath::RandomRange(0.0f, 1.0f);
        ASSERT_GE(v, 0.0f);
        highest = std::max(highest, v);
    }
    // The highest of 2000 draws being exactly 1 shows two things: the maximum can be reached, and
    // no draw went above it.
    EXPECT_EQ(highest, 1.0f);
}

TEST(FixedMathRandomTest, TheMostNegativeSeedIsAccepted) {
    // INT_MIN has no positive counterpart in 32 bits, so a seed routine that simply took the
    // absolute value would overflow here.
    FixedMath::InitRandom(INT_MIN);
    const std::vector<int32_t> first = Ints(3, 0, 1000);
    FixedMath::InitRandom(INT_MIN);
    EXPECT_EQ(Ints(3, 0, 1000), first);
}

TEST(CommonUtilsRoundingTest, TiesGoTowardZero) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        float out;
    };
    // 0.125 and 0.375 are exact in binary and therefore true ties; 2.346 is not a tie and rounds
    // to the nearest value. Infinities pass through unchanged.
    for (const Case& c : {Case{0.125f, 0.12f}, Case{0.375f, 0.37f}, Case{-0.125f, -0.12f}, Case{1.005f, 1.0f},
                          Case{2.346f, 2.35f}, Case{-2.346f, -2.35f}, Case{inf, inf}, Case{-inf, -inf}}) {
        EXPECT_EQ(CommonUtils::Round2Decimals(c.in), c.out) << c.in;
    }
}

TEST(FixedMathTest, ConversionsTruncateTowardZero) {
    EXPECT_EQ(FixedMath::ToFixed(2.5f), 2500);
    EXPECT_EQ(FixedMath::ToFixed(-0.0009f), 0);
    EXPECT_EQ(FixedMath::ToFixed(-1.2345f), -1234);
    // A plain cast of NaN to an integer is undefined in C++, so the conversion has to settle on a
    // value itself, which is 0.
    EXPECT_EQ(FixedMath::ToFixed(std::nanf("")), 0);
    EXPECT_EQ(FixedMath::ToFloat(1500), 1.5f);
    EXPECT_EQ(FixedMath::ToFloat(1), 1.0f / 1000.0f);  // a division, not a product with 0.001
    // -1500 is -1.5, and dropping the fraction gives -1; rounding down would give -2.
    EXPECT_EQ(FixInt2(-1500, 2999).ToVector2Whole().x, -1.0f);
    EXPECT_EQ(FixInt2(-1500, 2999).ToVector2Whole().y, 2.0f);
    EXPECT_EQ(FixInt2(-1500, 2999).TruncateToWhole(), FixInt2(-1000, 2000));
    EXPECT_EQ(FixInt3::FromVector3({1.0f, -2.5f, 0.0004f}), FixInt3(1000, -2500, 0));
}

TEST(FixedMathTest, IntegerHelpersWrapTruncateAndGuardTheirDivisors) {
    EXPECT_EQ(FixedMath::Lerp1024(0, 1000, 512), 500);
    EXPECT_EQ(FixedMath::Lerp1024(-1, 0, 512), -1);  // the shift rounds toward minus infinity
    EXPECT_EQ(FixedMath::Ratio1024(500, 1000, false), 512);
    // 250 of 1000 is 256 in 1024ths, and the flag returns the rest: 1024 - 256 = 768.
    EXPECT_EQ(FixedMath::Ratio1024(250, 1000, true), 768);
    EXPECT_EQ(FixedMath::Ratio1024(1 << 21, 1, false), INT_MIN);  // the shift wraps
    EXPECT_EQ(FixedMath::Ratio1024(500, 0, false), 0);
    // A zero divisor counts as ratio 0, so the inverted form gives the full 1024.
    EXPECT_EQ(FixedMath::Ratio1024(500, 0, true), 1024);
    // The % operator keeps the sign of the dividend, so -1 % 5 is -1; the helper brings it into
    // the range 0 to 4.
    EXPECT_EQ(FixedMath::PositiveMod(-1, 5), 4);
    EXPECT_EQ(FixedMath::PositiveMod(7, 5), 2);
    EXPECT_THROW(FixedMath::PositiveMod(7, 0), engine::DivideByZeroError);
    // The positive value of INT_MIN does not fit in 32 bits, so the division wraps back to INT_MIN
    // instead of trapping.
    EXPECT_EQ(FixInt2(INT_MIN, 6) / -1, FixInt2(INT_MIN, -6));
    EXPECT_THROW((void)(FixInt3(1, 2, 3) / 0), engine::DivideByZeroError);
    EXPECT_EQ(FixInt2(INT_MAX, 1) + FixInt2(1, 1), FixInt2(INT_MIN, 2));
    EXPECT_EQ(3 * FixInt3(1, -2, 3), FixInt3(1, -2, 3) * 3);
    EXPECT_EQ(FixInt3::Lerp1024(FixInt3(0, 0, -1), FixInt3(1000, 2000, 0), 512), FixInt3(500, 1000, -1));
}

TEST(FixedMathTest, FixInt3EqualityLooksAtEveryComponent) {
    EXPECT_NE(FixInt3(1, 2, 3), FixInt3(1, 2, 4));
    EXPECT_NE(FixInt3(0, 2, 3), FixInt3(1, 2, 3));
    EXPECT_EQ(FixInt3::Zero, FixInt3(0, 0, 0));
    EXPECT_EQ(FixInt2::Zero, FixInt2());
}

TEST(FixedMathTest, CrossSignCountsPointsOnTheLineAsPositive) {
    // The first four numbers are two points of the line, the last two the point tested. The result
    // is 1 or -1 and not 0, even for a point exactly on the line.
    EXPECT_EQ(FixedMath::CrossSign(0, 0, 1, 0, 5, 0), 1);
    EXPECT_EQ(FixedMath::CrossSign(0, 0, 1, 0, 5, 1), 1);
    EXPECT_EQ(FixedMath::CrossSign(0, 0, 1, 0, 5, -1), -1);
    // Each product rounds to float before the subtraction: a fused a * a - r would see the -2^-46 left over.
    const float a = 1.0f + 0x1p-23f;
    const float r = a * a;
    // The line runs through (1, a) and the point is (a, r), so the products are r and a * a, which
    // rounds to r. The difference is 0 and counts as positive, whereas an unrounded a * a would
    // turn the sign to -1.
    EXPECT_EQ(FixedMath::CrossSign(0, 0, 1, a, a, r), 1);
}

}  // namespace
}  // namespace game
