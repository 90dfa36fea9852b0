// The clock: registration timing, key order, the two action phases, the online gate, failures that must
// not stop a tick, reset and state text, conversions and the tick waits.
#include "game/core/TickScheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/runtime/Routine.h"
#include "game/characters/Character.h"
#include "game/core/FixedMath.h"
#include "game/core/GameRoot.h"
#include "game/core/WaitForNextTick.h"
#include "game/core/WaitForTicks.h"
#include "game/online/NetSessionManager.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::Ref;

// Each test drives the clock of a freshly loaded core scene. The handlers and actions made here
// append to one list, `calls`, and a test compares that list with the order it expects.
class TickSchedulerTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        // The paired-registration test calls SetUp again after RestartWorld. The flag lets the
        // base set-up run once, while the scene and the clock are fetched anew on every call.
        if (!started) {
            WorldTest::SetUp();
            started = true;
        }
        scene = testkit::LoadCoreScene(world());
        clock = scene.clock;
        TakeLog();
    }

    /// A handler that records "<name>@<tick>".
    TickHandler Recorder(const std::string& name) {
        // The tick is read when the handler runs, not when it is made: a recorder made at tick 0
        // and called at tick 1 writes "late@1". The name is copied, but the fixture is held by
        // pointer, so a delegate must not be called after its test.
        return engine::MakeDelegate<void(float)>(
            [this, name](float) { calls.push_back(name + "@" + std::to_string(clock->get_CurrentTick())); });
    }
    // Records the name before running `then`, so an action that throws still shows in the list. An
    // empty `then` is skipped, since calling an empty std::function throws.
    TickAction Action(const std::string& name, std::function<void()> then = {}) {
        return engine::MakeDelegate<void()>([this, name, then] {
            calls.push_back(name);
            if (then) {
                then();
            }
        });
    }
    // The swap empties `calls` while handing it over, so each check sees just what ran since the
    // previous Take.
    std::vector<std::string> Take() {
        std::vector<std::string> taken;
        taken.swap(calls);
        return taken;
    }

    testkit::CoreScene scene;
    Ref<TickScheduler> clock;
    std::vector<std::string> calls;
    bool started = false;
};

using Calls = std::vector<std::string>;

// The key decides across keys and the time of registration within one: b1 is registered first yet
// runs after a1, and stays ahead of b2.
TEST_F(TickSchedulerTest, HandlersRunInKeyOrderThenRegistrationOrderWithinAKey) {
    clock->Register("b", Recorder("b1"));
    clock->Register("a", Recorder("a1"));
    clock->Register("b", Recorder("b2"));
    clock->Register("B", Recorder("B"));  // ordinal: capitals before lower case
    clock->Tick();
    // 'B' is 66 and 'a' is 97, so an ordinal compare puts B first; a compare that ignored case
    // would put it among the b handlers.
    EXPECT_EQ(Take(), (Calls{"B@0", "a1@0", "b1@0", "b2@0"}));
    // The handlers saw 0, so the counter moves on after they have run.
    EXPECT_EQ(clock->get_CurrentTick(), 1);
}

TEST_F(TickSchedulerTest, RegistrationChangesTakeEffectByWhenTheyWereQueued) {
    const TickHandler late = Recorder("late");
    const TickHandler fromAction = Recorder("fromAction");
    const TickHandler victim = Recorder("victim");
    // Both entries are in place before the first tick, and "a" sorts before "z", so the handler
    // under "a" can remove the victim before its turn comes.
    clock->Register("z", victim);
    clock->Register("a", engine::MakeDelegate<void(float)>([&](float) {
                        calls.push_back("a");
                        clock->Unregister("z",
                                          victim);  // an earlier handler removes a later one: skipped at once
                        clock->Register("m", late);  // registered by a handler: from the next tick on
                    }));
    // Actions run before the queued registrations are taken in, so `fromAction` joins the same
    // tick whose action registered it and shows as @0.
    clock->RunNextTick("k", Action("action", [&] { clock->Register("n", fromAction); }));
    clock->Tick();
    EXPECT_EQ(Take(), (Calls{"action", "a", "fromAction@0"}));
    clock->Tick();
    // The handler under "a" registers `late` again during this tick. That second entry counts from
    // the tick after, so `late` shows once here.
    EXPECT_EQ(Take(), (Calls{"a", "late@1", "fromAction@1"}));
}

