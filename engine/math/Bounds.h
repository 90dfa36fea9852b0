// Axis-aligned box given by its centre and half-size; every test includes the faces.
#pragma once

#include "engine/math/Vector3.h"

namespace engine {

class Bounds {
public:
    /// An empty box at the origin.
    constexpr Bounds() noexcept = default;
    /// A box around `center` with full edge lengths `size`.
    constexpr Bounds(const Vector3& boxCenter, const Vector3& boxSize) noexcept
        : center(boxCenter), extents(boxSize * 0.5f) {}

    /// The centre point.
    Vector3 get_center() const noexcept { return center; }
    void set_center(const Vector3& value) noexcept { center = value; }
    /// Half the size.
    Vector3 get_extents() const noexcept { return extents; }
    void set_extents(const Vector3& value) noexcept { extents = value; }
    /// Full edge lengths; setting keeps the centre.
    Vector3 get_size() const noexcept { return extents * 2.0f; }
    void set_size(const Vector3& value) noexcept { extents = value * 0.5f; }
    /// The lower corner.
    Vector3 get_min() const noexcept { return center - extents; }
    /// Moves the lower corner, keeping the upper one.
    void set_min(const Vector3& value) noexcept { SetMinMax(value, get_max()); }
    /// The upper corner.
    Vector3 get_max() const noexcept { return center + extents; }
    /// Moves the upper corner, keeping the lower one.
    void set_max(const Vector3& value) noexcept { SetMinMax(get_min(), value); }

    /// Sets the box from its corners.
    void SetMinMax(const Vector3& min, const Vector3& max) noexcept;
    /// Whether `point` lies inside or on the surface.
    bool Contains(const Vector3& point) const noexcept;
    /// Whether the boxes overlap or touch.
    bool Intersects(const Bounds& other) const noexcept;
    /// The point of the box (surface included) nearest to `point`; `point` itself when inside.
    Vector3 ClosestPoint(const Vector3& point) const noexcept;
    /// Grows the box just enough to hold `point`, or the other box.
    void Encapsulate(const Vector3& point) noexcept;
    void Encapsulate(const Bounds& other) noexcept;
    /// Grows the size by `amount` on every axis (half of it on each side); negative shrinks.
    void Expand(float amount) noexcept;
    void Expand(const Vector3& amount) noexcept;

    /// Approximate, as Vector3 ==, on centre and extents.
    friend bool operator==(const Bounds& x, const Bounds& y) noexcept {
        return x.center == y.center && x.extents == y.extents;
    }

private:
    Vector3 center;
    Vector3 extents;
};

}  // namespace engine
