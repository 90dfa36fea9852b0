// DeviceSlot: where an input query reads from (two keyboard layouts, three controllers, none).
#pragma once

#include "engine/base/EnumTable.h"

namespace game {

/// The member names are the slot keys of the bindings files. `Gamepad1`-`Gamepad3` read the input kit's
/// devices 0-2; `None` means the selected slot in a query and no device in a player slot.
ENUM_TABLE(DeviceSlot, (Keyboard1, 0), (Keyboard2, 1), (Gamepad1, 2), (Gamepad2, 3), (Gamepad3, 4), (None, 5))

}  // namespace game
