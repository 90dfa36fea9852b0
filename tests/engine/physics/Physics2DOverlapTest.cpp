// Overlap queries: boxes and circles against every collider shape, boundaries touching, filters, order.
#include "engine/physics/Physics2D.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/engine/physics/ColliderBuilders.h"
#include "tests/support/ObjectBuilders.h"

namespace engine {
namespace {

// An empty reference is a query that found nothing, so it gets a name the case tables can list.
std::string NameOf(const Ref<Collider2D>& collider) {
    return collider ? collider->get_name() : "none";
}

class Physics2DOverlapTest : public testkit::ObjectWorldTest {
protected:
    void SetUp() override {
        ObjectWorldTest::SetUp();
        // Spans -1 to 1 both ways. It is kept in a member because the filter test switches it on
        // and off.
        box = testkit::PlacedBox("Box", {0, 0, 0}, {2, 2});
        testkit::PlacedCircle("Circle", {10, 0, 0}, 1);
        testkit::PlacedEdge("Edge", {20, 0, 0}, {{-1, 0}, {1, 0}});
    }

    Ref<BoxCollider2D> box;
};

// Shapes that just touch count as overlapping; each near miss sits a little past such a contact.
TEST_F(Physics2DOverlapTest, BoxesTouchEveryShapeUpToItsBoundary) {
    struct Case {
        const char* label;
        Vector2 point;
        Vector2 size;
        // In degrees, about the box's own centre: 90 stands the long bar upright.
        float angle;
        const char* found;
    };
    // The bar at x 2.3 reaches left to 0.8 when flat but only to 2.2 when upright, and the box
    // ends at 1. The corner case has its nearest corner at (11, 1), 1.41 from the circle's centre,
    // so testing bounds alone would wrongly hit. Turned by 45 degrees, a unit box reaches 0.707
    // down from y 0.6 and crosses the edge.
    const Case cases[] = {
        {"sharing the box's right side", {2, 0}, {2, 2}, 0, "Box"},
        {"just right of the box", {2.01f, 0}, {2, 2}, 0, "none"},
        {"a long bar reaching in", {2.3f, 0}, {3, 0.2f}, 0, "Box"},
        {"the same bar turned upright", {2.3f, 0}, {3, 0.2f}, 90, "none"},
        {"a zero-sized box inside", {0.5f, 0.5f}, {0, 0}, 0, "Box"},
        {"reaching the circle's rim", {11.9f, 0}, {1.8f, 2}, 0, "Circle"},
        {"a corner off the circle's diagonal", {11.5f, 1.5f}, {1, 1}, 0, "none"},
        {"sitting on the edge", {20, 0.5f}, {1, 1}, 0, "Edge"},
        {"just above the edge", {20, 0.51f}, {1, 1}, 0, "none"},
        {"holding the whole edge", {20, 0}, {4, 4}, 0, "Edge"},
        {"turned onto the edge's end", {21.5f, 0.6f}, {1, 1}, 45, "none"},
        {"turned and crossing the edge", {21, 0.6f}, {1, 1}, 45, "Edge"},
        {"a NaN angle", {0, 0}, {1, 1}, std::numeric_limits<float>::quiet_NaN(), "none"},
        {"a NaN point", {std::numeric_limits<float>::quiet_NaN(), 0}, {1, 1}, 0, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(NameOf(Physics2D::OverlapBox(c.point, c.size, c.angle)), c.found);
    }
}

TEST_F(Physics2DOverlapTest, CirclesTouchEveryShapeUpToItsBoundary) {
    struct Case {
        const char* label;
        Vector2 point;
        float radius;
        const char* found;
    };
    // The box's corner is 1.4142 from (2, 2), between the two radii tried. Past the edge's end the
    // distance is to the end point: offsets 0.3 and 0.4 give exactly 0.5, while 0.4 and 0.4 give
    // 0.57. A negative radius finds only what the centre touches, and an infinite one finds
    // nothing.
    const Case cases[] = {
        {"touching the box's side", {3, 0}, 2, "Box"},
        {"just off the box's side", {3.01f, 0}, 2, "none"},
        {"reaching the box's corner", {2, 2}, 1.415f, "Box"},
        {"short of the box's corner", {2, 2}, 1.41f, "none"},
        {"inside the box", {0.2f, 0.2f}, 0.1f, "Box"},
        {"touching the circle", {11.5f, 0}, 0.5f, "Circle"},
        {"short of the circle", {11.5f, 0}, 0.49f, "none"},
        {"on the edge", {20, 0.5f}, 0.5f, "Edge"},
        {"touching the edge's end", {21.3f, 0.4f}, 0.5f, "Edge"},
        {"past the edge's end", {21.4f, 0.4f}, 0.5f, "none"},
        {"a negative radius on the edge", {20, 0}, -1, "Edge"},
        {"a negative radius beside the edge", {20, 0.1f}, -1, "none"},
        {"an infinite radius", {0, 0}, std::numeric_limits<float>::infinity(), "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(NameOf(Physics2D::OverlapCircle(c.point, c.radius)), c.found);
    }
}

TEST_F(Physics2DOverlapTest, TheFirstColliderInCreationOrderPassingTheFiltersIsFound) {
    // Same place as Box, but on layer 9 and at depth 3, so a mask or a depth range can tell them
    // apart.
    const Ref<BoxCollider2D> second = testkit::PlacedBox("Second", {0, 0, 3}, {2, 2}, 9);
    // Switching Box off and on must not move it behind Second, because the order is that of
    // creation.
    box->set_enabled(false);
    box->set_enabled(true);
    EXPECT_EQ(NameOf(Physics2D::OverlapPoint({0, 0})), "Box");
    EXPECT_EQ(NameOf(Physics2D::OverlapBox({0, 0}, {1, 1}, 0)), "Box");
    EXPECT_EQ(NameOf(Physics2D::OverlapCircle({0, 0}, 1)), "Box");
    EXPECT_EQ(NameOf(Physics2D::OverlapPoint({0, 0}, 1 << 9)), "Second");
    // A minimum depth of 1 leaves out Box at 0; the range of -1 to 1 on the next line leaves out
    // Second at 3.
    EXPECT_EQ(NameOf(Physics2D::OverlapBox({0, 0}, {1, 1}, 0, Physics2D::AllLayers, 1)), "Second");
    EXPECT_EQ(NameOf(Physics2D::OverlapCircle({0, 0}, 1, Physics2D::AllLayers, -1, 1)), "Box");

    box->set_isTrigger(true);
    Physics2D::set_queriesHitTriggers(false);
    EXPECT_EQ(NameOf(Physics2D::OverlapPoint({0, 0})), "Second");
    // Trigger queries are still off, so the flag is cleared to make the disabled state the only
    // reason Box is not found.
    box->set_isTrigger(false);
    second->get_gameObject()->SetActive(false);
    box->set_enabled(false);
    EXPECT_EQ(NameOf(Physics2D::OverlapPoint({0, 0})), "none");
}

}  // namespace
}  // namespace engine
