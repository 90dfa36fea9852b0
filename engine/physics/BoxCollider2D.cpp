// BoxCollider2D: the four corners through the transform, their bounds and outline.
#include "engine/physics/BoxCollider2D.h"

#include "engine/object/Transform.h"

namespace engine {

// Turns the local rectangle into four world corners, which serve both the bounds and the physics
// outline. The bounds query fetches the transform's matrix itself, while the shape builder uses
// the one it is handed.
void BoxCollider2D::Reflect(Reflector<BoxCollider2D>& v) {
    v.field("size", &BoxCollider2D::size_);
}

std::array<Vector2, 4> BoxCollider2D::CornersThrough(const Matrix4x4& localToWorld) const noexcept {
    const Vector2 half = size_ * 0.5f;
    const Vector2 offset = get_offset();
    // Corners run around the edge, so neighbours in the array share a side, as a polygon outline
    // needs. Size (2, 1) at offset (1, 0) gives (0, -0.5), (2, -0.5), (2, 0.5), (0, 0.5) before
    // the matrix.
    return {
        ToWorld(localToWorld, Vector2(offset.x - half.x, offset.y - half.y)),
        ToWorld(localToWorld, Vector2(offset.x + half.x, offset.y - half.y)),
        ToWorld(localToWorld, Vector2(offset.x + half.x, offset.y + half.y)),
        ToWorld(localToWorld, Vector2(offset.x - half.x, offset.y + half.y)),
    };
}

Bounds BoxCollider2D::get_bounds() const {
    const Matrix4x4 localToWorld = get_transform()->get_localToWorldMatrix();
    const std::array<Vector2, 4> corners = CornersThrough(localToWorld);
    return BoundsAround(corners, localToWorld.m23);
}

void BoxCollider2D::BuildShape(const Matrix4x4& localToWorld, Shape2D& shape) const {
    const std::array<Vector2, 4> corners = CornersThrough(localToWorld);
    Point2D points[4];
    for (size_t i = 0; i < corners.size(); ++i) {
        points[i] = Point2D{corners[i].x, corners[i].y};
    }
    shape.SetConvexPolygon(points);
}

}  // namespace engine
