// Screen rays meeting rectangle planes.
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// The ray through a screen point: origin and direction in world space.
void ScreenRay(const Camera* camera, const Vector2& screenPoint, Vector3& origin, Vector3& direction) {
    // On an overlay the pixel is the world x and y, so the ray runs straight along +z from far
    // back and meets rectangles at ordinary depths in front of its origin.
    if (camera == nullptr) {
        origin = Vector3(screenPoint.x, screenPoint.y, -100000.0f);
        direction = Vector3(0.0f, 0.0f, 1.0f);
        return;
    }
    // Two points at depths one apart under the same pixel give the direction. It is not
    // normalised, and need not be: the caller divides by its dot product with the normal, so the
    // length cancels out.
    const Vector3 nearPoint =
        camera->ScreenToWorldPoint(Vector3(screenPoint.x, screenPoint.y, camera->get_nearClipPlane()));
    const Vector3 farPoint =
        camera->ScreenToWorldPoint(Vector3(screenPoint.x, screenPoint.y, camera->get_nearClipPlane() + 1.0f));
    origin = nearPoint;
    direction = farPoint - nearPoint;
}

}  // namespace

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const Ref<RectTransform>& rect,
                                                              const Vector2& screenPoint,
                                                              const Ref<Camera>& camera, Vector3& world) {
    // Cleared first so that every failing return leaves zero in the output.
    world = Vector3::zero;
    const RectTransform* target = rect.Get();
    if (target == nullptr) {
        return false;
    }
    Vector3 origin;
    Vector3 direction;
    ScreenRay(camera.Get(), screenPoint, origin, direction);
    const Matrix4x4 toWorld = target->get_localToWorldMatrix();
    const Vector3 planePoint = toWorld.MultiplyPoint3x4(Vector3::zero);
    const Vector3 normal = toWorld.MultiplyVector(Vector3(0.0f, 0.0f, 1.0f));
    const float facing = Vector3::Dot(direction, normal);
    // Zero means the ray runs parallel to the plane, or that the matrix flattened the normal to
    // zero; dividing by it would give no usable distance.
    if (facing == 0.0f || !std::isfinite(facing)) {
        return false;
    }
    // Steps along the ray to the plane. For an overlay ray from z -100000 with direction and
    // normal both +z, a plane at z 5 gives (5 + 100000) / 1 = 100005, which lands on z 5.
    const float t = Vector3::Dot(planePoint - origin, normal) / facing;
    // A negative step lies behind the camera's near plane and is no hit. On an overlay the origin
    // is only a convenient depth, so a plane behind it still counts.
    if (!std::isfinite(t) || (camera && t < 0.0f)) {
        return false;
    }
    world = origin + direction * t;
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const Ref<RectTransform>& rect,
                                                              const Vector2& screenPoint,
                                                              const Ref<Camera>& camera, Vector2& local) {
    local = Vector2::zero;
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) {
        return false;
    }
    // The hit lies on the rectangle's own plane, so its local z is zero but for rounding and can
    // be dropped.
    const Vector3 point = rect->InverseTransformPoint(world);
    local = Vector2(point.x, point.y);
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const Ref<RectTransform>& rect,
                                                        const Vector2& screenPoint,
                                                        const Ref<Camera>& camera) {
    Vector2 local;
    // The conversion must come first: it fills the local point, and its success also proves that
    // the rectangle reference is not null before it is used.
    return ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local) &&
           rect->get_rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Ref<Camera>& camera, const Vector3& point) {
    if (!camera) {
        return Vector2(point.x, point.y);
    }
    const Vector3 screen = camera->WorldToScreenPoint(point);
    return Vector2(screen.x, screen.y);
}

}  // namespace engine
