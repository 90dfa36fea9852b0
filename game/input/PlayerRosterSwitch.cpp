// Switching the character in play for another roster entry.
#include "engine/base/Exception.h"
#include "game/input/PlayerRoster.h"

namespace game {

void PlayerRoster::StartSwitch(int32_t) {
    throw engine::NotSupportedError("PlayerRoster::StartSwitch: character switching is not supported yet");
}

}  // namespace game
