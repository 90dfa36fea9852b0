// Contact tracking on the tick: enter, stay and exit over updates, a tracked collider switched off and on,
// the candidates that never touch, the shared list built once per tick and again after a clock reset.
#include "game/characters/TriggerContactHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/ProjectSettings.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/core/TickScheduler.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::Ref;

// The members are public because the functions in the case table are plain lambdas that reach them
// through a reference to the fixture.
class TriggerContactHelperTest : public testkit::WorldTest {
public:
    // Leaves one contact ready, Tracker with A. Tracker covers -1 to 1 on both axes and A covers x
    // 0 to 1, B is far away at x 10, and Late overlaps Tracker but is inactive until a test
    // switches it on.
    void SetUp() override {
        WorldTest::SetUp();
        engine::ProjectSettings::SetLayerName(20, "Attack");
        engine::ProjectSettings::SetLayerName(21, "Shield");
        // This pair of layers ignores each other. The boxes do not start on them; only the case
        // about the collision matrix moves them there.
        engine::ProjectSettings::IgnoreLayerCollision(20, 21, true);
        scene = testkit::LoadCoreScene(world(), "", "Tracker Other A B -Late");
        tracker = Box("Tracker", {0.0f, 0.0f}, {2.0f, 2.0f});
        a = Box("A", {0.5f, 0.0f}, {1.0f, 1.0f});
        b = Box("B", {10.0f, 0.0f}, {1.0f, 1.0f});
        late = Box("Late", {0.0f, 0.5f}, {1.0f, 1.0f});
        helper = std::make_unique<TriggerContactHelper>(tracker);
        Journal(*helper, "");
    }

    Ref<engine::BoxCollider2D> Box(const char* name, engine::Vector2 centre, engine::Vector2 size) {
        scene.tree[name]->get_transform()->set_position({centre.x, centre.y, 0.0f});
        const Ref<engine::BoxCollider2D> box = scene.tree[name]->AddComponent<engine::BoxCollider2D>();
        box->set_size(size);
        box->set_isTrigger(true);
        return box;
    }

    // Makes the three callbacks write rows such as "enter A" into the shared journal. The tag
    // tells two helpers apart. It is captured by value because the callbacks outlive this call.
    void Journal(TriggerContactHelper& h, const std::string& tag) {
        const auto note = [this, tag](const char* what) {
            return [this, tag, what](const Ref<engine::Collider2D>& c) {
                calls.push_back(tag + what + " " + c->get_gameObject()->get_name());
            };
        };
        h.SetOnEnter(note("enter")).SetOnStay(note("stay")).SetOnExit(note("exit"));
    }

    /// A new world, for tables whose cases each need one.
    void Fresh() {
        // The helper goes first because it refers to a collider of the world about to be torn
        // down. SetUp then builds the world, the boxes and the helper again.
        helper.reset();
        TearDown();
        SetUp();
    }

    void MoveTo(const Ref<engine::BoxCollider2D>& box, float x, float y) {
        box->get_transform()->set_position({x, y, 0.0f});
    }

    /// One tick's update of `helper`, then the callbacks it made.
    std::vector<std::string> Step() {
        // The clock must advance before the update, because the shared collider list is built once
        // per tick. Without it, the helper would work on the previous list and miss newly
        // activated objects.
        scene.clock->Tick();
        calls.clear();
        helper->Update();
        return calls;
    }

