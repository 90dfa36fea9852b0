// The support flags.
#include "engine/render/SystemInfo.h"

#include "engine/render/RenderSwitches.h"

namespace engine {

// Forwards the support flags to the object RenderSwitches::Get returns, so this class holds no
// state and other code reading those switches sees the same values.
bool SystemInfo::get_supportsImageEffects() noexcept {
    return RenderSwitches::Get().supportsImageEffects;
}

void SystemInfo::set_supportsImageEffects(bool value) noexcept {
    RenderSwitches::Get().supportsImageEffects = value;
}

bool SystemInfo::get_supportsRenderTextures() noexcept {
    return RenderSwitches::Get().supportsRenderTextures;
}

void SystemInfo::set_supportsRenderTextures(bool value) noexcept {
    RenderSwitches::Get().supportsRenderTextures = value;
}

}  // namespace engine
