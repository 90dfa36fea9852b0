// Collider outlines: poses through the transform, bounds at any time, point tests on the boundary.
#include "engine/physics/Collider2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics2D.h"
#include "tests/engine/physics/ColliderBuilders.h"
#include "tests/support/ObjectBuilders.h"

namespace engine {
namespace {

using ColliderShapeTest = testkit::ObjectWorldTest;

// Rotations leave small rounding errors in x and y, hence the tolerance there. Depth is held to
// float precision, and the z extent must be exactly 0 because the colliders are flat.
void ExpectBounds(const Bounds& bounds, Vector3 center, Vector3 extents) {
    EXPECT_NEAR(bounds.get_center().x, center.x, 1e-5f);
    EXPECT_NEAR(bounds.get_center().y, center.y, 1e-5f);
    EXPECT_FLOAT_EQ(bounds.get_center().z, center.z);
    EXPECT_NEAR(bounds.get_extents().x, extents.x, 1e-5f);
    EXPECT_NEAR(bounds.get_extents().y, extents.y, 1e-5f);
    EXPECT_EQ(bounds.get_extents().z, 0.0f);
}

TEST_F(ColliderShapeTest, AnOffsetIsMirroredUnderAParentTurnedHalfwayAboutY) {
    struct Case {
        float parentYaw;
        float centerX;
    };
    // The parent stands at x = 5 and the offset is 1. Without yaw the centre is 5 + 1 = 6; a half
    // turn about Y flips the offset, giving 5 - 1 = 4.
    for (const Case c : {Case{0, 6}, Case{180, 4}}) {
        SCOPED_TRACE("parent yaw " + std::to_string(c.parentYaw));
        const Ref<GameObject> parent = testkit::PlacedObject("Parent", {5, 0, 0});
        parent->get_transform()->set_rotation(Quaternion::Euler(0, c.parentYaw, 0));
        const Ref<GameObject> child = GameObject::Create("Child");
        // Passing false keeps the child's local pose, so it moves to the parent's place and takes
        // on its rotation.
        child->get_transform()->SetParent(parent->get_transform(), false);
        const Ref<BoxCollider2D> box = child->AddComponent<BoxCollider2D>();
        box->set_offset({1, 0.5f});
        box->set_size({1, 1});

        ExpectBounds(box->get_bounds(), {c.centerX, 0.5f, 0}, {0.5f, 0.5f, 0});
        // The box reaches from y = 0 to 1, so the ray lands on its top at 1. It is cast a little
        // off the centre line.
        const RaycastHit2D hit = Physics2D::Raycast({c.centerX + 0.25f, 5}, {0, -1});
        EXPECT_EQ(testkit::HitName(hit), "Child");
        EXPECT_FLOAT_EQ(hit.get_point().y, 1.0f);
        // 10 - centerX is the mirror image of the centre about the parent, 4 for 6 and 6 for 4,
        // where nothing may be hit.
        EXPECT_FALSE(Physics2D::Raycast({10 - c.centerX, 5}, {0, -1}));
        // Clears the scene for the next case, whose miss check looks exactly where this box stood.
        Object::DestroyImmediate(parent);
    }
}

TEST_F(ColliderShapeTest, ABoxTurnedAboutZIsHitOnItsSlantAndEnclosedByItsBounds) {
    const Ref<BoxCollider2D> box = testkit::PlacedBox("Diamond", {0, 0, 0}, {2, 2});
    box->get_transform()->set_rotation(Quaternion::Euler(0, 0, 45));
    // A square with half side 1 turned by 45 degrees has its corners at a distance of sqrt(2),
    // about 1.414, along the axes. That is also the extent of its bounds.
    const float half = std::sqrt(2.0f);
    ExpectBounds(box->get_bounds(), {0, 0, 0}, {half, half, 0});

    // Each side now has a normal with two equal parts of sqrt(0.5), about 0.707. The upper right
    // side is the line x + y = half, so a ray at x = 0.5 lands at half - 0.5, about 0.914.
    const float slant = std::sqrt(0.5f);
    struct Case {
        const char* label;
        Vector2 origin;
        Vector2 direction;
        Vector2 point;
        Vector2 normal;
    };
    const Case cases[] = {
        {"down onto the upper right slant", {0.5f, 5}, {0, -1}, {0.5f, half - 0.5f}, {slant, slant}},
        {"right onto the upper left slant", {-5, 0.5f}, {1, 0}, {0.5f - half, 0.5f}, {-slant, slant}},
        {"up onto the lower left slant", {-0.5f, -5}, {0, 1}, {-0.5f, 0.5f - half}, {-slant, -slant}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RaycastHit2D hit = Physics2D::Raycast(c.origin, c.direction);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit.get_point().x, c.point.x, 1e-5f);
        EXPECT_NEAR(hit.get_point().y, c.point.y, 1e-5f);
        EXPECT_NEAR(hit.get_normal().x, c.normal.x, 1e-5f);
        EXPECT_NEAR(hit.get_normal().y, c.normal.y, 1e-5f);
    }
    // Inside the bounds but outside the turned box.
    EXPECT_FALSE(Physics2D::Raycast({1.2f, 5}, {0, -1}, 4.5f));
    // At x = 1.2 the turned box reaches up only to about 0.214, and the ray above stops at y =
    // 0.5, inside the bounds but short of the box. This point is outside too, as 1.2 + 1.2 exceeds
    // 1.414.
    EXPECT_FALSE(box->OverlapPoint({1.2f, 1.2f}));
    EXPECT_TRUE(box->get_bounds().Contains({1.2f, 1.2f, 0}));
}

TEST_F(ColliderShapeTest, BoundsFollowTheTransformAtOnceWithTheTransformsDepth) {
    const Ref<GameObject> parent = testkit::PlacedObject("Parent", {1, 2, 1.5f});
    const Ref<GameObject> child = GameObject::Create("Child");
    child->get_transform()->SetParent(parent->get_transform(), false);
    child->get_transform()->set_localPosition({0, 0, 3});
    child->get_transform()->set_localScale({2, 3, 1});
    const Ref<BoxCollider2D> box = child->AddComponent<BoxCollider2D>();
    box->set_offset({0.5f, 0});
    // The child sits at (1, 2, 4.5). The offset is scaled, 0.5 * 2 = 1, which puts the centre at x
    // = 2, and a unit box scaled by 2 and 3 has extents 1 and 1.5.
    ExpectBounds(box->get_bounds(), {2, 2, 4.5f}, {1, 1.5f, 0});

    // No step in between: the next read sees the move.
    parent->get_transform()->set_position({-4, 0, -2});
    // The same sums from the new parent position: -4 + 1 = -3 in x and -2 + 3 = 1 in depth.
    ExpectBounds(box->get_bounds(), {-3, 0, 1}, {1, 1.5f, 0});

    // Turned edge-on, the box keeps the transform's depth and no z extent.
    parent->get_transform()->set_rotation(Quaternion::Euler(0, 90, 0));
    // After a quarter turn about Y the width of the box runs along z. The x extent shrinks to
    // about 0, but the width is not reported as depth.
    const Bounds turned = box->get_bounds();
    EXPECT_FLOAT_EQ(turned.get_center().z, child->get_transform()->get_position().z);
    EXPECT_EQ(turned.get_extents().z, 0.0f);
    EXPECT_NEAR(turned.get_extents().x, 0.0f, 1e-5f);

    // Disabled colliders still have bounds.
    box->set_enabled(false);
    // The height is still 3 * 0.5 = 1.5, as a turn about Y does not change it.
    EXPECT_FLOAT_EQ(box->get_bounds().get_extents().y, 1.5f);
}

TEST_F(ColliderShapeTest, CircleAndEdgeBoundsScaleWithTheTransform) {
    const Ref<CircleCollider2D> circle = testkit::PlacedCircle("Circle", {1, 1, 2}, 0.5f);
    circle->get_transform()->set_localScale({2, -3, 1});
    circle->set_offset({1, 0});
    // A circle stays a circle under uneven scale: the radius takes the larger absolute factor, 0.5
    // * 3 = 1.5, and the sign of -3 does not matter. The offset scales by x, so the centre is 1 +
    // 1 * 2 = 3.
    ExpectBounds(circle->get_bounds(), {3, 1, 2}, {1.5f, 1.5f, 0});

    const Ref<EdgeCollider2D> edge = testkit::PlacedEdge("Edge", {0, 0, -1}, {{-1, 0}, {1, 1}, {3, -1}});
    edge->get_transform()->set_localScale({1, 2, 1});
    // With y doubled the points are (-1, 0), (1, 2) and (3, -2). The bounds run from (-1, -2) to
    // (3, 2), which gives centre (1, 0) and extents (2, 2).
    ExpectBounds(edge->get_bounds(), {1, 0, -1}, {2, 2, 0});
}

struct PointCase {
    const char* label;
    Vector2 point;
    bool inside;
};

TEST_F(ColliderShapeTest, PointTestsIncludeTheBoundary) {
    const Ref<BoxCollider2D> box = testkit::PlacedBox("Box", {0, 0, 0}, {2, 1});
    const Ref<CircleCollider2D> circle = testkit::PlacedCircle("Circle", {10, 0, 0}, 1);
    // The points are local, so in the world the chain runs from (19, 0) to (21, 0) and then up to
    // (21, 1).
    const Ref<EdgeCollider2D> edge = testkit::PlacedEdge("Edge", {20, 0, 0}, {{-1, 0}, {1, 0}, {1, 1}});
    struct Shape {
        Ref<Collider2D> collider;
        std::vector<PointCase> cases;
    };
    // Test points are in world space. Those outside miss narrowly: (0.7072, 0.7072) from the
    // circle's centre is about 1.0001 away, against a radius of 1. An edge has no inside, so a
    // point within its bend does not count.
    const Shape shapes[] = {
        {box,
         {{"centre", {0, 0}, true},
          {"corner", {1, 0.5f}, true},
          {"side", {1, 0}, true},
          {"bottom", {-0.3f, -0.5f}, true},
          {"just right", {1.0001f, 0}, false},
          {"just above a corner", {-1, 0.5001f}, false}}},
        {circle,
         {{"centre", {10, 0}, true},
          {"rim", {11, 0}, true},
          {"rim below", {10, -1}, true},
          {"just outside the rim", {11.0001f, 0}, false},
          {"outside a diagonal", {10.7072f, 0.7072f}, false}}},
        {edge,
         {{"on the first segment", {20, 0}, true},
          {"the end of the chain", {21, 1}, true},
          {"the joint", {21, 0}, true},
          {"beside the first segment", {20, 0.001f}, false},
          {"inside the bend", {20.9f, 0.1f}, false},
          {"past the start", {18.999f, 0}, false}}},
    };
    for (const Shape& shape : shapes) {
        for (const PointCase& c : shape.cases) {
            SCOPED_TRACE(shape.collider->get_name() + ": " + c.label);
            EXPECT_EQ(shape.collider->OverlapPoint(c.point), c.inside);
            // The query over all colliders must agree with the collider's own test. The shapes
            // stand ten units apart, so a point near one cannot find another, and a miss gives
            // null, which differs from the live collider.
            EXPECT_EQ(Physics2D::OverlapPoint(c.point) == shape.collider, c.inside);
        }
    }
}

TEST_F(ColliderShapeTest, PointTestsFailWhileTheColliderIsNotLive) {
    const Ref<BoxCollider2D> box = testkit::PlacedBox("Box", {0, 0, 0}, {1, 1});
    box->set_enabled(false);
    EXPECT_FALSE(box->OverlapPoint({0, 0}));
    // Enabled again before the object is deactivated, so each check fails for one reason only.
    box->set_enabled(true);
    box->get_gameObject()->SetActive(false);
    EXPECT_FALSE(box->OverlapPoint({0, 0}));
    box->get_gameObject()->SetActive(true);
    EXPECT_TRUE(box->OverlapPoint({0, 0}));
}

TEST_F(ColliderShapeTest, ZeroSizedBoxesAreTheirOutline) {
    // With no height the box shrinks to the segment from x = -1 to 1 at y = 0; the second box,
    // with no size at all, is a single point. Both can still be hit by point tests and rays.
    const Ref<BoxCollider2D> flat = testkit::PlacedBox("Flat", {0, 0, 0}, {2, 0});
    const Ref<BoxCollider2D> dot = testkit::PlacedBox("Dot", {10, 0, 0}, {0, 0});
    EXPECT_TRUE(flat->OverlapPoint({0.5f, 0}));
    EXPECT_FALSE(flat->OverlapPoint({0.5f, 0.01f}));
    EXPECT_FALSE(flat->OverlapPoint({1.01f, 0}));
    EXPECT_TRUE(dot->OverlapPoint({10, 0}));
    EXPECT_EQ(testkit::HitName(Physics2D::Raycast({0.5f, 5}, {0, -1})), "Flat");
    EXPECT_EQ(testkit::HitName(Physics2D::Raycast({10, 5}, {0, -1})), "Dot");
    // Passes beyond the end of the segment at x = 1, so a flat box is not treated as an endless
    // line.
    EXPECT_FALSE(Physics2D::Raycast({1.5f, 5}, {0, -1}));
}

TEST_F(ColliderShapeTest, AnEdgeRefusesFewerThanTwoPoints) {
    const Ref<EdgeCollider2D> edge = testkit::PlacedEdge("Edge", {0, 0, 0}, {{-1, 0}, {1, 0}});
    EXPECT_THROW(edge->set_points({{5, 5}}), ArgumentError);
    EXPECT_THROW(edge->set_points({}), ArgumentError);
    // The refused calls must leave the old points in place, so the edge still covers (0.5, 0) and
    // still has two points.
    EXPECT_TRUE(edge->OverlapPoint({0.5f, 0}));
    EXPECT_EQ(edge->get_points().size(), 2u);
}

TEST_F(ColliderShapeTest, NoBodiesAreAttached) {
    const Ref<BoxCollider2D> box = testkit::PlacedBox("Box", {0, 0, 0}, {1, 1});
    EXPECT_FALSE(box->get_attachedRigidbody());
    const RaycastHit2D hit = Physics2D::Raycast({0, 5}, {0, -1});
    ASSERT_TRUE(hit);
    EXPECT_FALSE(hit.get_rigidbody());
    // With no body attached, the hit reports the collider's own transform.
    EXPECT_EQ(hit.get_transform(), box->get_transform());
}

}  // namespace
}  // namespace engine
