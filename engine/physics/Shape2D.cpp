// World outlines in double: containment, casts (Cyrus-Beck clipping for polygons) and overlap tests.
#include "engine/physics/Shape2D.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Keeps an outline as a convex polygon, a circle or a chain of segments, and answers point, cast
// and overlap tests on it. The setters drop non-finite input and fix the winding, so the tests can
// rely on finite points, counter-clockwise polygons and chains of two points or more. Full shapes
// and their packed float copies are both read through one outline view, so the same code decides
// for both. A cast covers origin + t * step for t from 0 to tMax; a start inside or on the outline
// is settled first, because the per-kind casts assume a start outside.
Point2D Add(Point2D a, Point2D b) noexcept {
    return {a.x + b.x, a.y + b.y};
}
Point2D Sub(Point2D a, Point2D b) noexcept {
    return {a.x - b.x, a.y - b.y};
}
Point2D Scale(Point2D a, double s) noexcept {
    return {a.x * s, a.y * s};
}
double Dot(Point2D a, Point2D b) noexcept {
    return a.x * b.x + a.y * b.y;
}
// Positive when `b` lies counter-clockwise of `a`, negative when clockwise, zero when parallel;
// the winding, side and crossing tests all rest on this sign.
double Cross(Point2D a, Point2D b) noexcept {
    return a.x * b.y - a.y * b.x;
}
bool IsFinite(Point2D a) noexcept {
    return std::isfinite(a.x) && std::isfinite(a.y);
}
bool IsZero(Point2D a) noexcept {
    return a.x == 0.0 && a.y == 0.0;
}
/// The unit vector along `a`, zero for a zero vector.
Point2D Unit(Point2D a) noexcept {
    const double length = std::sqrt(Dot(a, a));
    return length > 0.0 ? Point2D{a.x / length, a.y / length} : Point2D{};
}
/// The outward normal (not unit) of edge `a` to `b` of a counter-clockwise polygon.
Point2D OutwardNormal(Point2D a, Point2D b) noexcept {
    // For the bottom edge (0,0) to (2,0) this gives (0,-2), pointing down and out. Its length is
    // the edge's length, which sign tests can ignore.
    const Point2D edge = Sub(b, a);
    return {edge.y, -edge.x};
}

double SegmentDistanceSquared(Point2D point, Point2D a, Point2D b) noexcept {
    const Point2D edge = Sub(b, a);
    const double length2 = Dot(edge, edge);
    // `s` is the nearest point's place along the edge, clamped so that beyond an end the end
    // itself counts. For point (3,4) and edge (0,0) to (2,0), 6/4 is clamped to 1, the gap is
    // (1,4) and the result 17. A zero-length edge keeps `s` at 0 and avoids dividing by zero.
    double s = 0.0;
    if (length2 > 0.0) {
        s = std::clamp(Dot(Sub(point, a), edge) / length2, 0.0, 1.0);
    }
    const Point2D gap = Sub(point, Add(a, Scale(edge, s)));
    return Dot(gap, gap);
}

bool SegmentContains(Point2D a, Point2D b, Point2D point) noexcept {
    const Point2D edge = Sub(b, a);
    const Point2D offset = Sub(point, a);
    if (IsZero(edge)) {
        return IsZero(offset);
    }
    // Exact on purpose of the comparison: there is no tolerance, so a point off the line by one
    // rounding step is not contained.
    if (Cross(edge, offset) != 0.0) {
        return false;
    }
    // The projection is compared without dividing by the edge's length. For (0,0) to (4,2) and
    // point (2,1) it is 10, within 0 to 20, so the point is on the segment; both ends count.
    const double along = Dot(offset, edge);
    return along >= 0.0 && along <= Dot(edge, edge);
}

