// The step script: what each step does and how long it waits, conditional waits with their sub-scripts,
// messages, malformed steps, the start gates and the ledge recovery.
#include "game/characters/ai/StepScriptBehaviour.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <locale>
#include <string>
#include <vector>

#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"
#include "game/characters/Vitals.h"
#include "game/characters/ai/AlignedCondition.h"
#include "game/characters/ai/BehaviourCondition.h"
#include "game/core/FixedMath.h"
#include "game/core/ObjectUtil.h"
#include "game/core/SlowMotionController.h"
#include "tests/game/characters/ai/UnitTest.h"

namespace game {
namespace {

using engine::Ref;
using Moves = std::vector<std::string>;

/// Keeps the texts its "Note" message brings.
class StepNotes : public engine::MonoBehaviour {
    ENGINE_TYPE(StepNotes, engine::MonoBehaviour, "Test.StepNotes")

public:
    std::vector<std::string> notes;

    // Messages reach a method by the name listed here. One method takes text and the other takes
    // nothing, which covers both ways a step can call.
    static void Reflect(engine::Reflector<StepNotes>& v) {
        v.method("Note", &StepNotes::Note).method("Ping", &StepNotes::Ping);
    }
    void Note(const std::string& text) { notes.push_back(text); }
    // Leaves a fixed mark, since there is no argument to keep, and so shares one ordered list with
    // Note.
    void Ping() { notes.emplace_back("ping"); }
};

// BuildScript gives Grunt one step script, which the tests mostly start by hand and follow through
// the moves entered, the character's flags, the list of running scripts and the number of ticks to
// the end. The first script in that list is joined by a sub-script when a conditional wait ends.
class StepScriptBehaviourTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        // Must be known before BuildScript adds a StepNotes to Grunt.
        engine::TypeRegistry::Register<StepNotes>();
    }

    /// Grunt (standing still, every kit move mapped, not alerted) targets "Dummy" (a character with vitals
    /// at x 3, no player) and runs `steps` from settings "steps",
    /// whose entries are "never" (a condition that never holds, 0.5 s, text `subScript`) and "always"
    /// (one that always holds, text `subScript`). `configure` edits the settings and the scene before it
    /// goes live.
    void BuildScript(const std::string& steps, const std::string& subScript = "Jump",
                     const std::function<void(const testkit::ObjectTree&, ActionTable&)>& configure = {},
                     std::string_view stageChildren = "") {
        // Walking steps then change the flags but not the distance to the target.
        gruntParts.character.moveSpeed = 0.0f;
        UseMoveSet();
        Build(
            [&](const testkit::ObjectTree& t) {
                // The negative tolerance is what keeps this condition from ever holding, so a wait
                // on it can end by time alone.
                t.Add<AlignedCondition>("Never")->tolerance = -1.0f;
                t.Add<BehaviourCondition>("Always");
                t.Add<StepNotes>("Grunt");
                testkit::CharacterParts dummyParts;
                dummyParts.moveSpeed = 0.0f;
                dummyParts.layer = 13;
                testkit::AddCharacter(t, "Dummy", dummyParts);
                // The start gate reads the target's health too, so Dummy needs vitals of its own.
                t["Dummy"]->AddComponent<Vitals>();
                t["Dummy"]->get_transform()->set_position({3.0f, 0.0f, 0.0f});
                ActionTable table;
                // Fills the base part by name and leaves the table's own fields to the lines
                // below.
                static_cast<BehaviourSettings&>(table) = Settings("steps", 1.5f);
                // The full range from 0 to 1 lets any health pass, so health blocks a start only
                // in a test that narrows the range.
                table.ownHealthRange = {0.0f, 1.0f};
                table.targetHealthRange = {0.0f, 1.0f};
                table.steps = steps;
                // Both entries run the same sub-script. The ten seconds of "always" are far longer
                // than its tests run, so a wait that ends early there ended because the condition
                // held.
                table.entries = {
                    {"never", t["Never"]->GetComponent<BehaviourCondition>(), subScript, 0.5f},
                    {"always", t["Always"]->GetComponent<BehaviourCondition>(), subScript, 10.0f}};
                // Runs after the defaults and before the table is handed over, so a test can
                // override any field. An empty function tests false and is skipped.
                if (configure) {
                    configure(t, table);
                }
                const Ref<BehaviourController> controller = t["Grunt"]->GetComponent<BehaviourController>();
                controller->stepSettings.push_back(table);
                // The name must match the one given to Settings above, or the script would not
                // find its table.
                controller->definitions = {{kStepScript, "steps"}};
            },
            stageChildren, "Never Always " + testkit::CharacterLayout("Dummy"));
        self = scene.tree["Grunt"]->GetComponent<Character>();
        dummy = scene.tree["Dummy"]->GetComponent<Character>();
        // Dummy replaces the player as target, which makes its position and health the ones the
        // script works with.
        grunt->target = scene.tree["Dummy"];
        // Drops the moves recorded during the build.
        Entered();
    }
    StepScriptBehaviour& Steps() { return dynamic_cast<StepScriptBehaviour&>(*grunt->behaviours[0]); }
    int32_t Now() const { return TickScheduler::Instance->get_CurrentTick(); }
    /// Ticks until the script has ended (0: it ended in `Start`), at most `limit`.
    int32_t TicksToFinish(int32_t limit = 200) {
        int32_t ticks = 0;
        // A script that never ends returns the limit, so comparing with a smaller expected count
        // also catches a hang.
        while (!Steps().IsFinished() && ticks < limit) {
            Tick();
            ++ticks;
        }
        return ticks;
    }

