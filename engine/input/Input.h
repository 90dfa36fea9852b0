// Input: keys, mouse, touches, named buttons and axes, typed text, joysticks and the gyroscope, as this
// frame sees them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Gyroscope.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSettings.h"
#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Vector3.h"
#include "engine/runtime/Player.h"

namespace engine {

/// An attached joystick (game controller) in the engine's numbering (see `InputEvent`).
struct JoystickState {
    int32_t id = 0;
    std::string name;
    std::array<bool, kJoystickButtonCount> buttons{};
    std::array<float, kJoystickAxisCount> axes{};
};

/// Process-wide, main thread only. The input phase (phase 3) takes the frame's events from the source and
/// applies them in order, so a frame's fixed steps and updates all see the same edges: `GetKeyDown` is
/// true in a frame with any press of the key, `GetKeyUp` with any release, `GetKey` is the state after
/// the last event. Names the project does not define read false or 0 and are logged once each.
class Input {
public:
    /// Plugs the input phase into `player` (once per player; a second call does nothing).
    static void Install(Player& player);
    /// Where frames take their events from (none: nothing changes but the edges end).
    static void set_source(std::shared_ptr<InputSource> value);
    static const std::shared_ptr<InputSource>& get_source();
    /// Replaces the named buttons and axes (the project's); names logged as undefined may log again.
    static void Configure(InputSettings settings);
    /// The input phase: ends last frame's edges, then applies the source's events of this frame.
    static void SampleFrame();
    /// Applies one event at once (the phase does this for each event of the frame).
    static void ApplyEvent(const InputEvent& event);

    /// Whether `key` is held (false for numbers that are no key code).
    static bool GetKey(KeyCode key);
    /// Whether `key` went down this frame.
    static bool GetKeyDown(KeyCode key);
    /// Whether `key` went up this frame.
    static bool GetKeyUp(KeyCode key);
    /// Whether any key code (keyboard, mouse or joystick button) is held.
    static bool get_anyKey();
    /// Whether any key code went down this frame or a touch began.
    static bool get_anyKeyDown();

    /// The named axis: key axes -1, 0 or 1; joystick axes their value beyond the dead zone. An undefined
    /// name reads 0 and logs one error the first time.
    static float GetAxisRaw(std::string_view axisName);
    /// The same as `GetAxisRaw` (no smoothing).
    static float GetAxis(std::string_view axisName) { return GetAxisRaw(axisName); }
    /// Whether any key of the named button is held; an undefined name reads false and logs once.
    static bool GetButton(std::string_view buttonName);
    /// Whether a key of the named button went down this frame.
    static bool GetButtonDown(std::string_view buttonName);
    /// Whether a key of the named button went up this frame.
    static bool GetButtonUp(std::string_view buttonName);

    /// The pointer in pixels from the bottom left (z 0).
    static Vector3 get_mousePosition();
    /// Mouse button 0 (left), 1 (right), 2 (middle), 3-6 (extra); other numbers raise `ArgumentError`.
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);

    /// Touches this frame, oldest first: those down, and those that ended this frame (phase Ended or
    /// Canceled; gone next frame). A touch that begins and ends within one frame shows Began, then Ended
    /// in the next frame.
    static int32_t get_touchCount();
    /// Touch `index`; outside 0 to `get_touchCount()` - 1 raises `IndexOutOfRangeError`.
    static Touch GetTouch(int32_t index);
    static std::vector<Touch> get_touches();
    /// When on (the default), the first touch drives mouse button 0 and the mouse position.
    static bool get_simulateMouseWithTouches();
    static void set_simulateMouseWithTouches(bool value);

    /// The text typed this frame (UTF-8).
    static const std::string& get_inputString();
    /// The attached joysticks' names, in attach order.
    static std::vector<std::string> GetJoystickNames();
    /// The attached joysticks, in attach order (joystick k of the key codes is index k - 1).
    static const std::vector<JoystickState>& get_joysticks();
    static Gyroscope& get_gyro();

    /// Back to no source, no settings, nothing held.
    static void Reset();
};

}  // namespace engine
