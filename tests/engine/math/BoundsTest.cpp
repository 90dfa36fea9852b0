// Bounds: tests include the faces; growth keeps the box axis-aligned.
#include "engine/math/Bounds.h"

#include <gtest/gtest.h>

#include "tests/engine/math/VectorExpectations.h"

namespace engine {
namespace {

using test::ExpectExactly;

// Checks an axis-aligned box described by its centre and full size, with extents being half the
// size. The tests move its corners, query points and other boxes against it, and then grow it.
// Faces count as part of the box throughout, so touching is containing or intersecting. Most
// expected values are small exact numbers, which allows comparison without a tolerance.
TEST(Bounds, CornersAndSizeFollowCentreAndExtents) {
    Bounds b({1.0f, 2.0f, 3.0f}, {2.0f, 4.0f, 6.0f});
    ExpectExactly(b.get_extents(), {1.0f, 2.0f, 3.0f});
    ExpectExactly(b.get_min(), {0.0f, 0.0f, 0.0f});
    ExpectExactly(b.get_max(), {2.0f, 4.0f, 6.0f});
    // Moving one corner recomputes the centre from both: x becomes (-2 + 2) / 2 = 0, while y and z
    // stay at 2 and 3.
    b.set_min({-2.0f, 0.0f, 0.0f});  // the upper corner stays
    ExpectExactly(b.get_max(), {2.0f, 4.0f, 6.0f});
    ExpectExactly(b.get_center(), {0.0f, 2.0f, 3.0f});
    b.set_max({2.0f, 8.0f, 6.0f});
    ExpectExactly(b.get_min(), {-2.0f, 0.0f, 0.0f});
    ExpectExactly(b.get_size(), {4.0f, 8.0f, 6.0f});
    // Equal z values give a flat box with zero extent on that axis, which is allowed.
    b.SetMinMax({1.0f, 1.0f, 1.0f}, {3.0f, 5.0f, 1.0f});
    ExpectExactly(b.get_center(), {2.0f, 3.0f, 1.0f});
    ExpectExactly(b.get_extents(), {1.0f, 2.0f, 0.0f});
}

TEST(Bounds, ContainsIncludesTheFaces) {
    const Bounds b(Vector3::zero, {2.0f, 4.0f, 6.0f});
    struct Case {
        Vector3 point;
        bool inside;
    };
    // The extents are 1, 2 and 3, so the corner points lie exactly on the limit and count as
    // inside.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, true},  {{1.0f, 2.0f, 3.0f}, true},     {{-1.0f, -2.0f, -3.0f}, true},
        {{1.0f, 0.0f, 0.0f}, true},  {{1.0001f, 0.0f, 0.0f}, false}, {{0.0f, -2.0001f, 0.0f}, false},
        {{0.0f, 0.0f, 3.5f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.Contains(c.point), c.inside) << c.point.x << "," << c.point.y << "," << c.point.z;
    }
}

TEST(Bounds, IntersectsWhenTouching) {
    const Bounds b(Vector3::zero, {2.0f, 2.0f, 2.0f});
    struct Case {
        Bounds other;
        bool intersects;
    };
    const Case cases[] = {
        {Bounds({2.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}), true},  // faces touch
        {Bounds({2.0f, 2.0f, 2.0f}, {2.0f, 2.0f, 2.0f}), true},  // corners touch
        {Bounds({2.1f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}), false},
        {Bounds({0.0f, 0.0f, -3.0f}, {2.0f, 2.0f, 2.0f}), false},
        {Bounds(Vector3::zero, {0.5f, 0.5f, 0.5f}), true},  // nested
        {Bounds({0.5f, 0.5f, 0.0f}, Vector3::zero), true},  // a point inside
    };
    for (const Case& c : cases) {
        EXPECT_EQ(b.Intersects(c.other), c.intersects) << c.other.get_center().x;
        // Asked the other way round as well, since the answer must not depend on which box is the
        // caller.
        EXPECT_EQ(c.other.Intersects(b), c.intersects) << c.other.get_center().x;
    }
}

TEST(Bounds, ClosestPointClampsOntoTheBox) {
    // The box runs from (0, 0, -1) to (2, 2, 1). Each axis is clamped by itself, so -7 in z
    // becomes -1 whatever x and y do.
    const Bounds b({1.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    ExpectExactly(b.ClosestPoint({5.0f, 0.5f, 0.0f}), {2.0f, 0.5f, 0.0f});
    ExpectExactly(b.ClosestPoint({-3.0f, 9.0f, -7.0f}), {0.0f, 2.0f, -1.0f});
    ExpectExactly(b.ClosestPoint({0.5f, 1.5f, 0.25f}), {0.5f, 1.5f, 0.25f});  // inside: the point itself
}

TEST(Bounds, EncapsulateAndExpandGrow) {
    // A box of zero size still contains its centre, so the origin remains a corner after the first
    // point is added.
    Bounds b(Vector3::zero, Vector3::zero);
    b.Encapsulate(Vector3(2.0f, -1.0f, 0.0f));
    ExpectExactly(b.get_min(), {0.0f, -1.0f, 0.0f});
    ExpectExactly(b.get_max(), {2.0f, 0.0f, 0.0f});
    b.Encapsulate(Vector3(1.0f, -0.5f, 0.0f));  // already inside: unchanged
    ExpectExactly(b.get_max(), {2.0f, 0.0f, 0.0f});
    // The added box spans (-1, -1, 3) to (1, 1, 5), and the result takes the smaller minimum and
    // the larger maximum on each axis.
    b.Encapsulate(Bounds({0.0f, 0.0f, 4.0f}, {2.0f, 2.0f, 2.0f}));
    ExpectExactly(b.get_min(), {-1.0f, -1.0f, 0.0f});
    ExpectExactly(b.get_max(), {2.0f, 1.0f, 5.0f});
    // The amount is added to the full size, so each face moves out by half of it, here 1.
    b.Expand(2.0f);
    ExpectExactly(b.get_min(), {-2.0f, -2.0f, -1.0f});
    ExpectExactly(b.get_max(), {3.0f, 2.0f, 6.0f});
    // A negative amount shrinks: x goes from 5 to 3.
    b.Expand(Vector3(-2.0f, 0.0f, 0.0f));
    ExpectExactly(b.get_size(), {3.0f, 4.0f, 7.0f});
    // Equality tolerates a tiny difference in the centre, but not 0.1 in the size.
    EXPECT_TRUE(Bounds(Vector3::one, Vector3::one) == Bounds(Vector3(1.0f, 1.0f, 1.000001f), Vector3::one));
    EXPECT_FALSE(Bounds(Vector3::one, Vector3::one) == Bounds(Vector3::one, Vector3(1.0f, 1.0f, 1.1f)));
}

}  // namespace
}  // namespace engine