    Ref<Character> self;
    Ref<Character> dummy;
};

/// Waiting for the current animation after a move entered a one-second state.
constexpr int32_t kMoveTicks = 52;
/// One tick, then the current animation.
constexpr int32_t kAnimationTicks = 1 + kMoveTicks;

TEST_F(StepScriptBehaviourTest, EachStepMakesItsCallsAndWaits) {
    struct Case {
        const char* steps;
        Moves moves;
        bool moving;
        bool backing;
        bool facingLeft;
        int32_t ticks;  // until the script ends
    };
    // Moving and backing away both start true and facing left starts false, so each row shows what
    // its step changed. Stop clears both flags, Extra clears only moving, and the walking steps
    // turn the unit to the target on its left.
    const Case cases[] = {
        {"Stop", {}, false, false, false, 0},
        {"Jump", {"move:Jump"}, true, true, false, 0},
        {"Extra", {"move:Extra"}, false, true, false, kAnimationTicks},
        {"Ground", {"move:Ground"}, true, true, false, kAnimationTicks},
        {"Escape", {"move:Ground"}, true, true, false, kAnimationTicks},  // not held: the ground action
        {"Walking", {}, true, true, true, 0},
        {"Walk", {}, true, true, true, 0},
        {"BackingAway", {}, true, true, true, 0},
        {"Kick", {"move:Kick"}, true, true, false, kMoveTicks},
        {"Spin", {}, true, true, false, 0},  // no clip of its own: skipped without a wait
        {"0.2", {}, true, true, false, 10},
        {"Walking,0.2", {}, true, true, true, 10},
        {"Stop,0.2", {}, false, false, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        RestartWorld();
        Prepare();
        engine::TypeRegistry::Register<StepNotes>();
        BuildScript(c.steps);
        Tick();  // on the ground
        // Dummy goes to the other side, so a step that turns toward the target shows as facing
        // left.
        dummy->SetPosition(-3.0f, 0.0f, 0.0f);
        Entered();
        // Both flags are set beforehand, because a step that clears one could not be told from a
        // step that leaves it alone if they began false.
        self->ApplyMoving(true);
        self->ApplyBackingAway(true);
        Steps().Start();
        // Read before any tick, so the first step must already have made its calls inside Start.
        EXPECT_EQ(Entered(), c.moves);
        EXPECT_EQ(self->get_IsMoving(), c.moving);
        EXPECT_EQ(self->get_IsBackingAway(), c.backing);
        EXPECT_EQ(self->get_FacingLeft(), c.facingLeft);
        // The count begins after Start: 0.2 s gives 10, and a step that waits for nothing gives 0.
        EXPECT_EQ(TicksToFinish(), c.ticks);
    }
}

TEST_F(StepScriptBehaviourTest, ABoostStepBoostsAUnitWithTheEnergy) {
    BuildScript("Boost");
    const Ref<Vitals> vitals = scene.tree["Grunt"]->GetComponent<Vitals>();
    // Filled to the maximum so that a lack of energy cannot refuse the boost.
    vitals->Energy = vitals->MaxEnergy;
    Steps().Start();
    EXPECT_TRUE(vitals->get_IsBoostActive());
    EXPECT_TRUE(Steps().IsFinished());
}

TEST_F(StepScriptBehaviourTest, AMessageStepSendsItsArgumentsJoinedByCommas) {
    // The colon separates arguments: "a:b" arrives as "a,b", and "a:" keeps its empty second
    // argument and arrives as "a,". Ping works with and without the trailing colon.
    BuildScript("[Note:a:b],[Note:a:],[Ping],[Ping:]");
    Steps().Start();
    EXPECT_EQ(scene.tree["Grunt"]->GetComponent<StepNotes>()->notes,
              (std::vector<std::string>{"a,b", "a,", "ping", "ping"}))
        << "no argument text reaches a receiver without parameters";
    EXPECT_TRUE(Steps().IsFinished());
}

TEST_F(StepScriptBehaviourTest, AStepThatRaisesEndsTheScript) {
    BuildScript("[Note],Jump");  // Note needs its text
    Steps().Start();
    // Expect takes the logged exception and returns how many matched, so exactly one is required.
    // The Jump after the failed step must not run.
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Exception, "'StepNotes.Note' takes parameters"), 1);
    EXPECT_TRUE(Entered().empty());
    EXPECT_TRUE(Steps().IsFinished()) << "a failed script does not keep a unit busy for good";
}

