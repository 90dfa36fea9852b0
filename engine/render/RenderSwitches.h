// RenderSwitches: the process-wide switches behind GL, QualitySettings and SystemInfo.
#pragma once

#include <cstdint>

namespace engine {

/// One record, so the statics reset puts every switch back at once.
struct RenderSwitches {
    bool invertCulling = false;
    int32_t pixelLightCount = 4;
    bool supportsImageEffects = true;
    bool supportsRenderTextures = true;

    /// The current switches (main thread only).
    static RenderSwitches& Get();
};

}  // namespace engine
