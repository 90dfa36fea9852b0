// Animator lifecycle: deactivation resets while disabling keeps, initialization, controller assignment
// and swaps that keep the state by path hash, rebinding, and callbacks that end an update.
#include "engine/animation/Animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "tests/engine/animation/AnimationKit.h"

namespace engine {
namespace {

using testkit::ControllerBuilder;
using testkit::Event;
using testkit::MakeClip;
using testkit::StateJournal;
using testkit::To;
using testkit::When;
using Lines = std::vector<std::string>;
using Type = AnimatorControllerParameterType;

// The tests drive an animator by hand with Update and watch it from two sides: the state info and
// parameters it reports, and the lines that behaviours and event receivers leave in the journal.
// Character() supplies the usual two-state controller. Reading Journal() also empties it, so many
// tests call it just before the step they check.
class AnimatorLifecycleTest : public testkit::AnimatorTest {
protected:
    // "Stage" starts at 2, not 0, so a reset to the declared default can be told from a plain
    // clearing to zero. Walk has no transition out, which means that it is left by Play or by a
    // reset. Neither state has a clip, and time then counts as if the state lasted one second: 0.3
    // s gives a normalized time of 0.3.
    Ref<AnimatorController> Character(const std::string& name = "Character") {
        return ControllerBuilder(name)
            .Parameter("Walking", Type::Bool)
            .Parameter("Stage", Type::Int, 0.0f, 2)
            .Layer("Base")
            .State("Idle")
            .Behaviour(StateJournal("idle"))
            .Transition(To("Walk", {When("Walking")}))
            .State("Walk")
            .Behaviour(StateJournal("walk"))
            .Build();
    }
    // Looks at layer 0 and at the current state, so a pending Play does not show until an update
    // has applied it.
    static bool IsIn(const Ref<Animator>& animator, const char* state) {
        return animator->GetCurrentAnimatorStateInfo(0).IsName(state);
    }
};

// Both cases take the same steps up to the toggle, so whatever differs afterwards comes from
// deactivating or disabling.
TEST_F(AnimatorLifecycleTest, DeactivatingResetsTheAnimatorAndDisablingKeepsIt) {
    struct Case {
        const char* label;
        bool deactivate;
    };
    for (const Case c : {Case{"deactivate", true}, Case{"disable", false}}) {
        SCOPED_TRACE(c.label);
        Ref<Animator> animator = MakeAnimator(Character());
        animator->Update(0.02f);
        animator->SetBool("Walking", true);
        animator->SetInteger("Stage", 5);
        // This update takes the transition and leaves Walk at time 0. The next one moves it by
        // 0.3, which is why 0.3 is expected below and not 0.32.
        animator->Update(0.02f);
        animator->Update(0.3f);
        animator->Play("Idle");  // pending
        // The first behaviour is the copy that belongs to Idle, the first state; the handle is
        // kept to show that the same object is still in place after the toggle.
        const Ref<testkit::JournalState> idle = animator->GetBehaviours<testkit::JournalState>()[0];
        // Drops the lines written so far, so the check below sees nothing but what the toggle
        // itself writes.
        Journal();
        if (c.deactivate) {
            animator->get_gameObject()->SetActive(false);
            animator->get_gameObject()->SetActive(true);
        } else {
            animator->set_enabled(false);
            animator->set_enabled(true);
        }
        EXPECT_TRUE(Journal().empty());  // no exit callback either way
        EXPECT_TRUE(animator->GetBehaviours<testkit::JournalState>()[0] == idle);
        if (c.deactivate) {
            EXPECT_TRUE(IsIn(animator, "Idle"));
            EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
            EXPECT_FALSE(animator->GetBool("Walking"));
            // The declared default, not zero and not the 5 set above.
            EXPECT_EQ(animator->GetInteger("Stage"), 2);
            animator->Update(0.02f);
            // The reset itself is silent; Idle is entered again by the first update after it.
            EXPECT_EQ(Journal(), (Lines{"idle.Enter", "idle.Update"}));
            EXPECT_EQ(idle->enterCount, 2);  // the behaviour stayed, its fields too
        } else {
            EXPECT_TRUE(IsIn(animator, "Walk"));
            EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f);
            EXPECT_TRUE(animator->GetBool("Walking"));
            EXPECT_EQ(animator->GetInteger("Stage"), 5);
            // With "Walking" still true, Idle's own transition could lead straight back to Walk.
            animator->SetBool("Walking", false);
            // A zero step applies the pending play without moving time.
            animator->Update(0.0f);
            EXPECT_TRUE(IsIn(animator, "Idle"));  // the pending play survived
        }
        // Removes the animator, so the next case starts with just its own.
        Object::DestroyImmediate(animator->get_gameObject());
    }
}

TEST_F(AnimatorLifecycleTest, InitializedMeansAControllerOnAnActiveObject) {
    Ref<GameObject> parent = GameObject::Create("Parent");
    Ref<GameObject> child = GameObject::Create("Child");
    // The animator sits on a child so that the test can switch off the parent and leave the
    // child's own flag alone.
    child->get_transform()->SetParent(parent->get_transform());
    Ref<Animator> animator = child->AddComponent<Animator>();
    EXPECT_FALSE(animator->get_isInitialized());
    // Without a controller the queries answer with zero values instead of failing.
    EXPECT_EQ(animator->get_layerCount(), 0);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).fullPathHash, 0);
    animator->Update(0.1f);  // nothing to play

    animator->set_runtimeAnimatorController(Character());
    EXPECT_TRUE(animator->get_isInitialized());
    // The enabled flag plays no part in being initialized. It stays false to the end of the test,
    // and direct calls to Update still advance the animator.
    animator->set_enabled(false);
    EXPECT_TRUE(animator->get_isInitialized());
    // An inactive parent is enough, although the child itself was not switched off.
    parent->SetActive(false);
    EXPECT_FALSE(animator->get_isInitialized());
    animator->Update(0.1f);  // an inactive object does not advance
    // Idle has not been entered yet either, because entry happens in an update and none has run so
    // far with both a controller and an active object.
    EXPECT_TRUE(Journal().empty());
    parent->SetActive(true);
    animator->Update(0.1f);
    // Exactly 0.1: neither the update before the controller was set nor the one while inactive has
    // added time.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f);
}

