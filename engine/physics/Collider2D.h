// Collider2D: the base of 2D collision outlines that physics queries see while enabled on an active object.
#pragma once

#include <span>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Transform.h"
#include "engine/physics/Shape2D.h"

namespace engine {

class Rigidbody2D;

/// An outline in the x, y plane of its transform, projected onto world x, y. Queries see it from its
/// `OnEnable` to its `OnDisable`, with the layer, trigger flag and pose it has at the call.
class Collider2D : public Behaviour, private TransformListener {
    ENGINE_TYPE(Collider2D, Behaviour, "Engine.Collider2D")

public:
    /// A trigger collider is skipped by queries while `Physics2D::queriesHitTriggers` is off.
    bool get_isTrigger() const noexcept { return isTrigger_; }
    void set_isTrigger(bool value) noexcept {
        isTrigger_ = value;
        ShapeChanged();
    }
    /// Shift of the outline in local units.
    Vector2 get_offset() const noexcept { return offset_; }
    void set_offset(const Vector2& value) noexcept {
        offset_ = value;
        ShapeChanged();
    }

    /// The world box around the outline from the transform as it is now (also while disabled): x and y
    /// enclose the outline, the centre's z is the transform's world z, the z extent is 0.
    virtual Bounds get_bounds() const = 0;
    /// Whether the world point lies inside or on the outline; false unless enabled on an active object.
    bool OverlapPoint(const Vector2& point) const;
    /// No bodies are simulated: always null.
    Ref<Rigidbody2D> get_attachedRigidbody() const noexcept { return Ref<Rigidbody2D>(); }

    /// The outline in world x, y from the transform as it is now.
    Shape2D GetWorldShape() const;

    /// Registers the collider with the queries.
    void OnEnable() final;
    /// Withdraws it from the queries.
    void OnDisable() final;
    /// An animated field (the size, the offset, the radius, the trigger flag) counts for the next query.
    void OnFieldWritten() noexcept override { ShapeChanged(); }

protected:
    Collider2D() = default;

    /// The outline through `localToWorld` (the transform's local-to-world matrix), into `shape`.
    virtual void BuildShape(const Matrix4x4& localToWorld, Shape2D& shape) const = 0;
    /// A field the queries read changed: they read the collider again (and build its outline) before
    /// their next use.
    void ShapeChanged() noexcept;
    /// The local point (x, y, 0) through `localToWorld`, projected on x, y.
    static Vector2 ToWorld(const Matrix4x4& localToWorld, const Vector2& local) noexcept;
    /// The box around `points` (none: a point at the origin) at depth `z` with no z extent.
    static Bounds BoundsAround(std::span<const Vector2> points, float z) noexcept;

private:
    friend class ColliderGrid;

    static void Reflect(Reflector<Collider2D>& v);
    void OnWorldPoseChanged() noexcept override { ShapeChanged(); }
    void OnLayerChanged() noexcept override { ShapeChanged(); }

    bool isTrigger_ = false;
    Vector2 offset_;
    // The queries' record of this collider while it is live.
    int32_t proxy_ = -1;
};

}  // namespace engine
