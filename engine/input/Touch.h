// Touch: one finger on the screen as the frame sees it.
#pragma once

#include <cstdint>

#include "engine/base/EnumTable.h"
#include "engine/math/Vector2.h"

namespace engine {

/// Where a touch is in its life this frame.
ENUM_TABLE(TouchPhase, (Began, 0), (Moved, 1), (Stationary, 2), (Ended, 3), (Canceled, 4))

struct Touch {
    /// Small and stable while the finger stays down; freed a frame after it lifts.
    int32_t fingerId = 0;
    /// Pixels from the bottom left of the screen.
    Vector2 position;
    TouchPhase phase = TouchPhase::Began;
};

}  // namespace engine
