// FixInt2's conversions to and from float vectors.
#include "game/core/FixInt2.h"

#include "game/core/FixedMath.h"

namespace game {

// Applies the FixedMath conversions to x and y separately. The product is truncated, not rounded:
// -0.0015 becomes about -1.5 and then -1.
FixInt2 FixInt2::FromFloats(float valueX, float valueY) noexcept {
    return {FixedMath::ToFixed(valueX), FixedMath::ToFixed(valueY)};
}

engine::Vector2 FixInt2::ToVector2() const noexcept {
    return {FixedMath::ToFloat(x), FixedMath::ToFloat(y)};
}

// Drops the fraction that ToVector2 keeps: 2750 gives 2, not 2.75.
engine::Vector2 FixInt2::ToVector2Whole() const noexcept {
    return {FixedMath::ToWholeFloat(x), FixedMath::ToWholeFloat(y)};
}

FixInt2 FixInt2::TruncateToWhole() const noexcept {
    return {FixedMath::TruncateToWhole(x), FixedMath::TruncateToWhole(y)};
}

}  // namespace game