/// The first point of the cast on segment `a`-`b`, for a cast starting off the segment.
std::optional<ShapeCastHit> CastSegment(Point2D origin, Point2D step, double tMax, Point2D a,
                                        Point2D b) noexcept {
    const Point2D edge = Sub(b, a);
    const Point2D toA = Sub(a, origin);
    const double denominator = Cross(step, edge);
    // A zero-length segment gives 0 here too, so a chain made from a single point can still be met
    // by a cast that passes exactly through it.
    if (denominator == 0.0) {
        // Parallel: only a segment on the cast's own line is met, at its nearer end.
        if (Cross(toA, step) != 0.0) {
            return std::nullopt;
        }
        const double step2 = Dot(step, step);
        const double tA = Dot(toA, step) / step2;
        const double tB = Dot(Sub(b, origin), step) / step2;
        const double t = std::min(tA, tB);
        // The start is off the segment, so both ends lie on the same side of it; a negative nearer
        // end means the whole segment is behind.
        if (t < 0.0 || t > tMax) {
            return std::nullopt;
        }
        return ShapeCastHit{t, t == tA ? a : b, Unit(Scale(step, -1.0)), false};
    }
    // Solves origin + t * step = a + s * edge: crossing with `edge` removes `s`, crossing with
    // `step` removes `t`. From (0,0) along (1,0) to the segment (2,-1) to (2,3), the denominator
    // is 4, `t` is 2 and `s` is 1/4, which is the point (2,0).
    const double t = Cross(toA, edge) / denominator;
    const double s = Cross(toA, step) / denominator;
    // Written as a negated conjunction so that a NaN in `t` or `s` is rejected as well.
    if (!(t >= 0.0 && t <= tMax && s >= 0.0 && s <= 1.0)) {
        return std::nullopt;
    }
    Point2D normal = Unit({edge.y, -edge.x});
    // A segment has no inner side, so the normal is turned to face the incoming cast.
    if (Dot(normal, step) > 0.0) {
        normal = Scale(normal, -1.0);
    }
    // Measured from the segment's end, the point keeps its precision when the cast starts far away.
    return ShapeCastHit{t, Add(a, Scale(edge, s)), normal, false};
}

}  // namespace

// Returns room for `count` points, which the caller must then fill. The heap vector keeps its
// capacity when it shrinks, so rebuilding an outline of the same size does not allocate again. The
// pointer holds until the next call.
Point2D* Shape2D::Resize(size_t count) {
    count_ = count;
    if (count <= kInlinePoints) {
        return inline_.data();
    }
    heap_.resize(count);
    return heap_.data();
}

// Falls back to `Empty` before checking, so rejected input never leaves the previous outline in
// place. Convexity itself is not checked; the half-plane tests depend on the caller for it.
void Shape2D::SetConvexPolygon(std::span<const Point2D> corners) {
    kind_ = Kind::Empty;
    count_ = 0;
    if (corners.empty() || !std::all_of(corners.begin(), corners.end(), IsFinite)) {
        return;
    }
    // Sums a fan of triangles from the first corner; the sign tells the winding. The square (0,0),
    // (2,0), (2,2), (0,2) gives 4 + 4 = 8, twice its area, and the same corners in reverse order
    // give -8.
    double twiceArea = 0.0;
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
        twiceArea += Cross(Sub(corners[i], corners[0]), Sub(corners[i + 1], corners[0]));
    }
    // Without a usable area there is no inside to test, so the outline becomes a closed chain of
    // its edges. Two corners a, b are stored as a, b, a, and a single corner as a zero-length
    // segment.
    if (twiceArea == 0.0 || !std::isfinite(twiceArea)) {
        Point2D* points = Resize(corners.size() + 1);
        std::copy(corners.begin(), corners.end(), points);
        points[corners.size()] = corners[0];
        kind_ = Kind::Chain;
        return;
    }
    Point2D* points = Resize(corners.size());
    // Clockwise corners are reversed, since `OutwardNormal` points inward for them and would turn
    // every containment and clipping test around.
    if (twiceArea < 0.0) {
        std::reverse_copy(corners.begin(), corners.end(), points);
    } else {
        std::copy(corners.begin(), corners.end(), points);
    }
    kind_ = Kind::Polygon;
}

