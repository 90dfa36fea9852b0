// DebugOverlay: the lines of Debug.DrawLine and Debug.DrawRay, drawn over the main camera's view.
#pragma once

#include <cstdint>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

namespace engine {

class RenderSurface;

/// Off by default (headless runs and golden images draw no debug lines); while off, lines are not kept.
/// A line lasts `duration` seconds of game time, at least one render. Main thread only.
class DebugOverlay {
public:
    static bool get_enabled() noexcept;
    static void set_enabled(bool value) noexcept;

    /// Installs the hook behind `Debug.DrawLine` (the render module's registration does it).
    static void Install();
    /// Keeps a line (while enabled).
    static void AddLine(const Vector3& start, const Vector3& end, const Color& color, float duration);
    /// Lines kept now.
    static int32_t get_lineCount() noexcept;
    /// Draws the kept lines through `viewProjection` (one pixel wide, both ends inside the view).
    static void Draw(RenderSurface& target, const Matrix4x4& viewProjection);
    /// Frame end: drops lines that were drawn and whose time is up.
    static void EndFrame();
    /// Drops every line and switches off (between tests).
    static void Reset();
};

}  // namespace engine
