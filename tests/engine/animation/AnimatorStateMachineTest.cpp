// Animator state machine: triggers and conditions, exit times, any-state priority, callback order for
// instant and blended transitions, Play and CrossFade, parameters by name and hash.
#include "engine/animation/Animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/LogType.h"
#include "engine/object/GameObject.h"
#include "tests/engine/animation/AnimationKit.h"
#include "tests/support/LogCapture.h"

namespace engine {
namespace {

using testkit::Blend;
using testkit::ControllerBuilder;
using testkit::ExitAt;
using testkit::MakeClip;
using testkit::StateJournal;
using testkit::To;
using testkit::When;
using Lines = std::vector<std::string>;
using Mode = AnimatorConditionMode;
using Type = AnimatorControllerParameterType;

// Drives an Animator by hand and checks which state it lands in, which callbacks run and what is
// logged. A test builds a controller with ControllerBuilder, puts it on an object through
// MakeAnimator, sets parameters or asks for a state, and calls Update with a chosen delta. State
// behaviours made by StateJournal write their callbacks to a journal, which Journal() returns and
// empties, so a read covers just the updates since the previous one. TakeLog() does likewise for
// logged lines. Parameters and requests act in the next Update, so the order of calls matters.
class AnimatorStateMachineTest : public testkit::AnimatorTest {
protected:
    // Finds the state by trying the names used in these tests, since IsName answers for one name
    // at a time. A state missing from the list comes back as "?", so a test that brings a new
    // state name has to add it here. During a blend the target state is read through
    // GetNextAnimatorStateInfo instead.
    static std::string Current(const Ref<Animator>& animator, int32_t layer = 0) {
        const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(layer);
        for (const char* name : {"Idle", "Walk", "Hit", "Attack", "Dash", "Other"}) {
            if (info.IsName(name)) {
                return name;
            }
        }
        return "?";
    }
};

// Both directions depend on the same trigger, so one that outlived its first use would bounce the
// animator back to Idle and show up as a wrong state.
TEST_F(AnimatorStateMachineTest, ATriggerTakesItsTransitionInTheNextUpdateAndIsConsumed) {
    Ref<Animator> animator = MakeAnimator(ControllerBuilder()
                                              .Parameter("Hit", Type::Trigger)
                                              .Layer("Base")
                                              .State("Idle")
                                              .Transition(To("Hit", {When("Hit")}))
                                              .State("Hit")
                                              .Transition(To("Idle", {When("Hit")}))
                                              .Build());
    // Runs once without a trigger, so Idle has been entered and the next update has just the
    // transition to do.
    animator->Update(0.02f);
    animator->SetTrigger("Hit");
    EXPECT_EQ(Current(animator), "Idle");
    animator->Update(0.02f);
    EXPECT_EQ(Current(animator), "Hit");
    animator->Update(0.02f);
    EXPECT_EQ(Current(animator), "Hit");  // consumed: the way back waits for a new trigger

    // A reset before the update leaves nothing pending, so Hit stays. Without it this trigger
    // would lead back to Idle, as the next one does.
    animator->SetTrigger("Hit");
    animator->ResetTrigger("Hit");
    animator->Update(0.02f);
    EXPECT_EQ(Current(animator), "Hit");
    // The hash addresses the same trigger as the name, and this time no reset follows, so the
    // round trip completes.
    animator->SetTrigger(Animator::StringToHash("Hit"));
    animator->Update(0.02f);
    EXPECT_EQ(Current(animator), "Idle");
}

// Gives each case a controller with the single parameter P and one conditional transition from
// Idle to Walk. After one update the current state tells whether the condition held.
TEST_F(AnimatorStateMachineTest, ConditionsTestTheirParameters) {
    struct Case {
        const char* label;
        Type type;
        Mode mode;
        float threshold;
        std::function<void(Animator&)> set;
        bool taken;
    };
    // The equal cases pin down that Greater and Less are strict: 0.5 is not greater than 0.5, and
    // 2 is not less than 2. The unset cases leave P at its default of false, which fails If and
    // satisfies IfNot. Thresholds are floats for int parameters too.
    const Case cases[] = {
        {"bool If, set", Type::Bool, Mode::If, 0, [](Animator& a) { a.SetBool("P", true); }, true},
        {"bool If, unset", Type::Bool, Mode::If, 0, [](Animator&) {}, false},
        {"bool IfNot, unset", Type::Bool, Mode::IfNot, 0, [](Animator&) {}, true},
        {"float Greater, above", Type::Float, Mode::Greater, 0.5f, [](Animator& a) { a.SetFloat("P", 0.6f); },
         true},
        {"float Greater, equal", Type::Float, Mode::Greater, 0.5f, [](Animator& a) { a.SetFloat("P", 0.5f); },
         false},
        {"float Less, below", Type::Float, Mode::Less, 0.5f, [](Animator& a) { a.SetFloat("P", -1.0f); },
         true},
        {"int Greater, above", Type::Int, Mode::Greater, 2, [](Animator& a) { a.SetInteger("P", 3); }, true},
        {"int Less, equal", Type::Int, Mode::Less, 2, [](Animator& a) { a.SetInteger("P", 2); }, false},
        {"int Equals", Type::Int, Mode::Equals, 2, [](Animator& a) { a.SetInteger("P", 2); }, true},
        {"int Equals, other", Type::Int, Mode::Equals, 2, [](Animator& a) { a.SetInteger("P", 1); }, false},
        {"int NotEqual", Type::Int, Mode::NotEqual, 2, [](Animator& a) { a.SetInteger("P", 1); }, true},
        {"trigger If, by hash", Type::Trigger, Mode::If, 0,
         [](Animator& a) { a.SetTrigger(Animator::StringToHash("P")); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Ref<Animator> animator = MakeAnimator(ControllerBuilder()
                                                  .Parameter("P", c.type)
                                                  .Layer("Base")
                                                  .State("Idle")
                                                  .Transition(To("Walk", {When("P", c.mode, c.threshold)}))
                                                  .State("Walk")
                                                  .Build());
        // The parameter is set before the first update, so that single call has to evaluate the
        // transitions of the starting state already.
        c.set(*animator);
        animator->Update(0.02f);
        EXPECT_EQ(Current(animator), c.taken ? "Walk" : "Idle");
        Object::DestroyImmediate(animator->get_gameObject());
    }
}

// Combines an exit time with a condition: the transition needs both, and they may be met in
// different updates. The state Hit is the layer's start state, named by the last argument of
// Layer, although Idle is declared first.
TEST_F(AnimatorStateMachineTest, AnExitTimeWaitsForTheSourcesNormalizedTime) {
    Ref<AnimationClip> hit = MakeClip("hit", 0.1f);
    Ref<Animator> animator = MakeAnimator(ControllerBuilder()
                                              .Clip(hit)
                                              .Parameter("Calm", Type::Bool)
                                              .Layer("Base", 1.0f, "Hit")
                                              .State("Idle")
                                              .State("Hit", "hit")
                                              .Transition(ExitAt(To("Idle", {When("Calm")}), 1.0f))
                                              .Build());
    animator->SetBool("Calm", true);
    // Calm holds from the start, so just the exit time keeps the animator in Hit. With a clip of
    // 0.1 s an update of 0.03 s adds 0.3, giving 0.3, 0.6 and 0.9, still short of 1.
    for (int i = 0; i < 3; ++i) {
        animator->Update(0.03f);
        EXPECT_EQ(Current(animator), "Hit") << "update " << i;
    }
    // The fourth step reaches 1.2, past the exit time, while the condition is off.
    animator->SetBool("Calm", false);
    animator->Update(0.03f);
    EXPECT_EQ(Current(animator), "Hit");  // time reached, condition not
    animator->SetBool("Calm", true);
    // A step of zero seconds moves no time but still evaluates transitions. The exit time was
    // passed in an earlier update and still counts, so the condition alone now decides.
    animator->Update(0.0f);
    EXPECT_EQ(Current(animator), "Idle");
}

// The any-state transition and the states' own transitions wait for the same trigger, so the state
// reached shows which was tried first. The last case bars Hit from re-entering itself, and its own
// transition to Walk gets the trigger.
TEST_F(AnimatorStateMachineTest, AnyStateTransitionsWinAndRestartOnlyWhenAllowed) {
    struct Case {
        const char* label;
        bool toSelf;
        const char* start;
        std::string expected;
        Lines journal;
    };
    // An instant transition calls Exit on the source, Enter on the target and then Update on the
    // target alone; the source gets no Update in that call. In the first case the trigger is used
    // up on the way to Hit, so Hit's own transition to Walk does not follow.
    const Case cases[] = {
        {"beats the state's own", true, "Idle", "Hit", {"idle.Exit", "hit.Enter", "hit.Update"}},
        {"restarts itself", true, "Hit", "Hit", {"hit.Exit", "hit.Enter", "hit.Update"}},
        {"may not restart itself", false, "Hit", "Walk", {"hit.Exit", "walk.Enter", "walk.Update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Ref<Animator> animator = MakeAnimator(ControllerBuilder()
                                                  .Parameter("Hit", Type::Trigger)
                                                  .Layer("Base", 1.0f, c.start)
                                                  .State("Idle")
                                                  .Behaviour(StateJournal("idle"))
                                                  .Transition(To("Walk", {When("Hit")}))
                                                  .State("Walk")
                                                  .Behaviour(StateJournal("walk"))
                                                  .State("Hit")
                                                  .Behaviour(StateJournal("hit"))
                                                  .Transition(To("Walk", {When("Hit")}))
                                                  .AnyState(To("Hit", {When("Hit")}), c.toSelf)
                                                  .Build());
        // Enters the start state first, and the read after it throws away those callbacks.
        // Otherwise the start state's Enter and Update would stand in front of the expected lines.
        animator->Update(0.02f);
        Journal();
        animator->SetTrigger("Hit");
        animator->Update(0.02f);
        EXPECT_EQ(Current(animator), c.expected);
        EXPECT_EQ(Journal(), c.journal);
        Object::DestroyImmediate(animator->get_gameObject());
    }
}

// Follows a blend of 0.5 s through its start, middle and end in steps of 0.25 s. The states have
// no clip, and their normalized time here grows by 1 per second.
TEST_F(AnimatorStateMachineTest, ABlendEntersAtItsStartExitsAtItsEndAndUpdatesBothMeanwhile) {
    Ref<Animator> animator = MakeAnimator(ControllerBuilder()
                                              .Parameter("Go", Type::Bool)
                                              .Layer("Base")
                                              .State("Idle")
                                              .Behaviour(StateJournal("idle"))
                                              .Transition(Blend(To("Walk", {When("Go")}), 0.5f))
                                              .State("Walk")
                                              .Behaviour(StateJournal("walk"))
                                              .Build());
    animator->Update(0.25f);
    EXPECT_EQ(Journal(), (Lines{"idle.Enter", "idle.Update"}));
    animator->SetBool("Go", true);
    // This update notices the condition and starts the blend without giving it any time. Walk is
    // entered and updated at 0 while Idle goes on being updated, and there is no Exit yet.
    animator->Update(0.25f);
    EXPECT_EQ(Journal(), (Lines{"walk.Enter", "idle.Update", "walk.Update"}));
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("Walk"));
    animator->Update(0.25f);
    EXPECT_EQ(Journal(), (Lines{"idle.Update", "walk.Update"}));
    // Walk's own clock runs during the blend: one step after the start it stands at 0.25.
    EXPECT_FLOAT_EQ(animator->GetNextAnimatorStateInfo(0).normalizedTime, 0.25f);
    // The second step after the start fills the 0.5 s. Idle gets its Exit and no further Update,
    // and Walk becomes the current state.
    animator->Update(0.25f);
    EXPECT_EQ(Journal(), (Lines{"idle.Exit", "walk.Update"}));
    EXPECT_FALSE(animator->IsInTransition(0));
    // With the blend over there is no next state, which the info reports as a path hash of 0.
    EXPECT_EQ(animator->GetNextAnimatorStateInfo(0).fullPathHash, 0);
    EXPECT_EQ(Current(animator), "Walk");
    // Walk keeps the time it gathered as the blend's target, 0.25 + 0.25, and does not start over
    // when it becomes current.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
}

// One Play request with what the following update should leave behind: the state, its time, the
// callbacks and whether a warning was logged. The flag has a default, so cases without a warning
// leave it out.
struct PlayCase {
    const char* label;
    std::function<void(Animator&)> play;
    std::string state;
    float normalized;  // after the Update(0) that applies the request
    Lines journal;
    bool warns = false;
};

// Plays from Idle at 0.3 in each case. Naming the playing state causes no Exit or Enter, whether
// or not a time is given; without a time it stays at 0.3, with one it jumps there. A request that
// finds no state leaves state and time alone and logs a warning.
TEST_F(AnimatorStateMachineTest, PlayAppliesAtTheNextUpdate) {
    const PlayCase cases[] = {
        {"another state starts at 0",
         [](Animator& a) { a.Play("Attack"); },
         "Attack",
         0.0f,
         {"idle.Exit", "attack.Enter", "attack.Update"}},
        {"another state at a time",
         [](Animator& a) { a.Play("Attack", 0, 0.25f); },
         "Attack",
         0.25f,
         {"idle.Exit", "attack.Enter", "attack.Update"}},
        {"by full path hash",
         [](Animator& a) { a.Play(Animator::StringToHash("Base.Attack")); },
         "Attack",
         0.0f,
         {"idle.Exit", "attack.Enter", "attack.Update"}},
        {"the playing state keeps its time",
         [](Animator& a) { a.Play("Idle"); },
         "Idle",
         0.3f,
         {"idle.Update"}},
        {"the playing state at a time",
         [](Animator& a) { a.Play("Idle", -1, 0.75f); },
         "Idle",
         0.75f,
         {"idle.Update"}},
        {"an unknown state changes nothing",
         [](Animator& a) { a.Play("Nowhere"); },
         "Idle",
         0.3f,
         {"idle.Update"},
         true},
        {"a state of another layer changes nothing",
         [](Animator& a) { a.Play("Attack", 1); },
         "Idle",
         0.3f,
         {"idle.Update"},
         true},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Attack exists in Base and not in Upper, so asking for it on layer 1 has to fail instead
        // of falling back to the layer that holds it.
        Ref<Animator> animator = MakeAnimator(ControllerBuilder()
                                                  .Layer("Base")
                                                  .State("Idle")
                                                  .Behaviour(StateJournal("idle"))
                                                  .State("Attack")
                                                  .Behaviour(StateJournal("attack"))
                                                  .Layer("Upper", 0.0f)
                                                  .State("Other")
                                                  .Build());
        // Brings Idle to 0.3, a time that differs from 0, 0.25 and 0.75, so a kept time cannot be
        // mistaken for a restart or a jump.
        animator->Update(0.3f);
        Journal();
        c.play(*animator);
        EXPECT_EQ(Current(animator), "Idle");  // nothing before the update
        // A delta of zero applies the request without moving time, so the normalized time compared
        // below is exactly the one Play asked for.
        animator->Update(0.0f);
        EXPECT_EQ(Current(animator), c.state);
        EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, c.normalized);
        EXPECT_EQ(Journal(), c.journal);
        const std::vector<testkit::LoggedLine> log = TakeLog();
        // The size is asserted and not just expected, because the lines below index log[0].
        ASSERT_EQ(log.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(log[0].kind, EngineLogKind::Warning);
            // Searching backwards from position 0 can match at the very start alone, so this tests
            // for a prefix. The rest of the line depends on the state asked for.
            EXPECT_EQ(log[0].text.rfind("Animator::Play: no state '", 0), 0u) << log[0].text;
        }
        Object::DestroyImmediate(animator->get_gameObject());
    }
}

// Attack exists in the second layer alone, so a request without a layer has to skip Base, leave it
// in Idle and change Upper. The rest asks for layers that do not exist, which the three lookups
// answer in different ways.
TEST_F(AnimatorStateMachineTest, PlayWithoutALayerTakesTheFirstLayerHoldingTheState) {
    Ref<Animator> animator = MakeAnimator(ControllerBuilder()
                                              .Layer("Base")
                                              .State("Idle")
                                              .Layer("Upper")
                                              .State("Other")
                                              .State("Attack")
                                              .Build());
    animator->Play("Attack");
    animator->Update(0.0f);
    EXPECT_EQ(Current(animator, 0), "Idle");
    EXPECT_EQ(Current(animator, 1), "Attack");
    EXPECT_EQ(animator->GetLayerIndex("Upper"), 1);
    // An unknown name gives -1, an index past the end throws from GetLayerName, and the state info
    // query returns an info with hash 0 and logs a warning.
    EXPECT_EQ(animator->GetLayerIndex("Lower"), -1);
    EXPECT_EQ(animator->GetLayerName(1), "Upper");
    EXPECT_THROW(animator->GetLayerName(2), IndexOutOfRangeError);
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(2).fullPathHash, 0);
    const std::vector<testkit::LoggedLine> log = TakeLog();
    // One line in total, so the failed index lookup and the throwing name lookup have logged
    // nothing themselves.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, EngineLogKind::Warning);
    EXPECT_EQ(log[0].text, "Animator::GetCurrentAnimatorStateInfo: no layer 2 (on 'Hero')");
}

// The duration given to CrossFade is a fraction of the current state's length and not seconds:
// 0.25 of the 0.4 s idle clip is 0.1 s.
TEST_F(AnimatorStateMachineTest, CrossFadeBlendsOverAShareOfTheCurrentLength) {
    Ref<AnimationClip> idle = MakeClip("idle", 0.4f, true);
    Ref<Animator> animator = MakeAnimator(ControllerBuilder()
                                              .Clip(idle)
                                              .Layer("Base")
                                              .State("Idle", "idle")
                                              .Behaviour(StateJournal("idle"))
                                              .State("Dash")
                                              .Behaviour(StateJournal("dash"))
                                              .Build());
    animator->Update(0.02f);
    Journal();
    animator->CrossFade("Dash", 0.25f);  // 0.1 s
    // The update that applies the request also advances the blend, unlike the one that starts a
    // blend from a condition. So 0.05 s are done here, and the next step of 0.05 s completes the
    // 0.1 s.
    animator->Update(0.05f);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_EQ(Journal(), (Lines{"dash.Enter", "idle.Update", "dash.Update"}));
    animator->Update(0.05f);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_EQ(Journal(), (Lines{"idle.Exit", "dash.Update"}));
    EXPECT_EQ(Current(animator), "Dash");
}

// Two animators share one controller, so the test can tell a report per controller from one per
// animator. Wrong names and wrong types leave the values untouched, and a failed getter returns 0
// or false.
TEST_F(AnimatorStateMachineTest, UnknownParametersChangeNothingAndAreReportedOncePerControllerAndName) {
    test::LogCapture log;
    // The default is passed in the argument that fits the type: 1.5 for the float, 3 for the int,
    // true for the bool. These values differ from 0 and false, so a getter that found nothing
    // would be noticed.
    Ref<AnimatorController> controller = ControllerBuilder("Hero")
                                             .Parameter("Speed", Type::Float, 1.5f)
                                             .Parameter("Stage", Type::Int, 0.0f, 3)
                                             .Parameter("Walking", Type::Bool, 0.0f, 0, true)
                                             .Layer("Base")
                                             .State("Idle")
                                             .Build();
    Ref<Animator> first = MakeAnimator(controller, "First");
    Ref<Animator> second = MakeAnimator(controller, "Second");
    first->SetFloat("Sped", 2.0f);
    second->SetFloat("Sped", 2.0f);
    first->SetInteger("Speed", 4);  // a float, not an int
    first->SetTrigger("Walking");
    EXPECT_EQ(first->GetInteger("Sped"), 0);
    EXPECT_FLOAT_EQ(first->GetFloat("Speed"), 1.5f);
    EXPECT_EQ(first->GetInteger("Stage"), 3);
    EXPECT_TRUE(first->GetBool("Walking"));
    EXPECT_FALSE(first->GetBool(Animator::StringToHash("Nope")));
    // Seven calls go wrong or right above, but the reports come down to four: 'Sped' once for its
    // two writes and one read, 'Speed' used as an int, 'Walking' used as a trigger, and the
    // unknown hash.
    EXPECT_EQ(log.Count(LogType::Log, "Animator::"), 4);
    EXPECT_EQ(log.Count(LogType::Log, "'Sped'"), 1);
    EXPECT_EQ(
        log.Count(LogType::Log, "Animator::SetInteger: parameter 'Speed' is not a Int in controller 'Hero'"),
        1);
    EXPECT_EQ(log.Count(LogType::Log, "Animator::SetTrigger: parameter 'Walking' is not a Trigger"), 1);
    // A call by hash has no name to report, so the message carries the number.
    EXPECT_EQ(
        log.Count(LogType::Log, "no parameter '" + std::to_string(Animator::StringToHash("Nope")) + "'"), 1);

    // Writes by hash and reads back by name below, which shows that both lead to the same value.
    first->SetFloat(Animator::StringToHash("Speed"), 2.5f);
    first->SetBool("Walking", false);
    EXPECT_FLOAT_EQ(first->GetFloat("Speed"), 2.5f);
    EXPECT_FALSE(first->GetBool("Walking"));
    EXPECT_FLOAT_EQ(second->GetFloat("Speed"), 1.5f);  // values are per animator
    EXPECT_EQ(first->get_parameterCount(), 3);
    const std::vector<AnimatorControllerParameter> parameters = first->get_parameters();
    ASSERT_EQ(parameters.size(), 3u);
    // Parameters come back in the order they were declared, so index 1 is Stage.
    EXPECT_EQ(parameters[1].name, "Stage");
    EXPECT_EQ(parameters[1].type, Type::Int);
    // Pins the numeric value of the enum member, so renumbering the enum fails here.
    EXPECT_EQ(static_cast<int32_t>(parameters[1].type), 3);
    EXPECT_EQ(parameters[1].nameHash, Animator::StringToHash("Stage"));
}

TEST_F(AnimatorStateMachineTest, AThrowingStateBehaviourIsLoggedAndTheAnimatorGoesOn) {
    Ref<testkit::JournalState> failing =
        Ref<StateMachineBehaviour>(StateJournal("bad")).Cast<testkit::JournalState>();
    // Set before the animator is made, because an animator works on its own copies of the
    // behaviours; a flag set on this object later would not reach the copy.
    failing->failOnEnter = true;
    Ref<Animator> animator = MakeAnimator(ControllerBuilder()
                                              .Layer("Base")
                                              .State("Idle")
                                              .Behaviour(failing)
                                              .Behaviour(StateJournal("good"))
                                              .Build());
    animator->Update(0.02f);
    // The failing behaviour notes its Enter before it throws. The exception costs neither the next
    // behaviour its Enter nor the failing one its later Update, and the state's time still
    // advances.
    EXPECT_EQ(Journal(), (Lines{"bad.Enter", "good.Enter", "bad.Update", "good.Update"}));
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.02f);
    const std::vector<testkit::LoggedLine> log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, EngineLogKind::Exception);
    EXPECT_EQ(log[0].text, "JournalState::OnStateEnter: InvalidOperationError: the state failed (on 'Hero')");
}