// A negative radius becomes 0, which leaves a single point that can still be hit; a non-finite
// centre or radius leaves the shape `Empty`.
void Shape2D::SetCircle(Point2D center, double radius) {
    kind_ = Kind::Empty;
    count_ = 0;
    if (!IsFinite(center) || !std::isfinite(radius)) {
        return;
    }
    kind_ = Kind::Circle;
    center_ = center;
    radius_ = std::max(radius, 0.0);
}

void Shape2D::SetChain(std::span<const Point2D> points) {
    kind_ = Kind::Empty;
    count_ = 0;
    if (points.empty() || !std::all_of(points.begin(), points.end(), IsFinite)) {
        return;
    }
    // A lone point is stored twice, so the loops over neighbouring pairs still run once and treat
    // it as a zero-length segment.
    if (points.size() == 1) {
        Point2D* stored = Resize(2);
        stored[0] = points[0];
        stored[1] = points[0];
    } else {
        std::copy(points.begin(), points.end(), Resize(points.size()));
    }
    kind_ = Kind::Chain;
}

// Input that the setter rejects comes back as an `Empty` shape, not as an error.
Shape2D Shape2D::ConvexPolygon(std::span<const Point2D> corners) {
    Shape2D shape;
    shape.SetConvexPolygon(corners);
    return shape;
}

Shape2D Shape2D::Circle(Point2D center, double radius) {
    Shape2D shape;
    shape.SetCircle(center, radius);
    return shape;
}

Shape2D Shape2D::Chain(std::span<const Point2D> points) {
    Shape2D shape;
    shape.SetChain(points);
    return shape;
}

// Succeeds only when each stored value survives the trip through float unchanged, so tests on the
// packed copy decide exactly as on the full shape. A coordinate of 0.5 passes; 0.1 does not, as
// its float differs from its double. Callers must keep the full shape when this returns false.
bool Shape2D::Pack(PackedShape2D& packed) const noexcept {
    PackedShape2D made;
    made.kind = static_cast<uint8_t>(kind_);
    const auto put = [&](size_t at, double value) {
        const auto narrow = static_cast<float>(value);
        made.coords[at] = narrow;
        return static_cast<double>(narrow) == value;
    };
    if (kind_ == Kind::Circle) {
        if (!put(0, center_.x) || !put(1, center_.y) || !put(2, radius_)) {
            return false;
        }
    } else {
        if (count_ > PackedShape2D::kPoints) {
            return false;
        }
        made.count = static_cast<uint8_t>(count_);
        const Point2D* points = Points();
        for (size_t i = 0; i < count_; ++i) {
            if (!put(2 * i, points[i].x) || !put(2 * i + 1, points[i].y)) {
                return false;
            }
        }
    }
    // Written only on success; a failed attempt leaves the caller's copy untouched.
    packed = made;
    return true;
}

// Trusts the kind and count as `Pack` wrote them and checks neither. Widening float to double is
// exact, so the values come back as they were packed.
void Shape2D::Unpack(const PackedShape2D& packed) noexcept {
    kind_ = static_cast<Kind>(packed.kind);
    if (kind_ == Kind::Circle) {
        count_ = 0;
        center_ = Point2D{packed.coords[0], packed.coords[1]};
        radius_ = packed.coords[2];
        return;
    }
    count_ = packed.count;
    for (size_t i = 0; i < count_; ++i) {
        inline_[i] = Point2D{packed.coords[2 * i], packed.coords[2 * i + 1]};
    }
}

