// Animator time: stepping by hand, speeds, clip events once per crossing (loops, large steps, entry),
// normalized time, state length and the name hashes.
#include "engine/animation/Animator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/math/AnimationCurve.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "tests/engine/animation/AnimationKit.h"

namespace engine {
namespace {

using testkit::ControllerBuilder;
using testkit::Event;
using testkit::MakeClip;
using Lines = std::vector<std::string>;

// Steps an Animator by known amounts and compares its normalized time and the clip events that
// fire. Playing builds an animator with the single state Run, Normalized reads its time on layer
// 0, and Journal() returns and empties the lines written by the event receiver, so a read covers
// the steps since the last one. A step moves the state by delta times animator speed times state
// speed and fires the events it passes. Entering a state counts too: an event at the entry
// position fires even in a step of zero seconds.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

class AnimatorTimeTest : public testkit::AnimatorTest {
protected:
    /// An animator on "Hero" playing one state of `clip` at `stateSpeed`.
    Ref<Animator> Playing(const Ref<AnimationClip>& clip, float stateSpeed = 1.0f) {
        return MakeAnimator(
            ControllerBuilder().Clip(clip).Layer("Base").State("Run", clip->get_name(), stateSpeed).Build());
    }
    // The value is not wrapped at 1: it goes on counting cycles, and it falls below 0 when a state
    // runs backwards.
    static float Normalized(const Ref<Animator>& animator) {
        return animator->GetCurrentAnimatorStateInfo(0).normalizedTime;
    }
};

// The clip lasts 1 s, so the expected step is 0.02 times both speeds. The event at 0.03 then falls
// into the first call at 0.04 per step, the second at 0.02, and the third at 0.01, which lands
// right on it.
struct SpeedCase {
    const char* label;
    float animatorSpeed;
    float stateSpeed;
    float perStep;    // normalized time one Update(0.02) adds
    int eventInCall;  // the call in which the event at 0.03 fires
};

TEST_F(AnimatorTimeTest, ADisabledAnimatorAdvancesByHandBySpeedTimesStateSpeed) {
    const SpeedCase cases[] = {
        {"plain", 1.0f, 1.0f, 0.02f, 2},
        {"animator twice as fast", 2.0f, 1.0f, 0.04f, 1},
        {"state at half speed", 1.0f, 0.5f, 0.01f, 3},
        {"both", 0.5f, 2.0f, 0.02f, 2},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.label);
        Ref<AnimationClip> clip = MakeClip("run", 1.0f);
        clip->AddEvent(Event(0.03f, "Say", "hit"));
        Ref<Animator> animator = Playing(clip, c.stateSpeed);
        animator->set_speed(c.animatorSpeed);
        // Disabled before the first update, so whatever moves below is moved by the direct calls
        // to Update.
        animator->set_enabled(false);
        Journal();
        for (int call = 1; call <= 4; ++call) {
            animator->Update(0.02f);
            EXPECT_FLOAT_EQ(Normalized(animator), c.perStep * static_cast<float>(call));
            EXPECT_EQ(Journal(), call == c.eventInCall ? Lines{"Hero.Say(hit)"} : Lines{}) << "call " << call;
        }
        Object::DestroyImmediate(animator->get_gameObject());
    }
}

// The two lists run in parallel: fired[i] holds the lines expected from steps[i], and an empty
// entry means that step crosses no event.
struct EventCase {
    const char* label;
    bool loop;
    std::vector<float> steps;
    std::vector<Lines> fired;  // per step
};

TEST_F(AnimatorTimeTest, EventsFireOncePerCrossingInTimeOrder) {
    // A 0.1 s clip with events at its start and at 0.045 s.
    const EventCase cases[] = {
        {"loop in small steps",
         true,
         {0.03f, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f},
         {{"Hero.Say(start)"},
          {"Hero.Say(mid)"},
          {},
          {"Hero.Say(start)"},
          {"Hero.Say(mid)"},
          {},
          {"Hero.Say(start)"}}},
        {"loop in one large step",
         true,
         {0.35f},
         {{"Hero.Say(start)", "Hero.Say(mid)", "Hero.Say(start)", "Hero.Say(mid)", "Hero.Say(start)",
           "Hero.Say(mid)", "Hero.Say(start)", "Hero.Say(mid)"}}},
        {"once through without a loop",
         false,
         {0.03f, 0.03f, 0.35f, 0.5f},
         {{"Hero.Say(start)"}, {"Hero.Say(mid)"}, {}, {}}},
        {"nothing but the entry at speed 0", true, {0.0f, 0.0f}, {{"Hero.Say(start)"}, {}}},
    };
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.label);
        Ref<AnimationClip> clip = MakeClip("cycle", 0.1f, c.loop);
        // Added in the wrong order on purpose of the check: the lines must still come out by time
        // and not by insertion.
        clip->AddEvent(Event(0.045f, "Say", "mid"));
        clip->AddEvent(Event(0.0f, "Say", "start"));
        Ref<Animator> animator = Playing(clip);
        Journal();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            animator->Update(c.steps[i]);
            EXPECT_EQ(Journal(), c.fired[i]) << "step " << i;
        }
        Object::DestroyImmediate(animator->get_gameObject());
    }
}

