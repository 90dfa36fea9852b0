// Ray and line queries: order, filters, triggers, starts inside, point tests, buffers and extreme inputs.
#include "engine/physics/Physics2D.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/object/ProjectSettings.h"
#include "tests/engine/physics/ColliderBuilders.h"
#include "tests/support/ObjectBuilders.h"

namespace engine {
namespace {

// Serves three roles below: an unlimited ray length, an open depth bound, and a bad coordinate
// that a query has to turn into a miss.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Just under the largest float, so it is finite itself, but the gap from -kFar to kFar (6.8e38) or
// its square overflows to infinity.
constexpr float kFar = 3.4e38f;

/// What a test expects of one hit.
struct ExpectedHit {
    std::string name;
    // World units from the start, whatever the length of the direction passed in; 0 when the start
    // is already inside or on the collider.
    float distance;
    Vector2 point;
    Vector2 normal;
    // Distance divided by the query's length: 2.5 along a length of 3 gives 2.5 / 3. With an
    // infinite length it is 0 for every hit.
    float fraction;
};

// Compares by position, so the order of the hits is checked along with their values. Float checks
// allow 4 units in the last place, which near an expected 0 leaves practically no slack.
void ExpectHits(const std::vector<RaycastHit2D>& hits, const std::vector<ExpectedHit>& expected) {
    // The sizes must match before expected[i] is indexed. A failed ASSERT returns from this helper
    // only, so the calling loop still goes on to its next case.
    ASSERT_EQ(hits.size(), expected.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        SCOPED_TRACE("hit " + std::to_string(i));
        EXPECT_EQ(testkit::HitName(hits[i]), expected[i].name);
        EXPECT_FLOAT_EQ(hits[i].get_distance(), expected[i].distance);
        EXPECT_FLOAT_EQ(hits[i].get_point().x, expected[i].point.x);
        EXPECT_FLOAT_EQ(hits[i].get_point().y, expected[i].point.y);
        EXPECT_FLOAT_EQ(hits[i].get_normal().x, expected[i].normal.x);
        EXPECT_FLOAT_EQ(hits[i].get_normal().y, expected[i].normal.y);
        EXPECT_FLOAT_EQ(hits[i].get_fraction(), expected[i].fraction);
    }
}

/// A small level: two stacked boxes on different layers and depths, twin boxes, a trigger, a disabled
/// collider, one on an inactive object, a circle and an edge, each in its own column.
class Physics2DCastTest : public testkit::ObjectWorldTest {
protected:
    void SetUp() override {
        // An override replaces the base method, so the base set-up has to be called by hand,
        // before anything is placed.
        ObjectWorldTest::SetUp();
        // The lower box first, so nearest-first order is not creation order.
        testkit::PlacedBox("Lower", {0, 0, 5}, {4, 1}, 9);
        // Covers y 1.5 to 2.5 and x -1 to 1 at depth 0, above Lower's y -0.5 to 0.5 and x -2 to 2
        // at depth 5. Many expected numbers below come from these sides, so moving either box
        // changes them.
        testkit::PlacedBox("Upper", {0, 2, 0}, {2, 1}, 8);
        twinA = testkit::PlacedBox("TwinA", {10, 0, 0}, {1, 1});
        testkit::PlacedBox("TwinB", {10, 0, 0}, {1, 1});
        // Re-enabled after TwinB exists: creation order, not enable order, breaks the tie.
        twinA->set_enabled(false);
        twinA->set_enabled(true);
        testkit::PlacedBox("Trigger", {20, 0, 0}, {1, 1})->set_isTrigger(true);
        testkit::PlacedBox("Disabled", {30, 0, 0}, {1, 1})->set_enabled(false);
        testkit::PlacedBox("Inactive", {40, 0, 0}, {1, 1})->get_gameObject()->SetActive(false);
        testkit::PlacedCircle("Circle", {50, 0, 0}, 0.5f);
        // The points are relative to the object, so the edge runs from x 59 to 61 at y 0.
        testkit::PlacedEdge("Edge", {60, 0, 0}, {{-1, 0}, {1, 0}});
    }