    testkit::CoreScene scene;
    Ref<engine::BoxCollider2D> tracker, a, b, late;
    std::unique_ptr<TriggerContactHelper> helper;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

// Fixes the order within one update: enters come first, then a stay for each current contact, then
// exits. A new contact gets its enter and its first stay in the same update.
TEST_F(TriggerContactHelperTest, AContactEntersOnceStaysEachUpdateAndExitsOnceWhenGone) {
    EXPECT_EQ(Step(), (Calls{"enter A", "stay A"}));
    EXPECT_EQ(Step(), (Calls{"stay A"}));
    // B now covers x -0.5 to 0.5 and y -1 to 0, which lies inside Tracker.
    MoveTo(b, 0.0f, -0.5f);
    EXPECT_EQ(Step(), (Calls{"enter B", "stay A", "stay B"}));
    MoveTo(a, 10.0f, 0.0f);
    EXPECT_EQ(Step(), (Calls{"stay B", "exit A"}));
    MoveTo(b, 10.0f, 0.0f);
    EXPECT_EQ(Step(), (Calls{"exit B"}));
    EXPECT_EQ(Step(), Calls{});
    EXPECT_TRUE(helper->PreviousContacts.empty());
    EXPECT_TRUE(helper->CurrentContacts.empty());
}

// Contacts are judged only by where the boxes are when an update runs, so a visit that begins and
// ends between two updates leaves no trace.
TEST_F(TriggerContactHelperTest, InAndOutBetweenTwoUpdatesGivesNothing) {
    MoveTo(a, 10.0f, 0.0f);
    EXPECT_EQ(Step(), Calls{});
    MoveTo(a, 0.5f, 0.0f);
    MoveTo(a, 10.0f, 0.0f);
    EXPECT_EQ(Step(), Calls{});
}

// Switching the tracked collider off empties the contacts silently, and a second update while it
// is off is silent too. A never moved, yet it enters again afterwards because nothing is
// remembered.
TEST_F(TriggerContactHelperTest, ATrackedColliderSwitchedOffForgetsWithoutExitAndEntersAgainWhenOn) {
    EXPECT_EQ(Step(), (Calls{"enter A", "stay A"}));
    tracker->set_enabled(false);
    EXPECT_EQ(Step(), Calls{});
    EXPECT_TRUE(helper->PreviousContacts.empty());
    EXPECT_FALSE(helper->WasEnabled);
    EXPECT_EQ(Step(), Calls{});
    tracker->set_enabled(true);
    EXPECT_EQ(Step(), (Calls{"enter A", "stay A"}));
}

TEST_F(TriggerContactHelperTest, CandidatesThatNeverTouch) {
    struct Case {
        const char* name;
        void (*arrange)(TriggerContactHelperTest&);
    };
    const Case cases[] = {
        {"layers the matrix ignores",
         [](TriggerContactHelperTest& t) {
             // Both objects are moved, because the matrix ignores the pair of layers and neither
             // layer alone.
             t.tracker->get_gameObject()->set_layer(20);
             t.a->get_gameObject()->set_layer(21);
         }},
        {"a collider that is not a trigger", [](TriggerContactHelperTest& t) { t.a->set_isTrigger(false); }},
        {"a disabled candidate", [](TriggerContactHelperTest& t) { t.a->set_enabled(false); }},
        // The tracker spans x -1..1; A spans 1..2: the edges meet.
        {"boxes sharing an edge", [](TriggerContactHelperTest& t) { t.MoveTo(t.a, 1.5f, 0.0f); }},
        // A's left edge at 0.996 rounds to 1.00, the tracker's right edge: the overlap of 0.004 vanishes.
        {"an overlap lost to rounding", [](TriggerContactHelperTest& t) { t.MoveTo(t.a, 1.496f, 0.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case undoes the arrangement before, such as a changed layer or a
        // disabled box.
        Fresh();
        c.arrange(*this);
        EXPECT_EQ(Step(), Calls{});
    }
    // The same arrangement without the fault touches.
    Fresh();
    // A's left edge is now at 0.99, which survives rounding to two decimals. The overlap of 0.01
    // is enough, while 0.004 was not.
    MoveTo(a, 1.49f, 0.0f);
    EXPECT_EQ(Step(), (Calls{"enter A", "stay A"}));
}

// The first update of a tick builds the list and later ones reuse it. Late becomes active between
// the two, so the second helper cannot see it in this tick, although the boxes overlap.
TEST_F(TriggerContactHelperTest, TrackersOfOneTickShareOneListAndSeeLaterObjectsNextTick) {
    TriggerContactHelper second(Box("Other", {0.0f, 0.0f}, {3.0f, 3.0f}));
    Journal(second, "2:");
    scene.clock->Tick();
    helper->Update();
    const int32_t tick = TriggerContactHelper::LastTick;
    // This is a copy, so a list rebuilt by the second update would differ from it by containing
    // Late.
    const std::vector<Ref<engine::Collider2D>> built = TriggerContactHelper::AllColliders;
    scene.tree["Late"]->SetActive(true);  // overlaps both
    calls.clear();
    second.Update();
    EXPECT_EQ(TriggerContactHelper::LastTick, tick);
    EXPECT_EQ(TriggerContactHelper::AllColliders, built);
    // The trackers are triggers themselves and therefore contacts for each other, but neither
    // reports itself.
    EXPECT_EQ(calls, (Calls{"2:enter Tracker", "2:enter A", "2:stay Tracker", "2:stay A"}));

    // The new tick rebuilds the list, so Late enters. Other only stays, because it had already
    // entered in this helper's first update.
    EXPECT_EQ(Step(), (Calls{"enter Late", "stay Other", "stay A", "stay Late"}));
}

// A is destroyed after the tick's list was built, so the list still holds a dead entry. The update
// must pass over it and drop A from the contacts without an exit, since there is no object left to
// report.
TEST_F(TriggerContactHelperTest, ADestroyedContactLeavesWithoutAnExitAndIsSkippedInTheStaleList) {
    EXPECT_EQ(Step(), (Calls{"enter A", "stay A"}));
    MoveTo(b, 0.0f, -0.5f);
    scene.clock->Tick();
    // This short-lived helper has no callbacks. It serves only to build the shared list before the
    // update under test.
    TriggerContactHelper(b).Update();  // the tick's list is built while A lives
    engine::Object::DestroyImmediate(scene.tree["A"]);
    calls.clear();
    helper->Update();
    EXPECT_EQ(calls, (Calls{"enter B", "stay B"}));
    EXPECT_EQ(helper->PreviousContacts, (std::vector<Ref<engine::Collider2D>>{b}));
}

// Comparing tick numbers is not enough when the clock is set back to the same number. The reset
// must empty the list and set LastTick to -1, otherwise the old list without Late would pass as
// current.
TEST_F(TriggerContactHelperTest, AClockResetRebuildsTheListAtTheSameTickNumber) {
    scene.clock->Reset(5, 1);
    helper->Update();
    ASSERT_EQ(TriggerContactHelper::LastTick, 5);
    scene.tree["Late"]->SetActive(true);
    scene.clock->Reset(5, 1);
    EXPECT_EQ(TriggerContactHelper::LastTick, -1);
    EXPECT_TRUE(TriggerContactHelper::AllColliders.empty());
    calls.clear();
    helper->Update();
    // The reset concerns the shared list only. The helper keeps its own contacts, so A stays and
    // does not enter a second time.
    EXPECT_EQ(calls, (Calls{"enter Late", "stay A", "stay Late"}));
}

}  // namespace
}  // namespace game
