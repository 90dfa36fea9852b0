// The player slots' input block and per-tick input step.
#include "game/input/PlayerSlotManager.h"

#include "engine/base/Exception.h"
#include "game/core/GameRoot.h"
#include "game/core/SceneInstance.h"
#include "game/input/GameInput.h"

namespace game {

engine::Ref<PlayerSlotManager> PlayerSlotManager::Instance;

void PlayerSlotManager::Awake() {
    PublishInstance(Instance, this, "game.PlayerSlotManager");
    GameInput::Init();
    for (int32_t i = 0; i < SlotCount; ++i) {
        slots[static_cast<size_t>(i)] = PlayerSlot();
        slots[static_cast<size_t>(i)].Init(i);
    }
}

PlayerSlot* PlayerSlotManager::GetSlot(int32_t index) {
    if (index < 0 || index >= SlotCount) {
        return nullptr;
    }
    return &slots[static_cast<size_t>(index)];
}

bool PlayerSlotManager::IsSlotAssigned(int32_t index) const {
    return index >= 0 && index < SlotCount && slots[static_cast<size_t>(index)].device != DeviceSlot::None;
}

void PlayerSlotManager::ApplyQueuedInputs(int32_t tick) {
    (void)tick;
    if (!GameRoot::Instance->worldReady) {
        return;
    }
}

void PlayerSlotManager::SetAllRosters(std::string_view characterName) {
    for (PlayerSlot& slot : slots) {
        engine::CheckNotNull(slot.roster.get(), "PlayerSlot.roster");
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

void PlayerSlotManager::ReleaseAllDevices() {
    for (PlayerSlot& slot : slots) {
        slot.device = DeviceSlot::None;
    }
}

void PlayerSlotManager::SetInputBlocked(bool block) {
    const engine::Ref<GameRoot> root = GameRoot::Instance;
    if (!root->worldReady || root->inNetSession) {
        return;
    }
    const int32_t n = block ? inputBlock + 1 : inputBlock - 1;
    inputBlock = n < 0 ? 0 : n;
}

}  // namespace game
