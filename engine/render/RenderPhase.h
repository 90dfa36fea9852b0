// RenderPhase: the renderer's place in the frame loop: back buffer, cameras, captures, pooled textures.
#pragma once

#include "engine/runtime/Player.h"

namespace engine {

/// Hooks: frame start (the back buffer follows the screen size), the render phase (every enabled camera,
/// then the frame's `Graphics.DrawMesh` queue is emptied) and the frame's end (screenshots, debug lines,
/// unused temporaries).
class RenderPhase {
public:
    /// Plugs the hooks into `player`.
    static void Install(Player& player);
    /// Whether cameras render in the render phase: on in a process until switched off; the statics reset
    /// of the test kit switches it off, so tests render only when they ask for it. Captures and
    /// `Camera.Render` work either way.
    static bool get_enabled() noexcept;
    static void set_enabled(bool value) noexcept;
};

}  // namespace engine