TEST_F(TickSchedulerTest, RegisterAndUnregisterPairsBeforeATick) {
    struct Case {
        const char* name;
        // Queues changes on the clock with two handlers, recorded as "h" and "other". A case may
        // tick the clock itself to have its first changes applied; `expected` then covers that
        // tick as well as the final one.
        std::function<void(TickScheduler&, const TickHandler&, const TickHandler&)> queue;
        Calls expected;
    };
    const std::vector<Case> cases = {
        {"register then unregister: never called",
         [](TickScheduler& c, const TickHandler& h, const TickHandler& other) {
             c.Register("other", other);
             c.Register("k", h);
             // Changes are applied in the order they were queued, so this pair cancels out;
             // `other` shows that the tick did run.
             c.Unregister("k", h);
         },
         {"other@0"}},
        {"unregister then register: stays, moved to the end of its key",
         [](TickScheduler& c, const TickHandler& h, const TickHandler& other) {
             c.Register("k", h);
             c.Register("k", other);
             // This tick puts both handlers in place with h first. Removing h and adding it again
             // then puts it behind `other`, so the order turns from h, other at tick 0 to other, h
             // at tick 1.
             c.Tick();
             c.Unregister("k", h);
             c.Register("k", h);
         },
         {"h@0", "other@0", "other@1", "h@1"}},
        {"unregistering under an unknown key or an absent handler changes nothing",
         [](TickScheduler& c, const TickHandler& h, const TickHandler& other) {
             c.Register("k", other);
             c.Tick();
             // Neither an unknown key nor a known key with a handler that was not registered there
             // may throw or disturb `other`.
             c.Unregister("unknown", other);
             c.Unregister("k", h);
         },
         {"other@0", "other@1"}},
        {"registered twice: called twice",
         [](TickScheduler& c, const TickHandler& h, const TickHandler&) {
             c.Register("k", h);
             // Registrations are not merged: the same handler under the same key holds two entries
             // and is called for each.
             c.Register("k", h);
         },
         {"h@0", "h@0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        const TickHandler h = Recorder("h");
        const TickHandler other = Recorder("other");
        c.queue(*clock, h, other);
        clock->Tick();
        EXPECT_EQ(Take(), c.expected);
        // Registrations and the counter live in the clock, so each case needs a new world.
        // Otherwise the second case would still call the first one's handlers and would not start
        // at tick 0.
        RestartWorld();
        SetUp();
    }
}

// The phase outranks the key: the late action under "a" is queued first and still runs after the
// first-phase action under "z". Keys order the actions within a phase, and handlers follow both
// phases.
TEST_F(TickSchedulerTest, FirstPhaseActionsRunBeforeSecondPhaseOnesAndNewOnesWaitForTheNextTick) {
    clock->RunNextTickLate("a", Action("late a"));
    // This queues under "a" while the first phase is running. The new action must wait for the
    // next tick, so queued work cannot lengthen the phase in progress.
    clock->RunNextTick("z", Action("first z", [&] { clock->RunNextTick("a", Action("queued by z")); }));
    clock->RunNextTick("b", Action("first b"));
    // An action that queues under its own key must neither run again in this tick nor lose the new
    // entry when its own is cleared.
    clock->RunNextTickLate(
        "c", Action("late c", [&] { clock->RunNextTickLate("c", Action("queued by late c")); }));
    clock->Register("h", Recorder("handler"));
    clock->Tick();
    EXPECT_EQ(Take(), (Calls{"first b", "first z", "late a", "late c", "handler@0"}));
    clock->Tick();
    EXPECT_EQ(Take(), (Calls{"queued by z", "queued by late c", "handler@1"}));
    // Actions run once, so the third tick calls the handler alone.
    clock->Tick();
    EXPECT_EQ(Take(), (Calls{"handler@2"}));
}

// A throw ends its own action or handler and nothing more: the next key still runs and the counter
// still advances.
TEST_F(TickSchedulerTest, ThrowingActionsAndHandlersAreLoggedOncePerKeyAndDoNotStopTheTick) {
    int thrown = 0;
    // `thrown` rises before the throw, so it counts how often the action was started.
    clock->RunNextTick("bad action", Action("bad", [&] {
                           ++thrown;
                           throw engine::InvalidOperationError("action broke");
                       }));
    clock->RunNextTick("good action", Action("good"));
    clock->Register("a bad handler", engine::MakeDelegate<void(float)>(
                                         [](float) { throw engine::ArgumentError("handler broke"); }));
    clock->Register("b good handler", Recorder("after"));
    clock->Tick();
    // The throwing handler stays registered and is called again here, yet its key is expected in
    // the log once over both ticks.
    clock->Tick();
    EXPECT_EQ(Take(), (Calls{"bad", "good", "after@0", "after@1"}));
    EXPECT_EQ(thrown, 1);  // taken out of its table before it ran
    EXPECT_EQ(clock->get_CurrentTick(), 2);
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Exception,
                                       "action broke (on 'Clock') for key 'bad action'"),
              1);
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Exception, "for key 'a bad handler'"), 1);
}

