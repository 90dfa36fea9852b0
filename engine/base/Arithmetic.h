// Integer and float-to-int arithmetic with the managed runtime's results where C++ leaves them undefined.
#pragma once

#include <cstdint>

namespace engine {

/// a + b with 32-bit wrap-around.
constexpr int32_t WrapAdd(int32_t a, int32_t b) noexcept {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
/// a - b with 32-bit wrap-around.
constexpr int32_t WrapSub(int32_t a, int32_t b) noexcept {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
/// a * b with 32-bit wrap-around.
constexpr int32_t WrapMul(int32_t a, int32_t b) noexcept {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
/// a << (count & 31), bits shifted out are lost (the runtime masks the count).
constexpr int32_t WrapShl(int32_t a, int32_t count) noexcept {
    return static_cast<int32_t>(static_cast<uint32_t>(a) << (static_cast<uint32_t>(count) & 31u));
}
/// -a with 32-bit wrap-around: -INT_MIN is INT_MIN.
constexpr int32_t WrapNeg(int32_t a) noexcept {
    return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
}
/// |a| with 32-bit wrap-around: |INT_MIN| stays INT_MIN.
constexpr int32_t WrapAbs(int32_t a) noexcept {
    return a < 0 ? WrapNeg(a) : a;
}

/// 64-bit forms of the same.
constexpr int64_t WrapAdd64(int64_t a, int64_t b) noexcept {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
constexpr int64_t WrapSub64(int64_t a, int64_t b) noexcept {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
constexpr int64_t WrapMul64(int64_t a, int64_t b) noexcept {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

/// a + b held at the int64 limits instead of wrapping (deadlines far ahead must not wrap into the past).
constexpr int64_t SaturatingAdd64(int64_t a, int64_t b) noexcept {
    if (b > 0 && a > INT64_MAX - b) {
        return INT64_MAX;
    }
    if (b < 0 && a < INT64_MIN - b) {
        return INT64_MIN;
    }
    return a + b;
}

/// a / b rounded toward zero; raises `DivideByZeroError` for b == 0; INT_MIN / -1 wraps to INT_MIN.
int32_t DivTrunc(int32_t a, int32_t b);
/// a % b with the sign of a; raises `DivideByZeroError` for b == 0; INT_MIN % -1 is 0.
int32_t ModTrunc(int32_t a, int32_t b);
/// 64-bit forms of the same.
int64_t DivTrunc64(int64_t a, int64_t b);
int64_t ModTrunc64(int64_t a, int64_t b);

/// Float to int toward zero; NaN gives 0; values beyond the int32 range saturate.
int32_t TruncToInt32(double value) noexcept;
/// Largest int not above `value` (saturating; NaN gives 0).
int32_t FloorToInt32(double value) noexcept;
/// Smallest int not below `value` (saturating; NaN gives 0).
int32_t CeilToInt32(double value) noexcept;
/// Float to int64 toward zero; NaN gives 0; saturating.
int64_t TruncToInt64(double value) noexcept;

/// (int)(a * b) with the product rounded to float first.
int32_t MulToIntF(float a, float b) noexcept;
/// (int)(a * b) with the product computed in double.
int32_t MulToIntD(double a, double b) noexcept;

/// Checked conversions that raise `OverflowError` outside the target range.
int32_t CheckedToInt32(int64_t value);
int32_t CheckedAdd(int32_t a, int32_t b);
int32_t CheckedMul(int32_t a, int32_t b);

}  // namespace engine
