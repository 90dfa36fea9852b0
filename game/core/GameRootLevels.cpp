// The game root's level flows.
#include "engine/base/Exception.h"
#include "game/core/GameRoot.h"

namespace game {

void GameRoot::LoadGameOverLevel() {
    throw engine::NotSupportedError("GameRoot::LoadGameOverLevel: level flows are not supported yet");
}

}  // namespace game
