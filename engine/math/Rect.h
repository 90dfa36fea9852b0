// 2D rectangle from a corner (x, y) and a size; Contains is half-open, as pixel and UI hits need.
#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    static const Rect zero;

    /// All zero.
    constexpr Rect() noexcept = default;
    /// From the corner with the smallest coordinates and the size.
    constexpr Rect(float valueX, float valueY, float valueWidth, float valueHeight) noexcept
        : x(valueX), y(valueY), width(valueWidth), height(valueHeight) {}
    /// The same from vectors.
    constexpr Rect(const Vector2& position, const Vector2& size) noexcept
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    /// The rectangle spanning the two corners.
    static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) noexcept {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    /// The (x, y) corner; setting moves the rectangle.
    Vector2 get_position() const noexcept { return {x, y}; }
    void set_position(const Vector2& value) noexcept {
        x = value.x;
        y = value.y;
    }
    /// (width, height); setting keeps the corner.
    Vector2 get_size() const noexcept { return {width, height}; }
    void set_size(const Vector2& value) noexcept {
        width = value.x;
        height = value.y;
    }
    /// The middle point.
    Vector2 get_center() const noexcept { return {x + width / 2.0f, y + height / 2.0f}; }
    /// Moves the rectangle so its centre is `value`, keeping the size.
    void set_center(const Vector2& value) noexcept {
        x = value.x - width / 2.0f;
        y = value.y - height / 2.0f;
    }
    /// The edges; setting one keeps the opposite edge where it is.
    float get_xMin() const noexcept { return x; }
    void set_xMin(float value) noexcept;
    float get_yMin() const noexcept { return y; }
    void set_yMin(float value) noexcept;
    float get_xMax() const noexcept { return width + x; }
    void set_xMax(float value) noexcept { width = value - x; }
    float get_yMax() const noexcept { return height + y; }
    void set_yMax(float value) noexcept { height = value - y; }
    /// (xMin, yMin) and (xMax, yMax); setting moves those edges only.
    Vector2 get_min() const noexcept { return {get_xMin(), get_yMin()}; }
    void set_min(const Vector2& value) noexcept {
        set_xMin(value.x);
        set_yMin(value.y);
    }
    Vector2 get_max() const noexcept { return {get_xMax(), get_yMax()}; }
    void set_max(const Vector2& value) noexcept {
        set_xMax(value.x);
        set_yMax(value.y);
    }

    /// xMin <= x < xMax and yMin <= y < yMax (a Vector3's z is ignored).
    bool Contains(const Vector2& point) const noexcept;
    bool Contains(const Vector3& point) const noexcept { return Contains(Vector2(point.x, point.y)); }
    /// Whether the interiors overlap: rectangles that only share an edge do not.
    bool Overlaps(const Rect& other) const noexcept;

    /// Exact.
    friend constexpr bool operator==(const Rect& p, const Rect& q) noexcept {
        return p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height;
    }
};

inline constexpr Rect Rect::zero{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace engine
