// Recording the last attacker of a session player.
#include "game/levels/LevelStats.h"

#include "engine/base/Exception.h"

namespace game {

void LevelStats::RecordHit(int32_t, int32_t) {
    throw engine::NotSupportedError("LevelStats::RecordHit: online rounds are not supported yet");
}

}  // namespace game