TEST_F(StepScriptBehaviourTest, AConditionalWaitEndsAfterItsTimeAndItsScriptRunsBesideTheOuterOne) {
    BuildScript("Walking,(wait:never),0.5", "Jump,Extra");
    Steps().Start();
    const int32_t wait = TickScheduler::Instance->SecondsToTicks(0.5f);
    Tick(3);
    // Clears the flag behind the script's back; if it is true again after the next tick, the wait
    // itself set it.
    self->ApplyMoving(false);
    Tick();
    EXPECT_TRUE(self->get_IsMoving()) << "the wait walks again on every frame";
    // The wait is 25 ticks, of which 3 + 1 have passed, so this brings the total to exactly 25 and
    // nothing may happen yet.
    Tick(wait - 4);
    EXPECT_TRUE(Entered().empty());
    EXPECT_EQ(Steps().scripts.size(), 1u);
    Tick();  // strictly more than the entry's ticks
    EXPECT_EQ(Entered(), Moves{"move:Jump"});
    ASSERT_EQ(Steps().scripts.size(), 2u) << "the sub-script runs while the outer one waits";

    // The outer script ends first; the behaviour runs until the sub-script has ended too.
    Tick(25);
    // The outer script's last step, 0.5 s, is used up by these 25 ticks, which leaves the
    // sub-script alone in the list.
    EXPECT_EQ(Steps().scripts.size(), 1u);
    EXPECT_FALSE(Steps().IsFinished());
    // The 25 ticks spent beside the outer script count toward the sub-script's own wait, so less
    // than one full animation wait is left. A sub-script that had been held back would still need
    // all of it.
    EXPECT_LT(TicksToFinish(), kAnimationTicks);
}

TEST_F(StepScriptBehaviourTest, StopEndsTheOuterScriptAndItsSubScript) {
    BuildScript("(wait:always),Kick", "Jump,Extra,Kick");
    Steps().Start();
    // The condition already holds, so one tick is enough for the sub-script to start.
    Tick();
    EXPECT_EQ(Entered().size(), 1u);
    ASSERT_EQ(Steps().scripts.size(), 2u);
    Steps().Stop();
    EXPECT_TRUE(Steps().IsFinished());
    // The sub-script still had its last Kick to come after the wait on Extra, so 120 ticks leave
    // time for it to show if Stop had missed that script.
    Tick(120);
    EXPECT_TRUE(Entered().empty());
}

TEST_F(StepScriptBehaviourTest, MalformedStepsAreSkippedAndNumbersReadTheSameInAnyLocale) {
    // German writes the decimal point as a comma, so a reader that follows the locale would stop
    // at the dot in "0.5" and take it for 0. The constructor throws if the system lacks this
    // locale.
    const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    BuildScript(",(wait),[ ],(x),0.5");
    Steps().Start();
    // The four errors are the empty step before the first comma, "(wait)" without a name, "[ ]"
    // without a message and the unknown "(x)". The valid 0.5 after them still runs.
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Error, "StepScriptBehaviour::CheckedSteps"), 4);
    EXPECT_EQ(TicksToFinish(), 25) << "half a second";
    // The locale belongs to the whole process, so it is put back for the tests that run
    // afterwards.
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
}

