// RaycastHit2D: where a ray or line query met a collider.
#pragma once

#include "engine/math/Vector2.h"
#include "engine/object/Ref.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class Transform;

/// One hit of a ray or line query; a default value is no hit. Tests true while its collider lives.
class RaycastHit2D {
public:
    RaycastHit2D() = default;
    /// A hit on `collider` (the transform is the collider's at this moment).
    RaycastHit2D(const Vector2& point, const Vector2& normal, float distance, float fraction,
                 Ref<Collider2D> collider);
    /// The same with the collider's transform given.
    RaycastHit2D(const Vector2& point, const Vector2& normal, float distance, float fraction,
                 Ref<Collider2D> collider, Ref<Transform> transform) noexcept
        : point_(point),
          normal_(normal),
          distance_(distance),
          fraction_(fraction),
          collider_(collider),
          transform_(transform) {}

    /// The world point where the query met the collider (the start when it started inside).
    Vector2 get_point() const noexcept { return point_; }
    /// The unit normal of the surface met; minus the direction for a start inside, zero for a point test.
    Vector2 get_normal() const noexcept { return normal_; }
    /// World units from the query's start to the point.
    float get_distance() const noexcept { return distance_; }
    /// The point's place along the query: distance over the ray's length, or along the line from 0 to 1.
    float get_fraction() const noexcept { return fraction_; }
    Ref<Collider2D> get_collider() const noexcept { return collider_; }
    /// The collider's transform when the hit was made.
    Ref<Transform> get_transform() const noexcept { return transform_; }
    /// No bodies are simulated: always null.
    Ref<Rigidbody2D> get_rigidbody() const noexcept { return Ref<Rigidbody2D>(); }

    /// True when the hit has a collider that still lives.
    explicit operator bool() const noexcept { return static_cast<bool>(collider_); }

private:
    Vector2 point_;
    Vector2 normal_;
    float distance_ = 0.0f;
    float fraction_ = 0.0f;
    Ref<Collider2D> collider_;
    Ref<Transform> transform_;
};

}  // namespace engine