TEST_F(AnimatorLifecycleTest, AssigningAControllerRebuildsEverything) {
    Ref<AnimatorController> controller = Character();
    Ref<Animator> animator = MakeAnimator(controller);
    animator->SetBool("Walking", true);
    animator->Update(0.02f);
    const Ref<testkit::JournalState> before = animator->GetBehaviours<testkit::JournalState>()[0];
    // The same controller is given again, and this still rebuilds: state, parameters and behaviour
    // copies all start over.
    animator->set_runtimeAnimatorController(controller);
    EXPECT_FALSE(before);  // the old copies are gone
    EXPECT_TRUE(IsIn(animator, "Idle"));
    EXPECT_FALSE(animator->GetBool("Walking"));
    // One copy for each of the two states; the size must hold before the first is read.
    ASSERT_EQ(animator->GetBehaviours<testkit::JournalState>().size(), 2u);
    // The new copy starts with fresh fields, and no update has entered Idle since the rebuild.
    EXPECT_EQ(animator->GetBehaviours<testkit::JournalState>()[0]->enterCount, 0);

    // The references are held past the destruction of the animator's object. They do not keep the
    // copies alive, and each then tests as false.
    const std::vector<Ref<StateMachineBehaviour>> copies = animator->GetBehaviours<StateMachineBehaviour>();
    Object::DestroyImmediate(animator->get_gameObject());
    for (const Ref<StateMachineBehaviour>& copy : copies) {
        EXPECT_FALSE(copy);
    }
}

TEST_F(AnimatorLifecycleTest, AnAnimatorWhoseStateMachineIsDestroyedPlaysNothing) {
    struct Case {
        const char* label;
        bool throughOverride;  // the animator plays an override, and its base is destroyed
    };
    for (const Case c : {Case{"the controller", false}, Case{"an override's base", true}}) {
        SCOPED_TRACE(c.label);
        Ref<AnimatorController> controller = Character();
        // Held as the common base type, so it can be the controller itself or an override on top
        // of it.
        Ref<RuntimeAnimatorController> played = controller;
        if (c.throughOverride) {
            played = NewObject<AnimatorOverrideController>(played);
        }
        Ref<Animator> animator = MakeAnimator(played);
        animator->Update(0.02f);
        Journal();
        // In the second case the override the animator plays is still alive, but the states belong
        // to the destroyed base, so the outcome has to be the same.
        Object::DestroyImmediate(controller);
        // The update must find nothing to play; Idle, which was playing, gets neither an update
        // nor an exit callback.
        animator->Update(0.02f);
        EXPECT_TRUE(Journal().empty());
        EXPECT_EQ(animator->get_layerCount(), 0);
        EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).fullPathHash, 0);
        EXPECT_FALSE(animator->IsInTransition(0));
        EXPECT_TRUE(animator->GetBehaviours<StateMachineBehaviour>().empty());
        Object::DestroyImmediate(animator->get_gameObject());
        Object::DestroyImmediate(played);
    }
}

