// Animator speed modifiers: the newest entry alone sets the speed; the walk states follow the walking
// speed; pause freezes an animator's time but not its triggers.
#include "game/characters/AnimatorSpeedModifiers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "game/characters/Character.h"
#include "game/characters/SpeedSyncState.h"
#include "game/core/GameRoot.h"
#include "game/core/SlowMotionController.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::Ref;

// Checks how named speed factors turn into an animator's speed, first on a bare puppet and then on
// a full character. The puppet's modifiers are driven directly, through a table of short operation
// sequences. The hero reaches its own modifiers indirectly: movement and speed refreshes work
// through the SpeedSyncState behaviours of its animator states. The last test pauses the game root
// and follows the state time and a trigger through the pause. Both objects share one scene, and a
// first frame without ticks starts them before a test body runs.
class AnimatorSpeedModifiersTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        scene = testkit::LoadCoreScene(world(), "Puppet Rig(Camera)", testkit::CharacterLayout("Hero"),
                                       [](const testkit::ObjectTree& t) {
                                           testkit::AddCameraRig(t, "Rig", "Camera");
                                           t.Add<engine::Animator>("Puppet")->set_runtimeAnimatorController(
                                               testkit::CharacterController());
                                           t.Add<AnimatorSpeedModifiers>("Puppet");
                                           testkit::AddCharacter(t, "Hero");
                                       });
        modifiers = scene.tree["Puppet"]->GetComponent<AnimatorSpeedModifiers>();
        hero = scene.tree["Hero"]->GetComponent<Character>();
        world().RunFrame(0.02, 0);
    }

    // Reads the speed from the animator itself and not from the component's bookkeeping, so a
    // factor that was stored but not applied is noticed.
    float Speed() const { return modifiers->Animator->get_speed(); }
    // Returns the first behaviour with this label, or null if there is none. The tests dereference
    // the result at once, so they must ask for labels that the hero's controller carries.
    Ref<SpeedSyncState> SyncLabelled(const std::string& label) const {
        for (const Ref<SpeedSyncState>& sync : hero->animator->GetBehaviours<SpeedSyncState>()) {
            if (sync->Label == label) {
                return sync;
            }
        }
        return nullptr;
    }

    testkit::CoreScene scene;
    Ref<AnimatorSpeedModifiers> modifiers;
    Ref<Character> hero;
};

