// Engine input: the frame's events applied in order to keys, pointer, touches, joysticks and gyroscope.
#include "engine/input/Input.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <utility>

#include "engine/base/Exception.h"
#include "engine/base/Log.h"
#include "engine/base/NumberText.h"
#include "engine/base/StaticsRegistry.h"

namespace engine {
namespace {

// Keeps one shared input state that is advanced once per frame and read by the static queries in
// between. The hook added by Install runs SampleFrame, which clears the per-frame marks, ages the
// touches, then takes the source's events and applies them in order through ApplyEvent. Keys,
// mouse buttons and joystick buttons share one set of key-code bits, changed through SetKey, so
// the key, mouse and button queries all read the same bits. The first touch can also drive the
// mouse position and button 0. Malformed events are dropped, while bad queries return a neutral
// value or throw.
constexpr const char* kPhaseName = "Input";

struct TouchRecord {
    Touch touch;
    // Began and ended within one frame: shows Began now and `pendingPhase` next frame.
    bool endPending = false;
    // Read only while `endPending` is set; holds the phase of the ending event, Ended or Canceled.
    TouchPhase pendingPhase = TouchPhase::Ended;
};

// Held in one struct so that Reset can restore every default with a single assignment.
struct State {
    std::shared_ptr<InputSource> source;
    InputSettings settings;
    // Names already reported as undefined. A query repeated every frame logs one error, not one
    // per frame.
    std::set<std::string, std::less<>> loggedAxes;
    std::set<std::string, std::less<>> loggedButtons;
    // Indexed by key code. `held` lasts across frames, while `down` and `up` mark changes since
    // the last SampleFrame began.
    std::bitset<kKeyCodeCount> held;
    std::bitset<kKeyCodeCount> down;
    std::bitset<kKeyCodeCount> up;
    Vector3 mousePosition;
    // In the order the touches began; GetTouch indexes this list by position, not by finger id.
    std::vector<TouchRecord> touches;
    // Lets get_anyKeyDown count a new touch even when that touch does not drive the mouse.
    bool touchBegan = false;
    // The finger holding simulated mouse button 0, empty when no touch drives the mouse.
    std::optional<int32_t> mouseFinger;
    bool simulateMouseWithTouches = true;
    std::string inputString;
    std::vector<JoystickState> joysticks;
    Gyroscope gyro;
    std::vector<InputEvent> frameEvents;
};

State& TheState() {
    static State state;
    // A function-local static runs its initializer once, so the reset callback is registered on
    // first use and not on later calls.
    static const bool registered = [] {
        StaticsRegistry::Register("engine.input.input", [] { Input::Reset(); });
        return true;
    }();
    (void)registered;
    return state;
}

// Must pass before Bit is used as an index, because a KeyCode can hold any integer and the
// bitset's operator[] does no range check.
bool IsKeyCode(KeyCode key) noexcept {
    return IsDefinedKeyCode(static_cast<int32_t>(key));
}

size_t Bit(KeyCode key) noexcept {
    return static_cast<size_t>(key);
}

// A held state after an event: a change is this frame's press or release.
void SetKey(State& state, KeyCode key, bool held) {
    const size_t bit = Bit(key);
    // Repeated presses change nothing, so a key already held does not show as down again. A press
    // and release within one frame set both `down` and `up` and leave `held` false.
    if (state.held[bit] == held) {
        return;
    }
    state.held[bit] = held;
    (held ? state.down : state.up)[bit] = true;
}

// Joystick key codes follow the attached joysticks: k is the k-th in attach order, so a detach moves the
// later ones' buttons to new codes; the any-joystick codes are held while some joystick holds the button.
void RefreshJoystickKeys(State& state) {
    for (int32_t button = 0; button < kJoystickButtonCount; ++button) {
        bool any = false;
        for (int32_t joystick = 1; joystick <= kJoystickKeyCount; ++joystick) {
            const size_t index = static_cast<size_t>(joystick - 1);
            // Slots past the attached joysticks read as not pressed, which releases the keys of
            // one that was detached. If the second joystick holds button 3 and the first detaches,
            // joystick 2's code for button 3 goes up and joystick 1's goes down in that frame,
            // while the any-joystick code stays held without a new press.
            const bool pressed = index < state.joysticks.size() && state.joysticks[index].buttons[button];
            any = any || pressed;
            SetKey(state, JoystickKeyCode(joystick, button), pressed);
        }
        // Joysticks beyond the numbered ones have no codes of their own and count only toward the
        // any-joystick code.
        for (size_t index = kJoystickKeyCount; index < state.joysticks.size(); ++index) {
            any = any || state.joysticks[index].buttons[button];
        }
        SetKey(state, JoystickKeyCode(0, button), any);
    }
}

// The pointer refers into the vector, so it must not be kept across an attach or detach.
JoystickState* FindJoystick(State& state, int32_t id) {
    for (JoystickState& joystick : state.joysticks) {
        if (joystick.id == id) {
            return &joystick;
        }
    }
    return nullptr;
}

TouchRecord* FindTouch(State& state, int32_t fingerId) {
    for (TouchRecord& record : state.touches) {
        if (record.touch.fingerId == fingerId) {
            return &record;
        }
    }
    return nullptr;
}

bool IsFinite(const Vector2& v) noexcept {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

bool IsFinite(const Vector3& v) noexcept {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Covers an end that is not visible yet, so later moves or ends for that finger are ignored.
bool IsOver(const TouchRecord& record) noexcept {
    return record.endPending || record.touch.phase == TouchPhase::Ended ||
           record.touch.phase == TouchPhase::Canceled;
}

void ApplyTouch(State& state, const InputEvent& event) {
    // Stationary is not accepted from a source, because SampleFrame derives it for touches without
    // news.
    if (!IsFinite(event.position) || event.phase == TouchPhase::Stationary) {
        return;
    }
    const int32_t finger = event.index;
    TouchRecord* record = FindTouch(state, finger);
    const bool drivesMouse = state.simulateMouseWithTouches && state.mouseFinger == finger;
    if (event.phase == TouchPhase::Began) {
        // A finger stays listed until its end has been shown for a frame, so a second Began before
        // then is dropped.
        if (record != nullptr) {
            return;
        }
        state.touches.push_back(TouchRecord{Touch{finger, event.position, TouchPhase::Began}});
        state.touchBegan = true;
        // Only a new touch can take over the mouse, and only when no finger has it. When the
        // driving finger lifts, another finger already down does not inherit it.
        if (state.simulateMouseWithTouches && !state.mouseFinger.has_value()) {
            state.mouseFinger = finger;
            state.mousePosition = Vector3(event.position);
            SetKey(state, MouseKeyCode(0), true);
        }
        return;
    }
    if (record == nullptr || IsOver(*record)) {
        return;
    }
    record->touch.position = event.position;
    if (drivesMouse) {
        state.mousePosition = Vector3(event.position);
    }
    if (event.phase == TouchPhase::Moved) {
        // A touch that moves in its first frame still reports Began, with the newer position, so
        // the game does not miss the start.
        if (record->touch.phase != TouchPhase::Began) {
            record->touch.phase = TouchPhase::Moved;
        }
        return;
    }
    // A tap that begins and ends in frame 10 reports Began in frame 10 and the ending phase in
    // frame 11, and is removed at the start of frame 12. Without the delay the game would never
    // see Began.
    if (record->touch.phase == TouchPhase::Began) {
        record->endPending = true;
        record->pendingPhase = event.phase;
    } else {
        record->touch.phase = event.phase;
    }
    // The simulated button is released at once, even when the touch's end is delayed, so a tap
    // within one frame shows mouse button 0 as both down and up in that frame.
    if (drivesMouse) {
        state.mouseFinger.reset();
        SetKey(state, MouseKeyCode(0), false);
    }
}

const InputAxisSetting* FindAxis(const State& state, std::string_view name) {
    for (const InputAxisSetting& axis : state.settings.axes) {
        if (axis.name == name) {
            return &axis;
        }
    }
    return nullptr;
}

const InputButtonSetting* FindButton(State& state, std::string_view name, const char* method) {
    for (const InputButtonSetting& button : state.settings.buttons) {
        if (button.name == name) {
            return &button;
        }
    }
    // The set is keyed by name alone, so a missing button is logged once across the three button
    // queries, naming the first that asked.
    if (state.loggedButtons.insert(std::string(name)).second) {
        Log::Write(LogType::Error, std::string("Input::") + method + ": the project defines no button '" +
                                       std::string(name) + "'");
    }
    return nullptr;
}

bool AnyKey(const std::vector<KeyCode>& keys, const std::bitset<kKeyCodeCount>& set) {
    // Settings may list undefined codes; these are skipped before they can index the bitset.
    return std::any_of(keys.begin(), keys.end(),
                       [&](KeyCode key) { return IsKeyCode(key) && set[Bit(key)]; });
}

// The caller must have checked the axis index. Values are cut, not rescaled: with a dead zone of
// 0.25, an input of 0.25 gives 0 and 0.5 stays 0.5.
float JoystickAxisValue(const JoystickState& joystick, const InputAxisSetting& axis) {
    const float value = joystick.axes[static_cast<size_t>(axis.axis)];
    return std::fabs(value) > axis.deadZone ? value : 0.0f;
}

void CheckMouseButton(int32_t button, const char* method) {
    if (button < 0 || button >= kMouseButtonCount) {
        throw ArgumentError(std::string("Input::") + method + ": '" + NumberText::Format(button) +
                            "' is not a mouse button (0 to 6)");
    }
}

}  // namespace

void Input::Install(Player& player) {
    // The check by name makes repeated installs on one player harmless; a second hook would clear
    // the first one's presses within the same frame.
    if (!player.HasPhaseHook(kPhaseName)) {
        player.AddPhaseHook(FramePhase::Input, kPhaseName, [] { SampleFrame(); });
    }
}

void Input::set_source(std::shared_ptr<InputSource> value) {
    // Keys and touches from the previous source stay as they are. A null source stops sampling,
    // but frames still advance.
    TheState().source = std::move(value);
}

const std::shared_ptr<InputSource>& Input::get_source() {
    return TheState().source;
}

void Input::Configure(InputSettings settings) {
    State& state = TheState();
    state.settings = std::move(settings);
    // Names reported under the old settings may be logged again if the new ones lack them too.
    state.loggedAxes.clear();
    state.loggedButtons.clear();
}

void Input::SampleFrame() {
    State& state = TheState();
    state.down.reset();
    state.up.reset();
    state.inputString.clear();
    state.touchBegan = false;
    // Tests only the visible phase, so a touch whose end is still pending survives. This must run
    // before the loop below, which makes pending ends visible; in the other order they would be
    // erased before anyone saw them.
    std::erase_if(state.touches, [](const TouchRecord& record) {
        return record.touch.phase == TouchPhase::Ended || record.touch.phase == TouchPhase::Canceled;
    });
    for (TouchRecord& record : state.touches) {
        // Began and Moved last one frame; without a new event the touch becomes Stationary.
        record.touch.phase = record.endPending ? record.pendingPhase : TouchPhase::Stationary;
        record.endPending = false;
    }
    // Checked after the clearing above, so presses and touch phases still expire when no source is
    // set.
    if (state.source == nullptr) {
        return;
    }
    // The source stays alive while its events apply, even if one of them ends up replacing it.
    const std::shared_ptr<InputSource> source = state.source;
    state.frameEvents.clear();
    source->TakeFrameEvents(state.frameEvents);
    // The events move to a local vector, so the loop does not depend on the shared one. A
    // moved-from vector has unspecified contents, hence the clear after it.
    const std::vector<InputEvent> events = std::move(state.frameEvents);
    state.frameEvents.clear();
    for (const InputEvent& event : events) {
        ApplyEvent(event);
    }
}

void Input::ApplyEvent(const InputEvent& event) {
    State& state = TheState();
    switch (event.type) {
        case InputEventType::Key:
            // Key events may set keyboard codes only. Mouse and joystick codes change through
            // their own events, which keeps the joystick bits in step with the attached joysticks.
            if (IsKeyCode(event.key) && event.key != KeyCode::None &&
                static_cast<int32_t>(event.key) < kFirstMouseKey) {
                SetKey(state, event.key, event.down);
            }
            break;
        case InputEventType::MouseMove:
            if (IsFinite(event.position)) {
                state.mousePosition = Vector3(event.position);
            }
            break;
        case InputEventType::MouseButton:
            if (event.index >= 0 && event.index < kMouseButtonCount) {
                SetKey(state, MouseKeyCode(event.index), event.down);
            }
            break;
        case InputEventType::Touch:
            ApplyTouch(state, event);
            break;
        case InputEventType::Text:
            // Several text events in one frame are joined in arrival order.
            state.inputString += event.text;
            break;
        case InputEventType::JoystickAttach:
            // A second attach with a known id is ignored, so the joystick keeps its place, name
            // and buttons.
            if (FindJoystick(state, event.joystick) == nullptr) {
                JoystickState joystick;
                joystick.id = event.joystick;
                joystick.name = event.text;
                state.joysticks.push_back(std::move(joystick));
                RefreshJoystickKeys(state);
            }
            break;
        case InputEventType::JoystickDetach:
            // Removal shifts later joysticks to lower numbers, so their key codes must be
            // recomputed; an unknown id changes nothing.
            if (std::erase_if(state.joysticks,
                              [&](const JoystickState& j) { return j.id == event.joystick; }) > 0) {
                RefreshJoystickKeys(state);
            }
            break;
        case InputEventType::JoystickButton:
            if (JoystickState* joystick = FindJoystick(state, event.joystick);
                joystick != nullptr && event.index >= 0 && event.index < kJoystickButtonCount) {
                // The button is stored on the joystick and the key bits are derived from it,
                // because the any-joystick code depends on every attached joystick.
                joystick->buttons[static_cast<size_t>(event.index)] = event.down;
                RefreshJoystickKeys(state);
            }
            break;
        case InputEventType::JoystickAxis:
            if (JoystickState* joystick = FindJoystick(state, event.joystick);
                joystick != nullptr && event.index >= 0 && event.index < kJoystickAxisCount &&
                std::isfinite(event.value)) {
                // The finite check above matters because clamp would let NaN through; larger
                // values are limited, so 1.5 is stored as 1.
                joystick->axes[static_cast<size_t>(event.index)] = std::clamp(event.value, -1.0f, 1.0f);
            }
            break;
        case InputEventType::Gyroscope:
            // A reading is taken whole or not at all, so one bad component keeps the previous
            // values of all three.
            if (IsFinite(event.userAcceleration) && IsFinite(event.gravity) &&
                std::isfinite(event.attitude.x) && std::isfinite(event.attitude.y) &&
                std::isfinite(event.attitude.z) && std::isfinite(event.attitude.w)) {
                state.gyro.SetReading(event.userAcceleration, event.gravity, event.attitude);
            }
            break;
    }
}

// An undefined code reads as not held instead of raising an error.
bool Input::GetKey(KeyCode key) {
    return IsKeyCode(key) && TheState().held[Bit(key)];
}

bool Input::GetKeyDown(KeyCode key) {
    return IsKeyCode(key) && TheState().down[Bit(key)];
}

bool Input::GetKeyUp(KeyCode key) {
    return IsKeyCode(key) && TheState().up[Bit(key)];
}

bool Input::get_anyKey() {
    return TheState().held.any();
}

bool Input::get_anyKeyDown() {
    const State& state = TheState();
    // The `down` bits also catch a key pressed and released within the frame, which get_anyKey
    // would miss.
    return state.down.any() || state.touchBegan;
}

// The setting's joystick number picks the source: negative reads keys, 0 reads the attached
// joysticks in order, and k reads the k-th attached one. An undefined name, a bad axis index or an
// absent joystick gives 0.
float Input::GetAxisRaw(std::string_view axisName) {
    State& state = TheState();
    const InputAxisSetting* axis = FindAxis(state, axisName);
    if (axis == nullptr) {
        if (state.loggedAxes.insert(std::string(axisName)).second) {
            Log::Write(LogType::Error,
                       "Input::GetAxisRaw: the project defines no axis '" + std::string(axisName) + "'");
        }
        return 0.0f;
    }
    float value = 0.0f;
    if (axis->joystick < 0) {
        const bool positive = AnyKey(axis->positive, state.held);
        const bool negative = AnyKey(axis->negative, state.held);
        // Opposite keys held together cancel to 0, as does neither being held.
        value = positive == negative ? 0.0f : (positive ? 1.0f : -1.0f);
    } else if (axis->axis >= 0 && axis->axis < kJoystickAxisCount) {
        if (axis->joystick == 0) {
            for (const JoystickState& joystick : state.joysticks) {
                value = JoystickAxisValue(joystick, *axis);
                // The first joystick outside its dead zone wins; values are not added or compared
                // by size.
                if (value != 0.0f) {
                    break;
                }
            }
        } else if (static_cast<size_t>(axis->joystick) <= state.joysticks.size()) {
            value = JoystickAxisValue(state.joysticks[static_cast<size_t>(axis->joystick - 1)], *axis);
        }
    }
    // The zero test keeps an inverted axis at rest from returning negative zero.
    return axis->invert && value != 0.0f ? -value : value;
}

bool Input::GetButton(std::string_view buttonName) {
    State& state = TheState();
    const InputButtonSetting* button = FindButton(state, buttonName, "GetButton");
    return button != nullptr && AnyKey(button->keys, state.held);
}

bool Input::GetButtonDown(std::string_view buttonName) {
    State& state = TheState();
    const InputButtonSetting* button = FindButton(state, buttonName, "GetButtonDown");
    // True when one of the button's keys went down this frame, even if another of them was already
    // held.
    return button != nullptr && AnyKey(button->keys, state.down);
}

bool Input::GetButtonUp(std::string_view buttonName) {
    State& state = TheState();
    const InputButtonSetting* button = FindButton(state, buttonName, "GetButtonUp");
    // Keys are judged one by one: with two keys held, releasing one makes this true while
    // GetButton stays true.
    return button != nullptr && AnyKey(button->keys, state.up);
}

Vector3 Input::get_mousePosition() {
    return TheState().mousePosition;
}

bool Input::GetMouseButton(int32_t button) {
    // Throws for a bad number, unlike GetKey, and runs before the number is turned into a key
    // code.
    CheckMouseButton(button, "GetMouseButton");
    return GetKey(MouseKeyCode(button));
}

bool Input::GetMouseButtonDown(int32_t button) {
    CheckMouseButton(button, "GetMouseButtonDown");
    return GetKeyDown(MouseKeyCode(button));
}

bool Input::GetMouseButtonUp(int32_t button) {
    CheckMouseButton(button, "GetMouseButtonUp");
    return GetKeyUp(MouseKeyCode(button));
}

int32_t Input::get_touchCount() {
    return static_cast<int32_t>(TheState().touches.size());
}

// Indices are valid only until the next SampleFrame, which may remove ended touches and shift the
// rest; use the finger id to follow one touch.
Touch Input::GetTouch(int32_t index) {
    const State& state = TheState();
    if (index < 0 || static_cast<size_t>(index) >= state.touches.size()) {
        throw IndexOutOfRangeError("Input::GetTouch: index '" + NumberText::Format(index) +
                                   "' is outside the touches (" +
                                   NumberText::Format(static_cast<int64_t>(state.touches.size())) + ")");
    }
    return state.touches[static_cast<size_t>(index)].touch;
}

std::vector<Touch> Input::get_touches() {
    // A copy, so it stays unchanged when the next frame ages the touches.
    std::vector<Touch> touches;
    for (const TouchRecord& record : TheState().touches) {
        touches.push_back(record.touch);
    }
    return touches;
}

bool Input::get_simulateMouseWithTouches() {
    return TheState().simulateMouseWithTouches;
}

void Input::set_simulateMouseWithTouches(bool value) {
    State& state = TheState();
    state.simulateMouseWithTouches = value;
    // Once simulation is off, ApplyTouch no longer releases the button when the finger lifts, so
    // it is released here or it would stay held. The touch itself goes on.
    if (!value && state.mouseFinger.has_value()) {
        state.mouseFinger.reset();
        SetKey(state, MouseKeyCode(0), false);
    }
}

// Returns a reference to text that SampleFrame clears, so copy it to keep it past the frame.
const std::string& Input::get_inputString() {
    return TheState().inputString;
}

std::vector<std::string> Input::GetJoystickNames() {
    std::vector<std::string> names;
    for (const JoystickState& joystick : TheState().joysticks) {
        // In attach order, so the name at position 0 belongs to joystick 1 in the key codes and
        // axis settings.
        names.push_back(joystick.name);
    }
    return names;
}

const std::vector<JoystickState>& Input::get_joysticks() {
    return TheState().joysticks;
}

Gyroscope& Input::get_gyro() {
    // Reset assigns over the state in place, so this reference stays valid and then shows the
    // defaults.
    return TheState().gyro;
}

void Input::Reset() {
    State& state = TheState();
    // Also drops the source and the settings, so both must be set again. Held keys vanish without
    // an `up` mark.
    state = State{};
}

}  // namespace engine