// Returns false for an `Empty` shape and leaves `low` and `high` as they were, so callers must
// check the result before reading them.
bool Shape2D::GetBounds(Point2D& low, Point2D& high) const noexcept {
    switch (kind_) {
        case Kind::Empty:
            return false;
        case Kind::Circle:
            low = {center_.x - radius_, center_.y - radius_};
            high = {center_.x + radius_, center_.y + radius_};
            return true;
        case Kind::Polygon:
        case Kind::Chain: {
            const Point2D* points = Points();
            low = points[0];
            high = points[0];
            for (size_t i = 1; i < count_; ++i) {
                low = {std::min(low.x, points[i].x), std::min(low.y, points[i].y)};
                high = {std::max(high.x, points[i].x), std::max(high.y, points[i].y)};
            }
            return true;
        }
    }
    return false;
}

// Meant for chains, which hold at least two points; on a count of 0 the unsigned subtraction would
// wrap to a huge number.
size_t Shape2D::SegmentCount() const noexcept {
    return count_ - 1;
}

namespace {

/// What the point and cast tests read of a shape, from a `Shape2D` or from its packed copy.
struct Outline {
    Shape2D::Kind kind = Shape2D::Kind::Empty;
    /// Polygon: counter-clockwise corners; chain: its points in order.
    const Point2D* points = nullptr;
    // Stays 0 for a circle. The points are borrowed, so the view is valid only while the shape or
    // array behind it lives.
    size_t count = 0;
    Point2D center;
    double radius = 0.0;

