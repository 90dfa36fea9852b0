// The player slots' input block and per-tick input step.
#include "game/input/PlayerSlotManager.h"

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
    (void)characterName;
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