// The number of cycles whose events fire in one step is limited, since walking through 1e31 cycles
// would not finish. The limit is measured here and not written down as a number.
TEST_F(AnimatorTimeTest, AStepOverMoreCyclesThanCountedFiresTheLastOnesHoweverLong) {
    // The events of the cycles nearest a step's end fire, as many as for a step of a million cycles.
    const auto fired = [&](float length, float stateSpeed, float step) {
        Ref<AnimationClip> clip = MakeClip("flicker", length, true);
        clip->AddEvent(Event(length * 0.5f, "Step"));
        Ref<Animator> animator = Playing(clip, stateSpeed);
        Journal();
        animator->Update(step);
        const size_t count = Journal().size();
        Object::DestroyImmediate(animator->get_gameObject());
        return count;
    };
    // 100000 s in a 0.1 s clip make a million cycles. Fewer events than that show that the limit
    // applies, and more than none that the step is not simply dropped.
    const size_t counted = fired(0.1f, 1.0f, 1e5f);
    ASSERT_GT(counted, 0u);
    ASSERT_LT(counted, 1000000u);
    struct Case {
        const char* label;
        float length;
        float stateSpeed;
        float step;
    };
    const Case cases[] = {
        {"a step of 1e30 s", 0.1f, 1.0f, 1e30f},
        {"the largest step", 0.1f, 1.0f, std::numeric_limits<float>::max()},
        {"backwards", 0.1f, -1.0f, 1e30f},
        {"a clip of 1e-30 s", 1e-30f, 1.0f, 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const size_t count = fired(c.length, c.stateSpeed, c.step);
        // One more or less is accepted, as a step may begin or end within a cycle. The lower bound
        // adds to count so that nothing is subtracted from an unsigned value.
        EXPECT_LE(count, counted + 1);
        EXPECT_GE(count + 1, counted);
    }
}

TEST_F(AnimatorTimeTest, AStepMovesALoopAsFarAfterHundredsOfHoursAsAtTheStart) {
    // 150 hours in a 1 s loop; a float time alone would no longer move by a 0.02 s tick there.
    constexpr float kAged = 540000.0f;
    // Two ways to the same age: one huge step, and Play with a normalized time, which equals
    // seconds because the clip lasts 1 s.
    const struct {
        const char* label;
        void (*age)(Animator& animator);
    } ways[] = {
        {"stepped there", [](Animator& animator) { animator.Update(kAged); }},
        {"played there", [](Animator& animator) { animator.Play("Run", 0, kAged); }},
    };
    // 50 ticks from a tenth into the cycle, with the state the animator's position shows and the
    // events that fire.
    struct Run {
        float normalizedMoved = 0.0f;
        float position = 0.0f;
        Lines fired;
    };
    const auto fiftyTicks = [&](void (*age)(Animator&)) {
        Ref<AnimationClip> clip = MakeClip("cycle", 1.0f, true);
        // Maps the place in the cycle straight onto x, so the position reveals the phase without
        // going through the float normalized time.
        clip->SetCurve("#Transform.localPosition.x", AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f));
        clip->AddEvent(Event(0.5f, "Say", "half"));
        clip->AddEvent(Event(0.0f, "Say", "start"));
        Ref<Animator> animator = Playing(clip);
        // Enters the state first, so both aging ways start from a running state.
        animator->Update(0.0f);
        if (age != nullptr) {
            age(*animator);
        }
        // Moves a tenth into the cycle and, after Play, also applies the request. The read that
        // follows drops the events of the way here.
        animator->Update(0.1f);
        Journal();
        Run run;
        const float before = Normalized(animator);
        for (int tick = 0; tick < 50; ++tick) {
            animator->Update(0.02f);
        }
        run.normalizedMoved = Normalized(animator) - before;
        run.position = animator->get_transform()->get_localPosition().x;
        run.fired = Journal();
        Object::DestroyImmediate(animator->get_gameObject());
        return run;
    };
    const Run fresh = fiftyTicks(nullptr);
    EXPECT_NEAR(fresh.normalizedMoved, 1.0f, 1e-5f);
    // 50 ticks of 0.02 s lead from 0.1 to 1.1, past the half at 0.5 and the next start at 1.0.
    EXPECT_EQ(fresh.fired, (Lines{"Hero.Say(half)", "Hero.Say(start)"}));
    for (const auto& way : ways) {
        SCOPED_TRACE(way.label);
        const Run aged = fiftyTicks(way.age);
        // Compared exactly: the phase must not lose precision with the number of cycles behind it.
        EXPECT_EQ(aged.position, fresh.position);
        EXPECT_EQ(aged.fired, fresh.fired);
        // The float normalized time itself only resolves sixteenths of a cycle out there.
        EXPECT_NEAR(aged.normalizedMoved, fresh.normalizedMoved, 0.0625f);
    }
}

