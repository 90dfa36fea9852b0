// The chase: which ground ahead makes the unit jump once, twice or not at all, and its start and end.
#include "game/characters/ai/ChaseBehaviour.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/object/Transform.h"
#include "game/characters/Vitals.h"
#include "game/core/FixedMath.h"
#include "tests/game/characters/ai/UnitTest.h"

namespace game {
namespace {

using engine::Ref;

// Comparisons are against the whole list, so an extra move or a second Jump fails as surely as a
// missing one.
const std::vector<std::string> kOneJump = {"move:Jump"};

// The tests drive the chase directly through Chase() and read its effect from the character's
// flags, the moves that Entered() reports and the pending jumpRoutine. BuildOver has to come
// first, since it sets self, the target and the behaviour that Chase() returns.
class ChaseBehaviourTest : public UnitTest {
protected:
    /// Grunt stands still at the origin on ground ending at x 0.5; with `step` set, ground from 0.5 on
    /// has its top at `*step`. Its one behaviour is a chase on settings "chase" (not alerted yet).
    void BuildOver(const float* step, float jumpHeight = 0.0f) {
        // With no speed the unit can be told to move without leaving the origin, so the ground
        // ahead stays where the case put it.
        gruntParts.character.moveSpeed = 0.0f;
        UseMoveSet();
        Build(
            [&](const testkit::ObjectTree& t) {
                // The shared floor would otherwise lie under the gap and hide the cases that need
                // no ground ahead.
                t["Floor"]->SetActive(false);
                // Centre -4.75 and width 10.5 put the right edge at -4.75 + 5.25 = 0.5, and centre
                // -1 with height 2 puts the top at 0.
                testkit::AddGroundBox(t, "Behind", {-4.75f, -1.0f}, {10.5f, 2.0f});
                if (step != nullptr) {
                    // The left edge is 5.25 - 4.75 = 0.5, flush with the box behind. Half the
                    // height of 2 cancels the -1, so the top is exactly the step.
                    testkit::AddGroundBox(t, "Ahead", {5.25f, *step - 1.0f}, {9.5f, 2.0f});
                }
                const Ref<BehaviourController> controller = t["Grunt"]->GetComponent<BehaviourController>();
                controller->baseSettings.push_back(Settings("chase", 1.5f));
                // The definition finds its settings by name, so this text must match the one given
                // to Settings above.
                controller->definitions = {{kChase, "chase"}};
                controller->jumpHeight = jumpHeight;
            },
            "Behind Ahead");
        self = scene.tree["Grunt"]->GetComponent<Character>();
        grunt->target = scene.tree["Hero"];
        // Throws away the moves recorded while building, so that a test's first Entered() holds
        // its own moves alone.
        Entered();
    }
    // The cast is to a reference, so a wrong behaviour type throws std::bad_cast instead of giving
    // a null to dereference.
    ChaseBehaviour& Chase() { return dynamic_cast<ChaseBehaviour&>(*grunt->behaviours[0]); }