// Destroys the animator's object, its controller or the base of its override from inside an Enter
// callback. Whatever is destroyed, the running update has to stop after that callback: no second
// behaviour, no Update callbacks, no upper layer.
TEST_F(AnimatorStateMachineTest, ABehaviourDestroyingItsAnimatorEndsTheUpdate) {
    struct Case {
        const char* label;
        bool throughOverride;  // the animator plays an override of the controller
        std::function<void(const Ref<Animator>&, const Ref<AnimatorController>&)> act;
        Lines exceptions;  // the start of each exception line
    };
    const Case cases[] = {
        {"the object, then failing",
         false,
         [](const Ref<Animator>& animator, const Ref<AnimatorController>&) {
             Object::DestroyImmediate(animator->get_gameObject());
             (void)animator->get_transform();
         },
         {"JournalState::OnStateEnter: NullReferenceError: "}},
        {"its controller",
         false,
         [](const Ref<Animator>& animator, const Ref<AnimatorController>&) {
             Object::DestroyImmediate(animator->get_runtimeAnimatorController());
         },
         {}},
        {"its override's base",
         true,
         [](const Ref<Animator>&, const Ref<AnimatorController>& controller) {
             Object::DestroyImmediate(controller);
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Ref<AnimatorController> controller = ControllerBuilder()
                                                       .Layer("Base")
                                                       .State("Idle")
                                                       .Behaviour(StateJournal("first"))
                                                       .Behaviour(StateJournal("second"))
                                                       .Layer("Upper")
                                                       .State("Other")
                                                       .Behaviour(StateJournal("upper"))
                                                       .Build();
        // The hook list is shared by the behaviours and outlives an iteration. A hook left from
        // the previous case would act as well, on references to that case's locals.
        testkit::JournalState::Hooks().clear();
        testkit::JournalState::Hooks().emplace_back(
            "first", [&](testkit::JournalState&, Ref<Animator> animator, const char* callback) {
                if (std::string(callback) == "Enter") {
                    c.act(animator, controller);
                }
            });
        // Held by the base type, since it is either the controller itself or an override wrapped
        // around it. The hook still gets the plain controller, which lets the last case destroy
        // the base underneath.
        Ref<RuntimeAnimatorController> played = controller;
        if (c.throughOverride) {
            played = NewObject<AnimatorOverrideController>(played);
        }
        Ref<Animator> animator = MakeAnimator(played);
        // The exception thrown in the callback must end in the log and not come out of Update.
        EXPECT_NO_THROW(animator->Update(0.02f));
        EXPECT_EQ(Journal(), Lines{"first.Enter"});
        const std::vector<testkit::LoggedLine> log = TakeLog();
        ASSERT_EQ(log.size(), c.exceptions.size());
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].kind, EngineLogKind::Exception);
            EXPECT_EQ(log[i].text.rfind(c.exceptions[i], 0), 0u) << log[i].text;
            // The line still names the object, although the callback destroyed it before it threw.
            EXPECT_NE(log[i].text.find("(on 'Hero')"), std::string::npos) << log[i].text;
        }
        // The reference tests false once its object is destroyed, so the first case skips this
        // block. In the other two the animator survives without a usable controller, and a further
        // update calls no behaviours.
        if (animator) {
            animator->Update(0.02f);
            EXPECT_TRUE(Journal().empty());
            Object::DestroyImmediate(animator->get_gameObject());
        }
        Object::DestroyImmediate(played);
        Object::DestroyImmediate(controller);
    }
}

