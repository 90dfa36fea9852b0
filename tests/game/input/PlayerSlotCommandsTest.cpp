// Presses turned into facing-relative commands: steps and their tick windows, follow-ups, directional
// moves by the held vertical direction, the fallbacks, the consumed tick and refused moves.
#include "game/input/PlayerSlot.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/object/Transform.h"
#include "engine/system/PersistentDataFolder.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameRoot.h"
#include "game/core/TickScheduler.h"
#include "game/data/GameDatabase.h"
#include "game/input/PlayerSlotManager.h"
#include "game/levels/LevelManager.h"
#include "game/levels/StageController.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"
#include "tests/support/ActionKit.h"
#include "tests/support/CoreScene.h"
#include "tests/support/TempFolder.h"

namespace game {
namespace {

using engine::Ref;

// The deadline of a record with no step taken; as the largest tick it can never be passed.
constexpr int32_t kNever = std::numeric_limits<int32_t>::max();

// Slot actions by name.
constexpr int32_t kRight = 0;
// 0 and 1 have two meanings: as a press they are Right and Left, as a step of a record they are
// forward and back. Pressing kRight while facing left therefore matches a step of 1.
constexpr int32_t kLeft = 1;
constexpr int32_t kPrimary = 2;
constexpr int32_t kSecondary = 3;
constexpr int32_t kSpecialUp = 6;
constexpr int32_t kDown = 9;

// Every step gets the same window; the default 0.2 s is 10 ticks of 20 ms. The tests keep
// groundCode at 2, which the grounded hero satisfies.
SlotInputRecord Record(std::vector<int32_t> codes, const std::string& move, float window = 0.2f,
                       int32_t groundCode = 2) {
    SlotInputRecord record;
    for (const int32_t code : codes) {
        record.steps.push_back({code, window});
    }
    record.moveName = move;
    record.groundCode = groundCode;
    return record;
}

// Without a second argument the follow-up is a record that has no steps.
CommandEntry Entry(SlotInputRecord command, SlotInputRecord followUp = {}) {
    return {std::move(command), std::move(followUp)};
}

// Adds the prefix that StartedMoves puts on each name. Whole lists are compared, so an extra move
// fails a test as much as a missing one.
std::vector<std::string> Moves(std::initializer_list<const char*> names) {
    std::vector<std::string> moves;
    for (const char* name : names) {
        moves.push_back(std::string("move:") + name);
    }
    return moves;
}

// One grounded hero of player 0 with the kit's moves plus "Fwd", "Back" and "Rise", at 20 ms ticks.
class PlayerSlotCommandsTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::PersistentDataFolder::set_path(folder.get_Path());
        testkit::InstallProjectLayers();
        std::vector<std::string> moves = testkit::ActionMoves();
        // Added before the controller and the clip list are built, because both are made from this
        // list; a name left out of it, such as "Unmapped", cannot be played.
        for (const char* extra : {"Fwd", "Back", "Rise"}) {
            moves.emplace_back(extra);
        }
        const Ref<engine::AnimatorController> controller = testkit::ActionController(moves);
        std::vector<std::string> clips;
        for (const std::string& move : moves) {
            // Each move goes in twice, as the plain name and as the name with the clip suffix, and
            // MoveSet builds the override controller from these names.
            clips.push_back(move);
            clips.push_back(move + CommonUtils::kClipSuffix);
        }
        scene = testkit::LoadCoreScene(
            world(), "Rig(Camera) Ui(Hud) -Saves Floor Stage(S0) " + testkit::FighterLayout("Hero", true), "",
            [&](const testkit::ObjectTree& t) {
                testkit::AddCameraRig(t, "Rig", "Camera");
                t.Add<PanelManager>("Ui")->hudPanel = t.Add<HudPanel>("Hud");
                t.Add<StageController>("Stage")->spawnPoints.push_back(t["S0"]->get_transform());
                database = t.Add<GameDatabase>("Managers");
                testkit::DormantSaveManager(t, "Saves");
                testkit::AddGroundBox(t, "Floor", {0.0f, -1.0f}, {40.0f, 2.0f});
                testkit::CharacterParts parts;
                parts.spawnName = "hero";
                testkit::AddFighter(t, "Hero", testkit::MoveSet(controller, clips), parts);
                t["GameRoot"]->GetComponent<GameRoot>()->playerPrefabs = {t["Hero"]};
            });
        root = scene.root;
        scene.levels->currentStage = scene.tree["Stage"]->GetComponent<StageController>();
        world().RunFrame(0.02, 0);
        root->worldReady = true;
        root->SpawnAllPlayers();
        // Two ticks let the hero settle on the floor. The assertion below guards this, since the
        // moves are chosen by whether the character is grounded; if it fails, the test body is
        // skipped.
        world().RunFrame(0.02, 2);
        slot = scene.slots->GetSlot(0);
        slot->character = root->GetPlayer(0);
        hero = slot->character;
        ASSERT_TRUE(hero->get_IsGrounded());
        // Reading the started moves also clears them, so each test begins with an empty list.
        testkit::StartedMoves(hero->animator);
    }

