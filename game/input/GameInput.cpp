// The input queries: actions on device slots through keys, controls, axes and on-screen buttons.
#include "game/input/GameInput.h"

#include <array>
#include <cmath>

#include "engine/base/StaticsRegistry.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "game/data/JsonObject.h"
#include "platform/inputkit/InputControlType.h"
#include "platform/inputkit/InputManager.h"

namespace game {

namespace {

// Answers whether an action went down, went up or is held on the slot in currentSlot. A query asks
// the on-screen buttons first, then the bound key, then the bound axis; until bindings are loaded
// only the on-screen buttons can answer. Keys and controls bring their own edges from the engine
// and the input kit, while axis edges are worked out here by comparing the value with the one
// remembered from an earlier frame. EndFrame moves the sampled values into that memory, so it has
// to run once per frame.
enum class Edge { Down, Up, Held };

// The device a slot reads (`None`: the selected slot's); null for keyboard slots and absent devices.
const inputkit::InputDevice* DeviceOf(DeviceSlot slot) {
    const DeviceSlot resolved = slot == DeviceSlot::None ? GameInput::currentSlot : slot;
    const int32_t index = static_cast<int32_t>(resolved) - static_cast<int32_t>(DeviceSlot::Gamepad1);
    const inputkit::InputDeviceList& devices = inputkit::InputManager::get_Devices();
    // Gamepad1 has the value 2, so Gamepad3 gives index 2 and Keyboard1 gives -2, which is
    // rejected. The fixed upper bound matters when currentSlot is itself None: 5 - 2 gives 3,
    // which could otherwise pick a fourth device.
    if (index < 0 || index > 2 || index >= devices.get_Count()) {
        return nullptr;
    }
    return devices[index].get();
}

// A key code's name reads the keyboard whatever the slot; a control type's name reads the slot's device.
// A name both define is a key.
bool ReadKeyOrControl(std::string_view name, DeviceSlot slot, Edge edge) {
    engine::KeyCode key = engine::KeyCode::None;
    if (engine::EnumTryParseName(name, key)) {
        switch (edge) {
            case Edge::Down:
                return engine::Input::GetKeyDown(key);
            case Edge::Up:
                return engine::Input::GetKeyUp(key);
            case Edge::Held:
                return engine::Input::GetKey(key);
        }
        return false;
    }
    inputkit::InputControlType type = inputkit::InputControlType::None;
    if (!engine::EnumTryParseName(name, type)) {
        return false;
    }
    const inputkit::InputDevice* device = DeviceOf(slot);
    if (device == nullptr) {
        return false;
    }
    const inputkit::InputControl& control = device->GetControl(type);
    switch (edge) {
        case Edge::Down:
            return control.get_WasPressed();
        case Edge::Up:
            return control.get_WasReleased();
        case Edge::Held:
            return control.get_IsPressed();
    }
    return false;
}

constexpr std::array<inputkit::InputControlType, 4> kStickAxes = {
    inputkit::InputControlType::LeftStickX, inputkit::InputControlType::LeftStickY,
    inputkit::InputControlType::RightStickX, inputkit::InputControlType::RightStickY};

constexpr std::array<inputkit::InputControlType, 14> kAssignableButtons = {
    inputkit::InputControlType::DPadUp,          inputkit::InputControlType::DPadDown,
    inputkit::InputControlType::DPadLeft,        inputkit::InputControlType::DPadRight,
    inputkit::InputControlType::Action1,         inputkit::InputControlType::Action2,
    inputkit::InputControlType::Action3,         inputkit::InputControlType::Action4,
    inputkit::InputControlType::LeftBumper,      inputkit::InputControlType::LeftTrigger,
    inputkit::InputControlType::LeftStickButton, inputkit::InputControlType::RightBumper,
    inputkit::InputControlType::RightTrigger,    inputkit::InputControlType::RightStickButton};

template <size_t N>
bool OfferNames(const std::array<inputkit::InputControlType, N>& types,
                const std::function<bool(const std::string&)>& test) {
    for (const inputkit::InputControlType type : types) {
        // The name offered is the enum member's own spelling, which ReadKeyOrControl and
        // GetAxisRaw parse back. The first accepted name ends the loop, so the array order decides
        // when several controls would pass.
        if (test(engine::EnumName(type))) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The function-local static makes the registration happen once, however often this is called, so
// the methods that change the statics can call it freely. The reset repeats the start values given
// in the class, and a changed default or a new field has to be entered in both places.
void GameInput::RegisterReset() {
    static const bool registered = [] {
        engine::StaticsRegistry::Register("game.GameInput", [] {
            userBindingsFile = "bindings.bin";
            defaultBindingsFile = "bindings_default.json";
            controlLabelsFile = "control_labels.json";
            bindings.reset();
            currentSlot = DeviceSlot::Keyboard1;
            previousAxisValues.clear();
            currentAxisValues.clear();
            defaultThreshold = 0.6f;
            controlLabels.reset();
            virtualButtons = VirtualButtonState{};
        });
        return true;
    }();
    (void)registered;
}

// Leaves currentSlot as it was. With the edge memory emptied, the previous value of an axis counts
// as 0, so a stick already past its threshold registers as a new press at the next query.
void GameInput::Init() {
    RegisterReset();
    virtualButtons = VirtualButtonState{};
    previousAxisValues.clear();
    currentAxisValues.clear();
    LoadBindings();
    LoadControlLabels();
}

void GameInput::SelectSlot(DeviceSlot slot) {
    RegisterReset();
    currentSlot = slot;
}

// The slot is part of the key so that two controllers using the same axis keep separate memories:
// LeftStickX on Gamepad1 becomes "LeftStickXGamepad1". The slot must be selected before the key is
// built.
std::string GameInput::AxisKey(std::string_view axisName) {
    return std::string(axisName) + engine::EnumName(currentSlot);
}

float GameInput::GetPreviousAxisValue(const std::string& axisKey) {
    const auto it = previousAxisValues.find(axisKey);
    // An axis with no remembered value counts as at rest.
    return it == previousAxisValues.end() ? 0.0f : it->second;
}

void GameInput::SetCurrentAxisValue(const std::string& axisKey, float value) {
    currentAxisValues.insert_or_assign(axisKey, value);
}

const SlotBindings* GameInput::FindBindings(DeviceSlot slot) {
    if (!bindings) {
        return nullptr;
    }
    const auto it = bindings->find(slot);
    return it == bindings->end() ? nullptr : &it->second;
}

bool GameInput::ButtonEdge(InputAction action, bool down) {
    RegisterReset();
    if (down ? virtualButtons.WasPressed(action) : virtualButtons.WasReleased(action)) {
        return true;
    }
    const SlotBindings* slot = FindBindings(currentSlot);
    if (slot == nullptr) {
        return false;
    }
    // A key entry hides an axis entry for the same action: the axis is looked up only when the
    // slot has no key for it.
    if (const auto key = slot->keys.find(action); key != slot->keys.end()) {
        return down ? GetKeyOrControlDown(key->second, DeviceSlot::None) : GetKeyOrControlUp(key->second);
    }
    const auto axis = slot->axes.find(action);
    if (axis == slot->axes.end()) {
        return false;
    }
    const AxisBinding& binding = axis->second;
    // The value is cut to 0 inside the threshold before it is compared and remembered, so crossing
    // the threshold shows as a change from 0. With 0.6, a stick going from 0.5 to 0.7 is seen as 0
    // and then 0.7, a Positive press.
    const float value = GetAxisBeyondDeadzone(binding.axisName, DeviceSlot::None, binding.threshold);
    const std::string axisKey = AxisKey(binding.axisName);
    const float previous = GetPreviousAxisValue(axisKey);
    // Goes into this frame's map and not the previous one, so asking again in the same frame still
    // compares with the same older value and gives the same answer.
    SetCurrentAxisValue(axisKey, value);
    switch (binding.direction) {
        case AxisDirection::Positive:
            // Each half is judged by itself, so a stick thrown from -0.8 to 0.9 within a frame is
            // both a Negative release and a Positive press.
            return down ? value > 0.0f && previous <= 0.0f : value <= 0.0f && previous > 0.0f;
        case AxisDirection::Negative:
            return down ? previous >= 0.0f && value < 0.0f : previous < 0.0f && value >= 0.0f;
    }
    return false;
}

bool GameInput::GetButtonDown(InputAction action) {
    return ButtonEdge(action, true);
}

bool GameInput::GetButtonUp(InputAction action) {
    return ButtonEdge(action, false);
}

// Reads the present state and records nothing, so held queries do not disturb the axis edges.
bool GameInput::GetButton(InputAction action) {
    if (virtualButtons.IsHeld(action)) {
        return true;
    }
    const SlotBindings* slot = FindBindings(currentSlot);
    if (slot == nullptr) {
        return false;
    }
    if (const auto key = slot->keys.find(action); key != slot->keys.end()) {
        return GetKeyOrControl(key->second);
    }
    const auto axis = slot->axes.find(action);
    if (axis == slot->axes.end()) {
        return false;
    }
    const AxisBinding& binding = axis->second;
    const float value = GetAxisBeyondDeadzone(binding.axisName, DeviceSlot::None, binding.threshold);
    if (value == 0.0f) {
        return false;
    }
    switch (binding.direction) {
        case AxisDirection::Positive:
            return value > 0.0f;
        case AxisDirection::Negative:
            return value < 0.0f;
    }
    return false;
}

bool GameInput::AnySlotButtonDown(InputAction action) {
    // GetButtonDown takes no slot, so the slots are selected in turn and the caller's choice is
    // put back on both ways out.
    const DeviceSlot remembered = currentSlot;
    for (int32_t slot = 0; slot <= static_cast<int32_t>(DeviceSlot::Gamepad3); ++slot) {
        SelectSlot(static_cast<DeviceSlot>(slot));
        if (GetButtonDown(action)) {
            SelectSlot(remembered);
            return true;
        }
    }
    SelectSlot(remembered);
    return false;
}

// Goes past the bindings and currentSlot, so it answers even when no bindings are loaded.
bool GameInput::AnyDeviceButtonDown() {
    for (const auto& device : inputkit::InputManager::get_Devices()) {
        if (device->get_CommandWasPressed()) {
            return true;
        }
    }
    return engine::Input::GetButtonDown(kMenuButton);
}

bool GameInput::GetKeyOrControlDown(std::string_view keyName, DeviceSlot slot) {
    return ReadKeyOrControl(keyName, slot, Edge::Down);
}

bool GameInput::GetKeyOrControlUp(std::string_view keyName) {
    return ReadKeyOrControl(keyName, DeviceSlot::None, Edge::Up);
}

bool GameInput::GetKeyOrControl(std::string_view keyName) {
    return ReadKeyOrControl(keyName, DeviceSlot::None, Edge::Held);
}

float GameInput::GetAxisRaw(std::string_view axisName, DeviceSlot slot) {
    inputkit::InputControlType type = inputkit::InputControlType::None;
    // Control names are tried first, so a name that is also an engine axis does not reach the
    // engine. On a keyboard slot such a name reads 0.
    if (engine::EnumTryParseName(axisName, type)) {
        const inputkit::InputDevice* device = DeviceOf(slot);
        return device == nullptr ? 0.0f : device->GetControl(type).get_Value();
    }
    // An unbound axis reads nothing without asking the engine (which logs names it does not know).
    if (axisName.empty()) {
        return 0.0f;
    }
    return engine::Input::GetAxisRaw(axisName);
}

float GameInput::GetAxisBeyondDeadzone(std::string_view axisName, DeviceSlot slot, float threshold) {
    const float value = GetAxisRaw(axisName, slot);
    // A value exactly at the threshold counts as 0. Beyond it the value is returned with its sign
    // and without rescaling: 0.7 against 0.6 stays 0.7, not 0.1.
    return threshold >= std::fabs(value) ? 0.0f : value;
}

void GameInput::SetVirtualButton(InputAction action, bool held) {
    RegisterReset();
    virtualButtons.held[action] = held;
}

// The elapsed time is not needed because edge memory is counted in frames.
void GameInput::LateUpdate(float deltaTime) {
    (void)deltaTime;
    EndFrame();
}

void GameInput::EndFrame() {
    // Only axes sampled by an edge query this frame are in the map; one that was not asked about
    // keeps its last remembered value.
    for (const auto& [axisKey, value] : currentAxisValues) {
        previousAxisValues.insert_or_assign(axisKey, value);
    }
    currentAxisValues.clear();
    virtualButtons.EndFrame();
}

DeviceKind GameInput::GetDeviceKind(int32_t deviceIndex) {
    const inputkit::InputDeviceList& devices = inputkit::InputManager::get_Devices();
    // Takes the index of any attached device, whereas DeviceOf stops at the first three.
    if (deviceIndex < 0 || deviceIndex >= devices.get_Count()) {
        return DeviceKind::NoDevice;
    }
    const std::string& name = devices[deviceIndex]->get_Name();
    // This test comes first, so a name holding both fragments is FamilyA.
    if (engine::OrdinalContainsIgnoreCase(name, kFamilyANameFragment)) {
        return DeviceKind::FamilyA;
    }
    if (engine::OrdinalContainsIgnoreCase(name, kFamilyBNameFragment)) {
        return DeviceKind::FamilyB;
    }
    return DeviceKind::Generic;
}

// The result does not say which name was accepted, so the callback has to keep it.
bool GameInput::TryStickAxes(const std::function<bool(const std::string&)>& test) {
    return OfferNames(kStickAxes, test);
}

bool GameInput::TryGamepadButtons(const std::function<bool(const std::string&)>& test) {
    return OfferNames(kAssignableButtons, test);
}

void GameInput::Vibrate(float duration, float magnitude) {
    (void)duration;
    (void)magnitude;
}

}  // namespace game