// Behaviours are listed by layer, then state, then the order they were added, including those of
// states that have not been entered. No update has run when the labels are read.
TEST_F(AnimatorStateMachineTest, BehavioursArePerAnimatorCopiesInLayerStateOrder) {
    Ref<AnimatorController> controller = ControllerBuilder()
                                             .Layer("Base")
                                             .State("Idle")
                                             .Behaviour(StateJournal("a"))
                                             .Behaviour(StateJournal("b"))
                                             .State("Walk")
                                             .Behaviour(StateJournal("c"))
                                             .Layer("Upper")
                                             .State("Other")
                                             .Behaviour(StateJournal("d"))
                                             .Build();
    Ref<Animator> first = MakeAnimator(controller, "First");
    Ref<Animator> second = MakeAnimator(controller, "Second");
    const auto labels = [](const Ref<Animator>& animator) {
        Lines found;
        for (const Ref<testkit::JournalState>& state : animator->GetBehaviours<testkit::JournalState>()) {
            found.push_back(state->label);
        }
        return found;
    };
    EXPECT_EQ(labels(first), (Lines{"a", "b", "c", "d"}));
    // Compares identity, not content: the two animators hold different objects, and neither
    // comparison here may find the controller's own one.
    EXPECT_TRUE(first->GetBehaviours<testkit::JournalState>()[0] !=
                second->GetBehaviours<testkit::JournalState>()[0]);
    EXPECT_TRUE(first->GetBehaviours<testkit::JournalState>()[0] !=
                controller->get_layers()[0].states[0].behaviours[0]);
    first->Update(0.02f);
    // Entering Idle on the first animator raises the count in its own copy and leaves the second's
    // at 0.
    EXPECT_EQ(first->GetBehaviours<testkit::JournalState>()[0]->enterCount, 1);
    EXPECT_EQ(second->GetBehaviours<testkit::JournalState>()[0]->enterCount, 0);
    // Asking for the base type finds the four derived behaviours as well.
    EXPECT_TRUE(first->GetBehaviours<StateMachineBehaviour>().size() == 4u);
}

