// The fixed-velocity mover: per-tick steps of velocity x scaled milliseconds / 1000, truncating.
#include "game/characters/FixedVelocityMover.h"

#include <gtest/gtest.h>

#include "engine/object/Transform.h"
#include "game/core/GameRoot.h"
#include "game/core/SlowMotionController.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::Ref;

// One crate at (1, 2, 3) carries the mover. Its fixed `position` is the value that advances, and
// the transform is written from it.
class FixedVelocityMoverTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        scene = testkit::LoadCoreScene(world(), "", "Crate", [](const testkit::ObjectTree& t) {
            t["Crate"]->get_transform()->set_position({1.0f, 2.0f, 3.0f});
            t.Add<FixedVelocityMover>("Crate");
        });
        mover = scene.tree["Crate"]->GetComponent<FixedVelocityMover>();
        scene.root->worldReady = true;
        world().RunFrame(0.02, 0);
    }

    testkit::CoreScene scene;
    Ref<FixedVelocityMover> mover;
};

TEST_F(FixedVelocityMoverTest, StepsPerTickByVelocityAndFactor) {
    struct Case {
        float vx, vy;
        bool paused;
        float slowFactor;  // pushed when below 1
        int32_t dx, dy;    // per tick
    };
    // A tick is 20 ms, so 1.5 gives 1500 x 20 / 1000 = 30. For -0.26 the result is -5.2, cut
    // toward zero to -5, and 0.001 gives 0.02 and never moves. At half speed the tick counts 10
    // ms: 15 and -20.
    for (const Case& c : {Case{1.5f, 0.0f, false, 1.0f, 30, 0}, Case{0.001f, 0.0f, false, 1.0f, 0, 0},
                          Case{-0.26f, 0.0f, false, 1.0f, -5, 0}, Case{1.5f, -2.0f, false, 0.5f, 15, -20},
                          Case{1.5f, 2.0f, true, 1.0f, 0, 0}}) {
        const Ref<SlowMotionController> slow = scene.root->slowMotion;
        // Undoes a pause left by an earlier row. The paused row comes last and expects no movement
        // at any speed, so the slow motion pushed before it does not affect its result.
        scene.root->Resume();
        if (c.slowFactor < 1.0f) {
            slow->Push(100.0f, c.slowFactor);
        }
        if (c.paused) {
            scene.root->Pause();
        }
        mover->velocity = {c.vx, c.vy};
        const FixInt3 before = mover->position;
        world().RunFrame(0.06, 3);
        EXPECT_EQ(mover->position, FixInt3(before.x + 3 * c.dx, before.y + 3 * c.dy, before.z))
            << c.vx << ", " << c.vy << " at " << c.slowFactor << (c.paused ? " paused" : "");
        EXPECT_TRUE(scene.tree["Crate"]->get_transform()->get_position().Equals(mover->position.ToVector3()));
    }
}

TEST_F(FixedVelocityMoverTest, TheStartPositionIsTakenOnceAndOtherMovesAreOverwritten) {
    EXPECT_EQ(mover->position, FixInt3(1000, 2000, 3000));
    mover->velocity = {1.0f, 0.0f};
    // The transform is moved from outside, yet the next step continues from the mover's own x:
    // 1000 + 1000 x 20 / 1000 = 1020. To relocate such an object, `position` must change, not the
    // transform.
    scene.tree["Crate"]->get_transform()->set_position({9.0f, 9.0f, 9.0f});
    world().RunFrame(0.02, 1);
    EXPECT_EQ(mover->position, FixInt3(1020, 2000, 3000));
    EXPECT_TRUE(scene.tree["Crate"]->get_transform()->get_position().Equals({1.02f, 2.0f, 3.0f}));
    // A disabled mover takes no step even though its velocity is still set.
    mover->set_enabled(false);
    world().RunFrame(0.02, 1);
    EXPECT_EQ(mover->position, FixInt3(1020, 2000, 3000));
}

}  // namespace
}  // namespace game
