// The player slot's set-up.
#include "game/input/PlayerSlot.h"

namespace game {

void PlayerSlot::Init(int32_t index) {
    playerIndex = index;
    roster = std::make_unique<PlayerRoster>();
    roster->playerIndex = index;
}

}  // namespace game