// Swaps the controller from inside an Enter callback. The old states the update was working
// through are replaced, so it must neither go on to "later" and "upper" nor start the new
// controller in the same call.
TEST_F(AnimatorStateMachineTest, ACallbackRebuildingTheAnimatorEndsThatUpdate) {
    Ref<AnimatorController> other =
        ControllerBuilder().Layer("Base").State("Walk").Behaviour(StateJournal("walk")).Build();
    Ref<AnimatorController> controller = ControllerBuilder()
                                             .Layer("Base")
                                             .State("Idle")
                                             .Behaviour(StateJournal("swap"))
                                             .Behaviour(StateJournal("later"))
                                             .Layer("Upper")
                                             .State("Other")
                                             .Behaviour(StateJournal("upper"))
                                             .Build();
    testkit::JournalState::Hooks().emplace_back(
        "swap", [&](testkit::JournalState&, Ref<Animator> animator, const char* callback) {
            if (std::string(callback) == "Enter") {
                animator->set_runtimeAnimatorController(other);
            }
        });
    Ref<Animator> animator = MakeAnimator(controller);
    animator->Update(0.02f);
    EXPECT_EQ(Journal(), Lines{"swap.Enter"});
    // The new controller starts with the next update, as on a fresh animator. It has no behaviour
    // labelled "swap", so the hook does not act again.
    animator->Update(0.02f);
    EXPECT_EQ(Journal(), (Lines{"walk.Enter", "walk.Update"}));
}

}  // namespace
}  // namespace engine
