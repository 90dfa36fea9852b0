// The behaviour controller: selection on the decision timer, orders, targets and bad definitions and
// orders.
#include "game/characters/ai/BehaviourController.h"

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/Transform.h"
#include "game/characters/Vitals.h"
#include "game/characters/ai/BehaviourType.h"
#include "game/core/CommonUtils.h"
#include "game/core/FixedMath.h"
#include "game/core/SlowMotionController.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelScriptRunner.h"
#include "tests/game/characters/ai/UnitTest.h"

namespace game {
namespace {

using engine::Ref;

// Runs a unit's behaviour controller tick by tick and checks which behaviour it picks, when it
// picks and whom it targets. Probe behaviours with preset answers count how often they are asked,
// started, ticked and stopped, so that the selection can be followed call by call. Queued orders
// take the place of the unit's own behaviours while they last, and the head order's target name
// also steers the target search. Definitions and settings are filled in while the scene is built,
// because the behaviours are created from them when the controller awakes.
class BehaviourControllerTest : public UnitTest {};

// Each case runs one tick. A finished current behaviour is stopped first; then, if the interval
// has passed and the current one may be interrupted, the list is scanned from its end and the
// first startable behaviour wins.
TEST_F(BehaviourControllerTest, SelectionTable) {
    struct Probe {
        bool startable;
        bool interruptible;
        bool finished;
    };
    struct Case {
        const char* name;
        std::vector<Probe> probes;
        // An index into the unit's behaviours, with -1 for none.
        int32_t current;
        float interval;
        int32_t currentAfter;
        // One number for each probe, in the order of `probes`.
        std::vector<int32_t> asked, starts, stops;
        // In thousandths of a tick: one tick at normal speed adds 1000, and reaching the interval
        // sets it back to 0. An interval of 0.1 s is 5 ticks, or 5000, so one tick leaves 1000 and
        // selects nothing.
        int32_t accumulatorAfter;
    };
    const Case cases[] = {
        {"interval 0 selects with nothing current", {{true, true, false}}, -1, 0.0f, 0, {1}, {1}, {0}, 0},
        {"a later startable replaces an interruptible current one",
         {{true, true, false}, {true, true, false}},
         0,
         0.0f,
         1,
         {0, 1},
         {0, 1},
         {1, 0},
         0},
        {"the scan stops at the last startable; earlier ones are not asked",
         {{true, true, false}, {true, true, false}, {false, true, false}},
         -1,
         0.0f,
         1,
         {0, 1, 1},
         {0, 1, 0},
         {0, 0, 0},
         0},
        {"a non-interruptible current one resets the timer without a selection",
         {{true, false, false}, {true, true, false}},
         0,
         0.0f,
         0,
         {0, 0},
         {0, 0},
         {0, 0},
         0},
        {"a winner equal to the current one is not restarted",
         {{true, true, false}},
         0,
         0.0f,
         0,
         {1},
         {0},
         {0},
         0},
        {"nothing startable stops the current one", {{false, true, false}}, 0, 0.0f, -1, {1}, {0}, {1}, 0},
        {"a finished current one stops, then the selection runs",
         {{true, true, true}},
         0,
         0.0f,
         0,
         {1},
         {1},
         {1},
         0},
        {"before the interval nothing is selected",
         {{true, true, false}, {true, true, false}},
         0,
         0.1f,
         0,
         {0, 0},
         {0, 0},
         {0, 0},
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case keeps counters, random draws and log lines of one case out
        // of the next.
        RestartWorld();
        Prepare();
        Build();
        grunt->decisionInterval = c.interval;
        std::vector<ProbeBehaviour*> probes;
        for (const Probe& p : c.probes) {
            ProbeBehaviour& probe = AddProbe(*grunt, p.startable, p.interruptible);
            probe.finished = p.finished;
            probes.push_back(&probe);
        }
        // Written directly, without a Start, so the probes count only the starts and stops that
        // the tick itself causes.
        grunt->currentIndex = c.current;
        grunt->decisionAccumulator = 0;
        Tick();
        EXPECT_EQ(grunt->currentIndex, c.currentAfter);
        EXPECT_EQ(grunt->decisionAccumulator, c.accumulatorAfter);
        for (size_t i = 0; i < probes.size(); ++i) {
            EXPECT_EQ(probes[i]->asked, c.asked[i]) << "probe " << i;
            EXPECT_EQ(probes[i]->starts, c.starts[i]) << "probe " << i;
            EXPECT_EQ(probes[i]->stops, c.stops[i]) << "probe " << i;
        }
    }
}

// Slow motion stretches the time between decisions, while the two target counters go on counting
// plain ticks.
TEST_F(BehaviourControllerTest, SlowMotionScalesTheDecisionTimerButNotTheTargetChecks) {
    Build();
    grunt->decisionInterval = 0.06f;  // 3000 thousandths
    ProbeBehaviour& probe = AddProbe(*grunt, true);
    // At half speed a tick adds 500 instead of 1000, so the 3000 of the interval are reached on
    // the sixth tick. That tick selects the probe and clears the accumulator.
    scene.root->GetComponent<SlowMotionController>()->Push(10.0f, 0.5f);
    std::vector<int32_t> accumulators;
    for (int32_t i = 0; i < 6; ++i) {
        Tick();
        accumulators.push_back(grunt->decisionAccumulator);
    }
    EXPECT_EQ(accumulators, (std::vector<int32_t>{500, 1000, 1500, 2000, 2500, 0}));
    EXPECT_EQ(probe.starts, 1);
    EXPECT_EQ(grunt->retargetCounter, 6);
    EXPECT_EQ(grunt->forcedRetargetCounter, 6);
}

// Asking a behaviour whether it can start may use up a random draw, so the scan must end at the
// winner. If it went on, the random sequence would depend on behaviours that had no chance to win.
TEST_F(BehaviourControllerTest, EarlierBehavioursDrawNothing) {
    // Approach (player in range, chance 1) before and after the always-startable idle.
    for (const bool approachLast : {false, true}) {
        SCOPED_TRACE(approachLast ? "approach last" : "idle last");
        RestartWorld();
        Prepare();
        Build([approachLast](const testkit::ObjectTree& t) {
            BehaviourController& unit = *t["Grunt"]->GetComponent<BehaviourController>();
            unit.definitions = {{kIdle, ""}, {kApproach, "approach"}};
            if (!approachLast) {
                std::swap(unit.definitions[0], unit.definitions[1]);
            }
        });
        Tick();  // one selection at interval 0
        const int32_t before = FixedMath::get_randomIntCalls();
        // Clears the current behaviour, so the selection below starts from nothing in both orders.
        grunt->currentIndex = -1;
        grunt->SelectBehaviour(true);
        // Approach in last place is asked first and makes its one chance draw. With idle last,
        // idle wins before approach is reached, so nothing is drawn.
        EXPECT_EQ(FixedMath::get_randomIntCalls() - before, approachLast ? 1 : 0);
        EXPECT_EQ(grunt->currentIndex, 1);
    }
}

TEST_F(BehaviourControllerTest, DeadUnitAdvancesNothing) {
    Build();
    ProbeBehaviour& probe = AddProbe(*grunt, true);
    Tick(3);
    ASSERT_EQ(grunt->currentIndex, 0);
    const int32_t ticks = probe.ticks;
    scene.tree["Grunt"]->GetComponent<Character>()->dead = true;
    // Without the death, 3 + 30 ticks would have passed the target check at 25. The counters stay
    // at 3 and the target stays empty, so the tick ends before any of that work.
    Tick(30);
    EXPECT_EQ(probe.ticks, ticks);
    EXPECT_EQ(grunt->retargetCounter, 3);
    EXPECT_EQ(grunt->forcedRetargetCounter, 3);
    EXPECT_EQ(grunt->decisionAccumulator, 0);
    EXPECT_FALSE(grunt->get_Target());
}

TEST_F(BehaviourControllerTest, OrdersRunOneAfterTheOtherBeforeTheOwnBehaviours) {
    Build();
    ProbeBehaviour& own = AddProbe(*grunt, true);
    // Gives the unit a running behaviour of its own first, asked and started once; the counts
    // further down are measured against this.
    Tick();
    ASSERT_EQ(own.starts, 1);

    // Into the empty queue an order starts at once: an alert without an overridden clip alerts at once.
    grunt->AddOrderArgs(kAlert, "alert", SharedNames::kPlayerTag);
    EXPECT_TRUE(grunt->alerted);
    // Taken back so that the alert order at the head is unfinished again and the next order has to
    // queue behind it.
    grunt->alerted = false;
    // A second one only waits; its behaviour is built now (idle: it lets the guard regenerate on start).
    const Ref<Vitals> vitals = scene.tree["Grunt"]->GetComponent<Vitals>();
    grunt->AddOrderArgs(kIdle, "", "");
    ASSERT_EQ(grunt->orders.size(), 2u);
    EXPECT_TRUE(grunt->orders.back().behaviour);
    // Still off, which shows that the waiting idle order has been created but not started.
    EXPECT_FALSE(vitals->GuardRegenEnabled);
    EXPECT_EQ(own.stops, 0);

    // The alert order is unfinished until the unit is alerted; then it hands over within the tick.
    Tick(2);
    EXPECT_EQ(grunt->orders.size(), 2u);
    grunt->alerted = true;
    Tick();
    ASSERT_EQ(grunt->orders.size(), 1u);
    // Finishing the alert order removes it and starts the idle order in the same tick, so no tick
    // passes without a running order.
    EXPECT_TRUE(vitals->GuardRegenEnabled);
    // Meanwhile the own behaviour was neither ticked, asked nor stopped.
    EXPECT_EQ(own.ticks, 0);
    EXPECT_EQ(own.asked, 1);
    EXPECT_EQ(own.stops, 0);
    EXPECT_EQ(grunt->currentIndex, 0);

    // Clearing stops the head only; the own behaviour resumes on the next tick.
    grunt->ClearOrders();
    EXPECT_TRUE(grunt->orders.empty());
    // The own behaviour remained current under the orders, so the next tick simply ticks it again.
    Tick();
    EXPECT_EQ(own.ticks, 1);
}

// The head order must be stopped and the waiting one dropped, not started in its place.
TEST_F(BehaviourControllerTest, ClearingStopsARunningOrder) {
    gruntParts.alertSeconds = 0.5f;  // the order's alert sequence takes a while
    Build();
    grunt->AddOrderArgs(kAlert, "alert", "");
    grunt->AddOrderArgs(kAlert, "alert", "");
    Tick(10);
    ASSERT_FALSE(grunt->alerted);
    grunt->ClearOrders();
    // An alert sequence takes 0.5 s, or 25 ticks. The 15 left of the first and the 25 of the
    // second would both fit into 60 ticks, so either one surviving the clear would set alerted.
    Tick(60);
    EXPECT_FALSE(grunt->alerted);
}

TEST_F(BehaviourControllerTest, TargetsAreCheckedEveryHalfSecondAndReplacedEveryEight) {
    Build([](const testkit::ObjectTree& t) { testkit::AddUnit(t, "Buddy", {.tag = SharedNames::kAllyTag}); },
          testkit::CharacterLayout("Buddy"));
    // Farther away than Hero, who stands 3 units off, so the first search settles on Hero.
    scene.tree["Buddy"]->get_transform()->set_position({-5.0f, 0.0f, 0.0f});
    Tick(24);
    // The first check comes on tick 25, so a new unit spends its first 24 ticks without a target.
    EXPECT_FALSE(grunt->get_Target());
    Tick();
    EXPECT_EQ(grunt->get_Target(), scene.tree["Hero"]);

    // An inactive target is replaced at the next check, not before.
    scene.tree["Hero"]->SetActive(false);
    Tick(24);
    EXPECT_EQ(grunt->get_Target(), scene.tree["Hero"]);
    // This is tick 50, the second check. The inactive Hero is passed over and Buddy is what
    // remains.
    Tick();
    EXPECT_EQ(grunt->get_Target(), scene.tree["Buddy"]);

    // An active one stays, even with an order naming another, until the forced re-acquisition at 8 s
    // (400 ticks), which then follows the order's target name.
    scene.tree["Hero"]->SetActive(true);
    grunt->AddOrderArgs(kIdle, "", SharedNames::kPlayerTag);
    Tick(349);  // tick 399
    EXPECT_EQ(grunt->get_Target(), scene.tree["Buddy"]);
    // On tick 400 the target is looked up anew even though Buddy is still valid, and now the
    // order's name leads to Hero.
    Tick();
    EXPECT_EQ(grunt->get_Target(), scene.tree["Hero"]);
}

TEST_F(BehaviourControllerTest, TargetSearch) {
    // Hero (player, under the root) and Buddy (ally, under the stage) 3 units away on either side; Rival
    // (enemy) and a dead ally nearer.
    Build(
        [](const testkit::ObjectTree& t) {
            testkit::AddUnit(t, "Buddy", {.tag = SharedNames::kAllyTag});
            testkit::AddUnit(t, "Ghost", {.tag = SharedNames::kAllyTag});
            testkit::AddUnit(t, "Rival");
            t.Add<LevelScriptRunner>("Script");
        },
        testkit::CharacterLayout("Buddy") + " " + testkit::CharacterLayout("Ghost") + " " +
            testkit::CharacterLayout("Rival"),
        "Script");
    scene.tree["Buddy"]->get_transform()->set_position({-3.0f, 0.0f, 0.0f});
    scene.tree["Ghost"]->get_transform()->set_position({0.5f, 0.0f, 0.0f});
    scene.tree["Rival"]->get_transform()->set_position({1.0f, 0.0f, 0.0f});
    // Ghost is the nearest ally at 0.5, so choosing Hero or Buddy below proves that the dead are
    // skipped.
    scene.tree["Ghost"]->GetComponent<Character>()->dead = true;

    grunt->AcquireTargetNow();
    EXPECT_EQ(grunt->get_Target(), scene.tree["Hero"]) << "a tie keeps the first found: players first";

    // At 3.5 Hero is now farther than Buddy at 3, so distance decides and not the order of the
    // search.
    scene.tree["Hero"]->get_transform()->set_position({3.5f, 0.0f, 0.0f});
    grunt->AcquireTargetNow();
    EXPECT_EQ(grunt->get_Target(), scene.tree["Buddy"]);

    // An ally looks for enemies; an untagged unit for nothing.
    const Ref<BehaviourController> buddy = scene.tree["Buddy"]->GetComponent<BehaviourController>();
    buddy->AcquireTargetNow();
    // From -3, Grunt at 0 is 3 units away and Rival at 1 is 4, so the nearer enemy is taken.
    EXPECT_EQ(buddy->get_Target(), scene.tree["Grunt"]);
    scene.tree["Grunt"]->set_tag(engine::ProjectSettings::kUntaggedTag);
    grunt->AcquireTargetNow();
    EXPECT_FALSE(grunt->get_Target());
    // Tagged as an enemy again for the lookups that follow.
    scene.tree["Grunt"]->set_tag(SharedNames::kEnemyTag);

    // With orders the head's target name decides: a stage name, then the level script's names.
    stageController->targetsByName["post"] = scene.tree["Rival"];
    grunt->AddOrderArgs(kIdle, "", "post");
    grunt->AcquireTargetNow();
    // A named target skips the tag rules: Rival is an enemy like Grunt itself and is still
    // accepted.
    EXPECT_EQ(grunt->get_Target(), scene.tree["Rival"]);
    const Ref<LevelScriptRunner> script = scene.tree["Script"]->GetComponent<LevelScriptRunner>();
    script->names["post"] = scene.tree["Buddy"];
    // "post" now stands in both the stage's and the script's names, and the active script's entry
    // wins.
    scene.root->activeScript = script;
    grunt->AcquireTargetNow();
    EXPECT_EQ(grunt->get_Target(), scene.tree["Buddy"]);

    // No target while a level loads.
    scene.levels->isLoading = true;
    grunt->AcquireTargetNow();
    // The search clears the target found before; it does not merely leave it alone.
    EXPECT_FALSE(grunt->get_Target());
}

TEST_F(BehaviourControllerTest, SwitchingAndTuning) {
    Build([](const testkit::ObjectTree& t) {
        BehaviourController& unit = *t["Grunt"]->GetComponent<BehaviourController>();
        unit.definitions = {{kIdle, "rest"}, {kApproach, "approach"}};
        // An interval this long keeps the decision timer from choosing, so just the explicit
        // switches change the current behaviour.
        unit.decisionInterval = 100.0f;
        BehaviourSettings tuned = Settings(BehaviourController::TunedSettingsName, 0.5f);
        // The base list already holds two entries, so this pair lands at indexes 2 and 3.
        unit.baseSettings.push_back(tuned);
        unit.baseSettings.push_back(tuned);
        ActionLineSettings line;
        line.name = BehaviourController::TunedSettingsName;
        unit.lineSettings = {line};
        EntranceSettings entrance;
        entrance.name = BehaviourController::DefaultBehaviourName;
        entrance.script = "1";
        unit.entranceSettings = {entrance, entrance};
    });
    grunt->SwitchToBehaviour("approach");
    EXPECT_EQ(grunt->currentIndex, 1);
    grunt->SwitchToBehaviour("nobody");
    // An unknown name leaves the running behaviour in place.
    EXPECT_EQ(grunt->currentIndex, 1);
    grunt->SwitchToBehaviour("rest");
    EXPECT_EQ(grunt->currentIndex, 0);

    // Sets the first entry of that name in each settings list, both as a float and in thousandths:
    // 0.35 becomes 350.
    grunt->SetChanceByName(BehaviourController::TunedSettingsName, 0.35f);
    EXPECT_EQ(grunt->baseSettings[2].chanceFixed, 350);
    // Its float chance is 0.5, but the thousandths are still 0 because nothing has derived them
    // for this entry; a write would have left 350.
    EXPECT_EQ(grunt->baseSettings[3].chanceFixed, 0) << "later entries of the name keep theirs";
    EXPECT_EQ(grunt->lineSettings[0].chanceFixed, 350);
    EXPECT_FLOAT_EQ(grunt->lineSettings[0].chance, 0.35f);

    grunt->SetDefaultScript("Roar,0.5");
    EXPECT_EQ(grunt->entranceSettings[0].script, "Roar,0.5");
    EXPECT_EQ(grunt->entranceSettings[1].script, "1");
}

// A reset drops what the unit is doing, its alert, its counters and its tuned chances. Orders and
// target outlive it, so a caller that wants them gone has to clear them itself.
TEST_F(BehaviourControllerTest, ResetStateKeepsOrdersAndTarget) {
    Build([](const testkit::ObjectTree& t) {
        BehaviourController& unit = *t["Grunt"]->GetComponent<BehaviourController>();
        unit.definitions = {{kIdle, ""}, {kApproach, "approach"}};
    });
    // The 25 ticks reach the first target check, so there is a target whose survival can be
    // tested.
    Tick(25);
    ASSERT_EQ(grunt->currentIndex, 1);
    ASSERT_TRUE(grunt->get_Target());
    grunt->SetChanceByName("approach", 0.2f);
    grunt->alerted = true;
    grunt->AddOrderArgs(kIdle, "", "");
    // Called by method name across the object's components, so renaming ResetState would break
    // this route without a compile error.
    CommonUtils::InvokeOnComponents(scene.tree["Grunt"], "ResetState", CommonUtils::noArgs);
    EXPECT_EQ(grunt->currentIndex, -1);
    EXPECT_FALSE(grunt->alerted);
    EXPECT_EQ(grunt->retargetCounter, 0);
    EXPECT_EQ(grunt->decisionAccumulator, 0);
    EXPECT_EQ(grunt->baseSettings[1].chanceFixed, 1000) << "the behaviours' saved chances are back";
    EXPECT_EQ(grunt->orders.size(), 1u);
    EXPECT_TRUE(grunt->get_Target());
}

TEST_F(BehaviourControllerTest, InitialOrdersAreQueuedOnTheFirstTick) {
    Build([](const testkit::ObjectTree& t) {
        BehaviourController& unit = *t["Grunt"]->GetComponent<BehaviourController>();
        unit.initialOrders = {BehaviourOrder(kIdle, "", "Hero"), BehaviourOrder(kIdle, "", "")};
    });
    // Building the scene only stores the initial orders; the first tick queues them in their given
    // order.
    EXPECT_TRUE(grunt->orders.empty());
    Tick();
    EXPECT_EQ(grunt->orders.size(), 2u);
    EXPECT_EQ(grunt->orders.front().targetName, "Hero");
}

TEST_F(BehaviourControllerTest, UnknownTypesAreRejectedWithOneLineEach) {
    Build([](const testkit::ObjectTree& t) {
        BehaviourController& unit = *t["Grunt"]->GetComponent<BehaviourController>();
        unit.definitions = {{9, "odd"}, {kIdle, ""}};
    });
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Error,
                                       "BehaviourController::Awake: 'Grunt' skips definition 0 ('odd'): "
                                       "unknown behaviour type 9"),
              1);
    // A skipped definition leaves no gap: idle is definition 1 but behaviour 0, so the two lists
    // must not be indexed alike.
    ASSERT_EQ(grunt->behaviours.size(), 1u);
    grunt->AddOrderArgs(-1, "odd", "");
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Error,
                                       "BehaviourController::AddOrder: 'Grunt' drops an order ('odd') of "
                                       "unknown behaviour type -1"),
              1);
    // The bad order is refused before it enters the queue, so it cannot block the unit's own
    // behaviours.
    EXPECT_TRUE(grunt->orders.empty());
    // The factory answers an unknown type with an empty result; the error line comes from its
    // callers.
    EXPECT_FALSE(BehaviourController::CreateBehaviour(8, "", scene.tree["Grunt"]));
    Tick(30);
    EXPECT_EQ(grunt->currentIndex, 0);
}

