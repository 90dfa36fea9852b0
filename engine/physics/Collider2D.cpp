// Collider2D: query registration through the lifecycle, shared outline helpers, point tests.
#include "engine/physics/Collider2D.h"

#include <algorithm>

#include "engine/math/Vector3.h"
#include "engine/object/Transform.h"
#include "engine/physics/ColliderGrid.h"

namespace engine {

// Keeps a collider registered with the collider grid from enable to disable, and turns local
// outlines into world x, y. Enabling stores the proxy index the grid hands out, and later changes
// pass through that index as dirty marks, so the grid rebuilds the outline when it next refreshes.
// Point tests do not go through the grid: they build a fresh shape from the current matrix.
void Collider2D::Reflect(Reflector<Collider2D>& v) {
    v.field("isTrigger", &Collider2D::isTrigger_).field("offset", &Collider2D::offset_);
}

bool Collider2D::OverlapPoint(const Vector2& point) const {
    if (!get_isLive()) {
        return false;
    }
    return GetWorldShape().Contains(Point2D{point.x, point.y});
}

Shape2D Collider2D::GetWorldShape() const {
    Shape2D shape;
    BuildShape(get_transform()->get_localToWorldMatrix(), shape);
    return shape;
}

void Collider2D::OnEnable() {
    proxy_ = ColliderGrid::Get().Add(*this);
    get_transform()->AddListener(*this);
}

void Collider2D::OnDisable() {
    if (proxy_ >= 0) {
        ColliderGrid::Get().Remove(proxy_, *this);
        // From here on `ShapeChanged` does nothing, so setters can still be used on a disabled
        // collider.
        proxy_ = -1;
    }
    get_transform()->RemoveListener(*this);
}

void Collider2D::ShapeChanged() noexcept {
    if (proxy_ >= 0) {
        ColliderGrid::Get().MarkDirty(proxy_, *this);
    }
}

Vector2 Collider2D::ToWorld(const Matrix4x4& localToWorld, const Vector2& local) noexcept {
    const Vector3 world = localToWorld.MultiplyPoint3x4(Vector3(local.x, local.y, 0.0f));
    return Vector2(world.x, world.y);
}

Bounds Collider2D::BoundsAround(std::span<const Vector2> points, float z) noexcept {
    Bounds bounds;
    if (points.empty()) {
        bounds.set_center(Vector3(0.0f, 0.0f, z));
        return bounds;
    }
    // Starting from the first point instead of zero keeps the origin out of the box: (2, 3) and
    // (5, 1) give (2, 1) to (5, 3).
    Vector2 low = points[0];
    Vector2 high = points[0];
    for (const Vector2& point : points) {
        low = Vector2::Min(low, point);
        high = Vector2::Max(high, point);
    }
    bounds.SetMinMax(Vector3(low.x, low.y, z), Vector3(high.x, high.y, z));
    return bounds;
}

}  // namespace engine
