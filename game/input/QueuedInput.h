// QueuedInput: the per-tick input codes of online play (presses and the held direction of one frame).
#pragma once

#include "engine/base/EnumTable.h"

namespace game {

/// The numbers travel between peers; every peer applies a tick's codes in order on that tick.
ENUM_TABLE(QueuedInput, (RightPressed, 0), (LeftPressed, 1), (UpPressed, 2), (DownPressed, 3),
           (PrimaryPressed, 4), (SecondaryPressed, 5), (SpecialPressed, 6), (SpecialReleased, 7),
           (JumpPressed, 8), (GroundPressed, 9), (ExtraPressed, 10), (SwitchPressed, 11), (HoldRight, 12),
           (HoldLeft, 13), (HoldUp, 14), (HoldDown, 15), (HoldNone, 16))

}  // namespace game
