// The player slots' start-up, polls, devices, rosters, per-tick codes, input block and screenshots.
#include "game/input/PlayerSlotManager.h"

#include "engine/base/Clock.h"
#include "engine/base/Directory.h"
#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/base/Path.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/render/ScreenCapture.h"
#include "engine/system/Application.h"
#include "engine/system/Debug.h"
#include "engine/system/Screen.h"
#include "game/characters/Character.h"
#include "game/core/GameRoot.h"
#include "game/core/SceneInstance.h"
#include "game/input/GameInput.h"

namespace game {

// Holds the player slots and passes each frame, tick and game-wide change on to them. Awake builds
// the slots from the configured command lists and has to run before anything uses their rosters.
// From then on Update polls the slots once per frame, while ApplyQueuedInputs feeds them the
// online codes of one tick. Both wait until the game root reports a ready world, but the input
// block count stops only the polls.
engine::Ref<PlayerSlotManager> PlayerSlotManager::Instance;

namespace {

GameRoot& Root() {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    return *GameRoot::Instance;
}

}  // namespace

// Only the configured lists are exposed; slots and the block count are runtime state, and Awake
// makes the slots from these lists.
void PlayerSlotManager::Reflect(engine::Reflector<PlayerSlotManager>& v) {
    v.field("commandCatalogue", &PlayerSlotManager::commandCatalogue)
        .field("directionalMoves", &PlayerSlotManager::directionalMoves);
}

void PlayerSlotManager::Awake() {
    PublishInstance(Instance, this, "game.PlayerSlotManager");
    GameInput::Init();
    // The progress fields are reflected too, so loaded records may carry values. They are cleared
    // before SetCommandLists copies them, so that each slot starts with no progress and no
    // deadline.
    for (CommandEntry& entry : commandCatalogue) {
        entry.command.Reset();
        entry.followUp.Reset();
    }
    for (int32_t i = 0; i < SlotCount; ++i) {
        PlayerSlot& slot = slots[static_cast<size_t>(i)];
        // Replaces the whole slot, so device, character, queued codes and held directions from an
        // earlier wake are gone before Init.
        slot = PlayerSlot();
        slot.Init(i);
        slot.SetCommandLists(commandCatalogue, directionalMoves);
    }
}

void PlayerSlotManager::Update() {
    // Comes before the gate, so that screenshots also work while input is blocked or the world is
    // not ready.
    CheckScreenshotKey();
    if (!Root().worldReady || inputBlock > 0) {
        return;
    }
    for (PlayerSlot& slot : slots) {
        slot.Poll();
    }
}

void PlayerSlotManager::CheckScreenshotKey() {
    if (!engine::Input::GetKeyDown(engine::KeyCode::F12)) {
        return;
    }
    const std::string folder =
        engine::Path::Combine(engine::Application::get_persistentDataPath(), kScreenshotFolder);
    if (!engine::Directory::Exists(folder)) {
        engine::Directory::CreateDirectory(folder);
    }
    // A 1920 by 1080 screen gives a name starting with "screenshot_1920x1080_". The time ends at
    // seconds, so two shots within one second get the same name.
    const std::string name = "screenshot_" + engine::NumberText::Format(engine::Screen::get_width()) + "x" +
                             engine::NumberText::Format(engine::Screen::get_height()) + "_" +
                             engine::Clock::LocalNow().ToString(kScreenshotDatePattern) + ".png";
    engine::ScreenCapture::CaptureScreenshot(engine::Path::Combine(folder, name));
}

// The pointer leads into the manager's own array: the caller does not own it, and it must not
// outlive the manager.
PlayerSlot* PlayerSlotManager::GetSlot(int32_t index) {
    if (index < 0 || index >= SlotCount) {
        return nullptr;
    }
    return &slots[static_cast<size_t>(index)];
}

bool PlayerSlotManager::IsSlotAssigned(int32_t index) const {
    return index >= 0 && index < SlotCount && slots[static_cast<size_t>(index)].device != DeviceSlot::None;
}

bool PlayerSlotManager::IsDeviceTaken(int32_t deviceSlot) const {
    for (const PlayerSlot& slot : slots) {
        // The number of None matches every free slot, so this answers a useful question only for
        // real device slots.
        if (static_cast<int32_t>(slot.device) == deviceSlot) {
            return true;
        }
    }
    return false;
}

bool PlayerSlotManager::IsAnyDeviceTaken() const {
    // Relies on None being numbered directly after the real devices; a device numbered above it
    // would be missed.
    for (int32_t i = 0; i < static_cast<int32_t>(DeviceSlot::None); ++i) {
        if (IsDeviceTaken(i)) {
            return true;
        }
    }
    return false;
}

// Changes the device only; characters, rosters and queued codes stay.
void PlayerSlotManager::ReleaseAllDevices() {
    for (PlayerSlot& slot : slots) {
        slot.device = DeviceSlot::None;
    }
}

void PlayerSlotManager::ApplyQueuedInputs(int32_t tick) {
    // Returns before the slots are touched, so the codes of this tick stay queued.
    if (!Root().worldReady) {
        return;
    }
    for (PlayerSlot& slot : slots) {
        slot.ApplyQueuedInput(tick);
    }
}

void PlayerSlotManager::SetInputBlocked(bool block) {
    GameRoot& root = Root();
    if (!root.worldReady || root.inNetSession) {
        return;
    }
    // Blocks nest: two blocks give 2, the first release leaves 1 and input stays off, the second
    // gives 0. The new count is worked out apart, so a negative value is never stored.
    const int32_t n = block ? inputBlock + 1 : inputBlock - 1;
    if (n < 0) {
        inputBlock = 0;
        // A release should pair with a block, but the floor is relied on: a resume without a pause, or a
        // release after a player spawn cleared the count. Development builds say so instead of stopping.
        if (engine::Debug::get_isDebugBuild()) {
            engine::Debug::LogWarning(
                "PlayerSlotManager::SetInputBlocked: a release without a block; the count "
                "stays 0");
        }
        return;
    }
    inputBlock = n;
    // Polling stops with the block, so letting go of a direction would go unnoticed and the
    // character has to be stopped here. This also runs on a release that leaves an outer block.
    if (n > 0) {
        root.ForEachPlayer(&PlayerSlotManager::StopMoving);
    }
}

void PlayerSlotManager::ResetSlots() {
    for (PlayerSlot& slot : slots) {
        slot.Reset();
    }
}

void PlayerSlotManager::SetAllRosters(std::string_view characterName) {
    for (PlayerSlot& slot : slots) {
        engine::CheckNotNull(slot.roster.get(), "PlayerSlot.roster");
        // The reset comes first, so that the name is added to a fresh roster.
        slot.roster->Reset(false);
        slot.roster->AddCharacter(characterName);
    }
}

void PlayerSlotManager::SetRoster(int32_t index, std::string_view characterName, bool keepEmpty) {
    PlayerSlot* slot = GetSlot(index);
    if (slot == nullptr) {
        return;
    }
    engine::CheckNotNull(slot->roster.get(), "PlayerSlot.roster");
    slot->roster->Reset(keepEmpty);
    slot->roster->AddCharacter(characterName);
}

void PlayerSlotManager::StoreAllRosterStats() {
    // Covers slots without a device as well, since each slot has a roster once Init has run.
    for (PlayerSlot& slot : slots) {
        engine::CheckNotNull(slot.roster.get(), "PlayerSlot.roster");
        slot.roster->StoreStats();
    }
}

void PlayerSlotManager::ResetAllRosterStats(bool healthOnly) {
    for (PlayerSlot& slot : slots) {
        engine::CheckNotNull(slot.roster.get(), "PlayerSlot.roster");
        slot.roster->ResetStoredStats(healthOnly);
    }
}

void PlayerSlotManager::TrimQueuedActions(int32_t fromTick) {
    for (PlayerSlot& slot : slots) {
        slot.TrimQueuedInput(fromTick);
    }
}

// Keeps `tick` and everything after it: with 50, the codes of tick 49 go and those of 50 stay.
// TrimQueuedActions with 50 removes 50 and later instead.
void PlayerSlotManager::DropQueuedBefore(int32_t tick) {
    for (PlayerSlot& slot : slots) {
        slot.DropQueuedBefore(tick);
    }
}

// Static so that SetInputBlocked can hand it to ForEachPlayer as a plain function; the player
// number is not needed.
void PlayerSlotManager::StopMoving(int32_t, const engine::Ref<Character>& character) {
    engine::CheckNotNull(character, "character");
    character->InputSetMoving(false);
}

}  // namespace game
