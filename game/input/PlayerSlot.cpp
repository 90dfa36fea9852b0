// The player slot's polls, its queue of online codes, joining, and its reset.
#include "game/input/PlayerSlot.h"

#include <algorithm>
#include <utility>

#include "engine/base/EnumTable.h"
#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/object/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Time.h"
#include "engine/system/Debug.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameRoot.h"
#include "game/core/TickScheduler.h"
#include "game/data/SaveManager.h"
#include "game/input/GameInput.h"
#include "game/input/PlayerSlotManager.h"
#include "game/levels/LevelManager.h"
#include "game/levels/StageController.h"
#include "game/online/NetClient.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"

namespace game {

namespace {

// Turns device input into character actions for one player. `Poll` fetches the player's character
// and then takes one of two paths: offline, presses act at once and a slot without a character may
// join; in a net session, the local player's input is sent as codes instead. Codes for a tick are
// checked and stored by `QueueAction` and carried out by `ApplyQueuedInput`. Both paths share the
// held-direction flags, the slot's device and `consumedTick`, which holds back movement in a tick
// already used up. `queuedCount` must change together with `queuedInput`, since it limits the size
// of the queue.
constexpr int32_t kDeviceSlotCount = 5;
// The last code `QueueAction` accepts; the range is 0 to 16 inclusive.
constexpr int32_t kHighestCode = 16;

GameRoot& Root() {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    return *GameRoot::Instance;
}

PlayerSlotManager& Manager() {
    engine::CheckNotNull(PlayerSlotManager::Instance, "PlayerSlotManager.Instance");
    return *PlayerSlotManager::Instance;
}

TickScheduler& Clock() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    return *TickScheduler::Instance;
}

/// The slot action of press codes 0-10; -1 for every other code.
int32_t SlotActionOfCode(int32_t code) noexcept {
    // Indexed by code, with values in the numbering `ReadPresses` uses: code 2 gives action 8, the
    // one for Up, and code 7 gives 6, the release of Special. Code 11 lies past the end and gives
    // -1, so it performs no action.
    static constexpr int32_t kActions[] = {0, 1, 8, 9, 2, 3, 4, 6, 5, 7, 10};
    if (code < 0 || code >= static_cast<int32_t>(std::size(kActions))) {
        return -1;
    }
    return kActions[code];
}

/// Whether this poll reads device slot `i`: its own device, or any device nobody holds while it has none.
bool Reads(DeviceSlot device, int32_t i) {
    // A slot holding device 2 reads only index 2. A slot without a device, while device 0 is
    // taken, skips 0 and reads 1. The answer changes within a polling loop as soon as the loop
    // assigns `device`.
    return static_cast<int32_t>(device) == i || (device == DeviceSlot::None && !Manager().IsDeviceTaken(i));
}

void SetBodyVisible(const Character& character, bool visible) {
    engine::CheckNotNull(character.bodyObject, "Character.bodyObject");
    const engine::Ref<engine::Renderer> body = character.bodyObject->GetComponent<engine::Renderer>();
    engine::CheckNotNull(body, "Renderer of the body object");
    body->set_enabled(visible);
}

void RestoreHealthUnder(const engine::Ref<engine::GameObject>& root) {
    CommonUtils::CollectComponentsInChildren<Vitals>(
        root, [](const engine::Ref<Vitals>& vitals) { vitals->RestoreHealthFraction(); }, false);
}

}  // namespace

void PlayerSlot::Init(int32_t index) {
    playerIndex = index;
    // The roster is constructed while its own index is still 0, so it starts with the first
    // default prefab for any player. `Reset`, called from `Join`, later picks the default by the
    // index set here.
    roster = std::make_unique<PlayerRoster>();
    roster->playerIndex = index;
}

void PlayerSlot::SetCommandLists(const std::vector<CommandEntry>& catalogue,
                                 const std::vector<DirectionalMove>& moves) {
    // Deep copies give the slot its own command state, so `Reset` can change the entries without
    // touching the caller's lists. No active command is carried over from the previous lists.
    commands = CommonUtils::DeepCopy(catalogue);
    directionalMoves = CommonUtils::DeepCopy(moves);
    activeCommands.clear();
}

