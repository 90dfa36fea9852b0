// The idle, approach-player and alert behaviours under the controller.
#include "game/characters/ai/AlertBehaviour.h"

#include <gtest/gtest.h>

#include "engine/object/Transform.h"
#include "game/characters/Vitals.h"
#include "game/characters/ai/ApproachPlayerBehaviour.h"
#include "game/characters/ai/BehaviourType.h"
#include "game/characters/ai/IdleBehaviour.h"
#include "game/core/CommonUtils.h"
#include "game/core/FixedMath.h"
#include "game/core/SharedNames.h"
#include "tests/game/characters/ai/UnitTest.h"

namespace game {
namespace {

using engine::Ref;

class UnitBehavioursTest : public UnitTest {
protected:
    /// Builds with Grunt's definitions and a listener for its alerted broadcast.
    void BuildWith(std::vector<BehaviourDefinition> definitions, bool withPlayer = true) {
        Build(
            [&definitions](const testkit::ObjectTree& t) {
                t["Grunt"]->GetComponent<BehaviourController>()->definitions = definitions;
                t.Add<AlertListener>("Grunt");
            },
            "", "", withPlayer);
        listener = scene.tree["Grunt"]->GetComponent<AlertListener>();
    }
    /// Hero walks nowhere; Grunt gets Hero as its target at once.
    void TargetHero() { grunt->target = scene.tree["Hero"]; }
    AlertBehaviour& Alert(size_t index) { return dynamic_cast<AlertBehaviour&>(*grunt->behaviours[index]); }

    Ref<AlertListener> listener;
};

TEST_F(UnitBehavioursTest, IdleStandsStillAndRegeneratesTheGuard) {
    BuildWith({{kIdle, ""}});
    const Ref<Character> self = scene.tree["Grunt"]->GetComponent<Character>();
    self->ApplyMoving(true);
    Tick();
    EXPECT_EQ(grunt->currentIndex, 0);
    EXPECT_FALSE(self->get_IsMoving());
    EXPECT_TRUE(scene.tree["Grunt"]->GetComponent<Vitals>()->GuardRegenEnabled);
    Tick(5);
    EXPECT_EQ(grunt->currentIndex, 0) << "idle never finishes";
}

TEST_F(UnitBehavioursTest, IdleWithoutVitalsFailsItsStart) {
    gruntParts.vitals = false;
    BuildWith({{kIdle, ""}});
    Tick(3);
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Exception, "Object reference not set: Vitals"), 1);
}

TEST_F(UnitBehavioursTest, ApproachWalksTowardTheFirstPlayerWhileInRange) {
    gruntParts.character.moveSpeed = 0.0f;  // stays at the origin
    BuildWith({{kApproach, "approach"}});
    // A chance draw can come out at 1.00, which even chance 1 refuses; this run keeps walking in range.
    grunt->baseSettings[1].chance = 1.5f;
    const Ref<Character> self = scene.tree["Grunt"]->GetComponent<Character>();
    Tick();
    ASSERT_EQ(grunt->currentIndex, 0);
    Tick();
    EXPECT_TRUE(self->get_IsMoving());
    EXPECT_FALSE(self->get_FacingLeft());

    // A player beyond the range ends it without a draw.
    grunt->decisionInterval = 100.0f;
    hero->SetPosition(-12.0f, 0.0f, 0.0f);
    const int32_t ranges = FixedMath::get_randomRangeCalls();
    Tick();
    EXPECT_EQ(grunt->currentIndex, -1);
    EXPECT_FALSE(self->get_IsMoving());
    EXPECT_EQ(FixedMath::get_randomRangeCalls(), ranges);

    hero->SetPosition(-10.0f, 0.0f, 0.0f);  // exactly at the range's end
    grunt->SelectBehaviour(true);
    ASSERT_EQ(grunt->currentIndex, 0);
    Tick();
    EXPECT_TRUE(self->get_FacingLeft());
}

TEST_F(UnitBehavioursTest, WithoutAPlayerTheApproachNeverStartsAndEndsAtOnce) {
    BuildWith({{kApproach, "approach"}}, false);
    const int32_t draws = FixedMath::get_randomIntCalls();
    Tick(3);
    EXPECT_EQ(grunt->currentIndex, -1);
    EXPECT_EQ(FixedMath::get_randomIntCalls(), draws);

    scene.root->AddPlayer(hero);
    grunt->decisionInterval = 100.0f;
    grunt->SelectBehaviour(true);
    ASSERT_EQ(grunt->currentIndex, 0);
    scene.root->players.clear();
    Tick();
    EXPECT_EQ(grunt->currentIndex, -1);
}

