// RectTransformUtility: screen points against UI rectangles, through a camera or on an overlay.
#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/Ref.h"

namespace engine {

class Camera;
class RectTransform;

/// `camera` null means an overlay canvas: screen pixels are world x and y. Main thread only.
class RectTransformUtility {
public:
    /// Where the ray through `screenPoint` meets `rect`'s plane, in `rect`'s local space (the pivot at the
    /// origin); false (and `local` zero) when the ray runs along the plane or misses it behind the
    /// camera, or `rect` is null.
    static bool ScreenPointToLocalPointInRectangle(const Ref<RectTransform>& rect, const Vector2& screenPoint,
                                                   const Ref<Camera>& camera, Vector2& local);
    /// The same point in world space.
    static bool ScreenPointToWorldPointInRectangle(const Ref<RectTransform>& rect, const Vector2& screenPoint,
                                                   const Ref<Camera>& camera, Vector3& world);
    /// Whether the point falls inside the rectangle: lower and left edges in, upper and right edges out.
    static bool RectangleContainsScreenPoint(const Ref<RectTransform>& rect, const Vector2& screenPoint,
                                             const Ref<Camera>& camera);
    /// World to screen pixels; without a camera the world x and y.
    static Vector2 WorldToScreenPoint(const Ref<Camera>& camera, const Vector3& point);
};

}  // namespace engine
