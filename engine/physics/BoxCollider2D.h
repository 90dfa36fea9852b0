// BoxCollider2D: a rectangle around the offset, turned, scaled and mirrored with its transform.
#pragma once

#include <array>

#include "engine/physics/Collider2D.h"

namespace engine {

/// The rectangle offset +- size / 2 in local units; in the world the four corners through the
/// local-to-world matrix, projected on x, y: a convex quadrilateral.
class BoxCollider2D final : public Collider2D {
    ENGINE_TYPE(BoxCollider2D, Collider2D, "Engine.BoxCollider2D")

public:
    BoxCollider2D() = default;

    /// Full edge lengths in local units.
    Vector2 get_size() const noexcept { return size_; }
    void set_size(const Vector2& value) noexcept {
        size_ = value;
        ShapeChanged();
    }

    Bounds get_bounds() const override;

protected:
    void BuildShape(const Matrix4x4& localToWorld, Shape2D& shape) const override;

private:
    static void Reflect(Reflector<BoxCollider2D>& v);
    std::array<Vector2, 4> CornersThrough(const Matrix4x4& localToWorld) const noexcept;

    Vector2 size_ = Vector2::one;
};

}  // namespace engine
