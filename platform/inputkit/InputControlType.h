// InputControlType: the input kit's control types, numbered and named for good (bindings files store the
// names).
#pragma once

#include <cstdint>

#include "engine/base/EnumTable.h"

namespace inputkit {

/// Buttons (5, 10-22, `Command`: the menu button) read 0 or 1, triggers (15, 16) 0..1, stick axes
/// (301-304) -1..1 with y up. `None` names no control.
ENUM_TABLE(InputControlType, (None, 0), (LeftStickButton, 5), (RightStickButton, 10), (DPadUp, 11),
           (DPadDown, 12), (DPadLeft, 13), (DPadRight, 14), (LeftTrigger, 15), (RightTrigger, 16),
           (LeftBumper, 17), (RightBumper, 18), (Action1, 19), (Action2, 20), (Action3, 21), (Action4, 22),
           (Command, 100), (LeftStickX, 301), (LeftStickY, 302), (RightStickX, 303), (RightStickY, 304))

}  // namespace inputkit