    /// The index after `i` around a closed polygon.
    size_t Next(size_t i) const noexcept { return i + 1 == count ? 0 : i + 1; }
};

bool OutlineContains(const Outline& shape, Point2D point) noexcept {
    // Needed because comparisons with NaN are false: no polygon edge would reject such a point,
    // and it would count as inside.
    if (!IsFinite(point)) {
        return false;
    }
    const Point2D* points = shape.points;
    switch (shape.kind) {
        case Shape2D::Kind::Empty:
            return false;
        case Shape2D::Kind::Polygon:
            for (size_t i = 0; i < shape.count; ++i) {
                const Point2D& a = points[i];
                const Point2D& b = points[shape.Next(i)];
                // Outside one edge's line is outside the whole convex polygon. For the square from
                // (0,0) to (2,2), point (1,3) gives 2 against the top edge and is rejected;
                // exactly 0 is on the line and stays in.
                if (Dot(OutwardNormal(a, b), Sub(point, a)) > 0.0) {
                    return false;
                }
            }
            return true;
        case Shape2D::Kind::Circle: {
            const Point2D offset = Sub(point, shape.center);
            return Dot(offset, offset) <= shape.radius * shape.radius;
        }
        case Shape2D::Kind::Chain:
            for (size_t i = 0; i + 1 < shape.count; ++i) {
                if (SegmentContains(points[i], points[i + 1], point)) {
                    return true;
                }
            }
            return false;
    }
    return false;
}

/// Cyrus-Beck clipping; `edgeAt(i, normal, inside)` gives edge i's outward normal and the origin's
/// signed distance inside its line (scaled by the normal's length). `kCount`, when not 0, is the
/// outline's count known ahead (the same steps, unrolled).
template <size_t kCount, typename EdgeAt>
std::optional<ShapeCastHit> ClipPolygon(const Outline& shape, Point2D origin, Point2D step, double tMax,
                                        const EdgeAt& edgeAt) noexcept {
    const Point2D* points = shape.points;
    const size_t count = kCount != 0 ? kCount : shape.count;
    // The stretch of the cast still inside all edge lines seen so far; each edge can only shorten
    // it. With the square (0,0) to (2,2), origin (-1,1) and step (1,0), the left edge raises the
    // entry to 1 and the right edge lowers the exit to 3.
    double tEnter = 0.0;
    double tExit = tMax;
    // The value `count` stands for no entering edge found yet.
    size_t entered = count;
    for (size_t i = 0; i < count; ++i) {
        Point2D normal;
        // Non-negative while the origin is on the inner side of this edge's line.
        double inside = 0.0;
        edgeAt(i, normal, inside);
        const double closing = Dot(normal, step);
        // Parallel to this edge, the cast stays on one side of its line: outside means a miss,
        // inside means the edge sets no limit.
        if (closing == 0.0) {
            if (inside < 0.0) {
                return std::nullopt;
            }
            continue;
        }
        const double t = inside / closing;
        if (closing < 0.0) {
            // The first entering edge is taken even when its `t` is not above 0, so there is an
            // edge to report; `tEnter` itself never drops below 0.
            if (t > tEnter || entered == count) {
                tEnter = std::max(t, tEnter);
                entered = i;
            }
        } else if (t < tExit) {
            tExit = t;
        }
        if (tEnter > tExit) {
            return std::nullopt;
        }
    }
    // Without an entering edge there is no surface to report, and the lookup below needs an index
    // under `count`.
    if (entered == count) {
        return std::nullopt;
    }
    // `Cross(edge, step)` is the negated `closing` of this edge, which was not zero when it was
    // chosen, so the division below is defined. In the square example `s` is 1/2 on the left edge,
    // giving the point (0,1).
    const Point2D& a = points[entered];
    const Point2D edge = Sub(points[entered + 1 == count ? 0 : entered + 1], a);
    // The point from the entered edge's corner keeps its precision when the cast starts far away.
    const double s = std::clamp(Cross(Sub(origin, a), step) / Cross(edge, step), 0.0, 1.0);
    return ShapeCastHit{tEnter, Add(a, Scale(edge, s)), Unit({edge.y, -edge.x}), false};
}

// Works out each edge as it is reached, so the corner count has no limit. The start must already
// be known to be outside: `ClipPolygon` would report a start inside as a surface hit at 0 on an
// edge behind it.
std::optional<ShapeCastHit> CastPolygon(const Outline& shape, Point2D origin, Point2D step,
                                        double tMax) noexcept {
    const Point2D* points = shape.points;
    return ClipPolygon<0>(shape, origin, step, tMax, [&](size_t i, Point2D& normal, double& inside) {
        normal = OutwardNormal(points[i], points[shape.Next(i)]);
        inside = Dot(normal, Sub(points[i], origin));
    });
}

/// The containment test and `CastPolygon` in one pass, for polygons of up to `kInlinePoints` corners
/// (`kCount` as for `ClipPolygon`).
template <size_t kCount>
std::optional<ShapeCastHit> CastSmallPolygon(const Outline& shape, Point2D origin, Point2D step,
                                             double tMax) noexcept {
    // Containment and clipping read the same edge values: what `Contains` measures for edge i is exactly
    // minus `inside[i]` (every operation negates exactly), so one pass decides both as they would.
    const Point2D* points = shape.points;
    const size_t count = kCount != 0 ? kCount : shape.count;
    // Fixed arrays avoid allocation, and they set the precondition that `count` is at most
    // `kInlinePoints`.
    std::array<Point2D, Shape2D::kInlinePoints> normals;
    std::array<double, Shape2D::kInlinePoints> inside;
    bool contains = true;
    for (size_t i = 0; i < count; ++i) {
        normals[i] = OutwardNormal(points[i], points[i + 1 == count ? 0 : i + 1]);
        inside[i] = Dot(normals[i], Sub(points[i], origin));
        contains = contains && !(inside[i] < 0.0);
    }
    // The normal stays zero and the true flag marks a start inside or on the boundary, the same
    // result `ValidOutlineCast` gives for the other kinds.
    if (contains) {
        return ShapeCastHit{0.0, origin, Point2D{}, true};
    }
    return ClipPolygon<kCount>(shape, origin, step, tMax, [&](size_t i, Point2D& normal, double& value) {
        normal = normals[i];
        value = inside[i];
    });
}

std::optional<ShapeCastHit> CastCircle(const Outline& shape, Point2D origin, Point2D step,
                                       double tMax) noexcept {
    const Point2D offset = Sub(origin, shape.center);
    const double step2 = Dot(step, step);
    // Where the cast's line comes nearest the centre, in units of `step`, which need not be a unit
    // vector. A negative value means the cast is moving away, and from an outside start it can't
    // meet the circle.
    const double tClosest = -Dot(offset, step) / step2;
    if (tClosest < 0.0) {
        return std::nullopt;
    }
    // The closest approach, relative to the centre.
    const Point2D closest = Add(offset, Scale(step, tClosest));
    const double radius2 = shape.radius * shape.radius;
    const double miss2 = Dot(closest, closest);
    if (miss2 > radius2) {
        return std::nullopt;
    }
    // Half the chord, also in units of `step`. With radius 5 at (0,0), origin (-10,3) and step
    // (2,0), the closest approach is (0,3) at t = 5, the half chord is sqrt(16/4) = 2, and the hit
    // is (-4,3) at t = 3.
    const double halfChord = std::sqrt((radius2 - miss2) / step2);
    // Rounding can put the entry slightly before a start that lies just off the circle, so it is
    // held at 0.
    const double t = std::max(tClosest - halfChord, 0.0);
    if (t > tMax) {
        return std::nullopt;
    }
    const Point2D onCircle = Sub(closest, Scale(step, halfChord));
    // A circle of radius 0 met head-on has no direction from its centre, so the normal faces back
    // along the cast.
    const Point2D normal = IsZero(onCircle) ? Unit(Scale(step, -1.0)) : Unit(onCircle);
    return ShapeCastHit{t, Add(shape.center, onCircle), normal, false};
}

std::optional<ShapeCastHit> CastChain(const Outline& shape, Point2D origin, Point2D step,
                                      double tMax) noexcept {
    const Point2D* points = shape.points;
    std::optional<ShapeCastHit> best;
    for (size_t i = 0; i + 1 < shape.count; ++i) {
        std::optional<ShapeCastHit> hit = CastSegment(origin, step, tMax, points[i], points[i + 1]);
        // The strict comparison keeps the earlier segment when two are met at the same `t`, as at
        // a shared corner.
        if (hit && (!best || hit->t < best->t)) {
            best = hit;
        }
    }
    return best;
}

/// Whether a cast from `origin` along `step` up to `tMax` can meet anything.
bool IsValidCast(Point2D origin, Point2D step, double tMax) noexcept {
    // A zero step would divide by zero in the circle and segment casts. The last test also turns
    // away a NaN `tMax`, while infinity is allowed.
    return IsFinite(origin) && IsFinite(step) && !IsZero(step) && tMax >= 0.0;
}

/// `OutlineCast` of a valid cast (`IsValidCast`).
std::optional<ShapeCastHit> ValidOutlineCast(const Outline& shape, Point2D origin, Point2D step,
                                             double tMax) noexcept {
    if (shape.kind == Shape2D::Kind::Empty) {
        return std::nullopt;
    }
    if (shape.kind == Shape2D::Kind::Polygon && shape.count <= Shape2D::kInlinePoints) {
        // Boxes, the most common outline, take the unrolled form.
        return shape.count == 4 ? CastSmallPolygon<4>(shape, origin, step, tMax)
                                : CastSmallPolygon<0>(shape, origin, step, tMax);
    }
    // Has to come before the casts below, which assume that the start is off the outline.
    if (OutlineContains(shape, origin)) {
        return ShapeCastHit{0.0, origin, Point2D{}, true};
    }
    switch (shape.kind) {
        case Shape2D::Kind::Polygon:
            return CastPolygon(shape, origin, step, tMax);
        case Shape2D::Kind::Circle:
            return CastCircle(shape, origin, step, tMax);
        case Shape2D::Kind::Chain:
            return CastChain(shape, origin, step, tMax);
        case Shape2D::Kind::Empty:
            break;
    }
    return std::nullopt;
}

std::optional<ShapeCastHit> OutlineCast(const Outline& shape, Point2D origin, Point2D step,
                                        double tMax) noexcept {
    if (!IsValidCast(origin, step, tMax)) {
        return std::nullopt;
    }
    return ValidOutlineCast(shape, origin, step, tMax);
}

/// Runs `test` on the outline `Unpack` would make of `packed`, without making the shape.
template <typename Test>
auto WithPacked(const PackedShape2D& packed, const Test& test) noexcept {
    Outline outline;
    outline.kind = static_cast<Shape2D::Kind>(packed.kind);
    // Lives only while `test` runs, so `test` must return a value that keeps no pointer into the
    // outline.
    std::array<Point2D, PackedShape2D::kPoints> points;
    if (outline.kind == Shape2D::Kind::Circle) {
        outline.center = Point2D{packed.coords[0], packed.coords[1]};
        outline.radius = packed.coords[2];
    } else {
        outline.count = packed.count;
        const float* c = packed.coords;
        if (outline.count == 4) {
            // Boxes, most of what queries meet: their corners read without a loop of unknown length.
            points[0] = Point2D{c[0], c[1]};
            points[1] = Point2D{c[2], c[3]};
            points[2] = Point2D{c[4], c[5]};
            points[3] = Point2D{c[6], c[7]};
        } else {
            for (size_t i = 0; i < outline.count; ++i) {
                points[i] = Point2D{c[2 * i], c[2 * i + 1]};
            }
        }
        outline.points = points.data();
    }
    return test(outline);
}

}  // namespace