// Each step performs one operation and then compares the animator's speed. The expected speed is
// the base, 1 after a reset, times the newest factor alone; older factors are kept but not
// multiplied in.
TEST_F(AnimatorSpeedModifiersTest, SequencesOfAddRemoveBaseAndIgnore) {
    struct Step {
        char op;  // '+' add, '-' remove, 'b' add to base, 'i' ignore new on/off, 'r' reset
        const char* key;
        float value;
        float speed;  // after the step; 7 where the step leaves the speed alone
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // In the first case B gives 2.0, not 0.5 * 2.0, and removing B brings back A's 0.5. In the
    // ignoring case B's 3.0 is neither applied nor stored, so removing A leads to 1.0. The base
    // case gives (1 + 0.2) * 0.5 = 0.6. In the reset case the base step gives (1 + 1) * 0.5 = 1.0,
    // the same number that the reset then restores from an empty list.
    const Case cases[] = {
        {"newest wins, removal falls back",
         {{'+', "A", 0.5f, 0.5f}, {'+', "B", 2.0f, 2.0f}, {'-', "B", 0, 0.5f}, {'-', "A", 0, 1.0f}}},
        {"re-adding moves a key to the end",
         {{'+', "A", 0.5f, 0.5f}, {'+', "B", 2.0f, 2.0f}, {'+', "A", 0.1f, 0.1f}, {'-', "A", 0, 2.0f}}},
        {"ignoring new entries still lets removals through",
         {{'+', "A", 0.5f, 0.5f}, {'i', "", 1, 0.5f}, {'+', "B", 3.0f, 7.0f}, {'-', "A", 0, 1.0f}}},
        {"the base moves under the newest factor", {{'+', "A", 0.5f, 0.5f}, {'b', "", 0.2f, 0.6f}}},
        {"removing an absent key re-applies",
         {{'+', "A", 0.5f, 0.5f}, {'-', "X", 0, 0.5f}, {'-', "A", 0, 1.0f}}},
        {"reset forgets entries and base",
         {{'+', "A", 0.5f, 0.5f}, {'b', "", 1.0f, 1.0f}, {'r', "", 0, 1.0f}}},
    };
    for (const Case& c : cases) {
        // The cases share one component, and the ignoring case leaves its flag on, so both the
        // entries and the flag are put back before the next case.
        modifiers->ResetModifiers();
        modifiers->IgnoreNewModifiers = false;
        for (const Step& step : c.steps) {
            // The 'i' step merely writes a flag and applies no speed. It skips the 7 so that the
            // speed of the step before can be checked as unchanged.
            if (step.op != 'i') {
                // A speed set behind the component's back shows whether the step re-applied it.
                modifiers->Animator->set_speed(7.0f);
            }
            switch (step.op) {
                case '+':
                    modifiers->AddModifier(step.key, step.value);
                    break;
                case '-':
                    modifiers->RemoveModifier(step.key);
                    break;
                case 'b':
                    modifiers->AddToBaseSpeed(step.value);
                    break;
                case 'i':
                    modifiers->IgnoreNewModifiers = step.value != 0.0f;
                    break;
                default:
                    modifiers->ResetModifiers();
                    break;
            }
            EXPECT_FLOAT_EQ(Speed(), step.speed) << c.name << ", step " << step.op << step.key;
        }
    }
    // Looks at the stored list itself: adding A again must move its entry behind B and not leave a
    // duplicate.
    modifiers->ResetModifiers();
    modifiers->AddModifier("A", 0.5f);
    modifiers->AddModifier("B", 2.0f);
    modifiers->AddModifier("A", 0.1f);
    // A fatal check, because the next line indexes the list.
    ASSERT_EQ(modifiers->Modifiers.size(), 2u);
    EXPECT_EQ(modifiers->Modifiers[0].first, "B");
}

TEST_F(AnimatorSpeedModifiersTest, TheWalkStateRunsAtTheWalkingSpeedMultiplier) {
    const Ref<AnimatorSpeedModifiers> own = hero->GetComponent<AnimatorSpeedModifiers>();
    // The multiplier is a plain field; RefreshSpeed carries it over to the walk state's factor
    // before the hero starts to move.
    hero->baseSpeedMultiplier = 1.5f;
    hero->RefreshSpeed();
    hero->SetMoving(true);
    world().RunFrame(0.04, 2);  // the clock steps the animator into the walk state
    EXPECT_TRUE(hero->animator->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    EXPECT_FLOAT_EQ(hero->animator->get_speed(), 1.5f);
    // Leaving the walk state must take its factor away again. The speed returns to the base, and
    // the empty list shows that the entry was removed and not just overridden.
    hero->SetMoving(false);
    world().RunFrame(0.04, 2);
    EXPECT_FLOAT_EQ(hero->animator->get_speed(), 1.0f);
    EXPECT_TRUE(own->Modifiers.empty());
}

TEST_F(AnimatorSpeedModifiersTest, RefreshingTheSpeedClearsTheOtherStatesFactors) {
    // Two entries for one state are deliberate. InitStateBehaviours goes by the last match, so the
    // factor is 0.5 and not 0.8 or their product.
    hero->stateSpeedTable = {{"Idle", 0.8f}, {"Idle", 0.5f}};
    hero->InitStateBehaviours();
    EXPECT_TRUE(SyncLabelled("Idle")->Active);
    EXPECT_FLOAT_EQ(SyncLabelled("Idle")->Factor, 0.5f);  // the last matching entry
    EXPECT_TRUE(SyncLabelled(Character::kWalkingBool)->Active);
    // The refresh switches off the factor taken from the table but keeps the walking one, which it
    // sets itself.
    hero->RefreshSpeed();
    EXPECT_FALSE(SyncLabelled("Idle")->Active);
    EXPECT_TRUE(SyncLabelled(Character::kWalkingBool)->Active);
}

TEST_F(AnimatorSpeedModifiersTest, PauseFreezesTimeButATriggerSetMeanwhileFiresOnTheNextUpdate) {
    world().RunFrame(0.1, 5);
    const float idleTime = hero->animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    // Time must have moved before the pause; otherwise the equality check during the pause would
    // prove nothing.
    EXPECT_GT(idleTime, 0.0f);
    scene.root->worldReady = true;
    scene.root->Pause();
    EXPECT_EQ(hero->animator->get_speed(), 0.0f);
    world().RunFrame(0.1, 5);
    // Exact equality is right here, since at speed 0 the state time must not change at all.
    EXPECT_EQ(hero->animator->GetCurrentAnimatorStateInfo(0).normalizedTime, idleTime);

    // Transitions are still evaluated at speed 0. The trigger leads to "Hurt" during the pause,
    // but the new state waits at time 0 until the game resumes.
    hero->animator->SetTrigger("Hit");
    world().RunFrame(0.02, 1);
    const engine::AnimatorStateInfo hurt = hero->animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(hurt.IsName("Hurt"));
    EXPECT_EQ(hurt.normalizedTime, 0.0f);

    scene.root->Resume();
    EXPECT_EQ(hero->animator->get_speed(), 1.0f);
    world().RunFrame(0.02, 1);
    EXPECT_GT(hero->animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

}  // namespace
}  // namespace game
