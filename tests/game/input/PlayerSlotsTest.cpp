// The player slots: start-up, the nested input block, joining from free devices, local players on their
// own devices, the online codes sent and applied per tick, trimming, bad peer input and screenshots.
#include "game/input/PlayerSlotManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Directory.h"
#include "engine/base/Exception.h"
#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/Transform.h"
#include "engine/system/Debug.h"
#include "engine/system/PersistentDataFolder.h"
#include "game/characters/Character.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameRoot.h"
#include "game/core/TickScheduler.h"
#include "game/data/GameDatabase.h"
#include "game/input/PlayerRoster.h"
#include "game/levels/LevelManager.h"
#include "game/levels/StageController.h"
#include "game/online/NetClient.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"
#include "tests/support/ActionKit.h"
#include "tests/support/CoreScene.h"
#include "tests/support/TempFolder.h"

namespace game {
namespace {

using engine::InputEvent;
using engine::KeyCode;
using engine::Ref;

/// Keeps what the slots send.
class RecordingClient : public NetClient {
public:
    // One inner list for each call, so both the codes and the number of sends can be checked.
    std::vector<std::vector<int32_t>> sent;
    // Overrides the sending, so nothing leaves the test. Creating the object is enough; no line
    // here passes it to the slots.
    void SendInputs(const std::vector<int32_t>& codes) override { sent.push_back(codes); }
};

std::vector<std::string> Moves(std::initializer_list<const char*> names) {
    std::vector<std::string> moves;
    for (const char* name : names) {
        moves.push_back(std::string("move:") + name);
    }
    return moves;
}

class PlayerSlotsTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::PersistentDataFolder::set_path(folder.get_Path());
        testkit::InstallProjectLayers();
        const Ref<engine::AnimatorController> controller = testkit::ActionController();
        std::vector<std::string> slots;
        for (const std::string& move : testkit::ActionMoves()) {
            slots.push_back(move);
            slots.push_back(move + CommonUtils::kClipSuffix);
        }
        scene = testkit::LoadCoreScene(
            world(),
            "Rig(Camera) Ui(Hud) -Saves Floor Stage(S0 S1 S2 S3 S4) " + testkit::FighterLayout("Hero", true),
            "", [&](const testkit::ObjectTree& t) {
                testkit::AddCameraRig(t, "Rig", "Camera");
                t.Add<PanelManager>("Ui")->hudPanel = t.Add<HudPanel>("Hud");
                const Ref<StageController> stage = t.Add<StageController>("Stage");
                // One spawn point for each of the five slots, at x 0 to 4 on the floor's top.
                for (int32_t i = 0; i < 5; ++i) {
                    const std::string point = "S" + std::to_string(i);
                    t[point]->get_transform()->set_position({static_cast<float>(i), 0.0f, 0.0f});
                    stage->spawnPoints.push_back(t[point]->get_transform());
                }
                t.Add<GameDatabase>("Managers");
                testkit::DormantSaveManager(t, "Saves");
                testkit::AddGroundBox(t, "Floor", {0.0f, -1.0f}, {40.0f, 2.0f});
                testkit::CharacterParts parts;
                parts.spawnName = "hero";
                testkit::AddFighter(t, "Hero", testkit::MoveSet(controller, slots), parts);
                t["GameRoot"]->GetComponent<GameRoot>()->playerPrefabs = {t["Hero"]};
            });
        root = scene.root;
        slotManager = scene.slots;
        scene.levels->currentStage = scene.tree["Stage"]->GetComponent<StageController>();
        world().RunFrame(0.02, 0);
        // The set-up spawns nobody, because the join test needs a world without players; the other
        // tests call SpawnAllPlayers themselves when they need a character.
        root->worldReady = true;
    }

