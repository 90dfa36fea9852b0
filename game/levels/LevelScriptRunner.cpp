// The level script's per-player step.
#include "game/levels/LevelScriptRunner.h"

#include "engine/base/Exception.h"

namespace game {

void LevelScriptRunner::ForEachPlayer() {
    throw engine::NotSupportedError("LevelScriptRunner::ForEachPlayer: level scripts are not supported yet");
}

}  // namespace game
