// The culling switch.
#include "engine/render/GL.h"

#include "engine/render/RenderSwitches.h"

namespace engine {

// Forwards the culling flag to the shared `RenderSwitches`; the class keeps no state itself.
bool GL::get_invertCulling() noexcept {
    return RenderSwitches::Get().invertCulling;
}

void GL::set_invertCulling(bool value) noexcept {
    RenderSwitches::Get().invertCulling = value;
}

}  // namespace engine