    Ref<Character> self;
};

TEST_F(ChaseBehaviourTest, TheGroundAheadDecidesTheJump) {
    struct Case {
        const char* what;
        bool ground;
        float step;
        float targetDy;
        float jumpHeight;
        int32_t jumps;  // 0 none, 1 single, 2 double
    };
    // The rows sit on both sides of the limits. A step of 0.5 is walked and 0.6 is jumped; with
    // jump height 1, 1.8 takes two jumps while 2.0, exactly twice the height, takes none. With
    // jump height 0, a target 0.2 lower still brings one jump.
    const Case cases[] = {
        {"flat ground", true, 0.0f, 0.0f, 1.0f, 0},
        {"no ground, target level", false, 0.0f, 0.0f, 1.0f, 1},
        {"no ground, target far above", false, 0.0f, 4.0f, 1.0f, 1},
        {"step of exactly 0.5", true, 0.5f, 0.0f, 1.0f, 0},
        {"step of 0.6, target level", true, 0.6f, 0.0f, 1.0f, 1},
        {"step 1.8, target 1.5 higher", true, 1.8f, 1.5f, 1.0f, 2},
        {"step of twice the jump height", true, 2.0f, 2.5f, 1.0f, 0},
        {"step above twice the jump height", true, 3.0f, 3.0f, 1.0f, 0},
        {"jump height 0, target level", true, 1.0f, 0.0f, 0.0f, 0},
        {"jump height 0, target above", true, 1.0f, 1.0f, 0.0f, 0},
        {"jump height 0, target lower", true, 1.0f, -0.2f, 0.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestartWorld();
        Prepare();
        // A null step means no ground ahead, so the step value in those rows is never read.
        BuildOver(c.ground ? &c.step : nullptr, c.jumpHeight);
        const engine::Vector3 o = scene.tree["Grunt"]->get_transform()->get_position();
        // The target height is added to the unit's own, which makes targetDy a difference in
        // height and not a world position.
        Chase().MoveToward(3.0f, o.y + c.targetDy, 0.0f);
        EXPECT_TRUE(self->get_IsMoving());
        EXPECT_FALSE(self->get_FacingLeft());
        // A double jump also shows one move here, because its second jump is still waiting; the
        // next check tells the two apart.
        EXPECT_EQ(Entered().size(), c.jumps > 0 ? 1u : 0u);
        EXPECT_EQ(static_cast<bool>(Chase().jumpRoutine), c.jumps == 2) << "only a double jump waits";
    }
}

TEST_F(ChaseBehaviourTest, TheSecondJumpWaitsFiveTicksAndTheJumpLock) {
    const float step = 1.8f;
    BuildOver(&step, 1.0f);
    Chase().MoveToward(3.0f, 1.5f, 0.0f);
    ASSERT_EQ(Entered(), kOneJump);
    Tick(4);
    EXPECT_TRUE(Entered().empty());
    // Locked after four ticks, one before the second jump is due, so the wait runs out while the
    // lock is held.
    self->LockJump();
    Tick(3);
    EXPECT_TRUE(Entered().empty()) << "held while the jump is locked";
    EXPECT_TRUE(Chase().jumpRoutine);
    self->UnlockJump();
    // The wait was already over, so the jump comes on the first tick after the unlock and no new
    // five ticks are counted.
    Tick();
    EXPECT_EQ(Entered(), kOneJump);
    EXPECT_FALSE(Chase().jumpRoutine);

    // Without the lock the second jump comes on the fifth tick.
    Chase().MoveToward(3.0f, 1.5f, 0.0f);
    ASSERT_EQ(Entered(), kOneJump);
    Tick(4);
    EXPECT_TRUE(Entered().empty());
    Tick();
    EXPECT_EQ(Entered(), kOneJump);

    // A new step replaces a waiting sequence; stopping ends it and the walk.
    Chase().MoveToward(3.0f, 1.5f, 0.0f);
    Chase().MoveToward(3.0f, 1.5f, 0.0f);
    EXPECT_EQ(Entered(), kOneJump) << "the second request in one tick is the same trigger";
    Chase().Stop();
    EXPECT_FALSE(Chase().jumpRoutine);
    EXPECT_FALSE(self->get_IsMoving());
    // Ten ticks is twice the wait, so a second jump that survived Stop would have shown by now.
    Tick(10);
    EXPECT_TRUE(Entered().empty());
}

TEST_F(ChaseBehaviourTest, ItChasesOnlyAnAlertedFreeUnitAndEndsWhenTheTargetLeaves) {
    BuildOver(nullptr);
    EXPECT_FALSE(Chase().CanStart()) << "not alerted";
    grunt->alerted = true;
    // The unit is alerted by now, which leaves the busy flag as the one thing that can refuse the
    // start.
    self->busy = true;
    EXPECT_FALSE(Chase().CanStart()) << "busy";
    self->busy = false;
    EXPECT_TRUE(Chase().CanStart());

    Chase().Start();
    EXPECT_TRUE(scene.tree["Grunt"]->GetComponent<Vitals>()->GuardRegenEnabled);
    // The counter keeps running across calls, so the check compares it with this earlier reading
    // and not with a fixed number.
    const int32_t draws = FixedMath::get_randomRangeCalls();
    EXPECT_FALSE(Chase().IsFinished());
    EXPECT_EQ(FixedMath::get_randomRangeCalls(), draws + 1) << "one chance draw while in range";
    hero->SetPosition(20.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Chase().IsFinished());
    // Covers a target that is gone altogether: a running chase ends, and a new one is refused
    // although the unit is alerted and free.
    grunt->target = Ref<engine::GameObject>();
    EXPECT_TRUE(Chase().IsFinished());
    EXPECT_FALSE(Chase().CanStart());
}

}  // namespace
}  // namespace game