    // GetSlot answers null outside 0 to 4, so the index must be a valid slot.
    PlayerSlot& Slot(int32_t index) { return *slotManager->GetSlot(index); }
    /// One frame of one tick with these key changes.
    void Frame(std::initializer_list<std::pair<KeyCode, bool>> keys = {}, int32_t ticks = 1) {
        for (const auto& [key, down] : keys) {
            // Events are queued before the frame that reads them, and a key stays down over later
            // frames until its release is queued.
            world().get_input().AddNext(InputEvent::Key(key, down));
        }
        world().RunFrame(0.02 * ticks, ticks);
    }
    /// A press and release over two frames.
    void Press(KeyCode key) {
        Frame({{key, true}});
        Frame({{key, false}});
    }
    std::vector<std::string> Fired(int32_t player) {
        // The player must already exist. Reading also clears the list, so each call returns only
        // what started since the last one.
        return testkit::StartedMoves(root->GetPlayer(player)->animator);
    }
    // This is the tick that the next frame with a tick will run, so codes queued for Now() apply
    // in the next RunFrame.
    int32_t Now() { return scene.clock->get_CurrentTick(); }
    int32_t QueuedCodes(int32_t player) {
        int32_t count = 0;
        // Counts codes and not ticks, because the limit on the queue is a limit on codes and one
        // tick can hold many.
        for (const auto& [tick, codes] : Slot(player).queuedInput) {
            count += static_cast<int32_t>(codes.size());
        }
        return count;
    }

    engine::test::TempFolder folder;
    testkit::CoreScene scene;
    Ref<GameRoot> root;
    Ref<PlayerSlotManager> slotManager;
};

TEST_F(PlayerSlotsTest, FiveFreeSlotsWithTheirPlayerNumbersAfterStartUp) {
    for (int32_t i = 0; i < PlayerSlotManager::SlotCount; ++i) {
        EXPECT_EQ(Slot(i).playerIndex, i);
        EXPECT_EQ(Slot(i).device, DeviceSlot::None);
        EXPECT_EQ(Slot(i).roster->playerIndex, i);
    }
    // The first index past the end and a negative one both answer null, which fixes the number of
    // slots at five.
    EXPECT_EQ(slotManager->GetSlot(5), nullptr);
    EXPECT_EQ(slotManager->GetSlot(-1), nullptr);
    EXPECT_FALSE(slotManager->IsAnyDeviceTaken());
}

TEST_F(PlayerSlotsTest, TheInputBlockNestsStopsThePlayersAndNeverGoesBelowZero) {
    root->SpawnAllPlayers();
    // Assigned by hand, as a slot that still has to find its device spends the first read on
    // taking it.
    Slot(0).device = DeviceSlot::Keyboard1;
    const Ref<Character> hero = root->GetPlayer(0);
    Frame({{KeyCode::D, true}});
    ASSERT_TRUE(hero->get_IsMoving());

    slotManager->SetInputBlocked(true);
    EXPECT_FALSE(hero->get_IsMoving()) << "a block stops every player";
    // The count goes 1, 2, 1: a single release after two blocks must not let the input through.
    slotManager->SetInputBlocked(true);
    slotManager->SetInputBlocked(false);
    EXPECT_EQ(slotManager->get_InputBlock(), 1);
    EXPECT_TRUE(slotManager->HasActiveCount());
    Frame({{KeyCode::D, false}});
    // D goes up and down again during the block and stays held. The walk after the last release
    // therefore comes from the held key and needs no new press.
    Frame({{KeyCode::D, true}});
    EXPECT_FALSE(hero->get_IsMoving()) << "no polling while blocked";

    slotManager->SetInputBlocked(false);
    EXPECT_EQ(slotManager->get_InputBlock(), 0);
    Frame();
    EXPECT_TRUE(hero->get_IsMoving()) << "polling again";

    // Empties the log, so that what follows holds only the line of the release without a block.
    TakeLog();
    slotManager->SetInputBlocked(false);
    EXPECT_EQ(slotManager->get_InputBlock(), 0);
    const std::vector<std::string> log = TakeLog();
    if (engine::Debug::get_isDebugBuild()) {
        ASSERT_EQ(log.size(), 1u) << "a release without a block is reported in development builds";
        EXPECT_NE(log[0].find("PlayerSlotManager::SetInputBlocked: a release without a block"),
                  std::string::npos)
            << log[0];
    } else {
        EXPECT_TRUE(log.empty());
    }

    // The two refusals are tested one at a time: first the world is not ready, then it is ready
    // but a net session is running. The count stays 0 in both.
    root->worldReady = false;
    slotManager->SetInputBlocked(true);
    EXPECT_EQ(slotManager->get_InputBlock(), 0) << "ignored while the world is not ready";
    root->worldReady = true;
    root->inNetSession = true;
    slotManager->SetInputBlocked(true);
    EXPECT_EQ(slotManager->get_InputBlock(), 0) << "ignored online";
}

