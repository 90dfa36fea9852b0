// LevelStats: the statistics of an online round of players against each other; here, recording hits.
#pragma once

#include <cstdint>

#include "engine/object/MonoBehaviour.h"

namespace game {

/// Under the stage of a versus level; the vitals report every hit of a player on a player.
class LevelStats : public engine::MonoBehaviour {
    ENGINE_TYPE(LevelStats, engine::MonoBehaviour, "Levels.LevelStats")

public:
    /// The session player of `attackerIndex` hit the one of `victimIndex` last.
    void RecordHit(int32_t victimIndex, int32_t attackerIndex);
};

}  // namespace game