void PlayerSlot::Poll() {
    // While disabled, nothing is refreshed: `character` and the held flags keep their last values.
    if (inputDisabled) {
        return;
    }
    // Fetched anew for each poll because joining and switching replace the character. It may be
    // null, which is what leads `PollInput` to look for a join.
    character = Root().GetPlayer(playerIndex);
    // At most one of these two calls reads devices, since they test `inNetSession` in opposite
    // ways.
    PollInput();
    PollOnlineInput();
}

void PlayerSlot::ReadPresses(bool act) {
    // Every query runs even when nothing acts on it: axis halves remember what they saw this frame.
    const auto pressed = [act](InputAction action, bool down) {
        // The query stands to the left of `&&` on purpose. With `act` first, short-circuiting
        // would skip the query for a slot that has no device yet.
        return (down ? GameInput::GetButtonDown(action) : GameInput::GetButtonUp(action)) && act;
    };
    if (pressed(InputAction::Switch, true)) {
        SwitchCharacter();
    }
    // Presses seen in the same frame are performed in this order, after a character switch.
    // Special is listed twice: 4 for its press and 6 for its release.
    const std::pair<InputAction, int32_t> presses[] = {
        {InputAction::Jump, 5},    {InputAction::Primary, 2},   {InputAction::Special, 4},
        {InputAction::Special, 6}, {InputAction::Secondary, 3}, {InputAction::Ground, 7},
        {InputAction::Extra, 10},  {InputAction::Right, 0},     {InputAction::Left, 1},
        {InputAction::Up, 8},      {InputAction::Down, 9}};
    for (const auto& [action, slotAction] : presses) {
        // The release of Special is its own action.
        if (pressed(action, slotAction != 6)) {
            PerformAction(slotAction);
        }
    }
}

void PlayerSlot::PollInput() {
    GameRoot& root = Root();
    if (root.inNetSession) {
        return;
    }
    PlayerSlotManager& manager = Manager();
    if (!character) {
        // Joining needs at least one device to be in use already, so the first player doesn't come
        // in this way.
        if (root.modeFlagC || !manager.IsAnyDeviceTaken()) {
            return;
        }
        for (int32_t j = 0; j < kDeviceSlotCount; ++j) {
            if (manager.IsDeviceTaken(j)) {
                continue;
            }
            // The slot has to be selected before the query, which then reads that device.
            GameInput::SelectSlot(static_cast<DeviceSlot>(j));
            if (GameInput::GetButtonDown(InputAction::Join)) {
                // The device is claimed before the character is spawned, and the return below
                // limits a poll to one join.
                device = static_cast<DeviceSlot>(j);
                Join();
                return;
            }
        }
        return;
    }
    // A consumed frame skips the whole poll, held flags included. A consumed tick, tested further
    // down, holds back only movement and facing.
    if (consumedFrame == engine::Time::get_frameCount()) {
        return;
    }
    // A free slot with devices 0 and 1 both free reads 0, is given 0 at the end of the pass, and
    // then no longer matches 1. It therefore ends up with one device, and its presses take effect
    // from the next poll on.
    for (int32_t i = 0; i < kDeviceSlotCount; ++i) {
        if (!Reads(device, i)) {
            continue;
        }
        GameInput::SelectSlot(static_cast<DeviceSlot>(i));
        rightHeld = GameInput::GetButton(InputAction::Right);
        leftHeld = GameInput::GetButton(InputAction::Left);
        upHeld = GameInput::GetButton(InputAction::Up);
        downHeld = GameInput::GetButton(InputAction::Down);
        ReadPresses(device != DeviceSlot::None);
        // Tested after `ReadPresses`, so if one of those actions consumes the current tick, the
        // movement below is already held back.
        if (consumedTick != Clock().get_CurrentTick() && device != DeviceSlot::None) {
            const bool moving = rightHeld || leftHeld;
            character->InputSetMoving(moving);
            if (moving) {
                // With both directions held, right wins.
                character->InputSetFacing(rightHeld, false);
            }
        }
        // The slot keeps the device it read: a free slot takes the first free device (read without
        // effect above), an assigned one keeps its own.
        device = static_cast<DeviceSlot>(i);
    }
}