TEST_F(PlayerSlotsTest, NobodyJoinsBeforeSomePlayerHasADevice) {
    // Both keyboards' join keys are tried. No slot holds a device, so neither press may create a
    // player or take a device.
    Press(KeyCode::Return);
    Press(KeyCode::KeypadEnter);
    EXPECT_EQ(root->get_PlayerCount(), 0);
    EXPECT_FALSE(slotManager->IsAnyDeviceTaken());
}

TEST_F(PlayerSlotsTest, AJoinOnAFreeKeyboardTakesTheLowestFreeSlotWhichKeepsThatDevice) {
    root->SpawnAllPlayers();
    // Gives player 0 the first keyboard, which allows joining and leaves the second keyboard free
    // for the keypad's Enter.
    Slot(0).device = DeviceSlot::Keyboard1;
    Frame({{KeyCode::KeypadEnter, true}});
    ASSERT_TRUE(root->GetPlayer(1)) << "slot 1 joined";
    EXPECT_FALSE(root->GetPlayer(2)) << "one join per press: the slots after it see device 1 taken";
    EXPECT_EQ(Slot(1).device, DeviceSlot::Keyboard2);
    const Ref<Character> joined = root->GetPlayer(1);
    EXPECT_TRUE(joined->IsTopLayerSpecial()) << "appearing on the entrance layer";
    // The release is the new slot's first poll after joining; it must keep the device and must not
    // cause another join.
    Frame({{KeyCode::KeypadEnter, false}});
    EXPECT_EQ(Slot(1).device, DeviceSlot::Keyboard2) << "kept after its first poll";
    EXPECT_EQ(Slot(2).device, DeviceSlot::None);
    EXPECT_NEAR(joined->get_transform()->get_position().y, 0.0f, 1e-3f) << "on the ground beside player 0";

    // At most 60 frames, or 1.2 s, so an entrance that never ends fails the check below and does
    // not hang the test.
    for (int32_t frame = 0; frame < 60 && joined->IsTopLayerSpecial(); ++frame) {
        Frame();
    }
    EXPECT_FALSE(joined->IsTopLayerSpecial()) << "the entrance ends with its animation";
}

TEST_F(PlayerSlotsTest, TwoLocalPlayersEachActOnlyOnTheirOwnDevice) {
    root->SpawnAllPlayers();
    Slot(0).device = DeviceSlot::Keyboard1;
    Press(KeyCode::KeypadEnter);
    ASSERT_TRUE(root->GetPlayer(1));
    // Waits out the newcomer's entrance, and the calls after it discard what has started so far,
    // so the lists below show only the effects of the key presses.
    for (int32_t frame = 0; frame < 60 && root->GetPlayer(1)->IsTopLayerSpecial(); ++frame) {
        Frame();
    }
    Fired(0);
    Fired(1);

    // J is the primary key of the first keyboard and Keypad4 that of the second. Each press is
    // checked on both players: one must act and the other must not.
    Frame({{KeyCode::J, true}});
    EXPECT_EQ(Fired(0), Moves({"Primary"}));
    EXPECT_EQ(Fired(1), Moves({}));
    Frame({{KeyCode::J, false}, {KeyCode::Keypad4, true}});
    EXPECT_EQ(Fired(0), Moves({}));
    EXPECT_EQ(Fired(1), Moves({"Primary"}));

    Frame({{KeyCode::Keypad4, false}, {KeyCode::RightArrow, true}});
    EXPECT_FALSE(root->GetPlayer(0)->get_IsMoving());
    EXPECT_TRUE(root->GetPlayer(1)->get_IsMoving());
    EXPECT_EQ(Slot(0).device, DeviceSlot::Keyboard1);
    EXPECT_EQ(Slot(1).device, DeviceSlot::Keyboard2);
}

TEST_F(PlayerSlotsTest, ACharacterWithoutADeviceTakesTheFirstFreeOneReadWithoutEffect) {
    root->SpawnAllPlayers();
    Slot(3).device = DeviceSlot::Keyboard1;  // a slot without a character holding device 0
    // Keyboard one is held by slot 3 although it has no character, so the second keyboard is the
    // first free one for player 0. Its primary key goes down in the same frame, to show that the
    // taking read starts no move.
    Frame({{KeyCode::KeypadEnter, true}, {KeyCode::Keypad4, true}});
    EXPECT_EQ(Slot(0).device, DeviceSlot::Keyboard2);
    EXPECT_EQ(Fired(0), Moves({})) << "the first read only takes the device";
    // The key must go up before it can count as a new press.
    Frame({{KeyCode::Keypad4, false}});
    Frame({{KeyCode::Keypad4, true}});
    EXPECT_EQ(Fired(0), Moves({"Primary"}));
    EXPECT_EQ(Slot(0).device, DeviceSlot::Keyboard2);
}

