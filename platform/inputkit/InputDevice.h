// InputDevice: one game controller of the input kit, its controls read by control type.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/input/Input.h"
#include "platform/inputkit/InputControl.h"
#include "platform/inputkit/InputControlType.h"

namespace inputkit {

/// Made by `InputManager` for each attached controller; a detached one stays valid for holders but reads
/// at rest and reports `get_IsAttached()` false.
class InputDevice {
public:
    /// Sticks read 0 within this radius; beyond it their length is rescaled to reach 1 at the rim.
    static constexpr float kStickDeadZone = 0.2f;

    InputDevice(int32_t joystickId, std::string name);

    /// The controller's name.
    const std::string& get_Name() const noexcept { return name_; }
    /// The control of `type`; a type the device lacks (or `None`) gives a neutral control, never
    /// pressed, value 0.
    const InputControl& GetControl(InputControlType type) const noexcept;
    /// The menu button went down this frame.
    bool get_CommandWasPressed() const noexcept {
        return GetControl(InputControlType::Command).get_WasPressed();
    }
    /// The menu button is held.
    bool get_CommandIsPressed() const noexcept {
        return GetControl(InputControlType::Command).get_IsPressed();
    }
    bool get_IsAttached() const noexcept { return attached_; }
    /// The engine joystick behind it.
    int32_t get_joystickId() const noexcept { return joystickId_; }

    /// Takes the frame's values from `joystick`; null means it was detached (every control at rest).
    void Update(const engine::JoystickState* joystick) noexcept;

    /// The control types a device has, in a fixed order.
    static constexpr std::array<InputControlType, 19> kControlTypes = {
        InputControlType::LeftStickButton, InputControlType::RightStickButton, InputControlType::DPadUp,
        InputControlType::DPadDown,        InputControlType::DPadLeft,         InputControlType::DPadRight,
        InputControlType::LeftTrigger,     InputControlType::RightTrigger,     InputControlType::LeftBumper,
        InputControlType::RightBumper,     InputControlType::Action1,          InputControlType::Action2,
        InputControlType::Action3,         InputControlType::Action4,          InputControlType::Command,
        InputControlType::LeftStickX,      InputControlType::LeftStickY,       InputControlType::RightStickX,
        InputControlType::RightStickY};

private:
    int32_t joystickId_ = 0;
    std::string name_;
    bool attached_ = true;
    std::array<InputControl, kControlTypes.size()> controls_;
};

}  // namespace inputkit