bool Shape2D::Contains(Point2D point) const noexcept {
    return OutlineContains(Outline{kind_, Points(), count_, center_, radius_}, point);
}

std::optional<ShapeCastHit> Shape2D::Cast(Point2D origin, Point2D step, double tMax) const noexcept {
    return OutlineCast(Outline{kind_, Points(), count_, center_, radius_}, origin, step, tMax);
}

bool Shape2D::ContainsPacked(const PackedShape2D& packed, Point2D point) noexcept {
    return WithPacked(packed, [&](const Outline& outline) { return OutlineContains(outline, point); });
}

std::optional<ShapeCastHit> Shape2D::CastPacked(const PackedShape2D& packed, Point2D origin, Point2D step,
                                                double tMax) noexcept {
    return WithPacked(packed,
                      [&](const Outline& outline) { return OutlineCast(outline, origin, step, tMax); });
}

// Skips the `IsValidCast` check, so a caller that tries one cast on many shapes can make it once
// beforehand. Passing a zero step or non-finite values breaks the assumptions of the casts.
std::optional<ShapeCastHit> Shape2D::CastPackedValid(const PackedShape2D& packed, Point2D origin,
                                                     Point2D step, double tMax) noexcept {
    return WithPacked(packed, [&](const Outline& outline) {
        // Boxes, most of what ray queries meet, straight to the four-cornered cast.
        if (outline.kind == Kind::Polygon && outline.count == 4) {
            // The same function `ValidOutlineCast` would pick for this outline, so the shortcut
            // changes no result.
            return CastSmallPolygon<4>(outline, origin, step, tMax);
        }
        return ValidOutlineCast(outline, origin, step, tMax);
    });
}