TEST_F(AnimatorLifecycleTest, SwappingControllersKeepsEachLayersStateByPathHash) {
    // The default and the alternative look: the same layers and state paths, other clips.
    const auto look = [](const std::string& name, float idleLength) {
        return ControllerBuilder(name)
            .Clip(MakeClip("idle", idleLength, true))
            .Clip(MakeClip("aim", 1.0f, true))
            .Layer("Base")
            .State("Neutral")
            .State("Idle", "idle")
            .State("Walk")
            .Layer("Arms")
            .State("Neutral")
            .State("Aim", "aim")
            .Build();
    };
    Ref<Animator> animator = MakeAnimator(look("Plain", 0.5f));
    // The full path picks the layer as well as the state, so each call reaches its own layer.
    animator->Play("Base.Idle");
    animator->Play("Arms.Aim");
    // Applies both plays at time 0, so the next step counts in full from the start of each state.
    animator->Update(0.0f);
    animator->Update(0.35f);

    // The infos are taken before the swap, as the assignment puts the layers back to their
    // defaults.
    std::vector<AnimatorStateInfo> saved;
    for (int32_t layer = 0; layer < animator->get_layerCount(); ++layer) {
        saved.push_back(animator->GetCurrentAnimatorStateInfo(layer));
    }
    // Moves away first, so a match at the end cannot come from a state that was simply never left.
    animator->Play("Neutral");
    animator->Update(0.0f);
    animator->set_runtimeAnimatorController(look("Boosted", 0.5f));
    for (int32_t layer = 0; layer < animator->get_layerCount(); ++layer) {
        // The hash is made from the path and not from the controller, so a value saved under
        // "Plain" finds the same state under "Boosted". The saved normalized time is passed as the
        // starting point.
        animator->Play(saved[static_cast<size_t>(layer)].fullPathHash, layer,
                       saved[static_cast<size_t>(layer)].normalizedTime);
    }
    // A zero step makes the plays take effect without adding to the restored times.
    animator->Update(0.0f);
    for (int32_t layer = 0; layer < animator->get_layerCount(); ++layer) {
        SCOPED_TRACE(layer);
        const AnimatorStateInfo now = animator->GetCurrentAnimatorStateInfo(layer);
        EXPECT_EQ(now.fullPathHash, saved[static_cast<size_t>(layer)].fullPathHash);
        EXPECT_FLOAT_EQ(now.normalizedTime, saved[static_cast<size_t>(layer)].normalizedTime);
    }
    // 0.35 s of the 0.5 s idle clip is 0.7, while the same 0.35 s of the 1 s aim clip is 0.35.
    EXPECT_FLOAT_EQ(saved[0].normalizedTime, 0.7f);
    EXPECT_FLOAT_EQ(saved[1].normalizedTime, 0.35f);
}

TEST_F(AnimatorLifecycleTest, RebindBindsObjectsMadeSinceAndReturnsToTheDefaults) {
    Ref<AnimationClip> clip = MakeClip("wave");
    // The part before # is the path of the child, the rest the component and the field. The curve
    // rises from 0 to 1 over one second, so y equals the clip time.
    clip->SetCurve("Arm#Transform.localPosition.y", AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f));
    Ref<Animator> animator = MakeAnimator(ControllerBuilder()
                                              .Parameter("Walking", Type::Bool)
                                              .Clip(clip)
                                              .Layer("Base")
                                              .State("Wave", "wave")
                                              .Build());
    animator->Update(0.25f);  // no arm yet: skipped
    Ref<GameObject> arm = GameObject::Create("Arm");
    arm->get_transform()->SetParent(animator->get_transform());
    animator->Update(0.25f);
    EXPECT_EQ(arm->get_transform()->get_localPosition().y, 0.0f);  // bound before the arm existed
    animator->SetBool("Walking", true);
    // Looks up the bindings again, which now finds the arm, and also returns parameters and time
    // to their start.
    animator->Rebind();
    EXPECT_FALSE(animator->GetBool("Walking"));
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    animator->Update(0.25f);
    // 0.25 s from the start gives y 0.25. Without the return to time 0 it would be 0.75, after
    // three steps of 0.25.
    EXPECT_FLOAT_EQ(arm->get_transform()->get_localPosition().y, 0.25f);
}

TEST_F(AnimatorLifecycleTest, ADeactivatingEventEndsTheUpdateAndANestedUpdateIsIgnored) {
    Ref<AnimationClip> clip = MakeClip("clip");
    // The first event runs the receiver's action; the second, a little later, shows whether the
    // update went on past it.
    clip->AddEvent(Event(0.1f, "Act"));
    clip->AddEvent(Event(0.2f, "Say", "later"));
    Ref<Animator> animator =
        MakeAnimator(ControllerBuilder().Clip(clip).Layer("Base").State("Run", "clip").Build());
    auto receiver = animator->get_gameObject()->GetComponent<testkit::EventReceiver>();

    // The action runs while the outer update is still delivering events, so this call is nested in
    // it.
    receiver->action = [&] { animator->Update(0.5f); };
    // The step passes the event at 0.1 and stops short of the one at 0.2. If the nested 0.5 s had
    // counted, "later" would be in the journal and the time would be 0.65.
    animator->Update(0.15f);
    EXPECT_EQ(Journal(), Lines{"Hero.Act"});
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.15f);
    const std::vector<testkit::LoggedLine> log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, EngineLogKind::Warning);
    EXPECT_EQ(log[0].text, "Animator::Update: called from inside the update of 'Hero'; ignored");

    // Back to the start, so that the event at 0.1 is passed a second time.
    animator->Play("Run", 0, 0.0f);
    receiver->action = [&] { animator->get_gameObject()->SetActive(false); };
    // This step would pass both events, but the first one deactivates the object and the second is
    // no longer delivered.
    animator->Update(0.3f);
    EXPECT_EQ(Journal(), Lines{"Hero.Act"});
    animator->get_gameObject()->SetActive(true);
    // Deactivation reset the state, so nothing is left of the 0.3 s step.
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

}  // namespace
}  // namespace engine
