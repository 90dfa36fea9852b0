// Shape2D: a collider's outline in world x, y, in double, with the point, cast and overlap tests queries use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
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

/// A shape of at most four points whose coordinates are all floats (every collider's outline is), in
/// a quarter of the room: what queries read for each collider.
struct PackedShape2D {
    static constexpr size_t kPoints = 4;
    uint8_t kind = 0;
    uint8_t count = 0;
    /// x, y of each point; a circle keeps its centre and radius in the first three.
    float coords[2 * kPoints] = {};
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

    /// The same three, made in place: a shape rebuilt with at most `kInlinePoints` points (boxes, and
    /// quadrilaterals without area) or no more points than it held before allocates nothing.
    void SetConvexPolygon(std::span<const Point2D> corners);
    void SetCircle(Point2D center, double radius);
    void SetChain(std::span<const Point2D> points);

    Kind get_kind() const noexcept { return kind_; }

    /// Copies the shape into `packed`; false (and `packed` untouched) when it does not fit: more than
    /// `PackedShape2D::kPoints` points, or a coordinate that is not a float.
    bool Pack(PackedShape2D& packed) const noexcept;
    /// Becomes the shape `Pack` gave exactly (allocates nothing).
    void Unpack(const PackedShape2D& packed) noexcept;

    /// The smallest box holding the shape: false (and the box untouched) for an empty shape.
    bool GetBounds(Point2D& low, Point2D& high) const noexcept;

    /// Points kept without an allocation: a quadrilateral closed as a chain.
    static constexpr size_t kInlinePoints = 5;

    /// Whether `point` lies inside or on the shape.
    bool Contains(Point2D point) const noexcept;
    /// The first point of `origin + step * t`, t in [0, tMax] (tMax may be +inf), inside or on the shape;
    /// none when the cast misses. `step` must not be zero.
    std::optional<ShapeCastHit> Cast(Point2D origin, Point2D step, double tMax) const noexcept;
    /// `Contains` and `Cast` of the shape `Unpack` would make of `packed`, without making it.
    static bool ContainsPacked(const PackedShape2D& packed, Point2D point) noexcept;
    static std::optional<ShapeCastHit> CastPacked(const PackedShape2D& packed, Point2D origin, Point2D step,
                                                  double tMax) noexcept;
    /// `CastPacked` of a cast the caller has checked once for many shapes: `origin` and `step` finite,
    /// `step` not zero, `tMax` >= 0.
    static std::optional<ShapeCastHit> CastPackedValid(const PackedShape2D& packed, Point2D origin,
                                                       Point2D step, double tMax) noexcept;
    /// Whether this shape and `other` share a point. One of them must be a polygon or a circle.
    bool Overlaps(const Shape2D& other) const noexcept;

private:
    bool PolygonOverlaps(const Shape2D& other) const noexcept;
    bool CircleOverlaps(const Shape2D& other) const noexcept;
    /// The segments of a chain (a closed outline repeats its first point at the end).
    size_t SegmentCount() const noexcept;

    /// Polygon: counter-clockwise corners; chain: its points in order.
    const Point2D* Points() const noexcept { return count_ <= kInlinePoints ? inline_.data() : heap_.data(); }
    /// The index after `i` around a closed polygon.
    size_t Next(size_t i) const noexcept { return i + 1 == count_ ? 0 : i + 1; }
    /// Room for `count` points (their values are then written in place).
    Point2D* Resize(size_t count);

    Kind kind_ = Kind::Empty;
    size_t count_ = 0;
    std::array<Point2D, kInlinePoints> inline_{};
    std::vector<Point2D> heap_;
    Point2D center_;
    double radius_ = 0.0;
};

}  // namespace engine
