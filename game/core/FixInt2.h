// FixInt2: a two-component fixed-point vector in thousandths of a world unit.
#pragma once

#include <cstdint>

#include "engine/base/Arithmetic.h"
#include "engine/math/Vector2.h"

namespace game {

/// World coordinates times 1000 (1.0 = 1000). Arithmetic wraps in 32 bits; division truncates toward
/// zero and raises `DivideByZeroError` for 0.
struct FixInt2 {
    int32_t x = 0;
    int32_t y = 0;

    static const FixInt2 Zero;

    constexpr FixInt2() noexcept = default;
    constexpr FixInt2(int32_t valueX, int32_t valueY) noexcept : x(valueX), y(valueY) {}

    /// Each component through `FixedMath::ToFixed`.
    static FixInt2 FromFloats(float valueX, float valueY) noexcept;
    /// Each component through `FixedMath::ToFloat`.
    engine::Vector2 ToVector2() const noexcept;
    /// Each component through `FixedMath::ToWholeFloat`.
    engine::Vector2 ToVector2Whole() const noexcept;
    /// Each component through `FixedMath::TruncateToWhole`.
    FixInt2 TruncateToWhole() const noexcept;

    friend constexpr FixInt2 operator+(const FixInt2& a, const FixInt2& b) noexcept {
        return {engine::WrapAdd(a.x, b.x), engine::WrapAdd(a.y, b.y)};
    }
    friend constexpr FixInt2 operator-(const FixInt2& a, const FixInt2& b) noexcept {
        return {engine::WrapSub(a.x, b.x), engine::WrapSub(a.y, b.y)};
    }
    friend constexpr FixInt2 operator*(int32_t k, const FixInt2& v) noexcept {
        return {engine::WrapMul(k, v.x), engine::WrapMul(k, v.y)};
    }
    friend constexpr FixInt2 operator*(const FixInt2& v, int32_t k) noexcept {
        return {engine::WrapMul(v.x, k), engine::WrapMul(v.y, k)};
    }
    friend FixInt2 operator/(const FixInt2& v, int32_t k) {
        return {engine::DivTrunc(v.x, k), engine::DivTrunc(v.y, k)};
    }
    friend constexpr bool operator==(const FixInt2& a, const FixInt2& b) noexcept {
        return a.x == b.x && a.y == b.y;
    }
    friend constexpr bool operator!=(const FixInt2& a, const FixInt2& b) noexcept { return !(a == b); }
};

inline constexpr FixInt2 FixInt2::Zero{};

}  // namespace game
