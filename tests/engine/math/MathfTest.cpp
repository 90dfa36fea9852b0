// Mathf: clamping order, angle helpers, rounding and the saturating conversions.
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Calls the Mathf functions on small tables and single values and mostly demands exact equality,
// since the chosen inputs have results known to the last bit. Ordinary cases sit beside the edges
// where implementations differ: inverted bounds, halves, signed zeros, NaN and values beyond the
// int range. EXPECT_EQ treats 0.0 and -0.0 as equal and NaN as unequal to itself, so NaN results
// go through std::isnan, and std::signbit is used where the sign of a zero is checked.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Mathf, ConstantsHaveTheirExactValues) {
    EXPECT_EQ(Mathf::Epsilon, 1.401298e-45f);  // the smallest denormal, not the float epsilon
    // This value is denormal, so the comparison would fail in a floating-point mode that treats
    // denormals as zero.
    EXPECT_GT(Mathf::Epsilon, 0.0f);
    EXPECT_EQ(Mathf::Deg2Rad, 0.017453292f);
    EXPECT_EQ(Mathf::Rad2Deg, 57.29578f);
    EXPECT_EQ(Mathf::PI, static_cast<float>(3.14159265358979323846));
    EXPECT_TRUE(std::isinf(Mathf::Infinity) && Mathf::Infinity > 0.0f);
    EXPECT_TRUE(std::isinf(Mathf::NegativeInfinity) && Mathf::NegativeInfinity < 0.0f);
}

TEST(Mathf, ClampTestsTheLowerBoundFirst) {
    struct Case {
        float value, min, max, expected;
    };
    // With bounds 3 and 1, the value 0 is below 3 and gives 3, while 5 passes the lower test and
    // is cut to 1. Testing the upper bound first would turn the first row's 10 into 0.
    const Case cases[] = {
        {5.0f, 10.0f, 0.0f, 10.0f},  // inverted bounds: the lower test wins
        {0.0f, 3.0f, 1.0f, 3.0f},   {5.0f, 3.0f, 1.0f, 1.0f}, {2.0f, 1.0f, 3.0f, 2.0f},
        {-1.0f, 0.0f, 1.0f, 0.0f},  {4.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::Clamp(c.value, c.min, c.max), c.expected) << c.value << " " << c.min << " " << c.max;
        // The table holds whole numbers, so the casts lose nothing and the integer overload must
        // give the same answers.
        EXPECT_EQ(Mathf::Clamp(static_cast<int32_t>(c.value), static_cast<int32_t>(c.min),
                               static_cast<int32_t>(c.max)),
                  static_cast<int32_t>(c.expected));
    }
    // Ordered comparisons with NaN are false, so neither bound applies and the NaN must come
    // through.
    EXPECT_TRUE(std::isnan(Mathf::Clamp(kNaN, 0.0f, 1.0f)));
    EXPECT_TRUE(std::isnan(Mathf::Clamp01(kNaN)));
    EXPECT_EQ(Mathf::Clamp01(-0.5f), 0.0f);
    EXPECT_EQ(Mathf::Clamp01(1.5f), 1.0f);
}

TEST(Mathf, SignCountsZeroAsPositive) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    // The sign bit is set here, yet the answer is 1, so reading that bit would be wrong; comparing
    // with zero gives the expected result.
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(3.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-1e-30f), -1.0f);
}

TEST(Mathf, LerpsClampOrExtrapolate) {
    EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, 0.5f), 3.0f);
    EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, 2.0f), 4.0f);
    EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, -1.0f), 2.0f);
    // 2 + (4 - 2) * 2 = 6, where the clamped form above treats t = 2 as 1 and stops at 4.
    EXPECT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 2.0f), 6.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, -1.0f), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(0.0f, 10.0f, 5.0f), 0.5f);
    EXPECT_EQ(Mathf::InverseLerp(0.0f, 10.0f, 20.0f), 1.0f);
    // A descending range works too: (2.5 - 10) / (0 - 10) = 0.75.
    EXPECT_EQ(Mathf::InverseLerp(10.0f, 0.0f, 2.5f), 0.75f);
    EXPECT_EQ(Mathf::InverseLerp(3.0f, 3.0f, 7.0f), 0.0f);  // empty range
}

