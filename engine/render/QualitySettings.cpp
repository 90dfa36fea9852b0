// The pixel light count.
#include "engine/render/QualitySettings.h"

#include "engine/render/RenderSwitches.h"

namespace engine {

// Forwards the pixel light count to the shared `RenderSwitches`, so no copy is held here and every
// caller sees one value.
int32_t QualitySettings::get_pixelLightCount() noexcept {
    return RenderSwitches::Get().pixelLightCount;
}

void QualitySettings::set_pixelLightCount(int32_t value) noexcept {
    RenderSwitches::Get().pixelLightCount = value;
}

}  // namespace engine
