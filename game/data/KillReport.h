// KillReport: the achievements a unit's death reports, by the report code of its database record.
#pragma once

#include <cstdint>

#include "engine/base/EnumTable.h"

namespace game {

/// The member names are the achievement ids sent to the social service; `None` (11) reports nothing.
ENUM_TABLE(KillReport, (Kill0, 0), (Kill1, 1), (Kill2, 2), (Kill3, 3), (Kill4, 4), (Kill5, 5), (Kill6, 6),
           (Kill7, 7), (Kill8, 8), (Kill9, 9), (Kill10, 10), (None, 11))

}  // namespace game
