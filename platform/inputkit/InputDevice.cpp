// A kit device's controls from its engine joystick: buttons, triggers, and sticks with a radial dead zone.
#include "platform/inputkit/InputDevice.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace inputkit {
namespace {

// The engine joystick button behind each button control (see `engine::InputEvent`).
int32_t ButtonOf(InputControlType type) noexcept {
    // The results index `buttons` of the engine's joystick state. A type with no button behind it,
    // such as a trigger or stick axis, gives -1, which the caller must test before indexing.
    switch (type) {
        case InputControlType::Action1:
            return 0;
        case InputControlType::Action2:
            return 1;
        case InputControlType::Action3:
            return 2;
        case InputControlType::Action4:
            return 3;
        case InputControlType::LeftBumper:
            return 4;
        case InputControlType::RightBumper:
            return 5;
        case InputControlType::Command:
            return 7;
        case InputControlType::LeftStickButton:
            return 8;
        case InputControlType::RightStickButton:
            return 9;
        case InputControlType::DPadUp:
            return 11;
        case InputControlType::DPadDown:
            return 12;
        case InputControlType::DPadLeft:
            return 13;
        case InputControlType::DPadRight:
            return 14;
        default:
            return -1;
    }
}

struct Stick {
    float x = 0.0f;
    float y = 0.0f;
};

// The stick's length within the dead zone reads 0; beyond it, it grows from 0 to 1 at the rim, keeping
// the direction. The engine's y counts down, the kit's up.
Stick ReadStick(const engine::JoystickState& joystick, size_t xAxis, size_t yAxis) noexcept {
    const float x = joystick.axes[xAxis];
    const float y = -joystick.axes[yAxis];
    const float length = std::sqrt(x * x + y * y);
    // The negated comparison makes a NaN length read as rest too, and it keeps a zero length away
    // from the division below.
    if (!(length > InputDevice::kStickDeadZone)) {
        return Stick{};
    }
    // With a dead zone of 0.2, axes (0.6, 0) have length 0.6, scale to 0.4 / 0.8 = 0.5 and give x
    // = 0.5. A corner (1, 1) has length 1.41, is capped at 1 and gives about 0.71 in x and -0.71
    // in y, so a diagonal reads no longer than a straight push.
    const float scaled =
        std::min((length - InputDevice::kStickDeadZone) / (1.0f - InputDevice::kStickDeadZone), 1.0f);
    const float factor = scaled / length;
    // Negating a resting y axis yields -0.0, which the zero test turns into plain 0; the clamp
    // absorbs rounding just past 1.
    const auto clamp = [](float v) { return v == 0.0f ? 0.0f : std::clamp(v, -1.0f, 1.0f); };
    return Stick{clamp(x * factor), clamp(y * factor)};
}

}  // namespace

InputDevice::InputDevice(int32_t joystickId, std::string name)
    : joystickId_(joystickId), name_(std::move(name)) {}

const InputControl& InputDevice::GetControl(InputControlType type) const noexcept {
    // Shared by all devices and never updated, so the returned reference stays valid and at rest.
    static const InputControl neutral;
    for (size_t i = 0; i < kControlTypes.size(); ++i) {
        if (kControlTypes[i] == type) {
            // `controls_` runs parallel to `kControlTypes`, so one index serves both.
            return controls_[i];
        }
    }
    return neutral;
}

void InputDevice::Update(const engine::JoystickState* joystick) noexcept {
    attached_ = joystick != nullptr;
    if (joystick == nullptr) {
        // The zeros go through the controls' own update, so a button held at the detach shows a
        // release edge.
        for (InputControl& control : controls_) {
            control.Update(0.0f);
        }
        return;
    }
    const Stick left = ReadStick(*joystick, 0, 1);
    const Stick right = ReadStick(*joystick, 2, 3);
    for (size_t i = 0; i < kControlTypes.size(); ++i) {
        float value = 0.0f;
        switch (kControlTypes[i]) {
            case InputControlType::LeftTrigger:
                value = std::clamp(joystick->axes[4], 0.0f, 1.0f);
                break;
            case InputControlType::RightTrigger:
                value = std::clamp(joystick->axes[5], 0.0f, 1.0f);
                break;
            case InputControlType::LeftStickX:
                value = left.x;
                break;
            case InputControlType::LeftStickY:
                value = left.y;
                break;
            case InputControlType::RightStickX:
                value = right.x;
                break;
            case InputControlType::RightStickY:
                value = right.y;
                break;
            default: {
                const int32_t button = ButtonOf(kControlTypes[i]);
                value = button >= 0 && joystick->buttons[static_cast<size_t>(button)] ? 1.0f : 0.0f;
                break;
            }
        }
        // One update per control and call: a second call in the same frame would overwrite the
        // last value and lose the edges.
        controls_[i].Update(value);
    }
}

}  // namespace inputkit