// In a session, tick N may run when N is not above frameLimit. With the counter at 0, a limit of
// -1 holds the clock and a limit of 0 lets one tick through.
TEST_F(TickSchedulerTest, TheOnlineGateHoldsTheClockAtTheSessionsFrameLimit) {
    NetSessionManager& session = *NetSessionManager::Instance;
    session.inSession = true;
    clock->Register("h", Recorder("h"));
    // Queued ahead of the tick that is held: the clock must keep the action and run it once the
    // limit allows, not drop it.
    clock->RunNextTick("a", Action("action"));

    session.frameLimit = -1;  // one below the current tick
    clock->Tick();
    EXPECT_EQ(clock->get_CurrentTick(), 0);
    EXPECT_TRUE(Take().empty());

    world().RunFrame(0.02, 3);  // the fixed step leaves a session's clock alone
    EXPECT_EQ(clock->get_CurrentTick(), 0);

    session.frameLimit = 0;  // equal to the current tick
    clock->Tick();
    EXPECT_EQ(Take(), (Calls{"action", "h@0"}));
    EXPECT_EQ(clock->get_CurrentTick(), 1);

    session.inSession = false;
    // With the session over and the gate off, the fixed step drives the clock again: 1 plus two
    // steps gives 3.
    clock->networkGate = false;
    world().RunFrame(0.02, 2);
    EXPECT_EQ(clock->get_CurrentTick(), 3);
}

// `paused` is obeyed by the fixed step and not by Tick: three steps leave the counter at 0, a
// direct call makes it 1, and two steps after the pause make it 3.
TEST_F(TickSchedulerTest, PausedStopsTheFixedStepButNotADirectTick) {
    clock->paused = true;
    world().RunFrame(0.02, 3);
    EXPECT_EQ(clock->get_CurrentTick(), 0);
    clock->Tick();
    EXPECT_EQ(clock->get_CurrentTick(), 1);
    clock->paused = false;
    world().RunFrame(0.02, 2);
    EXPECT_EQ(clock->get_CurrentTick(), 3);
}

TEST_F(TickSchedulerTest, ResetRestartsTheCounterTheStateTextAndTheGenerator) {
    const Ref<engine::GameObject> hero = engine::GameObject::Create("Hero");
    hero->get_transform()->SetParent(scene.root->get_transform());
    const Ref<Character> character = hero->AddComponent<Character>();
    // 1.125 is held exactly by a float, so this pins how a tie at two decimals is written: 1.12,
    // not 1.13.
    character->SetPosition(1.125f, -2.0f, 0.0f);
    character->set_enabled(false);  // listed in the state text, not moving
    // A draw before the reset, so that the count of 0 below is the work of Reset.
    FixedMath::RandomInt(0, 10);

    clock->Reset(100, 42);
    EXPECT_EQ(clock->get_CurrentTick(), 100);
    EXPECT_EQ(clock->BuildStateText(), "");
    EXPECT_EQ(FixedMath::get_randomIntCalls(), 0);

    // One range draw and two integer draws give "1/2". The counts differ, so swapping them in the
    // text would show.
    clock->RunNextTick("draw", Action("draw", [] {
                           FixedMath::RandomInt(0, 100);
                           FixedMath::RandomRange(0.0f, 1.0f);
                           FixedMath::RandomInt(0, 100);
                       }));
    clock->Tick();
    EXPECT_EQ(clock->get_CurrentTick(), 101);
    EXPECT_EQ(clock->BuildStateText(), "1.12,-2.00\n1/2");

    hero->get_transform()->set_position({5.0f, 5.0f, 0.0f});
    EXPECT_EQ(clock->BuildStateText(), "1.12,-2.00\n1/2");  // built once per tick
}

