// SystemInfo: what the renderer supports, configurable so tests can take features away.
#pragma once

namespace engine {

class SystemInfo {
public:
    /// Image effects (`OnRenderImage`); true unless a test says otherwise.
    static bool get_supportsImageEffects() noexcept;
    static void set_supportsImageEffects(bool value) noexcept;
    /// Render textures; true unless a test says otherwise.
    static bool get_supportsRenderTextures() noexcept;
    static void set_supportsRenderTextures(bool value) noexcept;
};

}  // namespace engine
