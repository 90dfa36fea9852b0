// Outline casts bit for bit: thousands of casts of boxes, circles and chains, stored and packed (checked
// and not), folded into one value recorded from the plain loops, so that a faster form of the same
// arithmetic is held to it.
#include "engine/physics/Shape2D.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace engine {
namespace {

/// Numbers from a fixed generator without the library's distributions (whose mapping may change), on
/// lattices fine enough for floats to hold them exactly: the casts' own arithmetic does all rounding.
class Numbers {
public:
    explicit Numbers(uint32_t seed) : random_(seed) {}

    uint32_t Below(uint32_t count) { return static_cast<uint32_t>(random_() % count); }
    /// A multiple of 2^-`bits` in [-range, range).
    double Lattice(int32_t range, int32_t bits) {
        const auto steps = static_cast<uint32_t>(2 * range) << bits;
        return (static_cast<double>(Below(steps)) - static_cast<double>(steps / 2)) * std::ldexp(1.0, -bits);
    }

private:
    std::mt19937 random_;
};

/// Folds values into one, order included.
class Fold {
public:
    void Add(uint64_t value) {
        state_ ^= value + 0x9e3779b97f4a7c15ULL + (state_ << 6) + (state_ >> 2);
        state_ *= 0xff51afd7ed558ccdULL;
    }
    void Add(double value) { Add(std::bit_cast<uint64_t>(value)); }
    void Add(const std::optional<ShapeCastHit>& hit) {
        Add(static_cast<uint64_t>(hit.has_value()));
        if (hit) {
            Add(static_cast<uint64_t>(hit->startedInside));
            Add(hit->t);
            Add(hit->point.x);
            Add(hit->point.y);
            Add(hit->normal.x);
            Add(hit->normal.y);
        }
    }
    uint64_t get_value() const { return state_; }

private:
    uint64_t state_ = 0;
};

bool SameBits(const std::optional<ShapeCastHit>& a, const std::optional<ShapeCastHit>& b) {
    Fold left;
    Fold right;
    left.Add(a);
    right.Add(b);
    return left.get_value() == right.get_value();
}

/// A rectangle at any of many angles (or along the axes, or squashed flat), corners on the lattice.
Shape2D RandomBox(Numbers& numbers, Point2D center) {
    const uint32_t form = numbers.Below(8);
    // Half of one side as a lattice vector; the other side turned a quarter and scaled by a quarter step.
    Point2D u{numbers.Lattice(2, 8), form < 2 ? 0.0 : numbers.Lattice(2, 8)};
    if (u.x == 0.0 && u.y == 0.0) {
        u.x = 0.5;
    }
    const double scale = form == 1 ? 0.0 : static_cast<double>(1 + numbers.Below(8)) * 0.25;
    const Point2D v{-u.y * scale, u.x * scale};
    const Point2D corners[4] = {
        Point2D{center.x - u.x - v.x, center.y - u.y - v.y},
        Point2D{center.x + u.x - v.x, center.y + u.y - v.y},
        Point2D{center.x + u.x + v.x, center.y + u.y + v.y},
        Point2D{center.x - u.x + v.x, center.y - u.y + v.y},
    };
    return Shape2D::ConvexPolygon(corners);
}

Shape2D RandomOutline(Numbers& numbers, Point2D center) {
    const uint32_t kind = numbers.Below(10);
    if (kind < 7) {
        return RandomBox(numbers, center);
    }
    if (kind < 9) {
        return Shape2D::Circle(center, std::fabs(numbers.Lattice(2, 10)));
    }
    const double rise = numbers.Lattice(1, 8);
    const Point2D points[3] = {Point2D{center.x - 1.0, center.y}, Point2D{center.x, center.y + rise},
                               Point2D{center.x + 1.0, center.y}};
    return Shape2D::Chain(points);
}

struct Cast {
    Point2D origin;
    Point2D step;
    double tMax = 0.0;
};

/// A ray or a line near `center` (or from far away): random, along an axis, aimed at a corner of the
/// outline's box or one lattice step beside it, with ranges from none to unbounded.
Cast RandomCast(Numbers& numbers, Point2D center, const Shape2D& shape) {
    Cast cast;
    const int32_t reach = numbers.Below(6) == 0 ? 2000 : 4;
    const double dx = numbers.Lattice(reach, 8);
    const double dy = numbers.Lattice(reach, 8);
    cast.origin = Point2D{center.x + dx, center.y + dy};
    const uint32_t aim = numbers.Below(8);
    Point2D low;
    Point2D high;
    if (aim < 2 && shape.GetBounds(low, high)) {
        const bool left = aim == 0;
        const bool below = numbers.Below(2) == 0;
        const double beside = static_cast<double>(numbers.Below(3)) - 1.0;
        const Point2D target{(left ? low.x : high.x) + beside * 0x1p-12, below ? low.y : high.y};
        cast.step = Point2D{target.x - cast.origin.x, target.y - cast.origin.y};
        cast.tMax = 1.0;
        return cast;
    }
    if (aim < 4) {
        const double sign = numbers.Below(2) == 0 ? -1.0 : 1.0;
        cast.step = aim == 2 ? Point2D{sign, 0.0} : Point2D{0.0, sign};
    } else {
        const double sx = numbers.Lattice(1, 12);
        const double sy = numbers.Lattice(1, 12);
        const double length = std::sqrt(sx * sx + sy * sy);
        cast.step = length > 0.0 ? Point2D{sx / length, sy / length} : Point2D{1.0, 0.0};
    }
    const uint32_t range = numbers.Below(10);
    cast.tMax = range == 0 ? std::numeric_limits<double>::infinity()
                           : (range == 1 ? 0.0 : std::fabs(numbers.Lattice(3 * reach, 8)));
    return cast;
}

TEST(ShapeCastTest, CastsOfStoredAndPackedOutlinesGiveTheRecordedResultsBitForBit) {
    Numbers numbers(2024);
    Fold fold;
    int32_t hits = 0;
    int32_t inside = 0;
    int32_t packedCount = 0;
    constexpr int32_t kShapes = 4000;
    constexpr int32_t kCastsPerShape = 10;
    for (int32_t i = 0; i < kShapes; ++i) {
        const int32_t spread = numbers.Below(8) == 0 ? 3000 : 40;
        const double x = numbers.Lattice(spread, 8);
        const double y = numbers.Lattice(spread, 8);
        const Point2D center{x, y};
        const Shape2D shape = RandomOutline(numbers, center);
        // Flat boxes are kept as closed chains of five points, which do not pack.
        PackedShape2D packed;
        const bool packs = shape.Pack(packed);
        packedCount += packs ? 1 : 0;
        for (int32_t c = 0; c < kCastsPerShape; ++c) {
            const Cast cast = RandomCast(numbers, center, shape);
            const std::optional<ShapeCastHit> stored = shape.Cast(cast.origin, cast.step, cast.tMax);
            if (packs) {
                ASSERT_TRUE(SameBits(stored, Shape2D::CastPacked(packed, cast.origin, cast.step, cast.tMax)))
                    << "shape " << i << ", cast " << c;
                // The unchecked form takes any cast with a step (every range made here is >= 0).
                const bool moves = cast.step.x != 0.0 || cast.step.y != 0.0;
                ASSERT_TRUE(!moves || SameBits(stored, Shape2D::CastPackedValid(packed, cast.origin,
                                                                                cast.step, cast.tMax)))
                    << "shape " << i << ", cast " << c;
            }
            fold.Add(stored);
            hits += stored.has_value() ? 1 : 0;
            inside += stored.has_value() && stored->startedInside ? 1 : 0;
        }
    }
    // The mix of cases the fold covers: misses, hits from outside and starts inside all occur often.
    EXPECT_GT(hits, kShapes * kCastsPerShape / 8);
    EXPECT_GT(inside, kShapes * kCastsPerShape / 50);
    EXPECT_GT(kShapes * kCastsPerShape - hits, kShapes * kCastsPerShape / 8);
    EXPECT_GT(packedCount, kShapes * 4 / 5);
    EXPECT_EQ(fold.get_value(), 0xb1206fcad2f882ceULL);
}

}  // namespace
}  // namespace engine