    /// Presses `slotAction` on tick `tick`.
    void PressAt(int32_t tick, int32_t slotAction) {
        // The clock is set straight to the tick and no frame runs, so a test can place presses
        // exactly at, before or after a deadline.
        scene.clock->Reset(tick, 0);
        slot->PerformAction(slotAction);
    }
    // Clears what it returns; a bare call throws away the moves of the presses so far.
    std::vector<std::string> Fired() { return testkit::StartedMoves(hero->animator); }
    void SetCommands(std::vector<CommandEntry> catalogue, std::vector<DirectionalMove> directional = {}) {
        // Replaces both lists, so progress from an earlier case is gone and references into the
        // old records must not be used.
        slot->SetCommandLists(catalogue, directional);
    }

    engine::test::TempFolder folder;
    testkit::CoreScene scene;
    Ref<GameRoot> root;
    Ref<GameDatabase> database;
    PlayerSlot* slot = nullptr;
    Ref<Character> hero;
};

TEST_F(PlayerSlotCommandsTest, HorizontalPressesAreForwardOrBackByFacing) {
    struct Case {
        bool facingLeft;
        int32_t press;
        const char* fired;
    };
    const Case cases[] = {
        {true, kRight, "Back"}, {true, kLeft, "Fwd"}, {false, kLeft, "Back"}, {false, kRight, "Fwd"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.facingLeft ? "facing left, " : "facing right, ") +
                     (c.press == kRight ? "Right" : "Left"));
        // The horizontal step comes second on purpose: as a first step, a backward press would
        // start the forward record too, and the two directions could not be told apart.
        SetCommands({Entry(Record({kPrimary, 0}, "Fwd")), Entry(Record({kPrimary, 1}, "Back"))});
        hero->ApplyFacing(!c.facingLeft);
        PressAt(100, kPrimary);
        // Drops the primary action that the first press fired, leaving only the result of the
        // horizontal press.
        Fired();
        PressAt(101, c.press);
        EXPECT_EQ(Fired(), Moves({c.fired}));
    }
}

TEST_F(PlayerSlotCommandsTest, StepsMustComeWithinTheirWindowsCountedInTicks) {
    SetCommands({Entry(Record({0, 0, kPrimary}, "Kick"))});
    // A reference to the slot's own record, so the checks below see its progress change with each
    // press.
    const SlotInputRecord& record = slot->commands[0].command;
    // Each accepted step sets a new deadline 10 ticks on: 100 gives 110, 108 gives 118, and 117 is
    // still in time to complete the move.
    PressAt(100, kRight);
    EXPECT_EQ(record.deadlineTick, 110);
    PressAt(108, kRight);
    EXPECT_EQ(record.deadlineTick, 118);
    PressAt(117, kPrimary);
    EXPECT_EQ(Fired(), Moves({"Kick"}));
    EXPECT_EQ(record.progress, 0);
    EXPECT_EQ(record.deadlineTick, kNever);

    // Too late: the record starts over and the press falls back to the primary action.
    PressAt(200, kRight);
    PressAt(208, kRight);
    // The press at 208 moved the deadline to 218, so 219 is one tick late. Primary is not the
    // first step either, so the record stays at 0.
    PressAt(219, kPrimary);
    EXPECT_EQ(Fired(), Moves({Character::kPrimaryTrigger}));
    EXPECT_EQ(record.progress, 0);
    EXPECT_EQ(record.deadlineTick, kNever);
    // A late press that matches the first step starts it again.
    PressAt(300, kRight);
    PressAt(308, kRight);
    // Again one tick past 318, but forward is also step one, so the record restarts with a
    // deadline of 319 + 10 = 329.
    PressAt(319, kRight);
    EXPECT_EQ(record.progress, 1);
    EXPECT_EQ(record.deadlineTick, 329);
}

