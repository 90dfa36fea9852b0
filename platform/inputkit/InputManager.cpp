// The kit's device list, kept in step with the engine's joysticks.
#include "platform/inputkit/InputManager.h"

#include <algorithm>
#include <utility>

#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/input/Input.h"

namespace inputkit {
namespace {

// Keeps one shared device object per engine joystick, matched by joystick id. `Install` hooks
// `Update` into the player's input phase; each run rebuilds the list in the engine's order,
// reusing known devices so that pointers held elsewhere stay current. All of it works on the
// single list behind `TheDevices`, which registers `Reset` with the statics registry on first use.
constexpr const char* kPhaseName = "InputManager";

InputDeviceList& TheDevices() {
    static InputDeviceList devices;
    static const bool registered = [] {
        engine::StaticsRegistry::Register("platform.inputkit.manager", [] { InputManager::Reset(); });
        return true;
    }();
    (void)registered;
    return devices;
}

}  // namespace

const std::shared_ptr<InputDevice>& InputDeviceList::operator[](int32_t index) const {
    if (index < 0 || index >= get_Count()) {
        throw engine::ArgumentOutOfRangeError("InputDeviceList: index '" + engine::NumberText::Format(index) +
                                              "' is outside the devices (" +
                                              engine::NumberText::Format(get_Count()) + ")");
    }
    return devices_[static_cast<size_t>(index)];
}

void InputManager::Install(engine::Player& player) {
    if (!player.HasPhaseHook(kPhaseName)) {
        player.AddPhaseHook(
            engine::FramePhase::Input, kPhaseName, [] { Update(); }, 1);
    }
}

const InputDeviceList& InputManager::get_Devices() {
    return TheDevices();
}

void InputManager::Update() {
    std::vector<std::shared_ptr<InputDevice>>& current = TheDevices().devices_;
    std::vector<std::shared_ptr<InputDevice>> next;
    for (const engine::JoystickState& joystick : engine::Input::get_joysticks()) {
        auto found = std::find_if(current.begin(), current.end(), [&](const auto& device) {
            return device->get_joystickId() == joystick.id;
        });
        std::shared_ptr<InputDevice> device = found != current.end()
                                                  ? std::move(*found)
                                                  : std::make_shared<InputDevice>(joystick.id, joystick.name);
        if (found != current.end()) {
            // The move above left a null pointer in this slot, so it has to go before the next
            // search dereferences it. Whatever remains in `current` after the loop has no joystick
            // any more.
            current.erase(found);
        }
        device->Update(&joystick);
        next.push_back(std::move(device));
    }
    for (const std::shared_ptr<InputDevice>& gone : current) {
        gone->Update(nullptr);
    }
    // Replaces the elements, so iterators and element references taken from the list before this
    // update are no longer valid.
    current = std::move(next);
}

void InputManager::Reset() {
    // Joysticks still attached get new device objects at the next `Update`, since no id matches
    // any more.
    TheDevices().devices_.clear();
}

}  // namespace inputkit
