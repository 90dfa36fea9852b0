// CommonUtils: rounding and the segment tests.
#include "game/core/CommonUtils.h"

#include <cmath>

namespace game {

float CommonUtils::Round2Decimals(float v) noexcept {
    if (std::isinf(v)) {
        return v;
    }
    const double x = v;
    const double w = 100.0 * x;
    const double q = x >= 0.0 ? std::ceil(w - 0.5) : std::floor(w + 0.5);
    return static_cast<float>(q / 100.0);
}

}  // namespace game
