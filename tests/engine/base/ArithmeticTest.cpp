// Wrapping, division and float-to-int conversions where C++ alone would be undefined.
#include "engine/base/Arithmetic.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Checks integer and float-to-int helpers at the edges of their ranges, where a plain C++ operator
// or cast could be undefined. The helpers fall into families that wrap, saturate or raise, and the
// tests keep these apart: INT_MAX + 1 gives INT_MIN from WrapAdd but an OverflowError from
// CheckedAdd. The last test covers the exception types and the index and null checks.
TEST(Arithmetic, WrappingOperationsMatchTwosComplement) {
    // The product is 10,000,000,000, and taking away 2 * 2^32 leaves 1,410,065,408.
    EXPECT_EQ(WrapMul(100000, 100000), 1410065408);
    EXPECT_EQ(WrapShl(1 << 21, 10), INT_MIN);
    EXPECT_EQ(WrapShl(1, 33), 2);  // the count is masked to 5 bits
    EXPECT_EQ(WrapAdd(INT_MAX, 1), INT_MIN);
    EXPECT_EQ(WrapSub(INT_MIN, 1), INT_MAX);
    EXPECT_EQ(WrapNeg(INT_MIN), INT_MIN);
    EXPECT_EQ(WrapAbs(INT_MIN), INT_MIN);
    EXPECT_EQ(WrapAbs(-5), 5);
}

TEST(Arithmetic, SaturatingAdditionStopsAtTheLimits) {
    EXPECT_EQ(SaturatingAdd64(LLONG_MAX - 1, 5), LLONG_MAX);
    EXPECT_EQ(SaturatingAdd64(LLONG_MIN + 1, -5), LLONG_MIN);
    // Operands of opposite sign cannot overflow, so the exact sum is returned.
    EXPECT_EQ(SaturatingAdd64(LLONG_MAX, LLONG_MIN), -1);
    EXPECT_EQ(SaturatingAdd64(40, -2), 38);
}

TEST(Arithmetic, DivisionTruncatesAndRaisesOnZero) {
    EXPECT_EQ(DivTrunc(-7, 2), -3);
    EXPECT_EQ(ModTrunc(-7, 2), -1);
    // The true quotient is 2^31, one above INT_MAX, so it wraps to INT_MIN and the remainder is 0.
    EXPECT_EQ(DivTrunc(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(ModTrunc(INT_MIN, -1), 0);
    EXPECT_EQ(DivTrunc64(LLONG_MIN, -1), LLONG_MIN);
    EXPECT_THROW(DivTrunc(1, 0), DivideByZeroError);
    EXPECT_THROW(ModTrunc(1, 0), DivideByZeroError);
    EXPECT_THROW(DivTrunc64(1, 0), DivideByZeroError);
}

TEST(Arithmetic, FloatToIntConversionsSaturate) {
    struct Case {
        double in;
        int32_t trunc, floor, ceil;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN becomes 0 and values out of range stop at the nearer limit. The last row reaches INT_MAX
    // by rounding 2147483646.5 up, not by saturating.
    const Case cases[] = {
        {nan, 0, 0, 0},
        {3e9, INT_MAX, INT_MAX, INT_MAX},
        {-3e9, INT_MIN, INT_MIN, INT_MIN},
        {inf, INT_MAX, INT_MAX, INT_MAX},
        {-inf, INT_MIN, INT_MIN, INT_MIN},
        {-0.9, 0, -1, 0},
        {2.5, 2, 2, 3},
        {-2147483648.0, INT_MIN, INT_MIN, INT_MIN},
        {2147483646.5, 2147483646, 2147483646, INT_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TruncToInt32(c.in), c.trunc) << c.in;
        EXPECT_EQ(FloorToInt32(c.in), c.floor) << c.in;
        EXPECT_EQ(CeilToInt32(c.in), c.ceil) << c.in;
    }
    EXPECT_EQ(TruncToInt64(1e30), LLONG_MAX);
    EXPECT_EQ(TruncToInt64(-1e30), LLONG_MIN);
}

TEST(Arithmetic, ProductsRoundAtTheStatedPrecision) {
    // 0.1f * 30 is 3.0000001192... in double but exactly 3 once rounded to float.
    EXPECT_EQ(MulToIntF(0.1f, 30.0f), 3);
    // In double the product is about 2.99999994, which truncates to 2. Rounded to float first it
    // would become 3.
    EXPECT_EQ(MulToIntD(0.1f, 29.999999), 2);
}

TEST(Arithmetic, CheckedOperationsRaiseOverflow) {
    EXPECT_EQ(CheckedAdd(1, 2), 3);
    EXPECT_THROW(CheckedAdd(INT_MAX, 1), OverflowError);
    // The product is 2^32, whose low 32 bits are all zero, so the overflow cannot be noticed from
    // a wrapped result.
    EXPECT_THROW(CheckedMul(65536, 65536), OverflowError);
    EXPECT_THROW(CheckedToInt32(1ll << 40), OverflowError);
}

TEST(Exception, TypeNamesAndHierarchy) {
    // Catching the base type shows that the name comes from the thrown object, not from the type
    // in the catch clause.
    try {
        throw FileNotFoundError("missing.txt");
    } catch (const IOError& e) {
        EXPECT_STREQ(e.TypeName(), "FileNotFoundError");
        EXPECT_EQ(e.message(), "missing.txt");
        EXPECT_STREQ(ExceptionTypeName(e), "FileNotFoundError");
    }
    EXPECT_THROW(CheckIndex(3, 3), IndexOutOfRangeError);
    EXPECT_THROW(CheckIndex(-1, 3), IndexOutOfRangeError);
    EXPECT_NO_THROW(CheckIndex(2, 3));
    int* none = nullptr;
    EXPECT_THROW(CheckNotNull(none, "value"), NullReferenceError);
}

}  // namespace
}  // namespace engine
