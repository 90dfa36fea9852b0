// Slow motion: timed entries on the tick, nesting, global slow motion and pause layered over them, the
// speed modifiers it writes, and nothing during an online session.
#include "game/core/SlowMotionController.h"

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "game/characters/AnimatorSpeedModifiers.h"
#include "game/core/GameRoot.h"
#include "game/levels/LevelManager.h"
#include "game/levels/StageController.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::Ref;

// Checks how SlowMotionController picks one speed factor from its timed entries, global slow
// motion and pause, and how that factor reaches the animators. A push, a switch or a tick changes
// the controller, which writes its factor into the AnimatorSpeedModifiers of active objects under
// the root and the current stage; the tests read the result back as animator speed. SetUp
// therefore needs a current stage and a ready world before anything is pushed.
class SlowMotionControllerTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        scene = testkit::LoadCoreScene(
            world(), "Stage(Prop) Elsewhere", "Puppet -Sleeper", [](const testkit::ObjectTree& t) {
                for (const char* name : {"Puppet", "Sleeper", "Prop", "Elsewhere"}) {
                    t.Add<engine::Animator>(name)->set_runtimeAnimatorController(
                        testkit::CharacterController());
                    t.Add<AnimatorSpeedModifiers>(name);
                }
                t.Add<StageController>("Stage");
            });
        scene.levels->currentStage = scene.tree["Stage"]->GetComponent<StageController>();
        scene.root->worldReady = true;
        slow = scene.root->slowMotion;
    }

    float SpeedOf(const char* name) const {
        return scene.tree[name]->GetComponent<engine::Animator>()->get_speed();
    }
    // One frame that is long enough for n ticks of 0.02 seconds, so a duration of 1 second is 50
    // ticks.
    void Ticks(int32_t n) { world().RunFrame(0.02 * n, n); }

    testkit::CoreScene scene;
    Ref<SlowMotionController> slow;
};

TEST_F(SlowMotionControllerTest, AnEntryLastsItsTicksAndItsFactorReachesTheRootAndTheStage) {
    slow->Push(1.0f, 0.3f);
    EXPECT_FLOAT_EQ(slow->get_CurrentFactor(), 0.3f);
    EXPECT_FLOAT_EQ(SpeedOf("Puppet"), 0.3f);
    EXPECT_FLOAT_EQ(SpeedOf("Prop"), 0.3f);       // under the loaded stage
    EXPECT_FLOAT_EQ(SpeedOf("Elsewhere"), 1.0f);  // reached by neither
    Ticks(49);
    EXPECT_FLOAT_EQ(slow->get_CurrentFactor(), 0.3f);
    Ticks(1);
    EXPECT_FLOAT_EQ(slow->get_CurrentFactor(), 1.0f);
    EXPECT_FLOAT_EQ(SpeedOf("Puppet"), 1.0f);
    // The finished entry is taken out of the modifiers, not left behind with a factor of 1.
    EXPECT_TRUE(scene.tree["Puppet"]->GetComponent<AnimatorSpeedModifiers>()->Modifiers.empty());
}

TEST_F(SlowMotionControllerTest, ANestedEntryIsHalvedAndTheOneBelowCountsAgainFromZero) {
    slow->Push(1.0f, 0.3f);
    slow->Push(1.0f, 0.5f);
    // The second push asks for 1 second but is stored as 0.5, which is 25 ticks.
    EXPECT_FLOAT_EQ(slow->get_Entries().back().duration, 0.5f);
    Ticks(24);
    EXPECT_FLOAT_EQ(slow->get_CurrentFactor(), 0.5f);
    Ticks(1);
    EXPECT_FLOAT_EQ(slow->get_CurrentFactor(), 0.3f);
    EXPECT_FLOAT_EQ(SpeedOf("Puppet"), 0.3f);
    // The lower entry did not run down while it was covered: it gets its full 50 ticks now, so
    // both together last 75.
    Ticks(49);
    EXPECT_FLOAT_EQ(slow->get_CurrentFactor(), 0.3f);
    Ticks(1);
    EXPECT_FLOAT_EQ(slow->get_CurrentFactor(), 1.0f);
}

TEST_F(SlowMotionControllerTest, GlobalSlowMotionWinsOverEntriesAndPauseWinsOverBoth) {
    slow->SetGlobal(true);
    slow->Push(1.0f, 0.3f);
    EXPECT_FLOAT_EQ(slow->get_CurrentFactor(), 0.1f);
    EXPECT_EQ(slow->get_Entries().size(), 1u);  // pushes still push
    EXPECT_FLOAT_EQ(SpeedOf("Puppet"), 0.1f);

    scene.root->Pause();
    EXPECT_EQ(slow->get_CurrentFactor(), 0.0f);
    EXPECT_TRUE(slow->get_Entries().empty());
    EXPECT_EQ(SpeedOf("Puppet"), 0.0f);
    EXPECT_EQ(SpeedOf("Sleeper"), 1.0f);  // inactive: left out
    scene.root->Resume();
    // The pause key is gone; the animators fall back to the global layer's entry.
    EXPECT_FLOAT_EQ(slow->get_CurrentFactor(), 0.1f);
    EXPECT_FLOAT_EQ(SpeedOf("Puppet"), 0.1f);
    // Nothing is left to fall back on, since the pause already emptied the list that held the 0.3
    // entry.
    slow->SetGlobal(false);
    EXPECT_FLOAT_EQ(SpeedOf("Puppet"), 1.0f);
}

TEST_F(SlowMotionControllerTest, APushDuringPauseStaysStoppedButCountsDown) {
    scene.root->Pause();
    slow->Push(1.0f, 0.3f);
    EXPECT_EQ(slow->get_CurrentFactor(), 0.0f);
    // The entry runs out after its 50 ticks even though the factor stays 0 throughout.
    Ticks(50);
    EXPECT_TRUE(slow->get_Entries().empty());
    EXPECT_EQ(slow->get_CurrentFactor(), 0.0f);
    // Pushed again so that Resume has an entry to discard; without the clearing, the factor would
    // come back as 0.3 instead of 1.
    slow->Push(1.0f, 0.3f);
    scene.root->Resume();
    EXPECT_TRUE(slow->get_Entries().empty());
    EXPECT_EQ(slow->get_CurrentFactor(), 1.0f);
}

TEST_F(SlowMotionControllerTest, PauseDuringAnOnlineSessionChangesNothing) {
    slow->Push(1.0f, 0.3f);
    // From here Pause and Resume must both leave the controller alone; outside a session either
    // one would have emptied the entries.
    scene.root->inNetSession = true;
    slow->Pause();
    EXPECT_FALSE(slow->get_IsPaused());
    EXPECT_FLOAT_EQ(slow->get_CurrentFactor(), 0.3f);
    EXPECT_EQ(slow->get_Entries().size(), 1u);
    slow->Resume();
    EXPECT_EQ(slow->get_Entries().size(), 1u);
}

}  // namespace
}  // namespace game
