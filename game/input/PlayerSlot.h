// PlayerSlot: one player number's device slot and character roster; here, what the player registry asks.
#pragma once

#include <cstdint>
#include <memory>

#include "game/input/DeviceSlot.h"
#include "game/input/PlayerRoster.h"

namespace game {

/// Owned by the player-slot manager, one per player number.
class PlayerSlot {
public:
    int32_t playerIndex = 0;
    /// The device slot this player polls; `None` while the slot is free.
    DeviceSlot device = DeviceSlot::None;
    std::unique_ptr<PlayerRoster> roster;

    /// The player number and a new roster of the same player index.
    void Init(int32_t index);
};

}  // namespace game