TEST_F(AnimatorTimeTest, SpeedZeroFreezesTimeAndEvents) {
    Ref<AnimationClip> clip = MakeClip("cycle", 0.1f, true);
    clip->AddEvent(Event(0.05f, "Say", "mid"));
    Ref<Animator> animator = Playing(clip);
    animator->Update(0.04f);
    animator->set_speed(0.0f);
    // These 0.1 s would cover a whole cycle at normal speed and so pass the event at 0.05.
    for (int i = 0; i < 5; ++i) {
        animator->Update(0.02f);
    }
    EXPECT_FLOAT_EQ(Normalized(animator), 0.4f);
    EXPECT_TRUE(Journal().empty());
    animator->set_speed(1.0f);
    // Time resumes at 0.04 and reaches 0.06, so the event is crossed now and has not been lost.
    animator->Update(0.02f);
    EXPECT_EQ(Journal(), Lines{"Hero.Say(mid)"});
}

TEST_F(AnimatorTimeTest, EnteringAStateFiresItsEventAtZeroWithinTheSameCall) {
    Ref<AnimationClip> idle = MakeClip("idle");
    Ref<AnimationClip> attack = MakeClip("attack", 0.4f);
    attack->AddEvent(Event(0.0f, "Say", "swing"));
    attack->AddEvent(Event(0.1f, "Say", "hit"));
    Ref<Animator> animator = MakeAnimator(ControllerBuilder()
                                              .Clip(idle)
                                              .Clip(attack)
                                              .Layer("Base")
                                              .State("Idle", "idle")
                                              .State("Attack", "attack")
                                              .Build());
    animator->Update(0.02f);
    animator->Play("Attack");
    // No time passes, yet the event at 0 fires because the state is entered there.
    animator->Update(0.0f);
    EXPECT_EQ(Journal(), Lines{"Hero.Say(swing)"});
    // Ends exactly on the event at 0.1, which belongs to this step. The one at 0 was the step's
    // starting point and does not fire twice.
    animator->Update(0.1f);
    EXPECT_EQ(Journal(), Lines{"Hero.Say(hit)"});
}

