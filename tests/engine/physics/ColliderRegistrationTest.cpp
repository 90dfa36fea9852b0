// Which colliders queries see: enabled ones on active objects, as they are at the call.
#include "engine/physics/Collider2D.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/object/Lifecycle.h"
#include "engine/physics/Physics2D.h"
#include "tests/engine/physics/ColliderBuilders.h"
#include "tests/support/ObjectBuilders.h"

namespace engine {
namespace {

using ColliderRegistrationTest = testkit::ObjectWorldTest;

// Casts straight down from 5 above the point without a length limit, so it also hits colliders
// lying lower than the point. The tests therefore tell colliders apart by their x.
bool HitBelow(Vector2 at, int32_t mask = Physics2D::AllLayers) {
    return static_cast<bool>(Physics2D::Raycast({at.x, at.y + 5}, {0, -1}, Mathf::Infinity, mask));
}

TEST_F(ColliderRegistrationTest, ActivationAndEnablingCountAtOnce) {
    const testkit::ObjectTree tree = testkit::BuildTree("-Root(Child)");
    // Moved while still inactive; once the root wakes, the query has to find the collider at x = 3
    // and not where it was created.
    tree["Child"]->get_transform()->set_position({3, 0, 0});
    const Ref<BoxCollider2D> box = tree.Add<BoxCollider2D>("Child");
    EXPECT_FALSE(HitBelow({3, 0}));
    tree["Root"]->SetActive(true);
    EXPECT_TRUE(HitBelow({3, 0}));
    box->set_enabled(false);
    EXPECT_FALSE(HitBelow({3, 0}));
    // Enabled while the parent is inactive: still unseen until the parent wakes.
    tree["Root"]->SetActive(false);
    // Both conditions must hold: enabling the collider does not show it while its parent is
    // inactive, and the parent waking is then enough.
    box->set_enabled(true);
    EXPECT_FALSE(HitBelow({3, 0}));
    tree["Root"]->SetActive(true);
    EXPECT_TRUE(HitBelow({3, 0}));
}

TEST_F(ColliderRegistrationTest, CollidersBuiltUnderSuspensionWaitForTheirBatch) {
    Ref<GameObject> root;
    {
        // The inner scope ends the suspension before the next check. Ending it does not activate
        // the objects; they stay unseen until RunActivationBatch is given their root.
        const ActivationSuspension building;
        root = testkit::PlacedObject("Root", {0, 0, 0});
        root->AddComponent<BoxCollider2D>();
        EXPECT_FALSE(HitBelow({0, 0}));
    }
    EXPECT_FALSE(HitBelow({0, 0}));
    Lifecycle::RunActivationBatch(std::vector<Ref<GameObject>>{root});
    EXPECT_TRUE(HitBelow({0, 0}));
}

TEST_F(ColliderRegistrationTest, LayerAndTriggerChangesCountAtOnce) {
    const Ref<BoxCollider2D> box = testkit::PlacedBox("Box", {0, 0, 0}, {1, 1}, 8);
    // The mask has one bit per layer, so layer 8 is matched by 1 << 8 (256). After the move to
    // layer 12 only 1 << 12 (4096) finds the box, with no step in between.
    EXPECT_TRUE(HitBelow({0, 0}, 1 << 8));
    box->get_gameObject()->set_layer(12);
    EXPECT_FALSE(HitBelow({0, 0}, 1 << 8));
    EXPECT_TRUE(HitBelow({0, 0}, 1 << 12));
    // With this off, queries pass over triggers, so switching isTrigger alone hides and shows the
    // box.
    Physics2D::set_queriesHitTriggers(false);
    box->set_isTrigger(true);
    EXPECT_FALSE(HitBelow({0, 0}));
    box->set_isTrigger(false);
    EXPECT_TRUE(HitBelow({0, 0}));
}

TEST_F(ColliderRegistrationTest, DestroyedCollidersLeaveTheQueries) {
    // Stands apart at x = 0 and is never touched, to show at the end that removing the others did
    // not disturb it.
    testkit::PlacedBox("Kept", {0, 0, 0}, {1, 1});
    const Ref<BoxCollider2D> later = testkit::PlacedBox("Later", {5, 0, 0}, {1, 1});
    const Ref<BoxCollider2D> now = testkit::PlacedBox("Now", {10, 0, 0}, {1, 1});
    const RaycastHit2D hitNow = Physics2D::Raycast({10, 5}, {0, -1});
    ASSERT_TRUE(hitNow);

    Object::DestroyImmediate(now);
    EXPECT_FALSE(HitBelow({10, 0}));
    // A stored hit depends on its collider: it was true above and turns false once the collider is
    // destroyed.
    EXPECT_FALSE(hitNow);

    // A deferred destroy leaves the collider in place until the destroy phase.
    Object::Destroy(later->get_gameObject());
    EXPECT_TRUE(HitBelow({5, 0}));
    Lifecycle::RunDueDestroys();
    EXPECT_FALSE(HitBelow({5, 0}));
    EXPECT_TRUE(HitBelow({0, 0}));
}

TEST_F(ColliderRegistrationTest, RemovingTheColliderAloneKeepsTheObject) {
    const Ref<BoxCollider2D> box = testkit::PlacedBox("Box", {0, 0, 0}, {1, 1});
    const Ref<GameObject> object = box->get_gameObject();
    const Ref<CircleCollider2D> circle = object->AddComponent<CircleCollider2D>();
    circle->set_radius(2);
    Object::DestroyImmediate(box);
    ASSERT_TRUE(object);
    // Only the circle, wider than the box, is left.
    const RaycastHit2D hit = Physics2D::Raycast({0, 5}, {0, -1});
    EXPECT_EQ(hit.get_collider(), circle);
    // The ray from y = 5 meets the circle of radius 2 at its top; the box would have been hit at
    // 0.5.
    EXPECT_FLOAT_EQ(hit.get_point().y, 2);
}

}  // namespace
}  // namespace engine
