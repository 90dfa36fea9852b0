// FixInt3's conversions to and from float vectors, and its blend.
#include "game/core/FixInt3.h"

#include "game/core/FixedMath.h"

namespace game {

// Applies the FixedMath conversions and blend to x, y and z separately, with no state of its own.
FixInt3 FixInt3::FromVector3(const engine::Vector3& v) noexcept {
    return {FixedMath::ToFixed(v.x), FixedMath::ToFixed(v.y), FixedMath::ToFixed(v.z)};
}

engine::Vector3 FixInt3::ToVector3() const noexcept {
    return {FixedMath::ToFloat(x), FixedMath::ToFloat(y), FixedMath::ToFloat(z)};
}

engine::Vector3 FixInt3::ToVector3Whole() const noexcept {
    return {FixedMath::ToWholeFloat(x), FixedMath::ToWholeFloat(y), FixedMath::ToWholeFloat(z)};
}

FixInt3 FixInt3::TruncateToWhole() const noexcept {
    return {FixedMath::TruncateToWhole(x), FixedMath::TruncateToWhole(y), FixedMath::TruncateToWhole(z)};
}

// The weight is not clamped. At t = 512, blending 0 with 1001 gives 500 but 0 with -1001 gives
// -501, because the shift rounds down. Products wrap once a coordinate reaches 2097152 at t =
// 1024.
FixInt3 FixInt3::Lerp1024(const FixInt3& a, const FixInt3& b, int32_t t) noexcept {
    return {FixedMath::Lerp1024(a.x, b.x, t), FixedMath::Lerp1024(a.y, b.y, t),
            FixedMath::Lerp1024(a.z, b.z, t)};
}

}  // namespace game