TEST_F(AnimatorTimeTest, PlayingALoopFromAWholeCycleFiresTheEventsOfTheCycleEnteredOnce) {
    // At a cycle boundary one cycle's end and the next one's start coincide. Playing forwards enters
    // the later cycle at its start, backwards the earlier one at its end; the float times must agree
    // with that however they round.
    struct Direction {
        const char* label;
        float stateSpeed;
        float step;
        const char* fired;
    };
    // The backward step of 0.001 s is shorter than the shortest clip of 0.01 s, so it cannot get
    // from the cycle's end to its start event. Forwards, a step of zero is enough.
    for (const Direction& d : {Direction{"forwards", 1.0f, 0.0f, "Hero.Say(start)"},
                               Direction{"backwards", -1.0f, 0.001f, "Hero.Say(end)"}}) {
        for (int hundredths = 1; hundredths <= 10; ++hundredths) {
            const float length = static_cast<float>(hundredths) * 0.01f;
            for (int cycles = 1; cycles <= 20; ++cycles) {
                SCOPED_TRACE(std::string(d.label) + ", length " + std::to_string(length) + ", cycle " +
                             std::to_string(cycles));
                Ref<AnimationClip> clip = MakeClip("cycle", length, true);
                clip->AddEvent(Event(0.0f, "Say", "start"));
                clip->AddEvent(Event(length, "Say", "end"));
                // Idle comes first and is the start state, so Play really enters Run at the given
                // cycle instead of moving a state that is already playing.
                Ref<Animator> animator = MakeAnimator(ControllerBuilder()
                                                          .Clip(clip)
                                                          .Layer("Base")
                                                          .State("Idle")
                                                          .State("Run", "cycle", d.stateSpeed)
                                                          .Build());
                animator->Update(0.0f);
                animator->Play("Run", 0, static_cast<float>(cycles));
                animator->Update(d.step);
                EXPECT_EQ(Journal(), Lines{d.fired});
                Object::DestroyImmediate(animator->get_gameObject());
            }
        }
    }
}

TEST_F(AnimatorTimeTest, PlayingBackwardsFiresCrossedEventsInReverse) {
    Ref<AnimationClip> clip = MakeClip("rewind", 1.0f);
    clip->AddEvent(Event(0.2f, "Say", "a"));
    clip->AddEvent(Event(0.4f, "Say", "b"));
    Ref<Animator> animator = Playing(clip, -1.0f);
    // Starts at 0.5, since a state running backwards from 0 would leave the clip at once. The step
    // of 0.4 s then passes 0.4 before 0.2 and ends at 0.1.
    animator->Play("Run", 0, 0.5f);
    animator->Update(0.0f);
    animator->Update(0.4f);
    EXPECT_EQ(Journal(), (Lines{"Hero.Say(b)", "Hero.Say(a)"}));
    EXPECT_FLOAT_EQ(Normalized(animator), 0.1f);
}

TEST_F(AnimatorTimeTest, AThrowingReceiverIsLoggedAndTheAnimatorGoesOn) {
    Ref<AnimationClip> clip = MakeClip("clip");
    clip->AddEvent(Event(0.01f, "Fail"));
    clip->AddEvent(Event(0.02f, "Say", "after"));
    Ref<Animator> animator = Playing(clip);
    animator->Update(0.03f);
    // Both events lie within one step. The receiver notes the call before it throws, and the
    // second event still follows.
    EXPECT_EQ(Journal(), (Lines{"Hero.Fail", "Hero.Say(after)"}));
    EXPECT_FLOAT_EQ(Normalized(animator), 0.03f);
    const std::vector<testkit::LoggedLine> log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, EngineLogKind::Exception);
    EXPECT_EQ(log[0].text, "EventReceiver::Fail: InvalidOperationError: the event failed (on 'Hero')");
}