// Collects input for sending and performs nothing locally; the effect comes when the codes are
// applied from the queue. Unlike the offline poll, a slot without a device takes one only when a
// button edge is seen on it.
void PlayerSlot::PollOnlineInput() {
    GameRoot& root = Root();
    if (!root.inNetSession || playerIndex != root.localPlayerIndex) {
        return;
    }
    PlayerSlotManager& manager = Manager();
    for (int32_t c = 0; c < kDeviceSlotCount; ++c) {
        if (!Reads(device, c)) {
            continue;
        }
        GameInput::SelectSlot(static_cast<DeviceSlot>(c));
        std::vector<int32_t> codes;
        bool pressed = false;
        const auto edge = [&](InputAction action, bool down, QueuedInput code) {
            if (down ? GameInput::GetButtonDown(action) : GameInput::GetButtonUp(action)) {
                pressed = true;
                // Without a device the edge is noted only as a reason to claim one. The press that
                // claims a device is not sent.
                if (device != DeviceSlot::None) {
                    codes.push_back(static_cast<int32_t>(code));
                }
            }
        };
        // `ApplyQueuedInput` performs codes in list order, so the order of these calls matters:
        // the switch comes first and the hold code is added last.
        edge(InputAction::Switch, true, QueuedInput::SwitchPressed);
        edge(InputAction::Jump, true, QueuedInput::JumpPressed);
        edge(InputAction::Primary, true, QueuedInput::PrimaryPressed);
        edge(InputAction::Special, true, QueuedInput::SpecialPressed);
        edge(InputAction::Special, false, QueuedInput::SpecialReleased);
        edge(InputAction::Secondary, true, QueuedInput::SecondaryPressed);
        edge(InputAction::Ground, true, QueuedInput::GroundPressed);
        edge(InputAction::Extra, true, QueuedInput::ExtraPressed);
        edge(InputAction::Right, true, QueuedInput::RightPressed);
        edge(InputAction::Left, true, QueuedInput::LeftPressed);
        edge(InputAction::Up, true, QueuedInput::UpPressed);
        edge(InputAction::Down, true, QueuedInput::DownPressed);
        if (device != DeviceSlot::None) {
            // One hold code is sent per poll, with priority right, left, up, down: holding right
            // and up together sends `HoldRight`. `HoldNone` is sent too, as it is what stops
            // movement on the receiving side.
            QueuedInput hold = QueuedInput::HoldNone;
            if (GameInput::GetButton(InputAction::Right)) {
                hold = QueuedInput::HoldRight;
            } else if (GameInput::GetButton(InputAction::Left)) {
                hold = QueuedInput::HoldLeft;
            } else if (GameInput::GetButton(InputAction::Up)) {
                hold = QueuedInput::HoldUp;
            } else if (GameInput::GetButton(InputAction::Down)) {
                hold = QueuedInput::HoldDown;
            }
            codes.push_back(static_cast<int32_t>(hold));
        }
        // The device may have been free when the pass began, so it is tested again before being
        // claimed. Player 0 does not claim device index 1 here.
        if (pressed && device == DeviceSlot::None && !manager.IsDeviceTaken(c) &&
            !(c == 1 && playerIndex == 0)) {
            device = static_cast<DeviceSlot>(c);
        }
        // A slot that had its device at the start of the pass has at least the hold code, so it
        // sends on every poll. The list is empty only on passes without a device, and the loop
        // then goes on.
        if (!codes.empty()) {
            engine::CheckNotNull(NetClient::Instance, "NetClient.Instance");
            NetClient::Instance->SendInputs(codes);
            return;
        }
    }
}

