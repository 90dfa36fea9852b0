// EdgeCollider2D: the chain's world points, bounds and outline.
#include "engine/physics/EdgeCollider2D.h"

#include <string>

#include "engine/base/Exception.h"
#include "engine/object/Transform.h"

namespace engine {

// Takes the chain's local points to world space, once for the bounds and once for the physics
// shape. Both paths add the offset before applying the matrix, so box and outline agree.
void EdgeCollider2D::Reflect(Reflector<EdgeCollider2D>& v) {
    v.field("points", &EdgeCollider2D::points_);
}

void EdgeCollider2D::set_points(std::vector<Vector2> value) {
    if (value.size() < 2) {
        throw ArgumentError("EdgeCollider2D::set_points: " + std::to_string(value.size()) +
                            " points given; a chain needs at least 2");
    }
    points_ = std::move(value);
    // Comes after the move, so whatever it triggers reads the new points.
    ShapeChanged();
}

std::vector<Vector2> EdgeCollider2D::PointsThrough(const Matrix4x4& localToWorld) const {
    std::vector<Vector2> world;
    world.reserve(points_.size());
    const Vector2 offset = get_offset();
    for (const Vector2& point : points_) {
        // The matrix acts on the offset too: point -0.5 with offset 1 gives 0.5, which a scale of
        // 2 takes to 1.
        world.push_back(ToWorld(localToWorld, point + offset));
    }
    return world;
}

Bounds EdgeCollider2D::get_bounds() const {
    const Matrix4x4 localToWorld = get_transform()->get_localToWorldMatrix();
    std::vector<Vector2> world = PointsThrough(localToWorld);
    // Reflected content can leave no points; the box then collapses to the offset's world
    // position.
    if (world.empty()) {
        world.push_back(ToWorld(localToWorld, get_offset()));
    }
    return BoundsAround(world, localToWorld.m23);
}

void EdgeCollider2D::BuildShape(const Matrix4x4& localToWorld, Shape2D& shape) const {
    // Reused between calls (main thread only), so a chain rebuilt at its old length allocates nothing.
    static std::vector<Point2D> points;
    // The buffer is shared by all edge colliders, so the previous chain's points must go first.
    points.clear();
    const Vector2 offset = get_offset();
    for (const Vector2& point : points_) {
        const Vector2 world = ToWorld(localToWorld, point + offset);
        points.push_back(Point2D{world.x, world.y});
    }
    shape.SetChain(points);
}

}  // namespace engine