TEST_F(PlayerSlotsTest, HeldDirectionsWaitWhileACommandUsedTheTick) {
    root->SpawnAllPlayers();
    Slot(0).device = DeviceSlot::Keyboard1;
    const Ref<Character> hero = root->GetPlayer(0);
    // Facing left, so that a walk to the right would show in the facing as well as in the
    // movement.
    hero->ApplyFacing(false);
    Slot(0).consumedTick = Now();
    world().get_input().AddNext(InputEvent::Key(KeyCode::D, true));
    // A frame without ticks polls the keys while the clock still stands on the consumed tick. The
    // next frame moves the clock on, and D, still held, then takes effect.
    world().RunFrame(0.02, 0);
    EXPECT_FALSE(hero->get_IsMoving());
    EXPECT_TRUE(hero->get_FacingLeft());
    Frame();
    EXPECT_TRUE(hero->get_IsMoving());
    EXPECT_FALSE(hero->get_FacingLeft());
}

class OnlinePlayerSlotsTest : public PlayerSlotsTest {
protected:
    void SetUp() override {
        PlayerSlotsTest::SetUp();
        client = std::make_unique<RecordingClient>();
        // The players are spawned while the game is still offline; only then is the session flag
        // set and player 0 made the local one.
        root->SpawnAllPlayers();
        hero = root->GetPlayer(0);
        root->inNetSession = true;
        root->localPlayerIndex = 0;
    }
    void TearDown() override {
        // The client is released before the base fixture takes down the rest.
        client.reset();
        PlayerSlotsTest::TearDown();
    }
    /// Queues `codes` for the next tick and runs it.
    void Apply(std::initializer_list<QueuedInput> codes) {
        // The tick is read once, so all codes land on the same tick, where they are applied in the
        // order given.
        const int32_t tick = Now();
        for (const QueuedInput code : codes) {
            Slot(0).QueueAction(tick, code);
        }
        world().RunFrame(0.02, 1);
    }

    std::unique_ptr<RecordingClient> client;
    Ref<Character> hero;
};

TEST_F(OnlinePlayerSlotsTest, TheLocalPlayerSendsItsPressesAndOneHoldCodeEachFrame) {
    Slot(0).device = DeviceSlot::Keyboard1;
    Frame({{KeyCode::D, true}});
    Frame({{KeyCode::J, true}});
    Frame({{KeyCode::J, false}});
    Frame({{KeyCode::D, false}, {KeyCode::W, true}, {KeyCode::L, true}});
    // One list per frame, with the hold code last. D gives press 0 and hold 12, J adds press 4,
    // and releasing J sends only the hold. In the last frame 6 and 2 are the new presses of L and
    // W, and 14 is the hold of up.
    EXPECT_EQ(client->sent, (std::vector<std::vector<int32_t>>{{0, 12}, {4, 12}, {12}, {6, 2, 14}}));
    EXPECT_FALSE(hero->get_IsMoving()) << "online, nothing acts before its tick";
    EXPECT_EQ(Fired(0), Moves({}));
}

TEST_F(OnlinePlayerSlotsTest, AnUnassignedPlayerTakesTheFirstFreeDeviceItPressedButNeverKeyboardTwo) {
    // Keypad4 belongs to the second keyboard, which a slot may take offline but not online, so the
    // slot stays without a device.
    Press(KeyCode::Keypad4);
    EXPECT_EQ(Slot(0).device, DeviceSlot::None);
    Press(KeyCode::J);
    EXPECT_EQ(Slot(0).device, DeviceSlot::Keyboard1);
    // The press of J takes the device and sends nothing; the frame of its release sends 16, the
    // code for no direction held.
    EXPECT_EQ(client->sent, (std::vector<std::vector<int32_t>>{{16}}))
        << "the taking press itself is not sent";
    root->localPlayerIndex = 1;
    client->sent.clear();
    Press(KeyCode::J);
    EXPECT_TRUE(client->sent.empty()) << "only the local player sends";
}