TEST_F(PlayerSlotCommandsTest, AWindowIsTheSinglePrecisionTickCount) {
    // 0.7 s is 700 ms in single precision (35 ticks); in double it would be 699.99... (34 ticks).
    SetCommands({Entry(Record({0, kPrimary}, "Kick", 0.7f))});
    PressAt(100, kRight);
    // The count is cut off, not rounded; rounding would give 35 in both precisions and this test
    // could not tell them apart.
    EXPECT_EQ(slot->commands[0].command.deadlineTick, 135);
}

TEST_F(PlayerSlotCommandsTest, ABackwardPressStartsEitherHorizontalFirstStepButNoLaterForwardStep) {
    SetCommands({Entry(Record({0, kPrimary}, "Fwd")), Entry(Record({1, kPrimary}, "Back")),
                 Entry(Record({kSecondary, 0}, "Rise"))});
    // The hero faces right, so Left is back. As a first step it starts the forward record as well
    // as the back record.
    PressAt(100, kLeft);
    EXPECT_EQ(slot->commands[0].command.progress, 1);
    EXPECT_EQ(slot->commands[1].command.progress, 1);
    PressAt(101, kSecondary);
    EXPECT_EQ(slot->commands[2].command.progress, 1);
    // A step that completes nothing leaves the basic action to the press.
    EXPECT_EQ(Fired(), Moves({Character::kSecondaryTrigger}));
    // Back meets a forward step in second place, where the leniency for first steps does not hold,
    // so the record is reset. Nothing fires, because this press has no basic action to fall back
    // on.
    PressAt(102, kLeft);
    EXPECT_EQ(slot->commands[2].command.progress, 0);
    EXPECT_TRUE(Fired().empty());
}

TEST_F(PlayerSlotCommandsTest, ACompletionResetsEveryCatalogueRecordAndOpensItsFollowUp) {
    SetCommands({Entry(Record({kDown}, "Kick"), Record({kPrimary, kSecondary}, "Fwd")),
                 Entry(Record({0, kDown, kPrimary}, "Rise"))});
    // Takes the second record to step one; the Down press then takes it to step two and completes
    // "Kick" in the same tick. Without the reset, the primary press at 102 would complete "Rise"
    // as well.
    PressAt(100, kRight);
    PressAt(101, kDown);
    EXPECT_EQ(Fired(), Moves({"Kick"}));
    // The second record had just taken its second step.
    EXPECT_EQ(slot->commands[1].command.progress, 0);
    EXPECT_EQ(slot->commands[1].command.deadlineTick, kNever);
    ASSERT_EQ(slot->activeCommands.size(), 1u);

    PressAt(102, kPrimary);
    // The first step keeps the follow-up open and still fires the basic primary action; only the
    // completing press replaces the basic action with the move.
    ASSERT_EQ(slot->activeCommands.size(), 1u);
    EXPECT_EQ(slot->activeCommands[0].progress, 1);
    EXPECT_EQ(Fired(), Moves({Character::kPrimaryTrigger}));
    PressAt(103, kSecondary);
    EXPECT_EQ(Fired(), Moves({"Fwd"}));
    EXPECT_TRUE(slot->activeCommands.empty());

    // A miss drops the follow-up.
    PressAt(200, kDown);
    Fired();
    // The follow-up waits for primary, so secondary is a miss and closes it at once, long before
    // its window ends.
    PressAt(201, kSecondary);
    EXPECT_TRUE(slot->activeCommands.empty());
}

TEST_F(PlayerSlotCommandsTest, ASpecialReleaseOnlyContinuesFollowUps) {
    SetCommands(
        {Entry(Record({kSpecialUp}, "Kick")), Entry(Record({kDown}, "Rise"), Record({kSpecialUp}, "Fwd"))});
    // The catalogue record asks for exactly this code and still makes no progress, so the release
    // plays its own move.
    PressAt(100, kSpecialUp);
    EXPECT_EQ(Fired(), Moves({PlayerSlot::kSpecialReleaseMove}));
    EXPECT_EQ(slot->commands[0].command.progress, 0);
    PressAt(101, kDown);
    Fired();
    // Down completed "Rise" and opened a follow-up whose only step is the release, so this time
    // "Fwd" fires in place of the release move.
    PressAt(102, kSpecialUp);
    EXPECT_EQ(Fired(), Moves({"Fwd"}));
}