// Sends each pair to the side that knows how to test it, polygon first and then circle, so the
// answer does not depend on which shape is asked.
bool Shape2D::Overlaps(const Shape2D& other) const noexcept {
    if (kind_ == Kind::Empty || other.kind_ == Kind::Empty) {
        return false;
    }
    if (kind_ == Kind::Polygon) {
        return PolygonOverlaps(other);
    }
    if (kind_ == Kind::Circle) {
        return CircleOverlaps(other);
    }
    if (other.kind_ == Kind::Polygon) {
        return other.PolygonOverlaps(*this);
    }
    if (other.kind_ == Kind::Circle) {
        return other.CircleOverlaps(*this);
    }
    // Two chains are left here; having no interior, they are reported as not overlapping.
    return false;
}

bool Shape2D::PolygonOverlaps(const Shape2D& other) const noexcept {
    switch (other.kind_) {
        case Kind::Empty:
            return false;
        case Kind::Polygon: {
            // Separating axes: the edge normals of both; touching counts as overlapping.
            for (const Shape2D* owner : {this, &other}) {
                const std::span<const Point2D> corners(owner->Points(), owner->count_);
                for (size_t i = 0; i < corners.size(); ++i) {
                    const Point2D axis =
                        OutwardNormal(corners[i], corners[i + 1 == corners.size() ? 0 : i + 1]);
                    // Both shapes are projected on the same axis, so its length scales both ranges
                    // alike and needs no normalising.
                    double minA = Dot(axis, Points()[0]);
                    double maxA = minA;
                    for (const Point2D& p : std::span(Points(), count_)) {
                        minA = std::min(minA, Dot(axis, p));
                        maxA = std::max(maxA, Dot(axis, p));
                    }
                    double minB = Dot(axis, other.Points()[0]);
                    double maxB = minB;
                    for (const Point2D& p : std::span(other.Points(), other.count_)) {
                        minB = std::min(minB, Dot(axis, p));
                        maxB = std::max(maxB, Dot(axis, p));
                    }
                    // A gap on one axis is enough to prove the shapes apart. Squares spanning x
                    // from 0 to 2 and from 2 to 4 project to 0..4 and 4..8 on the axis (2,0); the
                    // ranges meet at 4, so this axis does not separate them.
                    if (maxA < minB || maxB < minA) {
                        return false;
                    }
                }
            }
            return true;
        }
        case Kind::Circle: {
            // Finds a circle whose centre is inside, however small. With the centre outside, any
            // contact must reach an edge, which the loop below measures; that also covers a
            // polygon lying wholly within the circle.
            if (Contains(other.center_)) {
                return true;
            }
            const double radius2 = other.radius_ * other.radius_;
            for (size_t i = 0; i < count_; ++i) {
                if (SegmentDistanceSquared(other.center_, Points()[i], Points()[Next(i)]) <= radius2) {
                    return true;
                }
            }
            return false;
        }
        case Kind::Chain:
            for (size_t i = 0; i < other.SegmentCount(); ++i) {
                const Point2D& a = other.Points()[i];
                const Point2D step = Sub(other.Points()[i + 1], a);
                // A limit of 1 makes the cast cover exactly `a` to the next point. A segment
                // wholly inside is found through its start, and a zero-length one needs the point
                // test because a cast rejects a zero step.
                if (IsZero(step) ? Contains(a) : Cast(a, step, 1.0).has_value()) {
                    return true;
                }
            }
            return false;
    }
    return false;
}

bool Shape2D::CircleOverlaps(const Shape2D& other) const noexcept {
    switch (other.kind_) {
        case Kind::Empty:
            return false;
        case Kind::Polygon:
            // Does not come back here, since `PolygonOverlaps` handles a circle itself.
            return other.PolygonOverlaps(*this);
        case Kind::Circle: {
            const Point2D gap = Sub(other.center_, center_);
            // Comparing squares avoids a root and keeps touching included: radii 2 and 3 with
            // centres 5 apart give 25 <= 25.
            const double reach = radius_ + other.radius_;
            return Dot(gap, gap) <= reach * reach;
        }
        case Kind::Chain: {
            const double radius2 = radius_ * radius_;
            for (size_t i = 0; i < other.SegmentCount(); ++i) {
                // Measures to the nearest point of the segment, so a chain lying wholly within the
                // disc also overlaps.
                if (SegmentDistanceSquared(center_, other.Points()[i], other.Points()[i + 1]) <= radius2) {
                    return true;
                }
            }
            return false;
        }
    }
    return false;
}

}  // namespace engine
