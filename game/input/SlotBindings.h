// SlotBindings: the key and axis bound to each action of one device slot.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "engine/base/EnumTable.h"
#include "game/input/InputAction.h"

namespace game {

/// Which half of an axis presses an action.
ENUM_TABLE(AxisDirection, (Positive, 0), (Negative, 1))

/// One half of an axis. An empty `axisName` is unbound; the axis counts only when its magnitude is
/// strictly above `threshold`.
struct AxisBinding {
    AxisBinding(AxisDirection half, std::string name, float deadZone)
        : direction(half), axisName(std::move(name)), threshold(deadZone) {}

    AxisDirection direction;
    std::string axisName;
    float threshold;

    bool operator==(const AxisBinding&) const = default;
};

/// Both maps iterate in ascending action order. Rebinding keeps an action in one map only; a loaded
/// file may bind an action in both, and then the key wins in every query.
class SlotBindings {
public:
    /// Key name (a key code's or a control type's member name) of each key-bound action.
    std::map<InputAction, std::string> keys;
    /// Axis half of each axis-bound action.
    std::map<InputAction, AxisBinding> axes;

    bool operator==(const SlotBindings&) const = default;
};

}  // namespace game
