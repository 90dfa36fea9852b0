// InputAction: the thirteen logical actions players and menus ask about.
#pragma once

#include "engine/base/EnumTable.h"

namespace game {

/// The member names are the action keys inside a slot of the bindings files; online play carries the
/// numbers. `Spare` has no default binding; `Join` is exempt from the rebinding conflicts.
ENUM_TABLE(InputAction, (Right, 0), (Left, 1), (Up, 2), (Down, 3), (Primary, 4), (Secondary, 5), (Special, 6),
           (Jump, 7), (Ground, 8), (Extra, 9), (Switch, 10), (Spare, 11), (Join, 12))

}  // namespace game
