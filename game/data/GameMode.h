// GameMode: the game's modes, by which levels keep their results and unlocks are granted.
#pragma once

#include <cstdint>

#include "engine/base/EnumTable.h"

namespace game {

/// The member names are frozen: save documents hold them. Queries taking a mode read 3 as the current
/// mode, and 3 is also the answer for "no mode".
ENUM_TABLE(GameMode, (Normal, 0), (Hard, 1), (Extreme, 2))

}  // namespace game