// Rebuilds the roster, spawns its first entry next to the first player, and starts the entrance.
// The body is shown a tick later, and the idle state follows when the appear animation ends.
void PlayerSlot::Join() {
    engine::CheckNotNull(roster.get(), "PlayerSlot.roster");
    // Puts the player's default prefab in entry 0. The selected character is then appended behind
    // it, and `AddCharacter` also refills the stored values and sets the entry in play to 0.
    roster->Reset(false);
    engine::CheckNotNull(SaveManager::Instance, "SaveManager.Instance");
    roster->AddCharacter(SaveManager::Instance->GetSelectedCharacterName());

    GameRoot& root = Root();
    const engine::Ref<Character> joined = Character::FromGameObject(root.SpawnPlayer(playerIndex));
    engine::CheckNotNull(joined, "Character of the joined player");
    const engine::Ref<Character> first = root.GetFirstPlayer();
    engine::CheckNotNull(first, "GameRoot.GetFirstPlayer");
    GameRoot::PlaceCharacter(joined, CommonUtils::SnapToGround(first->get_transform()->get_position()));

    float health = 0.0f;
    float energy = 0.0f;
    // Entry 0 is the one in play after the roster was rebuilt. Without a record the spawned vitals
    // stay as they are.
    if (roster->GetStoredStats(0, health, energy)) {
        const engine::Ref<Vitals> vitals = joined->get_gameObject()->GetComponentInChildren<Vitals>();
        engine::CheckNotNull(vitals, "Vitals of the joined player");
        vitals->SetHealth(health);
        vitals->SetEnergy(energy);
    }

    joined->PlayAnimation(roster->appearAnimation);
    // Hidden and disabled only until the next tick; the callback below undoes both, provided the
    // character still exists.
    SetBodyVisible(*joined, false);
    joined->SetComponentEnabled(false);
    joined->PushLayer(Character::kEntranceLayerName);
    TickScheduler& clock = Clock();
    clock.StartCoroutineOn(TickScheduler::InvokeNextTick(engine::MakeDelegate<void()>([joined] {
                               if (joined) {
                                   SetBodyVisible(*joined, true);
                                   joined->SetComponentEnabled(true);
                               }
                           })),
                           nullptr);

    root.AttachPlayer(joined);
    // A join also restores health for others: the vitals found under the game root here and, when
    // a stage is running, those under the stage below.
    RestoreHealthUnder(root.get_gameObject());
    engine::CheckNotNull(PanelManager::Instance, "PanelManager.Instance");
    engine::CheckNotNull(PanelManager::Instance->hudPanel, "PanelManager.hudPanel");
    PanelManager::Instance->hudPanel->OnPlayerJoined(joined);
    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    if (const engine::Ref<StageController> stage = LevelManager::Instance->currentStage) {
        RestoreHealthUnder(stage->get_gameObject());
    }

    clock.StartCoroutineOn(
        TickScheduler::AfterCurrentAnimation(joined->animator, engine::MakeDelegate<void()>([joined] {
                                                 // The character can be gone before its animation
                                                 // ends. Popping the layer undoes the entrance layer
                                                 // pushed above.
                                                 if (joined) {
                                                     joined->PlayAnimation(kIdleState);
                                                     joined->PopLayer();
                                                 }
                                             }),
                                             false),
        nullptr);
}

void PlayerSlot::QueueAction(int32_t tick, QueuedInput code) {
    // The codes come from other devices: a bad one must not index the action table, and a flood of
    // far-off ticks must not grow the queue without bound.
    const int32_t value = static_cast<int32_t>(code);
    // Both ends of the window are accepted, from `now` to `now + kQueueWindowTicks`. The tests
    // form a chain, so the first fault found is the one logged, and a faulty code leaves the queue
    // unchanged.
    const int32_t now = Clock().get_CurrentTick();
    std::string fault;
    if (value < 0 || value > kHighestCode) {
        fault = "code " + engine::NumberText::Format(value) + " is no input code";
    } else if (tick < now || tick > now + kQueueWindowTicks) {
        fault = "tick " + engine::NumberText::Format(tick) + " is outside " +
                engine::NumberText::Format(now) + ".." + engine::NumberText::Format(now + kQueueWindowTicks);
    } else if (queuedCount >= kMaxQueuedCodes) {
        fault = "the queue already holds " + engine::NumberText::Format(queuedCount) + " codes";
    }
    if (!fault.empty()) {
        engine::Debug::LogWarning("PlayerSlot::QueueAction: player " +
                                  engine::NumberText::Format(playerIndex) + ": " + fault + "; dropped");
        return;
    }
    // The first code for a tick creates its list, and later ones are appended in order of arrival.
    // The counter must rise with every code stored, because the limit above depends on it.
    queuedInput[tick].push_back(code);
    ++queuedCount;
}

