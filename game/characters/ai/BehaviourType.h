// BehaviourType: the codes of the eight unit behaviour types.
#pragma once

#include "engine/base/EnumTable.h"

namespace game {

/// The member names are the words level scripts give a type by.
ENUM_TABLE(BehaviourType, (Idle, 0), (Alert, 1), (Chase, 2), (ActionLine, 3), (ApproachPlayer, 4),
           (StepScript, 5), (Entrance, 6), (HiddenEntrance, 7))

}  // namespace game
