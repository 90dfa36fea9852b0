// LevelScriptRunner: a running level script; the game root holds the one in cutscene mode.
#pragma once

#include "engine/object/MonoBehaviour.h"

namespace game {

class LevelScriptRunner : public engine::MonoBehaviour {
    ENGINE_TYPE(LevelScriptRunner, engine::MonoBehaviour, "Levels.LevelScriptRunner")

public:
    /// Applies the script's per-player step to every registered player.
    void ForEachPlayer();
};

}  // namespace game