void PlayerSlot::ApplyQueuedInput(int32_t tick) {
    const auto found = queuedInput.find(tick);
    if (found == queuedInput.end()) {
        return;
    }
    character = Root().GetPlayer(playerIndex);
    // Without a character the tick's codes are not erased; they stay until a later call, a trim or
    // a reset removes them.
    if (!character) {
        return;
    }
    // A copy, because an action that clears the queue would destroy the list while the loop is
    // still walking it.
    const std::vector<QueuedInput> codes = found->second;
    const int32_t now = Clock().get_CurrentTick();
    for (const QueuedInput code : codes) {
        const int32_t value = static_cast<int32_t>(code);
        // The flags are set again for every code, so the last one decides what remains. For
        // JumpPressed followed by HoldRight, no direction is held during the jump action and
        // `rightHeld` is true afterwards.
        rightHeld = code == QueuedInput::HoldRight;
        leftHeld = code == QueuedInput::HoldLeft;
        upHeld = code == QueuedInput::HoldUp;
        downHeld = code == QueuedInput::HoldDown;
        if (const int32_t slotAction = SlotActionOfCode(value); slotAction >= 0) {
            PerformAction(slotAction);
        } else if (code == QueuedInput::SwitchPressed) {
            SwitchCharacter();
        }
        // Checked per code, so an action earlier in the list that consumes the tick stops the
        // movement of a later hold code. `HoldUp` and `HoldDown` change the flags but leave the
        // moving state alone.
        if (consumedTick != now) {
            if (code == QueuedInput::HoldRight || code == QueuedInput::HoldLeft) {
                character->InputSetMoving(true);
                character->InputSetFacing(code == QueuedInput::HoldRight, false);
            } else if (code == QueuedInput::HoldNone) {
                character->InputSetMoving(false);
            }
        }
    }
    // An action can reach code that trims or resets the queue: look the tick up again.
    EraseQueuedTick(tick);
}

void PlayerSlot::EraseQueuedTick(int32_t tick) {
    const auto found = queuedInput.find(tick);
    if (found == queuedInput.end()) {
        return;
    }
    // The map is public (the online layer and tests can fill it directly): never count below zero.
    queuedCount = std::max(0, queuedCount - static_cast<int32_t>(found->second.size()));
    queuedInput.erase(found);
}

// A value of -1 empties the queue. Otherwise ticks from `fromTick` on are dropped, and past ticks
// as well: at current tick 10 with `fromTick` 13, queued ticks 9, 10, 12, 13 and 15 shrink to 10
// and 12.
void PlayerSlot::TrimQueuedInput(int32_t fromTick) {
    if (fromTick == -1) {
        queuedInput.clear();
        queuedCount = 0;
        return;
    }
    // The ticks are gathered first because erasing an element inside the range loop would
    // invalidate the iterator it stands on.
    std::vector<int32_t> dropped;
    for (const auto& [tick, codes] : queuedInput) {
        if (tick >= fromTick) {
            dropped.push_back(tick);
        }
    }
    for (const int32_t tick : dropped) {
        EraseQueuedTick(tick);
    }
    DropQueuedBefore(Clock().get_CurrentTick());
}

void PlayerSlot::DropQueuedBefore(int32_t tick) {
    // The map is sorted by tick, so the oldest is at the front and the loop can stop at the first
    // one not before `tick`. Going through `EraseQueuedTick` keeps the count in step.
    while (!queuedInput.empty() && queuedInput.begin()->first < tick) {
        EraseQueuedTick(queuedInput.begin()->first);
    }
}

// Clears the input state but keeps the player's device, roster, character and held flags. The
// commands stay in the list; only their progress is reset.
void PlayerSlot::Reset() {
    consumedTick = 0;
    queuedInput.clear();
    queuedCount = 0;
    for (CommandEntry& entry : commands) {
        entry.command.Reset();
        entry.followUp.Reset();
    }
    activeCommands.clear();
}

void PlayerSlot::SwitchCharacter() {
    engine::CheckNotNull(character, "PlayerSlot.character");
    // A busy or dead character ignores the request, and nothing is remembered for later. The
    // roster can still refuse as well, for example during a running switch; its result is not used
    // here.
    if (character->get_IsBusy() || character->get_IsDead()) {
        return;
    }
    engine::CheckNotNull(roster.get(), "PlayerSlot.roster");
    roster->CycleCharacter();
}

void PlayerSlot::AddPendingUnique(const std::string& name) {
    // A linear search keeps the names in the order they were first added, and a repeated name
    // changes nothing.
    if (std::find(onlineUnlockedNames.begin(), onlineUnlockedNames.end(), name) ==
        onlineUnlockedNames.end()) {
        onlineUnlockedNames.push_back(name);
    }
}

}  // namespace game
