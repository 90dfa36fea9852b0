// GraphicRaycaster: which UI graphics lie under a screen point.
#pragma once

#include <vector>

#include "engine/math/Vector2.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class Canvas;

/// A graphic is hit when it is a raycast target, enabled on an active object, under no canvas group that
/// lets hits through, and the point falls inside its rectangle (half-open) and inside every mask above
/// it; its `Raycast` has the last word. Main thread only.
class GraphicRaycaster {
public:
    /// The hits on root canvas `canvas`, topmost first (camera canvases: only inside the camera's
    /// pixels).
    static std::vector<RaycastResult> Raycast(const Canvas& canvas, const Vector2& screenPoint);
    /// The hits on every root canvas, topmost first: overlays over camera and world canvases, then by
    /// sorting layer and order (camera ones by their camera's depth first, nearer canvases on top), then
    /// drawing order.
    static std::vector<RaycastResult> RaycastAll(const Vector2& screenPoint);
};

}  // namespace engine