TEST(Mathf, AngleHelpersTakeTheShorterWayWithoutWrappingTheResult) {
    struct Case {
        float a, b, t, expected;
    };
    // From 350 to 0 the difference of -350 becomes +10, and half of it gives 355. From 0 to 270
    // the short way is -90, so the midpoint is -45. Like Lerp, t is clamped: t = 2 ends at 90.
    const Case lerps[] = {
        {350.0f, 10.0f, 0.5f, 360.0f},  // across 0: not wrapped back to 0
        {350.0f, 0.0f, 0.5f, 355.0f},  {10.0f, 350.0f, 0.5f, 0.0f},     {0.0f, 90.0f, 2.0f, 90.0f},
        {0.0f, 270.0f, 0.5f, -45.0f},  {-720.0f, 90.0f, 1.0f, -630.0f},
    };
    for (const Case& c : lerps) {
        EXPECT_EQ(Mathf::LerpAngle(c.a, c.b, c.t), c.expected) << c.a << " " << c.b << " " << c.t;
    }
    struct Delta {
        float current, target, expected;
    };
    // Exactly half a turn comes out as +180, not -180, also for 540. For -190 the shorter way is
    // forward by 170.
    const Delta deltas[] = {
        {10.0f, 350.0f, -20.0f}, {350.0f, 10.0f, 20.0f},  {0.0f, 180.0f, 180.0f},
        {0.0f, 540.0f, 180.0f},  {0.0f, -190.0f, 170.0f}, {720.0f, 0.0f, 0.0f},
    };
    for (const Delta& d : deltas) {
        EXPECT_EQ(Mathf::DeltaAngle(d.current, d.target), d.expected) << d.current << " " << d.target;
    }
    EXPECT_EQ(Mathf::Repeat(370.0f, 360.0f), 10.0f);
    // std::fmod would keep the sign and return -10; Repeat must land in [0, length). A value equal
    // to the length wraps to 0, as the next line checks.
    EXPECT_EQ(Mathf::Repeat(-10.0f, 360.0f), 350.0f);
    EXPECT_EQ(Mathf::Repeat(3.0f, 3.0f), 0.0f);
}

TEST(Mathf, MoveTowardsStopsAtTheTarget) {
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    // The step of 30 exceeds the remaining 10, so the result is the target itself, without
    // overshoot.
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 30.0f), 10.0f);
    EXPECT_EQ(Mathf::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, -3.0f), -3.0f);  // a negative step moves away
}

TEST(Mathf, RoundingHalvesGoToEven) {
    struct Case {
        float in, rounded;
    };
    // Halves go to the even neighbour, so 0.5 gives 0 and 1.5 gives 2, while the floats on either
    // side of 2.5 round normally. For 8388609, adding 0.5 first would round up to 8388610, so
    // rounding through floor(x + 0.5) fails this row.
    const Case cases[] = {
        {0.5f, 0.0f},
        {1.5f, 2.0f},
        {2.5f, 2.0f},
        {3.5f, 4.0f},
        {-0.5f, -0.0f},
        {-1.5f, -2.0f},
        {-2.5f, -2.0f},
        {2.4999998f, 2.0f},
        {2.5000002f, 3.0f},
        {-2.6f, -3.0f},
        {8388609.0f, 8388609.0f},  // above 2^23 every float is an integer
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::Round(c.in), c.rounded) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), static_cast<int32_t>(c.rounded)) << c.in;
    }
    EXPECT_EQ(Mathf::Floor(-0.5f), -1.0f);
    EXPECT_EQ(Mathf::Ceil(-0.5f), -0.0f);
    EXPECT_TRUE(std::isnan(Mathf::Round(kNaN)));
}

TEST(Mathf, FloatToIntSaturatesAndMapsNaNToZero) {
    struct Case {
        float in;
        int32_t floor, ceil, round;
    };
    // 3e9 is above INT_MAX (2147483647), and a bare cast of such a value, of an infinity or of NaN
    // is undefined in C++. The conversions must therefore handle these cases before casting.
    const Case cases[] = {
        {3e9f, INT_MAX, INT_MAX, INT_MAX},
        {-3e9f, INT_MIN, INT_MIN, INT_MIN},
        {Mathf::Infinity, INT_MAX, INT_MAX, INT_MAX},
        {kNaN, 0, 0, 0},
        {-0.5f, -1, 0, 0},
        {2.5f, 2, 3, 2},
        {-2.5f, -3, -2, -2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::FloorToInt(c.in), c.floor) << c.in;
        EXPECT_EQ(Mathf::CeilToInt(c.in), c.ceil) << c.in;
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.round) << c.in;
    }
}

