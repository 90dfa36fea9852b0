// CircleCollider2D: the world centre and radius, bounds and outline.
#include "engine/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/object/Transform.h"

namespace engine {

// Derives a world centre and radius from the offset, the radius and the transform, then uses them
// for the bounds and the physics outline.
void CircleCollider2D::Reflect(Reflector<CircleCollider2D>& v) {
    v.field("radius", &CircleCollider2D::radius_);
}

float CircleCollider2D::WorldRadius() const {
    const Vector3 scale = get_transform()->get_lossyScale();
    // Absolute values keep a mirrored scale from giving a negative radius: 0.5 under scale (-3, 2)
    // becomes 1.5.
    return std::max(radius_, 0.0f) * std::max(std::fabs(scale.x), std::fabs(scale.y));
}

Bounds CircleCollider2D::get_bounds() const {
    const Matrix4x4 localToWorld = get_transform()->get_localToWorldMatrix();
    const Vector2 center = ToWorld(localToWorld, get_offset());
    const float radius = WorldRadius();
    const Vector2 extremes[] = {center - Vector2(radius, radius), center + Vector2(radius, radius)};
    return BoundsAround(extremes, localToWorld.m23);
}

void CircleCollider2D::BuildShape(const Matrix4x4& localToWorld, Shape2D& shape) const {
    const Vector2 center = ToWorld(localToWorld, get_offset());
    // The centre uses the given matrix but the radius reads the transform, so both must describe
    // the same pose.
    shape.SetCircle(Point2D{center.x, center.y}, WorldRadius());
}

}  // namespace engine
