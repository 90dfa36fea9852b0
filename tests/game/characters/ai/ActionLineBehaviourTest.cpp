// The action line: its cooldown and draws, the actions it hands the character, turning, a lost target, a
// hurt, and an entry without lines.
#include "game/characters/ai/ActionLineBehaviour.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/characters/Vitals.h"
#include "game/core/FixedMath.h"
#include "tests/game/characters/ai/UnitTest.h"

namespace game {
namespace {

using engine::Ref;

// Drives one action line on a unit that stands still and checks what reaches the character.
// BuildWith makes the line the unit's sole behaviour, gives the unit a target and empties the
// record of entered moves, so a test reads from Entered() just what happened since its last call.
// Most tests then call Start directly and advance the world tick by tick, at 50 ticks a second.
// The cooldown of exactly one second makes the next start tick predictable.
class ActionLineBehaviourTest : public UnitTest {
protected:
    /// Grunt stands still with one action line on settings "line" holding `lines`, cooldown (1, 1).
    void BuildWith(std::vector<std::string> lines) {
        gruntParts.character.moveSpeed = 0.0f;
        UseMoveSet();
        Build([&](const testkit::ObjectTree& t) {
            const Ref<BehaviourController> controller = t["Grunt"]->GetComponent<BehaviourController>();
            ActionLineSettings settings;
            static_cast<BehaviourSettings&>(settings) = Settings("line", 1.5f);
            settings.cooldownMin = 1.0f;
            settings.cooldownMax = 1.0f;
            settings.lines = std::move(lines);
            controller->lineSettings.push_back(settings);
            controller->definitions = {{kActionLine, "line"}};
        });
        self = scene.tree["Grunt"]->GetComponent<Character>();
        // Assigned by hand because the controller's own target check first runs after 25 ticks,
        // later than these lines play.
        grunt->target = scene.tree["Hero"];
        Entered();
    }
    ActionLineBehaviour& Line() { return dynamic_cast<ActionLineBehaviour&>(*grunt->behaviours[0]); }
    int32_t Now() const { return TickScheduler::Instance->get_CurrentTick(); }

    Ref<Character> self;
};

// With a cooldown of 1 s, or 50 ticks, a start at tick 100 still blocks at tick 150 and is free
// again at 151: the current tick must be past the stored one, not equal to it.
TEST_F(ActionLineBehaviourTest, TheCooldownCountsFromTheStartAndNeedsALaterTick) {
    BuildWith({"Kick", "Primary"});
    Tick(100 - Now());
    ASSERT_EQ(Now(), 100);
    const int32_t ints = FixedMath::get_randomIntCalls();
    const int32_t ranges = FixedMath::get_randomRangeCalls();
    Line().Start();
    // A start costs one integer draw and one range draw, even though the cooldown's minimum and
    // maximum are equal. Another number of draws would shift every later random result.
    EXPECT_EQ(FixedMath::get_randomIntCalls(), ints + 1);
    EXPECT_EQ(FixedMath::get_randomRangeCalls(), ranges + 1);
    EXPECT_FALSE(scene.tree["Grunt"]->GetComponent<Vitals>()->GuardRegenEnabled);
    EXPECT_EQ(Entered().size(), 1u);

    Tick(50);  // not alerted: the controller leaves it alone
    ASSERT_EQ(Now(), 150);
    grunt->alerted = true;
    EXPECT_FALSE(Line().CanStart());
    // Alerted is switched off around the tick so that the controller cannot start the line itself
    // and renew the cooldown before CanStart is asked.
    grunt->alerted = false;
    Tick();
    grunt->alerted = true;
    EXPECT_TRUE(Line().CanStart());

    // Reset clears the cooldown.
    Line().Start();
    EXPECT_FALSE(Line().CanStart());
    Line().Reset();
    EXPECT_TRUE(Line().CanStart());
}

TEST_F(ActionLineBehaviourTest, EachActionIsHandedOnInTurnAnEmptyOneAsWell) {
    BuildWith({"Kick,,Kick"});
    Line().Start();
    EXPECT_EQ(Entered(), std::vector<std::string>{"move:Kick"});
    Tick(4);
    EXPECT_TRUE(Entered().empty());
    Tick();
    EXPECT_EQ(Entered(), std::vector<std::string>{"move:Primary"}) << "an empty action is the plain attack";
    self->LockAttack();
    // The third action would be due after 5 ticks, so 8 ticks show that the lock holds it back. It
    // is kept, not dropped, and comes on the first tick after the unlock.
    Tick(8);
    EXPECT_TRUE(Entered().empty()) << "held while the attack is locked";
    self->UnlockAttack();
    Tick();
    EXPECT_EQ(Entered(), std::vector<std::string>{"move:Kick"});
    EXPECT_FALSE(Line().IsFinished());
    // The last action has to run its 5 ticks too before the line counts as finished.
    Tick(5);
    EXPECT_TRUE(Line().IsFinished());
}

TEST_F(ActionLineBehaviourTest, TheUnitTurnsTowardItsTargetUnlessItKeepsItsFacing) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        RestartWorld();
        Prepare();
        BuildWith({"Kick,Kick"});
        hero->SetPosition(-3.0f, 0.0f, 0.0f);
        self->keepFacingInActions = keep;
        self->busy = true;  // the turn is forced
        ASSERT_FALSE(self->get_FacingLeft());
        Line().Start();
        EXPECT_EQ(self->get_FacingLeft(), !keep);
    }
}

