// CircleCollider2D: a disc around the offset, scaled by the larger of the transform's x and y scales.
#pragma once

#include "engine/physics/Collider2D.h"

namespace engine {

/// A disc of `radius` local units around the offset; in the world its centre goes through the
/// local-to-world matrix and its radius scales by the larger of |lossyScale.x| and |lossyScale.y|.
class CircleCollider2D final : public Collider2D {
    ENGINE_TYPE(CircleCollider2D, Collider2D, "Engine.CircleCollider2D")

public:
    CircleCollider2D() = default;

    /// Local units; a negative radius counts as 0.
    float get_radius() const noexcept { return radius_; }
    void set_radius(float value) noexcept {
        radius_ = value;
        ShapeChanged();
    }

    Bounds get_bounds() const override;

protected:
    void BuildShape(const Matrix4x4& localToWorld, Shape2D& shape) const override;

private:
    static void Reflect(Reflector<CircleCollider2D>& v);
    float WorldRadius() const;

    float radius_ = 0.5f;
};

}  // namespace engine
