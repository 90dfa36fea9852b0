// BackBuffer: the screen's surface, `Screen.width` x `Screen.height`, that cameras without a target draw
// into.
#pragma once

#include "engine/render/RenderSurface.h"

namespace engine {

/// Process-wide, main thread only. Made on first use; its size follows the screen at frame starts, so a
/// frame sees one size throughout. It keeps its pixels between frames (a camera that does not clear
/// draws over the last frame).
class BackBuffer {
public:
    /// The surface (made at the screen's size when there is none yet).
    static RenderSurface& GetSurface();
    /// Frame start: remakes the surface (transparent black) when the screen size changed.
    static void BeginFrame();
    /// True once something drew into or read the back buffer.
    static bool get_exists() noexcept;
    /// Drops the surface (between tests).
    static void Reset();
};

}  // namespace engine