TEST_F(StepScriptBehaviourTest, OnceBlocksUntilTheControllerIsReset) {
    BuildScript("Jump", "", [](const testkit::ObjectTree&, ActionTable& table) { table.once = true; });
    grunt->alerted = true;
    ASSERT_TRUE(Steps().CanStart());
    Steps().Start();
    Tick(3);
    EXPECT_FALSE(Steps().CanStart());
    grunt->ResetState();
    // Set again after the reset, so that the alert cannot be what decides the check.
    grunt->alerted = true;
    EXPECT_TRUE(Steps().CanStart());
}

TEST_F(StepScriptBehaviourTest, TheCooldownCountsFromTheStartingTick) {
    BuildScript("Jump", "", [](const testkit::ObjectTree&, ActionTable& table) {
        // Equal ends make the cooldown exactly two seconds, 100 ticks, whatever is drawn from the
        // range.
        table.cooldownRange = {2.0f, 2.0f};
    });
    // Moves to a known tick before starting: begun at 500, the script is still blocked at 599 and
    // free at 600.
    Tick(500 - Now());
    Steps().Start();
    Tick(99);
    ASSERT_EQ(Now(), 599);
    // The target is put back so that a refusal below comes from the cooldown and not from a
    // different target.
    grunt->target = scene.tree["Dummy"];  // the controller took the player meanwhile
    grunt->alerted = true;
    EXPECT_FALSE(Steps().CanStart());
    // Alerted is true only around the two checks and not while the last tick runs.
    grunt->alerted = false;
    Tick();
    grunt->alerted = true;
    EXPECT_TRUE(Steps().CanStart());
}

TEST_F(StepScriptBehaviourTest, TheGroundModeAndTheBusyFlagGateTheStart) {
    struct Case {
        int32_t mode;
        bool grounded;
        bool busy;
        bool allowWhileBusy;
        bool starts;
    };
    // Mode 0 starts only on the ground, mode 1 only in the air and mode 2 in both. A busy unit is
    // refused even in mode 2 unless the table allows it.
    const Case cases[] = {
        {0, true, false, false, true},  {0, false, false, false, false}, {1, true, false, false, false},
        {1, false, false, false, true}, {2, true, false, false, true},   {2, false, false, false, true},
        {2, true, true, false, false},  {2, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.mode << " " << c.grounded << " " << c.busy << " " << c.allowWhileBusy);
        RestartWorld();
        Prepare();
        BuildScript("Jump", "", [&c](const testkit::ObjectTree&, ActionTable& table) {
            table.groundMode = c.mode;
            table.allowWhileBusy = c.allowWhileBusy;
        });
        grunt->alerted = true;
        // Written directly, with no tick before the check, so the simulation has no chance to work
        // out the grounded state again.
        self->grounded = c.grounded;
        self->busy = c.busy;
        EXPECT_EQ(Steps().CanStart(), c.starts);
    }
}

TEST_F(StepScriptBehaviourTest, BothHealthRangesIncludeTheirEnds) {
    struct Case {
        float own;
        float target;
        bool starts;
    };
    // Health is compared as a share of the maximum, here 100. An own health of 50 is 0.5 and just
    // passes, 49 fails; for the target 50 just passes and 51 fails.
    const Case cases[] = {
        {50.0f, 50.0f, true},
        {100.0f, 0.0f, true},
        {49.0f, 50.0f, false},
        {50.0f, 51.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " " << c.target);
        RestartWorld();
        Prepare();
        BuildScript("Jump", "", [](const testkit::ObjectTree&, ActionTable& table) {
            table.ownHealthRange = {0.5f, 1.0f};
            table.targetHealthRange = {0.0f, 0.5f};
        });
        grunt->alerted = true;
        scene.tree["Grunt"]->GetComponent<Vitals>()->SetHealth(c.own);
        scene.tree["Dummy"]->GetComponent<Vitals>()->SetHealth(c.target);
        EXPECT_EQ(Steps().CanStart(), c.starts);
    }
}