TEST_F(OnlinePlayerSlotsTest, CodesApplyOnTheirTickPressesWithoutADirectionThenTheHold) {
    // Set directly, so that the press is handled as a press on the ground.
    hero->grounded = true;
    hero->ApplyFacing(false);
    // Left over from an earlier tick, as it were: it must be cleared before the press runs, or the
    // hero would turn right.
    Slot(0).rightHeld = true;
    Apply({QueuedInput::PrimaryPressed});
    EXPECT_TRUE(hero->get_FacingLeft()) << "the press sees no held direction";
    EXPECT_FALSE(Slot(0).rightHeld);
    EXPECT_EQ(Fired(0), Moves({"Primary"}));

    // The press runs first and the hold after it, so the move starts and the hero then turns right
    // and walks.
    Apply({QueuedInput::PrimaryPressed, QueuedInput::HoldRight});
    EXPECT_EQ(Fired(0), Moves({"Primary"}));
    EXPECT_TRUE(hero->get_IsMoving());
    EXPECT_FALSE(hero->get_FacingLeft());
    EXPECT_TRUE(Slot(0).queuedInput.empty());

    Apply({QueuedInput::HoldUp});
    EXPECT_TRUE(hero->get_IsMoving()) << "a vertical hold leaves the walk alone";
    EXPECT_TRUE(Slot(0).upHeld);
    Apply({QueuedInput::HoldNone});
    EXPECT_FALSE(hero->get_IsMoving());

    // Claims the very tick that Apply queues for. The hold to the left is then ignored: the hero
    // neither walks nor turns, and still faces right.
    Slot(0).consumedTick = Now();
    Apply({QueuedInput::HoldLeft});
    EXPECT_FALSE(hero->get_IsMoving()) << "the tick a command used";
    EXPECT_FALSE(hero->get_FacingLeft());
}

TEST_F(OnlinePlayerSlotsTest, AQueuedTickWaitsForItsCharacterAndTrimmingDropsFromATick) {
    const int32_t now = Now();
    // Leaves the slot without a character, so the due tick cannot be applied and must stay in the
    // queue.
    root->ClearPlayers();
    Slot(0).QueueAction(now, QueuedInput::HoldRight);
    world().RunFrame(0.02, 1);
    EXPECT_EQ(Slot(0).queuedInput.count(now), 1u) << "no character: it stays";

    for (const int32_t tick : {98, 99, 100, 101}) {
        Slot(0).QueueAction(tick, QueuedInput::HoldNone);
    }
    // Drops tick 100 and everything after it, so 98 and 99 stay.
    slotManager->TrimQueuedActions(100);
    std::vector<int32_t> left;
    for (const auto& [tick, codes] : Slot(0).queuedInput) {
        left.push_back(tick);
    }
    EXPECT_EQ(left, (std::vector<int32_t>{98, 99})) << "the stale tick " << now << " goes as well";
    // Every tick is at or after -1, so this empties the queue.
    slotManager->TrimQueuedActions(-1);
    EXPECT_TRUE(Slot(0).queuedInput.empty());

    for (const int32_t tick : {5, 8, 10}) {
        Slot(0).QueueAction(tick, QueuedInput::HoldNone);
    }
    // The clock now starts at 8. Tick 5 lies behind it and is dropped, while 8 itself is still to
    // run and stays.
    scene.clock->Reset(8, 1);
    left.clear();
    for (const auto& [tick, codes] : Slot(0).queuedInput) {
        left.push_back(tick);
    }
    EXPECT_EQ(left, (std::vector<int32_t>{8, 10})) << "a clock restart drops what it can never reach";
}

