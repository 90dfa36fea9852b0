// InputManager: the input kit's devices, one per attached game controller in attach order.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/runtime/Player.h"
#include "platform/inputkit/InputDevice.h"

namespace inputkit {

/// The devices in attach order; a detach moves the later ones up.
class InputDeviceList {
public:
    int32_t get_Count() const noexcept { return static_cast<int32_t>(devices_.size()); }
    /// Device `index`; outside 0 to `get_Count()` - 1 raises `ArgumentOutOfRangeError`.
    const std::shared_ptr<InputDevice>& operator[](int32_t index) const;
    auto begin() const noexcept { return devices_.begin(); }
    auto end() const noexcept { return devices_.end(); }

private:
    friend class InputManager;
    std::vector<std::shared_ptr<InputDevice>> devices_;
};

/// Process-wide, main thread only. Devices follow the engine's joysticks, updated once a frame in the
/// input phase right after engine input.
class InputManager {
public:
    /// Plugs the kit's update into `player`'s input phase, after engine input (once per player).
    static void Install(engine::Player& player);
    static const InputDeviceList& get_Devices();
    /// Follows the engine's joysticks: new ones join at the end, detached ones leave (and read at rest),
    /// and every device takes this frame's values.
    static void Update();
    /// No devices.
    static void Reset();
};

}  // namespace inputkit
