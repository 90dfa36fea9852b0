// FixInt3: a three-component fixed-point vector in thousandths of a world unit.
#pragma once

#include <cstdint>

#include "engine/base/Arithmetic.h"
#include "engine/math/Vector3.h"

namespace game {

/// World coordinates times 1000 (1.0 = 1000). Arithmetic wraps in 32 bits; division truncates toward
/// zero and raises `DivideByZeroError` for 0.
struct FixInt3 {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;

    static const FixInt3 Zero;

    constexpr FixInt3() noexcept = default;
    constexpr FixInt3(int32_t valueX, int32_t valueY, int32_t valueZ) noexcept
        : x(valueX), y(valueY), z(valueZ) {}

    /// Each component through `FixedMath::ToFixed`.
    static FixInt3 FromVector3(const engine::Vector3& v) noexcept;
    /// Each component through `FixedMath::ToFloat`.
    engine::Vector3 ToVector3() const noexcept;
    /// Each component through `FixedMath::ToWholeFloat`.
    engine::Vector3 ToVector3Whole() const noexcept;
    /// Each component through `FixedMath::TruncateToWhole`.
    FixInt3 TruncateToWhole() const noexcept;
    /// `FixedMath::Lerp1024` per component with the same weight `t` (1024ths).
    static FixInt3 Lerp1024(const FixInt3& a, const FixInt3& b, int32_t t) noexcept;

    friend constexpr FixInt3 operator+(const FixInt3& a, const FixInt3& b) noexcept {
        return {engine::WrapAdd(a.x, b.x), engine::WrapAdd(a.y, b.y), engine::WrapAdd(a.z, b.z)};
    }
    friend constexpr FixInt3 operator-(const FixInt3& a, const FixInt3& b) noexcept {
        return {engine::WrapSub(a.x, b.x), engine::WrapSub(a.y, b.y), engine::WrapSub(a.z, b.z)};
    }
    friend constexpr FixInt3 operator*(int32_t k, const FixInt3& v) noexcept {
        return {engine::WrapMul(k, v.x), engine::WrapMul(k, v.y), engine::WrapMul(k, v.z)};
    }
    friend constexpr FixInt3 operator*(const FixInt3& v, int32_t k) noexcept {
        return {engine::WrapMul(v.x, k), engine::WrapMul(v.y, k), engine::WrapMul(v.z, k)};
    }
    friend FixInt3 operator/(const FixInt3& v, int32_t k) {
        return {engine::DivTrunc(v.x, k), engine::DivTrunc(v.y, k), engine::DivTrunc(v.z, k)};
    }
    friend constexpr bool operator==(const FixInt3& a, const FixInt3& b) noexcept {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    friend constexpr bool operator!=(const FixInt3& a, const FixInt3& b) noexcept { return !(a == b); }
};

inline constexpr FixInt3 FixInt3::Zero{};

}  // namespace game