// An error in one unit, while awaking or while ticking, must stay with that unit.
TEST_F(BehaviourControllerTest, AFailingUnitLeavesTheOthersTicking) {
    // Grunt names a missing settings entry; Brute has no character, so its handler fails every tick;
    // Other is sound.
    Build(
        [](const testkit::ObjectTree& t) {
            t["Grunt"]->GetComponent<BehaviourController>()->definitions = {{kIdle, ""}, {kAlert, "missing"}};
            testkit::AddUnit(t, "Other")->definitions = {{kIdle, ""}};
            t["Brute"]->AddComponent<BehaviourController>();
        },
        "", testkit::CharacterLayout("Other") + " Brute");
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Exception,
                                       "BehaviourController::Awake: NullReferenceError: AlertBehaviour::"
                                       "AlertBehaviour: no baseSettings entry named 'missing' (on 'Grunt')"),
              1);
    // Definitions are built in order, so idle already existed when the alert entry failed. Grunt
    // goes on with that one behaviour.
    EXPECT_EQ(grunt->behaviours.size(), 1u);
    const Ref<BehaviourController> other = scene.tree["Other"]->GetComponent<BehaviourController>();
    Tick(30);
    // Thirty failing ticks give a single log line for Brute.
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Exception, "for key 'Brute|"), 1);
    EXPECT_EQ(other->currentIndex, 0);
    // The counter starts over at the check on tick 25, so 30 ticks leave 5. Other has missed none
    // of them.
    EXPECT_EQ(other->retargetCounter, 5);
    EXPECT_EQ(grunt->currentIndex, 0);
}

}  // namespace
}  // namespace game
