// Rect: half-open hit tests, interior overlap, and edge setters that keep the opposite edge.
#include "engine/math/Rect.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Builds rectangles from x, y, width and height, then checks point tests, overlap and edge
// arithmetic against exact values. Left and bottom edges belong to a rectangle while right and top
// ones do not, so neighbours that share an edge never both contain a point on it. The last test
// runs its setters in sequence on one rectangle, so each expected value depends on the calls
// before it.
TEST(Rect, ContainsIsHalfOpen) {
    const Rect r(0.0f, 0.0f, 10.0f, 5.0f);
    struct Case {
        Vector2 point;
        bool inside;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, true},     {{9.999f, 4.999f}, true}, {{10.0f, 0.0f}, false}, {{0.0f, 5.0f}, false},
        {{-0.001f, 1.0f}, false}, {{5.0f, -0.001f}, false}, {{5.0f, 2.5f}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.x << "," << c.point.y;
        EXPECT_EQ(r.Contains(Vector3(c.point.x, c.point.y, 99.0f)), c.inside) << "z is ignored";
    }
    // With no width the half-open range is empty, so even the corner itself is outside.
    EXPECT_FALSE(Rect(0.0f, 0.0f, 0.0f, 0.0f).Contains(Vector2::zero));
}

TEST(Rect, OverlapsNeedsSharedInterior) {
    const Rect r(0.0f, 0.0f, 4.0f, 4.0f);
    struct Case {
        Rect other;
        bool overlaps;
    };
    const Case cases[] = {
        {Rect(4.0f, 0.0f, 2.0f, 2.0f), false},   // shares the right edge
        {Rect(0.0f, -2.0f, 4.0f, 2.0f), false},  // shares the bottom edge
        {Rect(3.0f, 3.0f, 2.0f, 2.0f), true},   {Rect(1.0f, 1.0f, 1.0f, 1.0f), true},
        {Rect(-1.0f, -1.0f, 6.0f, 6.0f), true}, {Rect(5.0f, 5.0f, 1.0f, 1.0f), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.Overlaps(c.other), c.overlaps) << c.other.x << "," << c.other.y;
        // Asked from the other side too, since the answer must not depend on which rectangle is
        // the receiver.
        EXPECT_EQ(c.other.Overlaps(r), c.overlaps) << c.other.x << "," << c.other.y;
    }
}

TEST(Rect, EdgesAndCentre) {
    const Rect m = Rect::MinMaxRect(1.0f, 2.0f, 4.0f, 8.0f);
    EXPECT_TRUE(m == Rect(1.0f, 2.0f, 3.0f, 6.0f));
    EXPECT_EQ(m.get_xMax(), 4.0f);
    EXPECT_EQ(m.get_yMax(), 8.0f);
    EXPECT_EQ(m.get_center().x, 2.5f);
    EXPECT_EQ(m.get_center().y, 5.0f);
    Rect r = m;
    r.set_xMin(0.0f);  // the right edge stays
    EXPECT_TRUE(r == Rect(0.0f, 2.0f, 4.0f, 6.0f));
    r.set_yMax(10.0f);  // the bottom edge stays
    EXPECT_TRUE(r == Rect(0.0f, 2.0f, 4.0f, 8.0f));
    // Moves the left and bottom edges while the maximum stays at (4, 10), so the size becomes 4 -
    // 1 = 3 by 10 - 3 = 7.
    r.set_min({1.0f, 3.0f});
    EXPECT_TRUE(r == Rect(1.0f, 3.0f, 3.0f, 7.0f));
    r.set_center({0.0f, 0.0f});  // the size stays
    EXPECT_TRUE(r == Rect(-1.5f, -3.5f, 3.0f, 7.0f));
    // Equality allows no tolerance of this size: a height off by 0.0001 is already another
    // rectangle.
    EXPECT_FALSE(r == Rect(-1.5f, -3.5f, 3.0f, 7.0001f));
}

}  // namespace
}  // namespace engine
