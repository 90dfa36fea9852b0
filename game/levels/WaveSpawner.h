// WaveSpawner: the wave spawner component of a stage.
#pragma once

#include "engine/object/MonoBehaviour.h"

namespace game {

class WaveSpawner : public engine::MonoBehaviour {
    ENGINE_TYPE(WaveSpawner, engine::MonoBehaviour, "Levels.WaveSpawner")
};

}  // namespace game