TEST(Mathf, IEEERemainderRoundsTheQuotientToEven) {
    // The result is x - n*y, with n the integer nearest to x/y and ties going to even. For 2.5 n
    // is 2, leaving 0.5; for 3.5 n is 4, leaving -0.5; for 5/3 n is 2, leaving -1.
    EXPECT_EQ(Mathf::IEEERemainder(2.5, 1.0), 0.5);
    EXPECT_EQ(Mathf::IEEERemainder(3.5, 1.0), -0.5);
    EXPECT_EQ(Mathf::IEEERemainder(-2.5, 1.0), -0.5);
    EXPECT_EQ(Mathf::IEEERemainder(5.0, 3.0), -1.0);
    EXPECT_TRUE(std::isnan(Mathf::IEEERemainder(1.0, 0.0)));
}

TEST(Mathf, SameValueMatchesNaNWithNaN) {
    const float inf = Mathf::Infinity;
    struct Case {
        float a, b;
        bool same;
    };
    // Neither == nor a comparison of bits meets this table: == rejects two NaNs, and bits tell 0.0
    // from -0.0. No tolerance applies either, as the neighbouring float of 1 counts as different.
    const Case cases[] = {
        {1.0f, 1.0f, true},  {0.0f, -0.0f, true}, {kNaN, kNaN, true},
        {kNaN, -kNaN, true}, {kNaN, 0.0f, false}, {0.0f, kNaN, false},
        {inf, inf, true},    {inf, -inf, false},  {1.0f, 1.0000001f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::SameValue(c.a, c.b), c.same) << c.a << " vs " << c.b;
    }
}

TEST(Mathf, ApproximatelyScalesWithMagnitude) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0000001f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
    // A gap of 0.5 passes at 1e6 and a gap of 2 does not, whereas near 1 even 1e-5 is too much.
    // Around zero the allowance shrinks to a few denormal steps, so 1e-40 is rejected.
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_FALSE(Mathf::Approximately(1e6f, 1e6f + 2.0f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, Mathf::Epsilon));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-40f));
}

TEST(Mathf, ArithmeticEdgeCases) {
    // 2147483648 does not fit in an int, so the most negative value has no positive counterpart
    // and is returned unchanged.
    EXPECT_EQ(Mathf::Abs(INT_MIN), INT_MIN);
    EXPECT_EQ(Mathf::Abs(-3), 3);
    EXPECT_EQ(Mathf::Abs(-0.0f), 0.0f);
    // The equality above also holds for -0.0, so the cleared sign bit needs its own check.
    EXPECT_FALSE(std::signbit(Mathf::Abs(-0.0f)));
    EXPECT_TRUE(std::isnan(Mathf::Sqrt(-1.0f)));
    EXPECT_EQ(Mathf::Sqrt(2.25f), 1.5f);
    EXPECT_EQ(Mathf::Pow(2.0f, 10.0f), 1024.0f);
    EXPECT_EQ(Mathf::Min(2, -3), -3);
    EXPECT_EQ(Mathf::Max(2.0f, -3.0f), 2.0f);
}

TEST(Mathf, TrigonometryRoundsTheDoubleResult) {
    EXPECT_EQ(Mathf::Atan2(0.0f, -1.0f), Mathf::PI);
    // Halving a float changes only its exponent, so PI * 0.5f is exact and can be compared without
    // a tolerance.
    EXPECT_EQ(Mathf::Atan2(1.0f, 0.0f), Mathf::PI * 0.5f);
    EXPECT_EQ(Mathf::Acos(-1.0f), Mathf::PI);
    EXPECT_EQ(Mathf::Asin(1.0f), Mathf::PI * 0.5f);
    EXPECT_EQ(Mathf::Cos(0.0f), 1.0f);
    EXPECT_TRUE(std::isnan(Mathf::Asin(1.5f)));
    EXPECT_TRUE(std::isnan(Mathf::Sin(Mathf::Infinity)));
    // The float argument is taken as it is: sin(float(pi)) is the small difference from pi, not 0.
    EXPECT_EQ(Mathf::Sin(Mathf::PI), static_cast<float>(-8.742278000372485e-08));
}

}  // namespace
}  // namespace engine