    Ref<BoxCollider2D> twinA;
};

// One ray with its filters. The hits are listed in the order expected of RaycastAll; the first of
// them is also what Raycast must return, and an empty list means both miss.
struct RayCase {
    const char* label;
    Vector2 origin;
    Vector2 direction;
    float distance;
    // Bit n admits layer n, so -1, with every bit set, admits all 32 layers.
    int32_t mask;
    // Bounds on the object's z, both inclusive: a range from 5 to 5 still finds Lower at z 5,
    // while a minimum above the maximum finds nothing.
    float minDepth;
    float maxDepth;
    std::vector<ExpectedHit> hits;
};

// Sends each ray through both the list query and the single query, so the two cannot drift apart
// in filters or order.
TEST_F(Physics2DCastTest, RaysReportHitsNearestFirstThroughTheFilters) {
    const Vector2 down(0, -1);
    const Vector2 up(0, 1);
    const float lo = -kInf;
    const float hi = kInf;
    // From y 5 going down, Upper's top at 2.5 is 2.5 away and Lower's top at 0.5 is 4.5 away. A
    // length of exactly 2.5 still hits, with fraction 1. A start inside or on a collider gives
    // distance 0, the start as the point and a normal opposite to the ray; with a zero direction
    // there is nothing to oppose, so the normal is zero.
    const RayCase cases[] = {
        {"stacked boxes, nearer first",
         {0, 5},
         down,
         kInf,
         -1,
         lo,
         hi,
         {{"Upper", 2.5f, {0, 2.5f}, up, 0}, {"Lower", 4.5f, {0, 0.5f}, up, 0}}},
        {"a length short of the lower box",
         {0, 5},
         down,
         3,
         -1,
         lo,
         hi,
         {{"Upper", 2.5f, {0, 2.5f}, up, 2.5f / 3}}},
        {"a length ending on the upper top",
         {0, 5},
         down,
         2.5f,
         -1,
         lo,
         hi,
         {{"Upper", 2.5f, {0, 2.5f}, up, 1}}},
        {"a length short of everything", {0, 5}, down, 2.4f, -1, lo, hi, {}},
        {"the direction's length does not matter",
         {0, 5},
         {0, -7},
         kInf,
         -1,
         lo,
         hi,
         {{"Upper", 2.5f, {0, 2.5f}, up, 0}, {"Lower", 4.5f, {0, 0.5f}, up, 0}}},
        {"mask of layer 9", {0, 5}, down, kInf, 1 << 9, lo, hi, {{"Lower", 4.5f, {0, 0.5f}, up, 0}}},
        {"mask of layer 8", {0, 5}, down, kInf, 1 << 8, lo, hi, {{"Upper", 2.5f, {0, 2.5f}, up, 0}}},
        {"mask of other layers", {0, 5}, down, kInf, ~((1 << 8) | (1 << 9)), lo, hi, {}},
        {"depth from 1", {0, 5}, down, kInf, -1, 1, hi, {{"Lower", 4.5f, {0, 0.5f}, up, 0}}},
        {"depth up to 1", {0, 5}, down, kInf, -1, lo, 1, {{"Upper", 2.5f, {0, 2.5f}, up, 0}}},
        {"depth exactly 5", {0, 5}, down, kInf, -1, 5, 5, {{"Lower", 4.5f, {0, 0.5f}, up, 0}}},
        {"an empty depth range", {0, 5}, down, kInf, -1, 1, -1, {}},
        {"equal distances in creation order",
         {10, 5},
         down,
         kInf,
         -1,
         lo,
         hi,
         {{"TwinA", 4.5f, {10, 0.5f}, up, 0}, {"TwinB", 4.5f, {10, 0.5f}, up, 0}}},
        {"a trigger is hit", {20, 5}, down, kInf, -1, lo, hi, {{"Trigger", 4.5f, {20, 0.5f}, up, 0}}},
        {"a disabled collider is not", {30, 5}, down, kInf, -1, lo, hi, {}},
        {"nor one on an inactive object", {40, 5}, down, kInf, -1, lo, hi, {}},
        {"a circle from above", {50, 5}, down, kInf, -1, lo, hi, {{"Circle", 4.5f, {50, 0.5f}, up, 0}}},
        {"a circle from the side",
         {47, 0},
         {1, 0},
         10,
         -1,
         lo,
         hi,
         {{"Circle", 2.5f, {49.5f, 0}, {-1, 0}, 0.25f}}},
        {"a circle passed by", {47, 0.6f}, {1, 0}, kInf, -1, lo, hi, {}},
        {"an edge from above", {60, 5}, down, kInf, -1, lo, hi, {{"Edge", 5, {60, 0}, up, 0}}},
        {"an edge from below", {60, -5}, up, kInf, -1, lo, hi, {{"Edge", 5, {60, 0}, down, 0}}},
        {"an edge along its line", {57, 0}, {1, 0}, kInf, -1, lo, hi, {{"Edge", 2, {59, 0}, {-1, 0}, 0}}},
        {"starting inside the upper box",
         {0, 2},
         down,
         kInf,
         -1,
         lo,
         hi,
         {{"Upper", 0, {0, 2}, up, 0}, {"Lower", 1.5f, {0, 0.5f}, up, 0}}},
        {"starting inside, going sideways",
         {0, 2},
         {1, 0},
         kInf,
         -1,
         lo,
         hi,
         {{"Upper", 0, {0, 2}, {-1, 0}, 0}}},
        {"starting on the upper top, going up",
         {0.5f, 2.5f},
         up,
         kInf,
         -1,
         lo,
         hi,
         {{"Upper", 0, {0.5f, 2.5f}, down, 0}}},
        {"starting on an edge", {59.5f, 0}, up, kInf, -1, lo, hi, {{"Edge", 0, {59.5f, 0}, down, 0}}},
        {"a zero length still finds the start", {0, 2}, down, 0, -1, lo, hi, {{"Upper", 0, {0, 2}, up, 0}}},
        {"a zero direction is a point test",
         {0, 2},
         {0, 0},
         kInf,
         -1,
         lo,
         hi,
         {{"Upper", 0, {0, 2}, {0, 0}, 0}}},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.label);
        ExpectHits(Physics2D::RaycastAll(c.origin, c.direction, c.distance, c.mask, c.minDepth, c.maxDepth),
                   c.hits);
        // Same arguments as the list query, so the nearest hit must be the front of that list,
        // ties included: TwinA, not TwinB.
        const RaycastHit2D nearest =
            Physics2D::Raycast(c.origin, c.direction, c.distance, c.mask, c.minDepth, c.maxDepth);
        // A miss is compared by name too, since HitName gives "none" for an empty hit.
        EXPECT_EQ(testkit::HitName(nearest), c.hits.empty() ? "none" : c.hits.front().name);
    }
}

// One segment given by its two ends; its length is the base of the expected fractions.
struct LineCase {
    const char* label;
    Vector2 start;
    Vector2 end;
    int32_t mask;
    std::vector<ExpectedHit> hits;
};

// Lines must follow the ray rules with the segment's own length in place of a separate distance.
TEST_F(Physics2DCastTest, LinesReportHitsAlongTheSegment) {
    const Vector2 up(0, 1);
    const Vector2 zero(0, 0);
    // From y 5 to y 1 the length is 4, so Upper at 2.5 has fraction 0.625. The slanted line drops
    // 2.5 of its 6 units while moving 2.5 sideways, hence a distance of 2.5 times the root of 2
    // and a fraction of 2.5 / 6. Equal ends make a point test that counts boundaries and corners
    // as inside and reports a zero normal.
    const LineCase cases[] = {
        {"into the upper box", {0, 5}, {0, 1}, -1, {{"Upper", 2.5f, {0, 2.5f}, up, 0.625f}}},
        {"ending on the lower top",
         {0, 5},
         {0, 0.5f},
         -1,
         {{"Upper", 2.5f, {0, 2.5f}, up, 2.5f / 4.5f}, {"Lower", 4.5f, {0, 0.5f}, up, 1}}},
        {"stopping short", {0, 5}, {0, 2.6f}, -1, {}},
        {"masked to layer 9", {0, 5}, {0, -5}, 1 << 9, {{"Lower", 4.5f, {0, 0.5f}, up, 0.45f}}},
        {"a slanted line",
         {-3, 5},
         {3, -1},
         1 << 8,
         {{"Upper", 2.5f * std::sqrt(2.0f), {-0.5f, 2.5f}, up, 2.5f / 6}}},
        {"from inside to outside", {0, 2}, {0, 4}, -1, {{"Upper", 0, {0, 2}, {0, -1}, 0}}},
        {"zero length on the upper top edge", {0, 2.5f}, {0, 2.5f}, -1, {{"Upper", 0, {0, 2.5f}, zero, 0}}},
        {"zero length on the upper corner", {1, 2.5f}, {1, 2.5f}, -1, {{"Upper", 0, {1, 2.5f}, zero, 0}}},
        {"zero length on the edge collider's end", {61, 0}, {61, 0}, -1, {{"Edge", 0, {61, 0}, zero, 0}}},
        {"zero length on the circle", {50, 0.5f}, {50, 0.5f}, -1, {{"Circle", 0, {50, 0.5f}, zero, 0}}},
        {"zero length just off the top", {0, 2.5001f}, {0, 2.5001f}, -1, {}},
        {"zero length inside both twins",
         {10, 0},
         {10, 0},
         -1,
         {{"TwinA", 0, {10, 0}, zero, 0}, {"TwinB", 0, {10, 0}, zero, 0}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Four slots exceed the two hits expected at most, so a surplus hit shows up as a wrong
        // count instead of being cut off.
        std::array<RaycastHit2D, 4> buffer;
        const int32_t count = Physics2D::LinecastNonAlloc(c.start, c.end, buffer, c.mask);
        // Only the first count slots were written by the query; the rest are still default hits
        // and must stay out of the comparison.
        ExpectHits(std::vector<RaycastHit2D>(buffer.begin(), buffer.begin() + count), c.hits);
        EXPECT_EQ(testkit::HitName(Physics2D::Linecast(c.start, c.end, c.mask)),
                  c.hits.empty() ? "none" : c.hits.front().name);
    }
}

TEST_F(Physics2DCastTest, TriggersAreSkippedWhileQueriesDoNotHitThem) {
    Physics2D::set_queriesHitTriggers(false);
    EXPECT_FALSE(Physics2D::Raycast({20, 5}, {0, -1}));
    // A zero-length line inside the trigger, so the setting is shown to cover point tests as well
    // as rays.
    EXPECT_FALSE(Physics2D::Linecast({20, 0}, {20, 0}));
    // Solid colliders must be unaffected by the setting.
    EXPECT_EQ(testkit::HitName(Physics2D::Raycast({0, 5}, {0, -1})), "Upper");
    // The trigger itself was not touched, so finding it again shows that the setting is applied
    // when the query runs.
    Physics2D::set_queriesHitTriggers(true);
    EXPECT_EQ(testkit::HitName(Physics2D::Raycast({20, 5}, {0, -1})), "Trigger");
}

// With the setting off, a collider holding the start is dropped whole, while those further along
// are still reported.
TEST_F(Physics2DCastTest, CollidersHoldingTheStartAreLeftOutWhileStartsInsideAreOff) {
    Physics2D::set_queriesStartInColliders(false);
    ExpectHits(Physics2D::RaycastAll({0, 2}, {0, -1}), {{"Lower", 1.5f, {0, 0.5f}, {0, 1}, 0}});
    // Not even the far side of the box it started in.
    EXPECT_FALSE(Physics2D::Raycast({0, 2}, {0, 1}));
    // A start on the boundary counts as held, here Upper's top and on the next line a point of the
    // edge collider.
    EXPECT_FALSE(Physics2D::Linecast({0, 2.5f}, {0, 2.5f}));
    EXPECT_FALSE(Physics2D::Linecast({59.5f, 0}, {59.5f, 1}));
    // Only the start matters: this line ends inside Upper but begins outside it, so the hit stays.
    EXPECT_EQ(testkit::HitName(Physics2D::Linecast({0, 5}, {0, 2})), "Upper");
}

TEST_F(Physics2DCastTest, BuffersKeepTheNearestHitsAndReturnWhatWasCopied) {
    std::array<RaycastHit2D, 1> one;
    // Two boxes lie on this ray, but the result is the number copied, not the number found.
    EXPECT_EQ(Physics2D::RaycastNonAlloc({0, 5}, {0, -1}, one), 1);
    EXPECT_EQ(testkit::HitName(one[0]), "Upper");
    // Both twins are equally far, so creation order decides which one keeps the only slot.
    EXPECT_EQ(Physics2D::LinecastNonAlloc({10, 5}, {10, -5}, one), 1);
    EXPECT_EQ(testkit::HitName(one[0]), "TwinA");

    // Slots past the count keep what they held.
    std::array<RaycastHit2D, 3> three;
    // A marker from the earlier query, so that a write past the count would be noticed.
    three[2] = one[0];
    EXPECT_EQ(Physics2D::RaycastNonAlloc({0, 5}, {0, -1}, three), 2);
    EXPECT_EQ(testkit::HitName(three[0]), "Upper");
    EXPECT_EQ(testkit::HitName(three[1]), "Lower");
    EXPECT_EQ(testkit::HitName(three[2]), "TwinA");

    // An empty buffer is allowed and gives 0 even though the ray meets two boxes.
    EXPECT_EQ(Physics2D::RaycastNonAlloc({0, 5}, {0, -1}, std::span<RaycastHit2D>()), 0);
    // A miss copies nothing.
    EXPECT_EQ(Physics2D::RaycastNonAlloc({5, 5}, {0, -1}, one), 0);
    // Still the hit from the earlier line query, so a caller must go by the count and not by the
    // slot's content.
    EXPECT_EQ(testkit::HitName(one[0]), "TwinA");
}

// Only the nearest hit is named here. The point is compared only when something is hit, so it is
// left empty for misses.
struct ExtremeCase {
    const char* label;
    Vector2 origin;
    Vector2 direction;
    float distance;
    const char* hit;
    Vector2 point;
};

TEST_F(Physics2DCastTest, ExtremeInputsGiveFinitePointsOrACleanMiss) {
    const float max = std::numeric_limits<float>::max();
    // The circle row has a worked height: 0.25 off the middle with radius 0.5, the rim is at the
    // root of 0.25 - 0.0625, about 0.4330127. From 3.4e38 away that detail is easily lost to
    // rounding. Rows with NaN, an infinite origin or direction, or a negative length must miss,
    // though an infinite length is valid.
    const ExtremeCase cases[] = {
        {"from far left", {-kFar, 0}, {1, 0}, kInf, "Lower", {-2, 0}},
        {"from far left, off the middle", {-kFar, 0.25f}, {1, 0}, kInf, "Lower", {-2, 0.25f}},
        {"from the largest float to the left", {max, 2}, {-1, 0}, kInf, "Upper", {1, 2}},
        {"from far above onto the circle, off its middle",
         {50.25f, kFar},
         {0, -1},
         kInf,
         "Circle",
         {50.25f, 0.4330127f}},
        {"from far above", {10, kFar}, {0, -1}, kInf, "TwinA", {10, 0.5f}},
        {"from far below, going down", {10, -kFar}, {0, -1}, kInf, "none", {}},
        {"from far right, going right", {kFar, 0}, {1, 0}, kInf, "none", {}},
        {"a NaN origin", {kNaN, 5}, {0, -1}, kInf, "none", {}},
        {"an infinite origin", {-kInf, 0}, {1, 0}, kInf, "none", {}},
        {"an infinite direction", {0, 5}, {0, -kInf}, kInf, "none", {}},
        {"a NaN direction", {0, 5}, {kNaN, -1}, kInf, "none", {}},
        {"a NaN length", {0, 5}, {0, -1}, kNaN, "none", {}},
        {"a negative length", {0, 5}, {0, -1}, -3, "none", {}},
        {"the largest length", {0, 5}, {0, -1}, max, "Upper", {0, 2.5f}},
    };
    for (const ExtremeCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<RaycastHit2D> hits = Physics2D::RaycastAll(c.origin, c.direction, c.distance);
        // Every hit is checked, not just the first: the ray from far left at y 0 also crosses the
        // twins, the trigger, the circle and the edge.
        for (const RaycastHit2D& hit : hits) {
            EXPECT_TRUE(std::isfinite(hit.get_point().x) && std::isfinite(hit.get_point().y));
            // Only NaN is ruled out for distance and fraction; the point is held to the stricter
            // rule of being finite.
            EXPECT_FALSE(std::isnan(hit.get_distance()) || std::isnan(hit.get_fraction()));
            EXPECT_FALSE(std::isnan(hit.get_normal().x) || std::isnan(hit.get_normal().y));
        }
        // A default hit stands in for a miss. This ASSERT sits in the test body, so a wrong name
        // ends the test and the later cases do not run.
        ASSERT_EQ(testkit::HitName(hits.empty() ? RaycastHit2D() : hits.front()), c.hit);
        if (!hits.empty()) {
            EXPECT_FLOAT_EQ(hits.front().get_point().x, c.point.x);
            EXPECT_FLOAT_EQ(hits.front().get_point().y, c.point.y);
        }
    }
}

TEST_F(Physics2DCastTest, LinesAcrossTheWholeFloatRangeStayFinite) {
    // The ends are 6.8e38 apart, more than a float can hold, so a plain float subtraction would
    // already give infinity.
    const RaycastHit2D hit = Physics2D::Linecast({-kFar, 0.25f}, {kFar, 0.25f});
    EXPECT_EQ(testkit::HitName(hit), "Lower");
    EXPECT_FLOAT_EQ(hit.get_point().x, -2);
    EXPECT_FLOAT_EQ(hit.get_point().y, 0.25f);
    // Lower's left side at x -2 is, at this scale, the middle of the segment.
    EXPECT_FLOAT_EQ(hit.get_fraction(), 0.5f);
    EXPECT_TRUE(std::isfinite(hit.get_distance()));
    // Each of these segments has one end at the origin, inside Lower, and must miss all the same
    // because its other end is not finite.
    EXPECT_FALSE(Physics2D::Linecast({kNaN, 0}, {0, 0}));
    EXPECT_FALSE(Physics2D::Linecast({0, 0}, {kInf, 0}));
}

TEST_F(Physics2DCastTest, CollidersWithOverflowingCornersAreNeverHit) {
    // The width of 3e38 fits in a float, but ten times that does not, so the scaled corners become
    // infinite.
    testkit::PlacedBox("Huge", {100, 0, 0}, {3e38f, 1})->get_transform()->set_localScale({10, 1, 1});
    const std::vector<RaycastHit2D> hits = Physics2D::RaycastAll({100, 5}, {0, -1});
    // The ray goes straight through the box's centre, so an empty result means the collider was
    // left out, not passed by.
    EXPECT_TRUE(hits.empty());
}

}  // namespace
}  // namespace engine