TEST_F(UnitBehavioursTest, AnAlertWithoutAnOverriddenClipAlertsAtOnce) {
    BuildWith({{kIdle, ""}, {kAlert, "alert"}});
    TargetHero();
    Tick();
    EXPECT_EQ(grunt->currentIndex, 1);
    EXPECT_TRUE(grunt->alerted);
    EXPECT_EQ(listener->alerts, 1);
    // Finished: stopped on the next tick, and it cannot start again; idle takes over.
    Tick();
    EXPECT_EQ(grunt->currentIndex, 0);
    Alert(1).Finish();
    EXPECT_EQ(listener->alerts, 1) << "Finish twice broadcasts once";
}

TEST_F(UnitBehavioursTest, TheAlertWaitsFiveTicksThenTheLongestLayer) {
    for (const float upper : {0.0f, 1.2f}) {
        SCOPED_TRACE(upper);
        RestartWorld();
        Prepare();
        gruntParts.alertSeconds = 0.8f;
        gruntParts.upperSeconds = upper;
        BuildWith({{kAlert, "alert"}});
        TargetHero();
        Tick();  // selected, animation requested
        ASSERT_EQ(grunt->currentIndex, 0);
        const float wait = upper > 0.0f ? 1.2f : 0.8f;
        // Five ticks from the selecting one (four more frames of one tick), then the wait in frames of
        // 20 ms.
        const int32_t frames = 4 + static_cast<int32_t>(wait / 0.02f + 0.5f);
        Tick(frames - 1);
        EXPECT_FALSE(grunt->alerted);
        Tick();
        EXPECT_TRUE(grunt->alerted);
        EXPECT_EQ(listener->alerts, 1);
    }
}

TEST_F(UnitBehavioursTest, AHurtAlertsAtOnceAndStopsTheSequence) {
    gruntParts.alertSeconds = 0.8f;
    BuildWith({{kIdle, ""}, {kAlert, "alert"}});
    TargetHero();
    Tick(2);
    ASSERT_EQ(grunt->currentIndex, 1);
    ASSERT_TRUE(Alert(1).routine);
    CommonUtils::InvokeOnComponents(scene.tree["Grunt"], SharedNames::kHurtMessage, CommonUtils::noArgs);
    EXPECT_TRUE(grunt->alerted);
    EXPECT_FALSE(Alert(1).routine);
    Tick(80);
    EXPECT_EQ(listener->alerts, 1);
    EXPECT_EQ(grunt->currentIndex, 0);
}

TEST_F(UnitBehavioursTest, AnIdleUnitHurtFromAfarIsAlerted) {
    BuildWith({{kIdle, ""}, {kAlert, "alert"}});
    Tick();
    ASSERT_EQ(grunt->currentIndex, 0);  // no target yet: the alert cannot start
    grunt->OnHurt();
    EXPECT_TRUE(grunt->alerted);
    EXPECT_EQ(listener->alerts, 1);
}

TEST_F(UnitBehavioursTest, ADeadUnitIsNotAlertedByTheSequence) {
    BuildWith({{kAlert, "alert"}});
    TargetHero();
    scene.tree["Grunt"]->GetComponent<Character>()->dead = true;
    Alert(0).Start();
    EXPECT_FALSE(grunt->alerted);
    // A hurt still alerts it; a dead unit's sequence is left as it is.
    scene.tree["Grunt"]->GetComponent<Vitals>()->Dead = true;
    grunt->OnHurt();
    EXPECT_TRUE(grunt->alerted);
}

TEST_F(UnitBehavioursTest, ResetStopsARunningAlert) {
    gruntParts.alertSeconds = 0.8f;
    BuildWith({{kAlert, "alert"}});
    TargetHero();
    Tick(3);
    ASSERT_TRUE(Alert(0).routine);
    grunt->ResetState();
    EXPECT_FALSE(Alert(0).routine);
    grunt->decisionInterval = 100.0f;
    Tick(80);
    EXPECT_FALSE(grunt->alerted);
}

}  // namespace
}  // namespace game
