// EdgeCollider2D: an open chain of segments through local points; it has no inside.
#pragma once

#include <vector>

#include "engine/physics/Collider2D.h"

namespace engine {

/// Segments joining `points` (local units, shifted by the offset) in order, each point through the
/// local-to-world matrix, projected on x, y. Only the segments themselves are touched.
class EdgeCollider2D final : public Collider2D {
    ENGINE_TYPE(EdgeCollider2D, Collider2D, "Engine.EdgeCollider2D")

public:
    EdgeCollider2D() = default;

    /// The chain's points in local units; (-0.5, 0), (0.5, 0) by default. Content may give fewer than two:
    /// one point is that point alone, none is never touched.
    const std::vector<Vector2>& get_points() const noexcept { return points_; }
    /// Raises `ArgumentError` for fewer than two points (the points stay as they were).
    void set_points(std::vector<Vector2> value);

    Bounds get_bounds() const override;

protected:
    void BuildShape(const Matrix4x4& localToWorld, Shape2D& shape) const override;

private:
    static void Reflect(Reflector<EdgeCollider2D>& v);
    std::vector<Vector2> PointsThrough(const Matrix4x4& localToWorld) const;

    std::vector<Vector2> points_{Vector2(-0.5f, 0.0f), Vector2(0.5f, 0.0f)};
};

}  // namespace engine