TEST_F(PlayerSlotCommandsTest, UpHeldWithPrimaryStartsEveryMatchingDirectionalMoveInsteadOfTheFallback) {
    // The fields are name, locked and energy cost. The costs differ, so the energy spent shows
    // which moves started: 11 is "Kick" at 10 plus "Rise" at 1.
    database->unlockables = {
        {"Kick", false, 10.0f}, {"Rise", false, 1.0f}, {"Back", false, 100.0f}, {"Fwd", false, 1000.0f}};
    const Ref<Vitals> vitals = hero->get_gameObject()->GetComponentInChildren<Vitals>();
    vitals->SetEnergy(200.0f);
    // Read back instead of assuming 200; the test needs at least 11 to pay for both moves.
    const float energy = vitals->get_Energy();
    ASSERT_GE(energy, 11.0f);
    // Each row holds direction, ground code, press and move. Up is 0, and on the ground the codes
    // 0 and 2 match. The last three rows each fail on one field: the direction, the ground code or
    // the press.
    SetCommands({}, {{0, 2, kPrimary, "Kick"},
                     {0, 0, kPrimary, "Rise"},
                     {1, 2, kPrimary, "Back"},
                     {0, 1, kPrimary, "Fwd"},
                     {0, 2, kSecondary, "Back"}});
    slot->upHeld = true;
    PressAt(100, kPrimary);
    // Both grounded up moves were started (their costs are paid); the later one's trigger is the one set.
    EXPECT_FLOAT_EQ(vitals->get_Energy(), energy - 11.0f);
    EXPECT_EQ(Fired(), Moves({"Rise"}));
    slot->upHeld = false;
    PressAt(101, kPrimary);
    EXPECT_EQ(Fired(), Moves({Character::kPrimaryTrigger}));
}

TEST_F(PlayerSlotCommandsTest, AHorizontalPressThatAdvancedARecordConsumesTheTick) {
    SetCommands({Entry(Record({0, kPrimary}, "Kick"))});
    slot->consumedTick = 0;
    PressAt(100, kLeft);  // back: starts the record too
    EXPECT_EQ(slot->consumedTick, 100);
    SetCommands({Entry(Record({kPrimary, kPrimary}, "Kick"))});
    // Right does not match a first step of primary, so no record advances and the consumed tick
    // stays at 100.
    PressAt(150, kRight);
    EXPECT_EQ(slot->consumedTick, 100);
}

TEST_F(PlayerSlotCommandsTest, RefusedMovesAnswerFalseAndARefusedCompletionStillResets) {
    EXPECT_FALSE(slot->PlaySpecialMove("", 11));
    EXPECT_FALSE(slot->PlaySpecialMove("Unmapped", 11));
    // Locked.
    database->unlockables = {{"Kick", true, 0.0f}, {"Rise", false, 50.0f}};
    EXPECT_FALSE(slot->PlaySpecialMove("Kick", 11));
    // Unaffordable.
    hero->get_gameObject()->GetComponentInChildren<Vitals>()->SetEnergy(10.0f);
    // "Rise" costs 50 and only 10 energy is left.
    EXPECT_FALSE(slot->PlaySpecialMove("Rise", 11));
    // No override controller.
    const Ref<engine::RuntimeAnimatorController> moves = hero->animator->get_runtimeAnimatorController();
    hero->animator->set_runtimeAnimatorController(testkit::ActionController());
    EXPECT_FALSE(slot->PlaySpecialMove("Fwd", 11));
    hero->animator->set_runtimeAnimatorController(moves);
    // The same move is accepted once the override controller is back, so the refusal before came
    // from the controller alone. "Fwd" has no unlockable entry and is neither locked nor charged
    // for.
    EXPECT_TRUE(slot->PlaySpecialMove("Fwd", 11));
    EXPECT_EQ(Fired(), Moves({"Fwd"}));

    // The unaffordable move's command completes all the same.
    SetCommands({Entry(Record({kDown}, "Rise")), Entry(Record({0, kDown, kPrimary}, "Back"))});
    PressAt(100, kRight);
    PressAt(101, kDown);
    // "Rise" still costs more than the hero has, so no move starts, yet the second record, which
    // had reached its second step, goes back to 0.
    EXPECT_TRUE(Fired().empty());
    EXPECT_EQ(slot->commands[1].command.progress, 0);
}

}  // namespace
}  // namespace game