TEST_F(AnimatorTimeTest, EventsReachDisabledReceiversAndMissingOnesAreErrorsOnlyWhenRequired) {
    Ref<AnimationClip> clip = MakeClip("clip");
    clip->AddEvent(Event(0.01f, "Step"));
    AnimationEvent optional = Event(0.02f, "Nobody");
    // Just this event allows a missing receiver. The later one with the same name keeps the
    // default and accounts for the single error expected below.
    optional.messageOptions = SendMessageOptions::DontRequireReceiver;
    clip->AddEvent(optional);
    clip->AddEvent(Event(0.03f, "Nobody"));
    Ref<Animator> animator = Playing(clip);
    // Disabling the receiver does not keep events from it: Step still arrives.
    animator->get_gameObject()->GetComponent<testkit::EventReceiver>()->set_enabled(false);
    animator->Update(0.05f);
    EXPECT_EQ(Journal(), Lines{"Hero.Step"});
    const std::vector<testkit::LoggedLine> log = TakeLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, EngineLogKind::Error);
    EXPECT_NE(log[0].text.find("'Nobody'"), std::string::npos);
}

TEST_F(AnimatorTimeTest, NormalizedTimePassesOneAndLengthFollowsTheStateSpeed) {
    struct LengthCase {
        float stateSpeed;
        bool loop;
        float length;
        float normalizedAfterOneAndAHalfSeconds;
    };
    // Length is the clip's 1 s divided by the size of the state speed, so -2 gives 0.5 and 0 gives
    // infinity. The step of 0.5 s at animator speed 3 makes 1.5 s, times the state speed: 3 at
    // speed 2, 0.75 at 0.5.
    const LengthCase cases[] = {
        {1.0f, true, 1.0f, 1.5f},  {1.0f, false, 1.0f, 1.5f},     {2.0f, true, 0.5f, 3.0f},
        {0.5f, true, 2.0f, 0.75f}, {0.0f, true, kInfinity, 0.0f}, {-2.0f, true, 0.5f, -3.0f},
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE("state speed " + std::to_string(c.stateSpeed) + (c.loop ? ", loop" : ""));
        Ref<Animator> animator = Playing(MakeClip("run", 1.0f, c.loop), c.stateSpeed);
        animator->set_speed(3.0f);  // not part of the length
        animator->Update(0.5f);
        const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
        EXPECT_EQ(info.length, c.length);
        EXPECT_EQ(info.loop, c.loop);
        EXPECT_FLOAT_EQ(info.normalizedTime, c.normalizedAfterOneAndAHalfSeconds);
        Object::DestroyImmediate(animator->get_gameObject());
    }
}

// Fixed values guard the hash itself. The entry with bytes above 0x7F would fail if a signed char
// were widened with its sign before it is mixed in.
TEST_F(AnimatorTimeTest, HashesAreFnv1aOfTheUtf8Bytes) {
    const std::pair<const char*, uint32_t> golden[] = {
        {"", 0x811C9DC5u},
        {"a", 0xE40C292Cu},
        {"foobar", 0xBF9CF968u},
        {"Idle", 0x45AA17B3u},
        {"Base.Idle", 0x419AF9B4u},
        {"Base.HitLight", 0xE15987FDu},
        {"\xE6\x94\xBB\xE6\x92\x83", 0xC8E315CDu},
    };
    for (const auto& [text, hash] : golden) {
        // The cast keeps the bits, so hashes from 0x80000000 up are negative as int32_t.
        EXPECT_EQ(Animator::StringToHash(text), static_cast<int32_t>(hash)) << text;
    }
    Ref<Animator> animator = MakeAnimator(
        ControllerBuilder().Layer("Base").State("Idle", "", 1.0f, "Calm").State("HitLight").Build());
    const AnimatorStateInfo info = animator->GetCurrentAnimatorStateInfo(0);
    // The full path joins layer and state name with a dot, the short hash covers the state name
    // alone, and IsName accepts either form. The info is already valid before the first update.
    EXPECT_EQ(info.fullPathHash, static_cast<int32_t>(0x419AF9B4u));
    EXPECT_EQ(info.shortNameHash, static_cast<int32_t>(0x45AA17B3u));
    EXPECT_TRUE(info.IsName("Idle"));
    EXPECT_TRUE(info.IsName("Base.Idle"));
    EXPECT_FALSE(info.IsName("HitLight"));
    EXPECT_TRUE(info.IsTag("Calm"));
    EXPECT_FALSE(info.IsTag(""));
}

}  // namespace
}  // namespace engine
