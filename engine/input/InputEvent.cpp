// The input events' named constructors and their comparison.
#include "engine/input/InputEvent.h"

#include <utility>

namespace engine {
namespace {

// Builds input events, with one constructor function per kind, and compares two events by the
// members their kind uses. Each constructor starts from a default event, sets the type tag and
// fills just the members that go with it, so the rest keep their defaults. The comparison switches
// on the same tag and must read the members the matching constructor fills. The float helpers
// compare exactly, with no tolerance: 0 equals -0, and a NaN component makes two events differ.
bool Same(const Vector2& a, const Vector2& b) noexcept {
    return a.x == b.x && a.y == b.y;
}

bool Same(const Vector3& a, const Vector3& b) noexcept {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Compares components, not rotations: a quaternion and the same one with all four signs flipped
// turn things alike but count as different here.
bool Same(const Quaternion& a, const Quaternion& b) noexcept {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

}  // namespace

InputEvent InputEvent::Key(KeyCode key, bool down) {
    InputEvent event;
    event.type = InputEventType::Key;
    event.key = key;
    event.down = down;
    return event;
}

InputEvent InputEvent::MouseMove(Vector2 position) {
    InputEvent event;
    event.type = InputEventType::MouseMove;
    event.position = position;
    return event;
}

InputEvent InputEvent::MouseButton(int32_t button, bool down) {
    InputEvent event;
    event.type = InputEventType::MouseButton;
    event.index = button;
    event.down = down;
    return event;
}

// Takes the phase as given. Of the two, it is the script reader that turns Stationary away before
// it calls this.
InputEvent InputEvent::TouchAt(int32_t fingerId, TouchPhase phase, Vector2 position) {
    InputEvent event;
    event.type = InputEventType::Touch;
    event.index = fingerId;
    event.phase = phase;
    event.position = position;
    return event;
}

InputEvent InputEvent::Text(std::string text) {
    InputEvent event;
    event.type = InputEventType::Text;
    event.text = std::move(text);
    return event;
}

// The name travels in `text`, the member typed text also uses, so the type tag has to be checked
// before reading it.
InputEvent InputEvent::JoystickAttach(int32_t joystick, std::string name) {
    InputEvent event;
    event.type = InputEventType::JoystickAttach;
    event.joystick = joystick;
    event.text = std::move(name);
    return event;
}

InputEvent InputEvent::JoystickDetach(int32_t joystick) {
    InputEvent event;
    event.type = InputEventType::JoystickDetach;
    event.joystick = joystick;
    return event;
}

InputEvent InputEvent::JoystickButton(int32_t joystick, int32_t button, bool down) {
    InputEvent event;
    event.type = InputEventType::JoystickButton;
    event.joystick = joystick;
    event.index = button;
    event.down = down;
    return event;
}

InputEvent InputEvent::JoystickAxis(int32_t joystick, int32_t axis, float value) {
    InputEvent event;
    event.type = InputEventType::JoystickAxis;
    event.joystick = joystick;
    event.index = axis;
    event.value = value;
    return event;
}

InputEvent InputEvent::GyroscopeReading(Vector3 userAcceleration, Vector3 gravity, Quaternion attitude) {
    InputEvent event;
    event.type = InputEventType::Gyroscope;
    event.userAcceleration = userAcceleration;
    event.gravity = gravity;
    event.attitude = attitude;
    return event;
}

// The tag comes first because kinds share members: button 0 pressed on the mouse and button 0
// pressed on joystick 0 hold the same index, joystick and down, and differ by type alone.
bool operator==(const InputEvent& a, const InputEvent& b) noexcept {
    if (a.type != b.type) {
        return false;
    }
    switch (a.type) {
        case InputEventType::Key:
            return a.key == b.key && a.down == b.down;
        case InputEventType::MouseMove:
            return Same(a.position, b.position);
        case InputEventType::MouseButton:
            return a.index == b.index && a.down == b.down;
        case InputEventType::Touch:
            return a.index == b.index && a.phase == b.phase && Same(a.position, b.position);
        case InputEventType::Text:
            return a.text == b.text;
        case InputEventType::JoystickAttach:
            return a.joystick == b.joystick && a.text == b.text;
        case InputEventType::JoystickDetach:
            return a.joystick == b.joystick;
        case InputEventType::JoystickButton:
            return a.joystick == b.joystick && a.index == b.index && a.down == b.down;
        case InputEventType::JoystickAxis:
            return a.joystick == b.joystick && a.index == b.index && a.value == b.value;
        case InputEventType::Gyroscope:
            return Same(a.userAcceleration, b.userAcceleration) && Same(a.gravity, b.gravity) &&
                   Same(a.attitude, b.attitude);
    }
    // Reached just when the type holds a number outside the table; such an event is unequal even
    // to itself. With no default label in the switch, a compiler can warn about a kind left
    // without a case.
    return false;
}

}  // namespace engine
