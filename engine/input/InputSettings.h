// InputSettings: the project's named buttons and axes (project.json's "input").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"

namespace engine {

/// A named button: held while any of its keys is.
struct InputButtonSetting {
    std::string name;
    std::vector<KeyCode> keys;
};

/// A named axis: +1 while a positive key is held, -1 for a negative one, 0 for both or none; or the
/// value of a joystick axis beyond its dead zone.
struct InputAxisSetting {
    std::string name;
    std::vector<KeyCode> positive;
    std::vector<KeyCode> negative;
    /// -1: a key axis; 0: any joystick (the first in attach order beyond the dead zone); 1-8: that one.
    int32_t joystick = -1;
    /// The joystick axis (0 to `kJoystickAxisCount` - 1).
    int32_t axis = 0;
    /// Magnitudes at or below this read 0 (0 to below 1).
    float deadZone = 0.0f;
    /// Negates the value.
    bool invert = false;
};

struct InputSettings {
    std::vector<InputButtonSetting> buttons;
    std::vector<InputAxisSetting> axes;
};

}  // namespace engine