TEST_F(TickSchedulerTest, ConversionsTruncateTowardZero) {
    struct Case {
        float seconds;
        int32_t ticks;
    };
    // 0.2 s must come out as 10: a quotient a hair below it would be cut to 9.
    for (const Case& c : {Case{0.05f, 2}, Case{0.039f, 1}, Case{0.019f, 0}, Case{-0.05f, -2}, Case{0.5f, 25},
                          Case{0.15f, 7}, Case{0.2f, 10}}) {
        EXPECT_EQ(clock->SecondsToTicks(c.seconds), c.ticks) << c.seconds;
    }
    // 0.05 s is 2.5 ticks but a whole 2500 fixed ticks, so the finer unit keeps the half tick that
    // SecondsToTicks drops.
    EXPECT_EQ(clock->SecondsToFixedTicks(0.05f), 2500);
    EXPECT_EQ(clock->SecondsToFixedTicks(1.0f), 50000);
    EXPECT_EQ(clock->SecondsToFixedTicks(15.0f), 750000);
    EXPECT_FLOAT_EQ(clock->TicksToSeconds(50), 1.0f);
    EXPECT_FLOAT_EQ(clock->FixedTicksToSeconds(2500), 0.05f);
}

// `log` is taken by reference and used after the wait, so the caller's vector must outlive the
// routine. `ticks` matters just when `next` is false.
engine::Routine WaitThen(std::vector<std::string>& log, bool next, int32_t ticks) {
    if (next) {
        co_yield WaitForNextTick();
    } else {
        co_yield WaitForTicks(ticks);
    }
    log.push_back("resumed at " + std::to_string(TickScheduler::Instance->get_CurrentTick()));
}

TEST_F(TickSchedulerTest, TickWaitsResumeOnceTheCounterReachesTheirTarget) {
    std::vector<std::string> log;
    // Nothing ticks between this call and the check, so the routine must have run to its end
    // inside StartCoroutine.
    clock->StartCoroutine(WaitThen(log, false, 0));
    EXPECT_EQ(log, (std::vector<std::string>{"resumed at 0"}));  // a wait of 0 ticks does not wait

    log.clear();
    for (int i = 0; i < 7; ++i) {
        clock->Tick();
    }
    clock->StartCoroutine(WaitThen(log, true, 0));  // made at tick 7
    // A frame without fixed steps leaves the counter at 7, below the target of 8, so the routine
    // must stay suspended.
    world().RunFrame(0.02, 0);
    EXPECT_TRUE(log.empty());
    // The target of 8 is reached on the first of the three steps, but the routine reads 7 + 3 =
    // 10.
    world().RunFrame(0.02, 3);  // several ticks in one frame: one resume after all of them
    EXPECT_EQ(log, (std::vector<std::string>{"resumed at 10"}));
}

TEST_F(TickSchedulerTest, InvokeNextTickAndStartCoroutineOnRunOnTheirOwner) {
    const Ref<engine::GameObject> owner = engine::GameObject::Create("Owner");
    const Ref<testkit::JournalBehaviour> behaviour = owner->AddComponent<testkit::JournalBehaviour>();
    const engine::Routine routine = TickScheduler::InvokeNextTick(Action("invoked"));
    clock->StartCoroutineOn(routine, behaviour);
    // Tick moves the counter to the routine's target. The frame with no fixed steps then lets
    // waiting routines resume without moving the counter again.
    clock->Tick();
    world().RunFrame(0.02, 0);
    EXPECT_EQ(Take(), (Calls{"invoked"}));

    const engine::Routine stopped = TickScheduler::InvokeNextTick(Action("never"));
    clock->StartCoroutineOn(stopped, behaviour);
    // The routine value used to start it also stops it, after which the same tick and frame that
    // ran the first action run nothing.
    clock->StopCoroutineOn(stopped);
    clock->Tick();
    world().RunFrame(0.02, 0);
    EXPECT_TRUE(Take().empty());
}

}  // namespace
}  // namespace game
