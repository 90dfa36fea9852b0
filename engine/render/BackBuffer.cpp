// The back buffer's surface and its resizing at frame starts.
#include "engine/render/BackBuffer.h"

#include "engine/base/StaticsRegistry.h"
#include "engine/system/Screen.h"

namespace engine {
namespace {

// Keeps a single surface in a function-local static that the other methods reach through this
// accessor, whose first call also registers the reset with the statics registry. An empty surface
// stands for "not made yet".
RenderSurface& Surface() {
    static RenderSurface surface;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.render.backbuffer", [] { BackBuffer::Reset(); });
        return true;
    }();
    (void)registered;
    return surface;
}

}  // namespace

RenderSurface& BackBuffer::GetSurface() {
    RenderSurface& surface = Surface();
    if (surface.get_isEmpty()) {
        surface = RenderSurface(Screen::get_width(), Screen::get_height(), true);
    }
    return surface;
}

void BackBuffer::BeginFrame() {
    RenderSurface& surface = Surface();
    // An empty surface is left alone, so starting frames does not make one; GetSurface later makes
    // it at the size current then.
    if (!surface.get_isEmpty() &&
        (surface.get_width() != Screen::get_width() || surface.get_height() != Screen::get_height())) {
        surface = RenderSurface(Screen::get_width(), Screen::get_height(), true);
    }
}

bool BackBuffer::get_exists() noexcept {
    return !Surface().get_isEmpty();
}

void BackBuffer::Reset() {
    Surface() = RenderSurface();
}

}  // namespace engine
