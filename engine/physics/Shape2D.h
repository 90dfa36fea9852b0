// Shape2D: a collider's outline in world x, y, in double, with the point, cast and overlap tests queries use.
#pragma once

#include <optional>
#include <span>
#include <vector>

namespace engine {

/// A point or vector in double precision.
struct Point2D {
    double x = 0.0;
    double y = 0.0;
};

/// Where a cast meets a shape: the parameter along the cast, the world point and the outward unit normal.
struct ShapeCastHit {
    double t = 0.0;
    Point2D point;
    Point2D normal;
    /// The cast started inside or on the shape (t is 0; the caller picks the normal).
    bool startedInside = false;
};

/// A world-space outline: a convex polygon, a circle or an open chain of segments. Every test includes the
/// boundary. Shapes with a non-finite coordinate are empty: nothing touches them.
class Shape2D {
public:
    enum class Kind { Empty, Polygon, Circle, Chain };

    /// Nothing: no point, cast or overlap touches it.
    Shape2D() = default;
    /// The convex polygon through `corners` in either winding; a polygon without area is kept as its
    /// closed outline.
    static Shape2D ConvexPolygon(std::span<const Point2D> corners);
    /// The disc around `center`; a negative radius counts as 0 (a point).
    static Shape2D Circle(Point2D center, double radius);
    /// The open chain through `points` (one point: that point; none: empty).
    static Shape2D Chain(std::span<const Point2D> points);

    Kind get_kind() const noexcept { return kind_; }

    /// Whether `point` lies inside or on the shape.
    bool Contains(Point2D point) const noexcept;
    /// The first point of `origin + step * t`, t in [0, tMax] (tMax may be +inf), inside or on the shape;
    /// none when the cast misses. `step` must not be zero.
    std::optional<ShapeCastHit> Cast(Point2D origin, Point2D step, double tMax) const noexcept;
    /// Whether this shape and `other` share a point. One of them must be a polygon or a circle.
    bool Overlaps(const Shape2D& other) const noexcept;

private:
    bool PolygonOverlaps(const Shape2D& other) const noexcept;
    bool CircleOverlaps(const Shape2D& other) const noexcept;
    std::optional<ShapeCastHit> CastPolygon(Point2D origin, Point2D step, double tMax) const noexcept;
    std::optional<ShapeCastHit> CastCircle(Point2D origin, Point2D step, double tMax) const noexcept;
    std::optional<ShapeCastHit> CastChain(Point2D origin, Point2D step, double tMax) const noexcept;
    /// The segments of a chain (a closed outline repeats its first point at the end).
    size_t SegmentCount() const noexcept;

    Kind kind_ = Kind::Empty;
    // Polygon: counter-clockwise corners; chain: its points in order.
    std::vector<Point2D> points_;
    Point2D center_;
    double radius_ = 0.0;
};

}  // namespace engine