class StepRecoveryTest : public StepScriptBehaviourTest {
protected:
    /// Grunt stands at the origin on ground ending at x 0.5 (jump height 1), facing Dummy at x 3; with
    /// `ahead` set, ground from 0.5 on has its top at `*ahead`. It runs a script of one long wait, once.
    void BuildOverLedge(const float* ahead) {
        // Ten seconds is far longer than a recovery, so an end seen within a test does not come
        // from the script running out.
        BuildScript(
            "10", "",
            [ahead](const testkit::ObjectTree& t, ActionTable& table) {
                // Keeps the controller from picking the script again once the recovery has ended
                // it, so the index stays at -1 for the check.
                table.once = true;
                // The shared floor would fill the gap and leave no ledge to find.
                t["Floor"]->SetActive(false);
                testkit::AddGroundBox(t, "Behind", {-4.75f, -1.0f}, {10.5f, 2.0f});
                if (ahead != nullptr) {
                    // The box starts at 5.25 - 4.75 = 0.5, where the other one ends, and its top
                    // is at the given height; a negative value makes a drop.
                    testkit::AddGroundBox(t, "Ahead", {5.25f, *ahead - 1.0f}, {9.5f, 2.0f});
                }
                // Sets the deepest drop the unit accepts to 2.0, twice this height.
                t["Grunt"]->GetComponent<BehaviourController>()->jumpHeight = 1.0f;
            },
            "Behind Ahead");
        // The controller picks the script by its start gate, which refuses a unit that is not
        // alerted.
        grunt->alerted = true;
    }
};

TEST_F(StepRecoveryTest, OnlyALedgeBeyondTwiceTheJumpHeightStartsARecovery) {
    struct Case {
        const char* what;
        bool ground;
        float top;
        bool recovers;
    };
    // A drop of 2.0 is still accepted and 2.5 is not, so the limit itself belongs to the accepted
    // side. Missing ground counts as too deep.
    const Case cases[] = {
        {"a drop of exactly twice the jump height", true, -2.0f, false},
        {"a deeper drop", true, -2.5f, true},
        {"no ground", false, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RestartWorld();
        Prepare();
        BuildOverLedge(c.ground ? &c.top : nullptr);
        grunt->SelectBehaviour(true);
        ASSERT_EQ(grunt->currentIndex, 0);
        // The selection alone starts no recovery check here; the flag is read after the first
        // tick.
        Tick();
        EXPECT_EQ(Steps().recovering, c.recovers);
    }
}

TEST_F(StepRecoveryTest, TheRecoveryEndsOnItsThirtySixthTickAtAnySlowMotion) {
    // A quarter of normal speed must give the same count, which shows that the recovery is
    // measured in ticks and is not stretched by slow motion.
    for (const float factor : {1.0f, 0.25f}) {
        SCOPED_TRACE(factor);
        RestartWorld();
        Prepare();
        BuildOverLedge(nullptr);
        if (factor != 1.0f) {
            ObjectUtil::GetSlowMotionFor(scene.tree["Grunt"])->Push(100.0f, factor);
        }
        grunt->SelectBehaviour(true);
        Tick();
        ASSERT_TRUE(Steps().recovering);
        Entered();
        // One tick short of the end: the script is still the current behaviour, and the next tick
        // closes it.
        Tick(35);
        EXPECT_EQ(grunt->currentIndex, 0);
        EXPECT_FALSE(self->get_FacingLeft());
        EXPECT_TRUE(self->get_IsMoving()) << "it walks toward the target while it recovers";
        Tick();
        // The controller has let go of the behaviour as well, so the recovery ends the whole
        // script and does not return to its long wait.
        EXPECT_EQ(grunt->currentIndex, -1);
        EXPECT_TRUE(Steps().IsFinished());
    }
}

TEST_F(StepRecoveryTest, AUnitWithTheFirstAnimatorFlagIsNeverProbed) {
    BuildOverLedge(nullptr);
    // Set before the selection, so the flag is in place for the first tick, on which the same
    // ledge starts a recovery in the tests above.
    self->initialBoolA = true;
    grunt->SelectBehaviour(true);
    Tick(5);
    EXPECT_FALSE(Steps().recovering);
    EXPECT_EQ(grunt->currentIndex, 0);
}

}  // namespace
}  // namespace game
