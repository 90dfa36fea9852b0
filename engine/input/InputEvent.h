// InputEvent: one thing that happened to an input device, as sources hand them to `Input`.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/EnumTable.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

ENUM_TABLE(InputEventType, (Key, 0), (MouseMove, 1), (MouseButton, 2), (Touch, 3), (Text, 4),
           (JoystickAttach, 5), (JoystickDetach, 6), (JoystickButton, 7), (JoystickAxis, 8), (Gyroscope, 9))

/// Joysticks are game controllers with the engine's numbering: buttons 0 A, 1 B, 2 X, 3 Y, 4 left
/// bumper, 5 right bumper, 6 back, 7 start (the menu button), 8 left stick, 9 right stick, 10 guide,
/// 11-14 pad up, down, left, right, 15-19 extra; axes 0 left x, 1 left y, 2 right x, 3 right y (sticks
/// -1..1, y positive down), 4 left trigger, 5 right trigger (0..1).
inline constexpr int32_t kJoystickAxisCount = 6;

/// A plain record; only the members its type names mean anything (built by the named constructors).
struct InputEvent {
    InputEventType type = InputEventType::Key;
    /// Key: a keyboard key code (below `Mouse0`).
    KeyCode key = KeyCode::None;
    /// Key, MouseButton, JoystickButton: pressed (true) or released.
    bool down = false;
    /// MouseButton: 0-6; Touch: finger id; JoystickButton: 0-19; JoystickAxis: 0-5.
    int32_t index = 0;
    /// Joystick events: the joystick's id (stable while it is attached).
    int32_t joystick = 0;
    /// JoystickAxis: the axis value.
    float value = 0.0f;
    /// MouseMove, Touch: pixels from the bottom left.
    Vector2 position;
    /// Touch: Began, Moved, Ended or Canceled.
    TouchPhase phase = TouchPhase::Began;
    /// Text: UTF-8 typed text; JoystickAttach: the joystick's name.
    std::string text;
    /// Gyroscope: the reading.
    Vector3 userAcceleration;
    Vector3 gravity;
    Quaternion attitude;

    static InputEvent Key(KeyCode key, bool down);
    static InputEvent MouseMove(Vector2 position);
    static InputEvent MouseButton(int32_t button, bool down);
    static InputEvent TouchAt(int32_t fingerId, TouchPhase phase, Vector2 position);
    static InputEvent Text(std::string text);
    static InputEvent JoystickAttach(int32_t joystick, std::string name);
    static InputEvent JoystickDetach(int32_t joystick);
    static InputEvent JoystickButton(int32_t joystick, int32_t button, bool down);
    static InputEvent JoystickAxis(int32_t joystick, int32_t axis, float value);
    static InputEvent GyroscopeReading(Vector3 userAcceleration, Vector3 gravity, Quaternion attitude);

    /// Exact comparison of the members the type uses.
    friend bool operator==(const InputEvent& a, const InputEvent& b) noexcept;
};

}  // namespace engine
