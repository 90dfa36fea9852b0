// Division, float-to-int conversion and checked arithmetic with defined results everywhere.
#include "engine/base/Arithmetic.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Turns divisions, double-to-integer conversions and 32-bit sums and products into defined results
// or exceptions. The conversions round first, then pass through this template, which clamps to the
// target range. The division functions filter out the divisors 0 and -1 before using the built-in
// operators. The checked operations widen to 64 bits and share one range test.
template <typename Int>
Int Saturate(double value) noexcept {
    // NaN compares false with both limits, so without this test it would reach the cast, which is
    // undefined for it.
    if (std::isnan(value)) {
        return 0;
    }
    // Both limits are exact in double for int32; for int64 the upper limit rounds up to 2^63,
    // so ">=" is the right test there.
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
    if (value <= lo) {
        return std::numeric_limits<Int>::min();
    }
    if (value >= hi) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(value);
}

}  // namespace

int32_t DivTrunc(int32_t a, int32_t b) {
    if (b == 0) {
        throw DivideByZeroError("Attempted to divide by zero.");
    }
    // INT_MIN / -1 would be 2^31, which does not fit and is undefined in C++, so negation with
    // wrap-around takes its place.
    if (b == -1) {
        return WrapNeg(a);
    }
    return a / b;
}

int32_t ModTrunc(int32_t a, int32_t b) {
    if (b == 0) {
        throw DivideByZeroError("Attempted to divide by zero.");
    }
    // INT_MIN % -1 is undefined too, because the matching quotient overflows.
    if (b == -1) {
        return 0;
    }
    return a % b;
}

int64_t DivTrunc64(int64_t a, int64_t b) {
    if (b == 0) {
        throw DivideByZeroError("Attempted to divide by zero.");
    }
    if (b == -1) {
        return static_cast<int64_t>(0ull - static_cast<uint64_t>(a));
    }
    return a / b;
}

int64_t ModTrunc64(int64_t a, int64_t b) {
    if (b == 0) {
        throw DivideByZeroError("Attempted to divide by zero.");
    }
    if (b == -1) {
        return 0;
    }
    return a % b;
}

int32_t TruncToInt32(double value) noexcept {
    return Saturate<int32_t>(std::trunc(value));
}
int32_t FloorToInt32(double value) noexcept {
    return Saturate<int32_t>(std::floor(value));
}
int32_t CeilToInt32(double value) noexcept {
    return Saturate<int32_t>(std::ceil(value));
}
int64_t TruncToInt64(double value) noexcept {
    return Saturate<int64_t>(std::trunc(value));
}

// 4097 * 4097 is 16785409, but the nearest float is 16785408, so this returns 16785408 where
// MulToIntD returns 16785409.
int32_t MulToIntF(float a, float b) noexcept {
    const float product = a * b;
    return TruncToInt32(product);
}

int32_t MulToIntD(double a, double b) noexcept {
    return TruncToInt32(a * b);
}

int32_t CheckedToInt32(int64_t value) {
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        throw OverflowError("Value " + std::to_string(value) +
                            " was either too large or too small for an Int32.");
    }
    return static_cast<int32_t>(value);
}

int32_t CheckedAdd(int32_t a, int32_t b) {
    return CheckedToInt32(static_cast<int64_t>(a) + b);
}
// The product of two int32 values is at most 2^62 in size, so the 64-bit multiplication cannot
// overflow before the check.
int32_t CheckedMul(int32_t a, int32_t b) {
    return CheckedToInt32(static_cast<int64_t>(a) * b);
}

}  // namespace engine