TEST_F(ActionLineBehaviourTest, ALostTargetEndsTheLineBeforeItsNextAction) {
    BuildWith({"Kick,Kick"});
    Line().Start();
    ASSERT_EQ(Entered().size(), 1u);
    grunt->target = Ref<engine::GameObject>();
    // Five ticks bring the second action due, yet stay below the 25 after which the controller
    // would look for a new target.
    Tick(5);
    EXPECT_TRUE(Entered().empty());
    EXPECT_TRUE(Line().IsFinished());
}

TEST_F(ActionLineBehaviourTest, AHurtStopsTheLineUnlessTheUnitIsDeadAndKeepsTheCooldown) {
    for (const bool dead : {false, true}) {
        SCOPED_TRACE(dead);
        RestartWorld();
        Prepare();
        BuildWith({"Kick,Kick"});
        Line().Start();
        const int32_t cooldown = Line().nextStartTick;
        scene.tree["Grunt"]->GetComponent<Vitals>()->Dead = dead;
        grunt->OnHurt();
        // OnHurt ends the line of a living unit only; nextStartTick stays as Start set it in both
        // cases, so a hurt does not let the line start sooner.
        EXPECT_EQ(Line().IsFinished(), !dead);
        EXPECT_EQ(Line().nextStartTick, cooldown);
    }
}

TEST_F(ActionLineBehaviourTest, AnEntryWithoutLinesNeverStartsAndSaysSoOnce) {
    BuildWith({});
    grunt->alerted = true;
    EXPECT_FALSE(Line().CanStart());
    Tick(3);
    EXPECT_EQ(grunt->currentIndex, -1);
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Error, "has no lines"), 1);

    // Started by a switch it plays nothing and leaves the generator where it was.
    const uint64_t before = FixedMath::get_randomRangeCalls();
    // Calling Start directly skips CanStart, so Start has to cope with an empty list by itself.
    Line().Start();
    EXPECT_TRUE(Line().IsFinished());
    EXPECT_TRUE(Entered().empty());
    EXPECT_EQ(static_cast<uint64_t>(FixedMath::get_randomRangeCalls()), before);
    EXPECT_EQ(world().get_log().Count(engine::LogType::Error, "has no lines"), 1) << "still the one line";
}

}  // namespace
}  // namespace game
