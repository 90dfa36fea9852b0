// CanvasScaler: the factor for a screen size.
#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/object/Reflector.h"

namespace engine {

// Computes a canvas scale from either a fixed factor or the ratio of screen to reference
// resolution.
void CanvasScaler::Reflect(Reflector<CanvasScaler>& v) {
    v.field("uiScaleMode", &CanvasScaler::uiScaleMode_)
        .field("scaleFactor", &CanvasScaler::scaleFactor_)
        .field("referenceResolution", &CanvasScaler::referenceResolution_)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight_);
}

float CanvasScaler::ScaleFactorFor(float width, float height) const {
    float factor = scaleFactor_;
    if (uiScaleMode_ == ScaleMode::ScaleWithScreenSize) {
        const double logWidth = std::log2(static_cast<double>(width) / referenceResolution_.x);
        const double logHeight = std::log2(static_cast<double>(height) / referenceResolution_.y);
        const double match = Mathf::Clamp01(matchWidthOrHeight_);
        // For 3840 x 1080 against 1920 x 1080 the logs are 1 and 0; a match of 0.5 gives 2^0.5,
        // about 1.41, where a linear blend would give 1.5.
        factor = static_cast<float>(std::exp2(logWidth + (logHeight - logWidth) * match));
    }
    // A zero-sized screen yields an infinite log and ends here as 1.
    return std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
}

}  // namespace engine