TEST_F(OnlinePlayerSlotsTest, BadPeerCodesAreDroppedWithALineEachAndTheQueueStaysBounded) {
    TakeLog();
    const int32_t now = Now();
    // Four kinds of bad input: a code above the range, a negative code, a tick far ahead and a
    // tick already past. None is queued and each writes one line.
    Slot(0).QueueAction(now, static_cast<QueuedInput>(99));
    Slot(0).QueueAction(now, static_cast<QueuedInput>(-1));
    Slot(0).QueueAction(now + 1000000, QueuedInput::PrimaryPressed);
    Slot(0).QueueAction(now - 1, QueuedInput::PrimaryPressed);
    EXPECT_TRUE(Slot(0).queuedInput.empty());
    const std::vector<std::string> log = TakeLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_NE(log[0].find("PlayerSlot::QueueAction: player 0: code 99 is no input code; dropped"),
              std::string::npos)
        << log[0];

    for (int32_t i = 0; i < PlayerSlot::kMaxQueuedCodes; ++i) {
        // The codes are spread over the window from the current tick, so none is refused for its
        // tick and only the limit on the number of codes is tested.
        Slot(0).QueueAction(now + i % PlayerSlot::kQueueWindowTicks, QueuedInput::HoldNone);
    }
    // One code over the limit: it is dropped with a single line and the total stays as it was.
    Slot(0).QueueAction(now, QueuedInput::HoldNone);
    EXPECT_EQ(QueuedCodes(0), PlayerSlot::kMaxQueuedCodes);
    EXPECT_EQ(TakeLog().size(), 1u);
    slotManager->TrimQueuedActions(-1);

    // A corrupt list (bypassing the checks) never reaches the action table.
    Slot(0).queuedInput[now] = {static_cast<QueuedInput>(99), static_cast<QueuedInput>(-7),
                                static_cast<QueuedInput>(11 + 6)};
    world().RunFrame(0.02, 1);
    EXPECT_TRUE(Slot(0).queuedInput.empty());
    EXPECT_EQ(Fired(0), Moves({}));

    // Dropping that list must not leave the count below its codes: the cap still holds afterwards.
    TakeLog();
    const int32_t later = Now();
    // One try more than the limit, so exactly one must be refused. Had the three uncounted codes
    // been subtracted, the count would start at -3 and all of these would be accepted.
    for (int32_t i = 0; i <= PlayerSlot::kMaxQueuedCodes; ++i) {
        Slot(0).QueueAction(later + 1 + i % PlayerSlot::kQueueWindowTicks, QueuedInput::HoldNone);
    }
    EXPECT_EQ(QueuedCodes(0), PlayerSlot::kMaxQueuedCodes);
    EXPECT_EQ(TakeLog().size(), 1u);
}

/// A roster whose switch empties every slot's queue, as an online reset reached from an action would.
class QueueResettingRoster : public PlayerRoster {
protected:
    void StartSwitch(int32_t) override {
        // Cleared first, as no real switch takes place that could end it later.
        switching = false;
        PlayerSlotManager::Instance->ResetSlots();
    }
};

TEST_F(OnlinePlayerSlotsTest, AnActionThatEmptiesTheQueueWhileItsTickIsAppliedEndsThatTickCleanly) {
    // Two entries, even of the same prefab, because a roster with one entry refuses to switch.
    const Ref<engine::GameObject> prefab = root->playerPrefabs.front();
    Slot(0).roster = std::make_unique<QueueResettingRoster>();
    Slot(0).roster->prefabs = {prefab, prefab};
    world().RunFrame(0.02, 1);  // past tick 0, which a fresh slot's consumed tick would claim
    const int32_t tick = Now();
    Slot(0).QueueAction(tick, QueuedInput::SwitchPressed);
    // The switch runs first and empties the queue in the middle of the tick. The hold after it
    // must still be applied, so the codes of a running tick cannot be read from the map any more,
    // while the next tick's code is lost with the reset.
    Slot(0).QueueAction(tick, QueuedInput::HoldRight);
    Slot(0).QueueAction(tick + 1, QueuedInput::HoldNone);
    world().RunFrame(0.02, 1);
    EXPECT_TRUE(Slot(0).queuedInput.empty());
    EXPECT_TRUE(hero->get_IsMoving()) << "the tick's own codes still run in order";
    // A new code is accepted and is the only one, so the queue still works after being emptied
    // from within.
    Slot(0).QueueAction(Now(), QueuedInput::HoldNone);
    EXPECT_EQ(QueuedCodes(0), 1);
}

TEST_F(PlayerSlotsTest, F12WritesAScreenshotNamedByTheScreenAndTheDate) {
    Frame({{KeyCode::F12, true}});
    // The folder lies in the test's temporary data folder, so the one file found there comes from
    // this single key press.
    const std::string shots = folder / PlayerSlotManager::kScreenshotFolder;
    ASSERT_TRUE(engine::Directory::Exists(shots));
    const std::vector<std::string> files = engine::Directory::GetFiles(shots);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find("screenshot_"), std::string::npos) << files[0];
    EXPECT_NE(files[0].find(".png"), std::string::npos) << files[0];
}

}  // namespace
}  // namespace game
